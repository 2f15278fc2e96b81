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
#include "runtime/capture/piece_check.h"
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

// A video of the given packets ("SIZE FLAGS HASH"), at 1/1000 s, one every 17 ms from `firstMs`.
VideoPackets videoOf(std::vector<std::string> packets, std::int64_t firstMs = 0, std::string setup = "MD5:s") {
    VideoPackets v;
    v.packets = std::move(packets);
    for (std::size_t i = 0; i < v.packets.size(); ++i) v.pts.push_back(firstMs + 17 * static_cast<std::int64_t>(i));
    v.timeBaseNum = 1;
    v.timeBaseDen = 1000;
    v.setup = std::move(setup);
    return v;
}

TEST(CapturePieces, JoinedVideoMustHoldItsPiecesPacketsInOrder) {
    const VideoPackets a = videoOf({"9 K_ a1", "3 __ a2"}), b = videoOf({"8 K_ b1", "2 __ b2", "2 __ b3"});
    struct Case {
        const char* what;
        VideoPackets joined;
        const char* difference;  // "" when the join is whole
    } cases[] = {
        {"whole", videoOf({"9 K_ a1", "3 __ a2", "8 K_ b1", "2 __ b2", "2 __ b3"}, 21), ""},
        {"pieces swapped", videoOf({"8 K_ b1", "2 __ b2", "2 __ b3", "9 K_ a1", "3 __ a2"}),
         "packet 1 of the joined video is not packet 1 of piece 1"},
        {"a packet changed", videoOf({"9 K_ a1", "3 __ a2", "8 K_ b1", "2 __ bX", "2 __ b3"}),
         "packet 4 of the joined video is not packet 2 of piece 2"},
        {"a keyframe no longer one", videoOf({"9 K_ a1", "3 __ a2", "8 __ b1", "2 __ b2", "2 __ b3"}),
         "packet 3 of the joined video is not packet 1 of piece 2"},
        {"a packet doubled, the last lost", videoOf({"9 K_ a1", "3 __ a2", "3 __ a2", "8 K_ b1", "2 __ b2"}),
         "packet 3 of the joined video is not packet 1 of piece 2"},
        {"cut short", videoOf({"9 K_ a1", "3 __ a2", "8 K_ b1"}),
         "the joined video ends in piece 2, at its packet 2 of 3"},
        {"a packet more", videoOf({"9 K_ a1", "3 __ a2", "8 K_ b1", "2 __ b2", "2 __ b3", "2 __ b3"}),
         "the joined video holds 6 picture packets, its pieces 5"},
        {"another codec set-up", videoOf({"9 K_ a1", "3 __ a2", "8 K_ b1", "2 __ b2", "2 __ b3"}, 0, "MD5:t"),
         "the codec set-up of piece 1 is not the joined video's"},
    };
    for (const Case& c : cases) {
        std::vector<std::size_t> starts;
        EXPECT_EQ(compareWithPieces(c.joined, {a, b}, starts), c.difference) << c.what;
        if (*c.difference == '\0') {
            EXPECT_EQ(starts, (std::vector<std::size_t>{0, 2})) << c.what;
        }
    }
    std::vector<std::size_t> starts;
    EXPECT_EQ(compareWithPieces(videoOf({"9 K_ a1", "3 __ a2"}), {a, videoOf({})}, starts), "piece 2 holds no picture");
}

TEST(CapturePieces, PacketListingsParseAndIntervalsStartAtEachPiece) {
    VideoPackets v;
    std::string why;
    ASSERT_TRUE(parseVideoPackets("packet|pts=21|size=838|flags=K_|data_hash=MD5:2b\n"
                                  "packet|pts=88|size=23|flags=__|data_hash=MD5:a3\n"
                                  "packet|pts=54|size=20|flags=__|data_hash=MD5:bd\n"
                                  "stream|time_base=1/1000|extradata_hash=MD5:d5\n",
                                  v, why))
        << why;
    EXPECT_EQ(v.packets, (std::vector<std::string>{"838 K_ MD5:2b", "23 __ MD5:a3", "20 __ MD5:bd"}));
    EXPECT_EQ(v.pts, (std::vector<std::int64_t>{21, 88, 54}));
    EXPECT_EQ(v.setup, "MD5:d5");
    // A codec with no set-up beside its packets (ProRes in .mov).
    ASSERT_TRUE(parseVideoPackets("packet|pts=0|size=5|flags=K_|data_hash=MD5:aa\nstream|time_base=1/10240\n", v, why));
    EXPECT_EQ(v.setup, "");
    for (const char* bad : {"packet|pts=N/A|size=5|flags=K_|data_hash=MD5:aa\nstream|time_base=1/1000\n",
                            "packet|pts=0|size=5|flags=K_\nstream|time_base=1/1000\n",
                            "packet|pts=0|size=5|flags=K_|data_hash=MD5:aa\n",
                            "[h264 @ 0x1] broken\nstream|time_base=1/1000\n"}) {
        EXPECT_FALSE(parseVideoPackets(bad, v, why)) << bad;
    }
    // Each start rounded up to the microsecond, so the seek does not land
    // on the keyframe before; the file's first packet is read from the start.
    VideoPackets times = videoOf({"1 K_ a", "1 __ b", "1 K_ c"});
    times.pts = {-3, 250, 3001};
    times.timeBaseDen = 15360;
    EXPECT_EQ(intervalsFrom(times, {0, 1, 2}, 3), "%+#3,0.016277%+#3,0.195378%+#3");
    times.pts = {-3, -1, 3};
    EXPECT_EQ(intervalsFrom(times, {1, 2}, 2), "-0.000065%+#2,0.000196%+#2");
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
