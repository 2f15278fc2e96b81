// Writes small, valid modules of different shapes as seeds for the module fuzzer.
#include <cstdio>
#include <string>
#include <vector>

#include "xm_writer.h"

namespace {

// The waveform is a ramp repeating every eight frames, from -16000 to 12000 for 16-bit samples and
// from -120 to 90 for 8-bit ones, so both stay inside their signed range. A loop covers the middle
// half: 16 frames give start 4 and length 8.
xm::Sample sample(bool sixteenBit, xm::LoopType loop, int frames) {
    xm::Sample s;
    s.sixteenBit = sixteenBit;
    for (int i = 0; i < frames; ++i) s.pcm.push_back(static_cast<std::int16_t>((i % 8 - 4) * (sixteenBit ? 4000 : 30)));
    s.loop = loop;
    if (loop != xm::LoopType::None) {
        s.loopStart = static_cast<std::uint32_t>(frames / 4);
        s.loopLength = static_cast<std::uint32_t>(frames / 2);
    }
    return s;
}

// Needs at least one channel, row and instrument, since the counts serve as divisors and the last
// row is written; samplesEach may be 0, which leaves the instruments without samples.
xm::Module shaped(int channels, int patterns, int rows, int instruments, int samplesEach, bool envelopes) {
    xm::Module m;
    m.name = "seed";
    m.channels = channels;
    for (int p = 0; p < patterns; ++p) {
        xm::Pattern pat(rows, channels);
        for (int r = 0; r < rows; r += 2) {
            // Notes fall on even rows and move across the channels: with 8 channels, rows 0, 2, 4,
            // 6 and 8 use channels 0, 2, 4, 6 and 0.
            xm::Cell& c = pat.at(r, r % channels, channels);
            c.note = static_cast<std::uint8_t>(37 + (r + p) % 24);
            c.instrument = static_cast<std::uint8_t>(1 + r % instruments);
            c.volume = static_cast<std::uint8_t>(0x10 + r % 64);
        }
        // With an odd row count the last row is even, so this replaces a note written by the loop
        // when that note lies in channel 0, as with 3 rows and 2 channels.
        pat.at(rows - 1, 0, channels) = xm::Cell{xm::kKeyOff, 0, 0, 0x0F, 0x7D};
        // Row 1 is odd and so still empty here. The break aims at the middle of the pattern, row 4
        // of 8.
        if (rows > 4) pat.at(1, channels - 1, channels) = xm::Cell{0, 0, 0, 0x0D, xm::patternBreakParam(rows / 2)};
        m.patterns.push_back(pat);
        m.orders.push_back(static_cast<std::uint8_t>(p));
    }
    for (int i = 0; i < instruments; ++i) {
        xm::Instrument ins;
        ins.name = "ins";
        for (int s = 0; s < samplesEach; ++s) {
            // Loop types cycle with period 3 and bit depths with period 2, so six samples cover
            // each pairing once.
            const auto loop = static_cast<xm::LoopType>(s % 3);
            ins.samples.push_back(sample(s % 2 == 0, loop, 16 + 8 * s));
        }
        // The samplesEach test keeps the modulo below from dividing by zero for empty instruments.
        for (std::size_t n = 0; n < ins.noteSample.size() && samplesEach > 0; ++n) {
            ins.noteSample[n] = static_cast<std::uint8_t>(n % static_cast<std::size_t>(samplesEach));
        }
        if (envelopes) {
            ins.volumeEnvelope.points = {{0, 0}, {4, 64}, {20, 32}, {40, 0}};
            ins.volumeEnvelope.sustainPoint = 2;
            ins.panningEnvelope.points = {{0, 32}, {10, 64}};
            ins.panningEnvelope.loopStart = 0;
            ins.panningEnvelope.loopEnd = 1;
            ins.fadeout = 0x400;
            ins.vibratoDepth = 4;
            ins.vibratoRate = 8;
        }
        m.instruments.push_back(ins);
    }
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds DIR\n");
        return 2;
    }
    const std::vector<std::pair<std::string, xm::Module>> seeds = {
        {"two_channels.xm", shaped(2, 1, 4, 1, 1, false)},
        {"envelopes.xm", shaped(4, 2, 8, 2, 3, true)},
        {"many_samples.xm", shaped(8, 3, 16, 3, 16, true)},
        {"wide.xm", shaped(32, 1, 2, 1, 2, false)},
        {"empty_instrument.xm", shaped(2, 2, 3, 2, 0, false)},
    };
    for (const auto& [name, module] : seeds) {
        const std::vector<std::uint8_t> bytes = xm::writeXm(module);
        const std::string path = std::string(argv[1]) + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        // DIR must already exist, as fopen does not create it. The first failure ends the run,
        // leaving earlier seeds in place.
        if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
            std::fprintf(stderr, "make_seeds: cannot write %s\n", path.c_str());
            return 1;
        }
        std::fclose(f);
    }
    return 0;
}
