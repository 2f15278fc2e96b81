// The whole-module check that stands between music.xm and the mixer.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "runtime/audio/xm_module.h"
#include "song.h"
#include "xm_writer.h"

namespace {

// Two patterns and two instruments: one with an 8-bit and a looped 16-bit
// sample, one with a single sample.
std::vector<std::uint8_t> smallModuleBytes() {
    xm::Module m;
    m.channels = 2;
    m.orders = {0, 1};
    // The second constructor argument and the third argument of at() repeat m.channels, because a
    // cell's place in its row depends on the channel count.
    xm::Pattern a(4, 2), b(2, 2);
    a.at(0, 0, 2) = xm::Cell{49, 1, 0x40, 0x0F, 3};
    a.at(1, 1, 2).note = xm::kKeyOff;
    b.at(1, 0, 2) = xm::Cell{61, 2, 0, 0, 0};
    m.patterns = {a, b};
    xm::Instrument first;
    first.samples.resize(2);
    first.samples[0].sixteenBit = false;
    first.samples[0].pcm = {0, 10, 20, 10};
    // Six 16-bit values take 12 bytes in the file, and the loop of 4 from 1 becomes bytes 2 to 10,
    // so it ends inside the sample. The loop edits further down push it out.
    first.samples[1].pcm = {0, 1000, 0, -1000, 0, 1000};
    first.samples[1].loop = xm::LoopType::Forward;
    first.samples[1].loopStart = 1;
    first.samples[1].loopLength = 4;
    first.noteSample.fill(0);
    // Notes 0 to 47 keep sample 0 and the upper half of the 96-entry map uses sample 1. With two
    // samples, 2 is the lowest number that a map entry may not hold.
    for (int n = 48; n < 96; ++n) first.noteSample[static_cast<std::size_t>(n)] = 1;
    xm::Instrument second;
    second.samples.resize(1);
    second.samples[0].pcm = {5, -5};
    m.instruments = {first, second};
    return xm::writeXm(m);
}

// Reads a little-endian word. The top byte is widened before its shift, since a byte of 0x80 or
// more moved up by 24 would not fit a signed int. The caller must keep at + 3 inside the vector.
std::uint32_t u32At(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16)) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
void putU16(std::vector<std::uint8_t>& b, std::size_t at, unsigned v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
// Low half first, to match u32At: 0xFFFFFFF0 is stored as F0 FF FF FF. The bytes are overwritten
// in place, so every later offset stays valid.
void putU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    putU16(b, at, v & 0xFFFFu);
    putU16(b, at + 2, v >> 16);
}

// Where the blocks of the small module lie.
struct Layout {
    std::size_t pattern[2];
    std::size_t instrument[2];
    std::size_t sampleHeader[2];  // first sample header of each instrument
};
// Walks the blocks by their own stored sizes, without bounds checks, so it must be given a
// well-formed module.
Layout layoutOf(const std::vector<std::uint8_t>& b) {
    Layout l{};
    // The header size counts from its own field at offset 60, so the first pattern starts at 60
    // plus that size.
    std::size_t pos = 60 + u32At(b, 60);
    for (std::size_t& p : l.pattern) {
        p = pos;
        // A pattern's header length is followed in the sum by its packed size, the 16-bit value at
        // offset 7 of the header.
        pos += u32At(b, pos) + (b[pos + 7] | (b[pos + 8] << 8));
    }
    for (int i = 0; i < 2; ++i) {
        l.instrument[i] = pos;
        // The sample count has to be read before pos moves past the instrument header.
        const unsigned samples = b[pos + 27] | (b[pos + 28] << 8);
        pos += u32At(b, pos);
        l.sampleHeader[i] = pos;
        std::size_t data = 0;
        for (unsigned s = 0; s < samples; ++s) data += u32At(b, pos + 40 * s);
        // All of an instrument's 40-byte sample headers come first and their data follows
        // together, so the data lengths are summed before stepping over both.
        pos += 40 * samples + data;
    }
    return l;
}

// An empty string means the module is accepted; otherwise the text gives the reason for refusal.
std::string check(const std::vector<std::uint8_t>& b) { return checkXmModule(b.data(), b.size()); }

TEST(XmCheck, WrittenModulesPass) {
    EXPECT_EQ(check(smallModuleBytes()), "");
    const std::vector<std::uint8_t> song = xm::writeXm(music::buildSong().module);
    EXPECT_EQ(check(song), "");
    // Bytes after the last sample are no concern of the players.
    std::vector<std::uint8_t> padded = smallModuleBytes();
    padded.resize(padded.size() + 100, 0xEE);
    EXPECT_EQ(check(padded), "");
}

TEST(XmCheck, EveryTruncationIsRefused) {
    const std::vector<std::uint8_t> full = smallModuleBytes();
    // Each prefix is passed as the full buffer with a shorter length, so the check has only n to
    // tell it where the file ends. The last cut removes a single byte of sample data.
    for (std::size_t n = 0; n < full.size(); ++n) {
        EXPECT_NE(checkXmModule(full.data(), n), "") << "cut to " << n << " of " << full.size() << " bytes";
    }
}

TEST(XmCheck, MalformedFieldsAreRefusedWithTheirReason) {
    const std::vector<std::uint8_t> good = smallModuleBytes();
    // Measured once on the good module. The offsets hold for every case because each edit changes
    // bytes in a fresh copy and never its length.
    const Layout l = layoutOf(good);
    using Edit = void (*)(std::vector<std::uint8_t>&, const Layout&);
    struct Case {
        const char* what;
        Edit edit;
        const char* reason;  // a part of the message
    };
    // Many values sit one step outside a limit, such as 257 rows or 33 channels. The huge ones
    // also catch sums that wrap in 32 bits: 60 + 0xFFFFFFF0 would come to 44, and a loop start of
    // 2 plus 0xFFFFFFFE to 0. Messages number patterns from 0 but instruments from 1, so
    // p.instrument[0] goes with "instrument 1".
    const Case cases[] = {
        {"signature", [](auto& b, auto&) { b[9] = 'm'; }, "Extended Module"},
        {"version 0x0103", [](auto& b, auto&) { putU16(b, 58, 0x0103); }, "version"},
        {"header size past the file", [](auto& b, auto&) { putU32(b, 60, 0xFFFFFFF0u); }, "header size"},
        {"header size below its fields", [](auto& b, auto&) { putU32(b, 60, 19); }, "header size"},
        {"song length 0", [](auto& b, auto&) { putU16(b, 64, 0); }, "song length"},
        {"song length 257", [](auto& b, auto&) { putU16(b, 64, 257); }, "song length"},
        {"no channels", [](auto& b, auto&) { putU16(b, 68, 0); }, "channels"},
        {"33 channels", [](auto& b, auto&) { putU16(b, 68, 33); }, "channels"},
        {"257 patterns", [](auto& b, auto&) { putU16(b, 70, 257); }, "patterns"},
        {"129 instruments", [](auto& b, auto&) { putU16(b, 72, 129); }, "instruments"},
        {"more patterns than the file holds", [](auto& b, auto&) { putU16(b, 70, 3); }, "pattern 2"},
        {"pattern header length 8", [](auto& b, auto& p) { putU32(b, p.pattern[0], 8); }, "pattern 0 header"},
        {"pattern header length huge", [](auto& b, auto& p) { putU32(b, p.pattern[1], 0x7FFFFFFF); }, "pattern 1"},
        {"pattern of 0 rows", [](auto& b, auto& p) { putU16(b, p.pattern[0] + 5, 0); }, "rows"},
        {"pattern of 257 rows", [](auto& b, auto& p) { putU16(b, p.pattern[1] + 5, 257); }, "rows"},
        {"packed size past the file", [](auto& b, auto& p) { putU16(b, p.pattern[1] + 7, 0xFFFF); },
         "pattern 1 data"},
        {"cell cut by the packed size",
         [](auto& b, auto& p) { b[p.pattern[1] - 1] = 0x9F; },  // the last cell wants five more bytes
         "cell cut off"},
        {"more instruments than the file holds", [](auto& b, auto&) { putU16(b, 72, 3); }, "instrument 3"},
        {"instrument header size 28", [](auto& b, auto& p) { putU32(b, p.instrument[0], 28); }, "instrument 1"},
        {"instrument header past the file", [](auto& b, auto& p) { putU32(b, p.instrument[1], 1u << 30); },
         "instrument 2 header"},
        {"header too small for samples", [](auto& b, auto& p) { putU32(b, p.instrument[1], 240); },
         "too small for its samples"},
        {"17 samples", [](auto& b, auto& p) { putU16(b, p.instrument[0] + 27, 17); }, "17 samples"},
        {"more samples than the file holds", [](auto& b, auto& p) { putU16(b, p.instrument[1] + 27, 16); },
         "instrument 2"},
        {"note mapped past the samples", [](auto& b, auto& p) { b[p.instrument[0] + 33 + 95] = 2; },
         "maps a note to sample 2"},
        {"13 envelope points", [](auto& b, auto& p) { b[p.instrument[0] + 225] = 13; }, "envelope points"},
        {"sample length past the file", [](auto& b, auto& p) { putU32(b, p.sampleHeader[1], 0xFFFFFFFFu); },
         "instrument 2 sample data"},
        {"loop start past the sample", [](auto& b, auto& p) { putU32(b, p.sampleHeader[0] + 40 + 4, 11); },
         "loop lies outside"},
        {"loop length past the sample", [](auto& b, auto& p) { putU32(b, p.sampleHeader[0] + 40 + 8, 0xFFFFFFFEu); },
         "loop lies outside"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> b = good;
        c.edit(b, l);
        const std::string reason = check(b);
        // Looking for the reason, not just any refusal, shows that the intended rule fired. An
        // accepted module fails here too, as its empty message contains none of the reasons.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": got \"" << reason << "\"";
    }
}

TEST(XmCheck, LimitsThemselvesPass) {
    std::vector<std::uint8_t> b = smallModuleBytes();
    const Layout l = layoutOf(b);
    // An odd channel count plays in every player; loop fields of an unlooped sample are unused.
    std::vector<std::uint8_t> odd = b;
    // The patterns were written for two channels, so with three their cells run out before the
    // last row. Such data, ending between two cells, has to pass.
    putU16(odd, 68, 3);
    EXPECT_EQ(check(odd), "");
    std::vector<std::uint8_t> loopless = b;
    // Offset 8 of a sample header is the loop length. This first sample sets no loop, unlike the
    // second one, where a length past the end is refused.
    putU32(loopless, l.sampleHeader[0] + 8, 0x7FFFFFFF);
    EXPECT_EQ(check(loopless), "");
    b[l.instrument[0] + 225] = 12;
    EXPECT_EQ(check(b), "");
    // The length given is far more than b holds, so the size limit must be tested before anything
    // is read on the strength of that length.
    EXPECT_NE(checkXmModule(b.data(), kMaxXmBytes + 1).find("far too large"), std::string::npos);
}

// Inputs that once got past the check or hurt a player stay refused.
TEST(XmCheck, RegressionInputsAreRefused) {
    DIR* dir = opendir(NV_XM_REGRESSION_DIR);
    ASSERT_NE(dir, nullptr) << NV_XM_REGRESSION_DIR;
    int files = 0;
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == ".." || name == "README.md") continue;
        std::ifstream in(std::string(NV_XM_REGRESSION_DIR) + "/" + name, std::ios::binary);
        // An expectation that fails does not leave the loop, so the remaining files are still
        // tried and closedir is reached.
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_NE(check(bytes), "") << name;
        ++files;
    }
    closedir(dir);
    // Without this, a directory holding no inputs would pass with nothing checked.
    EXPECT_GT(files, 0);
}

}  // namespace
