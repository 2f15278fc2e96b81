/*
 * Validates an extended module held in memory and works out when its orders begin, without playing
 * it. Both checkXmModule and xmOrderStartTimes parse the header with readXmHeader, then unpack the
 * patterns with readPatterns; the check goes on to walk the instruments from the offset where the
 * patterns ended. Each stage relies on sizes the stage before it has proved, so their order
 * matters. The first failure stops the work and leaves its reason in a string, and no state
 * survives a call. orderAtOrBefore searches the finished table of start times for an order to seek
 * to.
 */
#include "runtime/audio/xm_module.h"

#include <cstring>
#include <string>

namespace {

constexpr std::size_t kFixedHeader = 60;  // ID text, module name, tracker name, version
constexpr std::size_t kSongFields = 20;   // header size ... BPM, before the order table
constexpr std::uint32_t kInstrumentStart = 29;   // header size, name, type, sample count
constexpr std::uint32_t kInstrumentFields = 241;  // ... envelopes, vibrato and fadeout
constexpr std::size_t kSampleHeader = 40;
constexpr unsigned kMaxSamples = 16;
constexpr std::uint8_t kMaxEnvelopePoints = 12;

std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift, because a top byte of 0x80 or more shifted by 24 would
// not fit a signed int.
std::uint32_t u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Of the five fields of a cell only these two are kept, since note, instrument and volume do not
// affect the timing.
struct Cell {
    std::uint8_t effect = 0, param = 0;
};

// One pattern unpacked to its effect columns: rows x channels.
struct Pattern {
    int rows = 0;
    // Row by row: the cell of channel c in row r is at r * channels + c.
    std::vector<Cell> cells;
};

// Unpacks the patterns that follow the header; false with a reason if one is
// malformed or runs past the file. `end` is where the instruments begin.
bool readPatterns(const std::uint8_t* data, std::size_t size, const XmHeader& h, std::vector<Pattern>& out,
                  std::size_t& end, std::string& error) {
    // The header size counts from offset 60, so a size of 276 puts the first pattern at 336.
    // readXmHeader has already proved that this lies within the file.
    std::size_t pos = kFixedHeader + h.headerSize;
    out.assign(h.patterns, Pattern());
    for (std::size_t i = 0; i < out.size(); ++i) {
        Pattern& pattern = out[i];
        const std::string name = "pattern " + std::to_string(i);
        if (pos + 9 > size) {
            error = name + " header runs past the end of the file";
            return false;
        }
        const std::uint32_t headerLength = u32(data + pos);
        const int rows = u16(data + pos + 5);
        const std::uint16_t packed = u16(data + pos + 7);
        if (headerLength < 9) {
            error = name + " header length " + std::to_string(headerLength) + " below 9";
            return false;
        }
        if (rows < 1 || rows > 256) {
            error = name + " has " + std::to_string(rows) + " rows (1 ... 256)";
            return false;
        }
        // Advances by the declared length, not by 9, so a longer header is skipped whole. A length
        // that leads past the end is caught by the next test, even when the packed size is 0.
        pos += headerLength;
        if (pos + packed > size) {
            error = name + " data runs past the end of the file";
            return false;
        }
        pattern.rows = rows;
        pattern.cells.assign(static_cast<std::size_t>(rows) * h.channels, Cell());
        // It keeps its row count and zeroed cells, so it still takes its full time in the song.
        if (packed == 0) continue;  // an empty pattern
        std::size_t p = pos;
        const std::size_t packedEnd = pos + packed;
        // Packed data may end early, which leaves the remaining cells empty. Bytes left over after
        // the last cell are skipped when pos moves to packedEnd.
        for (std::size_t c = 0; c < pattern.cells.size() && p < packedEnd; ++c) {
            std::uint8_t fields[5] = {0, 0, 0, 0, 0};
            const std::uint8_t first = data[p];
            bool cut = false;
            // With the high bit set, the low five bits tell which fields follow. The bytes 98 0F
            // 06 have bits 3 and 4 set, so they give effect 0x0F with parameter 6 and leave the
            // other fields 0.
            if (first & 0x80) {
                ++p;
                for (int f = 0; f < 5 && !cut; ++f) {
                    if ((first & (1 << f)) != 0) {
                        cut = p >= packedEnd;
                        if (!cut) fields[f] = data[p++];
                    }
                }
            } else {
                // Without the high bit the first byte is itself the first field, so p has not
                // moved and five bytes are copied from it.
                cut = p + 5 > packedEnd;
                if (!cut) std::memcpy(fields, data + p, 5);
                p += 5;
            }
            if (cut) {
                error = name + " has a cell cut off by its packed size";
                return false;
            }
            pattern.cells[c] = Cell{fields[3], fields[4]};
        }
        pos = packedEnd;
    }
    end = pos;
    return true;
}

// Walks the instruments from `pos`: every header, sample header and sample's
// data inside the file, the counts and the note-to-sample table within range.
bool checkInstruments(const std::uint8_t* data, std::size_t size, const XmHeader& h, std::size_t pos,
                      std::string& error) {
    for (int i = 1; i <= h.instruments; ++i) {
        const std::string name = "instrument " + std::to_string(i);
        if (pos + 4 > size) {
            error = name + " runs past the end of the file";
            return false;
        }
        const std::uint32_t headerSize = u32(data + pos);
        // The sample count sits in bytes 27 and 28, so a smaller header would not contain it.
        if (headerSize < kInstrumentStart) {
            error = name + " header size " + std::to_string(headerSize) + " below " + std::to_string(kInstrumentStart);
            return false;
        }
        if (pos + headerSize > size) {
            error = name + " header runs past the end of the file";
            return false;
        }
        const std::uint8_t* ins = data + pos;
        const unsigned samples = u16(ins + 27);
        if (samples > kMaxSamples) {
            error = name + " has " + std::to_string(samples) + " samples (at most 16)";
            return false;
        }
        // An instrument without samples may have a header of only 29 bytes, so its note table and
        // envelopes are not looked at.
        if (samples > 0) {
            // Players read every field up to the vibrato and fadeout settings.
            if (headerSize < kInstrumentFields) {
                error = name + " header size " + std::to_string(headerSize) + " too small for its samples";
                return false;
            }
            for (int note = 0; note < 96; ++note) {
                // Table entries count from 0: with 2 samples, 0 and 1 pass and 2 is refused.
                if (ins[33 + note] >= samples) {
                    error = name + " maps a note to sample " + std::to_string(ins[33 + note]) + " of " +
                            std::to_string(samples);
                    return false;
                }
            }
            if (ins[225] > kMaxEnvelopePoints || ins[226] > kMaxEnvelopePoints) {
                error = name + " has more than 12 envelope points";
                return false;
            }
        }
        pos += headerSize;
        // All sample headers of an instrument come before its sample data, so they are proved to
        // fit together before the loop reads them.
        if (pos + static_cast<std::size_t>(samples) * kSampleHeader > size) {
            error = name + " sample headers run past the end of the file";
            return false;
        }
        // Summed in 64 bits, because sixteen 32-bit lengths could wrap a 32-bit total and slip
        // past the size test.
        std::uint64_t dataBytes = 0;
        for (unsigned s = 0; s < samples; ++s, pos += kSampleHeader) {
            const std::uint8_t* sample = data + pos;
            const std::uint64_t length = u32(sample), loopStart = u32(sample + 4), loopLength = u32(sample + 8);
            // A loop of length 0 counts as no loop, and its start is then not checked. For a
            // sample of 100 bytes, a loop from 60 of length 40 passes and one of 41 is refused.
            const bool looped = (sample[14] & 3) != 0 && loopLength > 0;
            if (looped && loopStart + loopLength > length) {
                error = name + " sample " + std::to_string(s + 1) + " loop lies outside the sample";
                return false;
            }
            dataBytes += length;
        }
        // Here pos is past the sample headers and at most size, so the subtraction cannot wrap.
        if (dataBytes > size - pos) {
            error = name + " sample data runs past the end of the file";
            return false;
        }
        pos += static_cast<std::size_t>(dataBytes);
    }
    return true;
}

}  // namespace

// Checks only what is needed to read the header and order table; the limits on channels, patterns
// and instruments are left to the callers. On failure h may be partly filled.
bool readXmHeader(const std::uint8_t* data, std::size_t size, XmHeader& h, std::string& error) {
    if (size < kFixedHeader + kSongFields) {
        error = "too short for a module header";
        return false;
    }
    if (std::memcmp(data, "Extended Module: ", 17) != 0) {
        error = "not an extended module (no \"Extended Module: \" signature)";
        return false;
    }
    if (u16(data + 58) != 0x0104) {
        error = "unsupported module version (only 0x0104 is read)";
        return false;
    }
    const std::uint8_t* s = data + kFixedHeader;
    h.headerSize = u32(s);
    h.songLength = u16(s + 4);
    h.restartPosition = u16(s + 6);
    h.channels = u16(s + 8);
    h.patterns = u16(s + 10);
    h.instruments = u16(s + 12);
    h.flags = u16(s + 14);
    h.tempo = u16(s + 16);
    h.bpm = u16(s + 18);
    if (h.headerSize < kSongFields || kFixedHeader + h.headerSize > size) {
        error = "header size runs past the end of the file";
        return false;
    }
    // The order table must end inside the header: 256 orders need a header size of at least 20 +
    // 256 = 276.
    if (h.songLength < 1 || h.songLength > 256 || kSongFields + h.songLength > h.headerSize) {
        error = "song length outside 1 ... 256 or beyond the header";
        return false;
    }
    h.orders.assign(s + kSongFields, s + kSongFields + h.songLength);
    return true;
}

std::string checkXmModule(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxXmBytes) return "far too large (" + std::to_string(size) + " bytes)";
    XmHeader h;
    std::string error;
    if (!readXmHeader(data, size, h, error)) return error;
    // These limits come before unpacking because they bound its memory: 256 patterns of 256 rows
    // and 32 channels, at 2 bytes a cell, take 4 MiB.
    if (h.channels < 1 || h.channels > 32) return std::to_string(h.channels) + " channels (1 ... 32)";
    if (h.patterns > 256) return std::to_string(h.patterns) + " patterns (at most 256)";
    if (h.instruments > 128) return std::to_string(h.instruments) + " instruments (at most 128)";
    std::vector<Pattern> patterns;
    std::size_t end = 0;
    if (!readPatterns(data, size, h, patterns, end, error)) return error;
    if (!checkInstruments(data, size, h, end, error)) return error;
    return std::string();
}

std::vector<double> xmOrderStartTimes(const std::uint8_t* data, std::size_t size) {
    XmHeader h;
    std::string error;
    std::vector<Pattern> patterns;
    std::size_t end = 0;
    if (!readXmHeader(data, size, h, error) || h.channels == 0 || h.channels > 64 ||
        !readPatterns(data, size, h, patterns, end, error)) {
        return {};
    }
    // -1 marks an order not reached yet, since 0 is a real start time.
    std::vector<double> start(h.songLength, -1.0);
    int speed = h.tempo > 0 ? h.tempo : 6;
    int bpm = h.bpm >= 32 ? h.bpm : 125;
    double now = 0;
    int order = 0, row = 0;
    // A song that never repeats an order ends after its last one; one that jumps back loops.
    for (long steps = 0; order >= 0 && order < h.songLength && steps < 256L * 256L * 16L; ++steps) {
        // Coming back to the top of a known order means the song loops. Entry at a later row does
        // not end the walk here, so the step limit stops loops made of such entries.
        if (row == 0 && start[static_cast<std::size_t>(order)] >= 0) break;
        // An order first entered by a break to a later row gets the time of that row.
        if (row == 0 || start[static_cast<std::size_t>(order)] < 0) start[static_cast<std::size_t>(order)] = now;
        const std::uint8_t number = h.orders[static_cast<std::size_t>(order)];
        // Orders naming a missing pattern play as one empty 64-row pattern.
        const Pattern* pattern = number < patterns.size() ? &patterns[number] : nullptr;
        const int rows = pattern != nullptr ? pattern->rows : 64;
        int nextOrder = -1, nextRow = 0, delay = 0;
        // Channels are read left to right before the row is timed, so a speed or BPM change counts
        // for its own row and the rightmost one wins.
        for (int c = 0; pattern != nullptr && c < h.channels; ++c) {
            const Cell& cell = pattern->cells[static_cast<std::size_t>(row) * h.channels + static_cast<std::size_t>(c)];
            switch (cell.effect) {
                case 0x0F:  // speed below 32, BPM from 32
                    if (cell.param > 0 && cell.param < 32) speed = cell.param;
                    if (cell.param >= 32) bpm = cell.param;
                    break;
                case 0x0B:  // position jump
                    nextOrder = cell.param;
                    // Clears the row of a break further left, while a break further right keeps
                    // the order of this jump. B05 then D10 leads to order 5, row 10; D10 then B05
                    // leads to order 5, row 0.
                    nextRow = 0;
                    break;
                case 0x0D:  // pattern break to a row given in decimal digits
                    if (nextOrder < 0) nextOrder = order + 1;
                    // The parameter 0x32 means row 32, not 50.
                    nextRow = (cell.param >> 4) * 10 + (cell.param & 15);
                    break;
                case 0x0E:  // EEx: pattern delay of x rows
                    if ((cell.param >> 4) == 0x0E) delay = cell.param & 15;
                    break;
                default: break;
            }
        }
        // A tick lasts 2.5 / BPM seconds.
        now += static_cast<double>(speed) * (1 + delay) * 2500.0 / bpm;
        if (nextOrder >= 0) {
            order = nextOrder;
            row = nextRow;
        } else if (++row >= rows) {
            ++order;
            row = 0;
        }
        if (row >= 256) row = 0;
        // A break past the end of the next pattern starts it at row 0, such as row 40 in a pattern
        // of 32 rows. This keeps the cell index within the pattern.
        if (order < h.songLength && row != 0) {
            const std::uint8_t n = h.orders[static_cast<std::size_t>(order)];
            const int r = n < patterns.size() ? patterns[n].rows : 64;
            if (row >= r) row = 0;
        }
    }
    return start;
}

// Scans the whole table, because position jumps can leave the times out of order. With starts 0,
// 7680, -1 and 3840 and ms 5000 the result is order 3. Of equal starts the lowest order wins.
int orderAtOrBefore(const std::vector<double>& orderStartMs, double ms) {
    int best = -1;
    for (std::size_t i = 0; i < orderStartMs.size(); ++i) {
        const double t = orderStartMs[i];
        if (t < 0 || t > ms) continue;
        if (best < 0 || t > orderStartMs[static_cast<std::size_t>(best)]) best = static_cast<int>(i);
    }
    return best;
}
