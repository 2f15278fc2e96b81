// The pure pieces of a capture's output: the concat list a join reads, the
// frame file names, and where an output and its partial result go.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <fstream>
#include <string>

#include "runtime/capture/formats.h"
#include "runtime/capture/output.h"
#include "runtime/capture/sinks.h"
#include "runtime/sys/file_io.h"

namespace {

TEST(CapturePieces, ConcatListQuotesEveryNameAndGivesGridLengths) {
    struct Case {
        std::string path;
        std::int64_t frames;
        int fps;
        const char* list;
    } cases[] = {
        {"/tmp/a.mkv", 10, 10, "file 'file:/tmp/a.mkv'\nduration 1.000000\n"},
        // A quote ends the quoted run, is given escaped, and the run goes on.
        {"it's.mkv", 1, 60, "file 'file:it'\\''s.mkv'\nduration 0.016666\n"},
        // Nothing else is special inside quotes: not a newline's neighbours, not a protocol.
        {"-i http:x #y\\z.mkv", 61, 60, "file 'file:-i http:x #y\\z.mkv'\nduration 1.016666\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(concatList({{c.path, c.frames}}, c.fps), c.list) << c.path;
    // Pieces follow one another in the order given.
    EXPECT_EQ(concatList({{"a", 2}, {"b", 3}}, 2), "file 'file:a'\nduration 1.000000\nfile 'file:b'\nduration 1.500000\n");
}

TEST(CapturePieces, FrameFileNamesRoundTripAndOtherNamesAreNotFrames) {
    for (std::int64_t n : {0LL, 7LL, 17999LL, 999999LL}) {
        std::int64_t back = -1;
        ASSERT_TRUE(frameFileNumber(frameFileName(n), back)) << n;
        EXPECT_EQ(back, n);
    }
    EXPECT_EQ(frameFileName(42), "frame_000042.png");
    for (const char* other : {"frame_00042.png", "frame_0000042.png", "frame_00004x.png", "frame_000042.PNG",
                              "Frame_000042.png", "frame_000042.png~", kSoundtrackFile, ""}) {
        std::int64_t n = -1;
        EXPECT_FALSE(frameFileNumber(other, n)) << other;
    }
}

class CaptureOutputPlacement : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/nv_output_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    std::string dir_;
};

// A file that cannot be written whole (a full disk; here a file size limit,
// in a child so the limit stays there) is reported under the name asked for,
// as a screenshot's F12 gives it, never the hidden name beside it, and
// leaves nothing beside it.
TEST_F(CaptureOutputPlacement, ReplacedFileThatCannotBeWrittenIsNamedAsAsked) {
    const std::string shot = dir_ + "/shot.png";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &small);
        std::string error;
        const bool ok = replaceFile(shot, std::vector<unsigned char>(1 << 20, 7), error);
        const bool named = error.rfind(shot + ": ", 0) == 0 && error.find(".shot.png.") == std::string::npos;
        _exit(!ok && named ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(std::system(("test -z \"$(ls -A '" + dir_ + "')\"").c_str()), 0) << "left beside it";
}

TEST_F(CaptureOutputPlacement, WorkGoesBesideAndPartialsOnlyBesideSomethingThere) {
    struct Case {
        const char* name;
        CaptureKind kind;
        bool existing;
        const char* partial;  // beside the name in dir_
    } cases[] = {
        {"x.mkv", CaptureKind::Video, false, "x.mkv"},
        {"x.mkv", CaptureKind::Video, true, "x.partial.mkv"},
        {"Clip.WEBM", CaptureKind::Video, true, "Clip.partial.WEBM"},
        {"frames", CaptureKind::Directory, true, "frames.partial"},
        {"frames", CaptureKind::Directory, false, "frames"},
    };
    for (const Case& c : cases) {
        const std::string out = dir_ + "/" + c.name;
        std::system(("rm -rf '" + out + "'").c_str());
        if (c.existing && c.kind == CaptureKind::Directory) {
            mkdir(out.c_str(), 0755);
            std::ofstream(out + "/" + frameFileName(0)) << "old";
        } else if (c.existing) {
            std::ofstream(out) << "old";
        }
        std::string error;
        CaptureOutput output;
        ASSERT_TRUE(output.claim(c.kind == CaptureKind::Directory ? out + "/" : out, c.kind, error)) << error;
        EXPECT_EQ(output.existed(), c.existing) << c.name;
        EXPECT_EQ(output.partialName(), dir_ + "/" + c.partial) << c.name;
        // The work is a hidden name in the same directory, so the move into place is a rename.
        const std::string work = output.work();
        EXPECT_EQ(work.compare(0, dir_.size() + 2, dir_ + "/."), 0) << work;
        EXPECT_EQ(work.find('/', dir_.size() + 1), c.kind == CaptureKind::Directory ? work.size() - 1 : std::string::npos);
    }
}

TEST_F(CaptureOutputPlacement, DirectoryCommitReplacesOnlyCaptureFilesAndLeavesNoWork) {
    const std::string out = dir_ + "/d";
    mkdir(out.c_str(), 0755);
    for (const char* name : {"frame_000000.png", "frame_000001.png", "notes.txt"}) std::ofstream(out + "/" + name) << "old";
    std::string error;
    {
        CaptureOutput output;
        ASSERT_TRUE(output.claim(out, CaptureKind::Directory, error)) << error;
        std::ofstream(output.work() + frameFileName(0)) << "new";
        ASSERT_TRUE(output.commit(output.finalName(), error)) << error;
    }
    std::ifstream frame(out + "/" + frameFileName(0));
    std::string text;
    frame >> text;
    EXPECT_EQ(text, "new");
    struct stat st = {};
    EXPECT_NE(stat((out + "/frame_000001.png").c_str(), &st), 0) << "a stale frame stayed";
    EXPECT_EQ(stat((out + "/notes.txt").c_str(), &st), 0) << "the user's file went";
    // Nothing of the work, the lock or the old files is left.
    std::system(("ls -A '" + dir_ + "' '" + out + "' > '" + dir_ + ".ls'").c_str());
    std::ifstream ls(dir_ + ".ls");
    std::string all((std::istreambuf_iterator<char>(ls)), std::istreambuf_iterator<char>());
    std::remove((dir_ + ".ls").c_str());
    EXPECT_EQ(all.find("nimbus-vale"), std::string::npos) << all;
}

}  // namespace
