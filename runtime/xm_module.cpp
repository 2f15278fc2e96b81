/*
 * Reads an extended module's header and works out at which millisecond each entry of its order
 * table starts. xmOrderStartTimes() has readXmHeader() check the fixed fields and readPatterns()
 * unpack the effects, then steps through the song row by row without making sound, following
 * speed, BPM, jumps, breaks and delays. nearestOrder() searches the list that results. Times below
 * 0 in it mark orders that playback never reaches.
 */
#include "runtime/xm_module.h"

#include <cmath>
#include <cstring>

namespace {

constexpr std::size_t kFixedHeader = 60;  // ID text, module name, tracker name, version
constexpr std::size_t kSongFields = 20;   // header size ... BPM, before the order table

// Built byte by byte, low byte first, so neither the host's byte order nor alignment matters: 04
// 01 gives 0x0104.
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

struct Cell {
    std::uint8_t effect = 0, param = 0;
};

// One pattern unpacked to its effect columns: rows x channels.
struct Pattern {
    int rows = 0;
    std::vector<Cell> cells;
};

// Unpacks the patterns that follow the header; false if any runs past the file.
bool readPatterns(const std::uint8_t* data, std::size_t size, const XmHeader& h, std::vector<Pattern>& out) {
    // headerSize counts from its own field at offset 60, so a header size of 276 puts the first
    // pattern at 336.
    std::size_t pos = kFixedHeader + h.headerSize;
    out.assign(h.patterns, Pattern());
    for (Pattern& pattern : out) {
        if (pos + 9 > size) return false;
        const std::uint32_t headerLength = u32(data + pos);
        const int rows = u16(data + pos + 5);
        const std::uint16_t packed = u16(data + pos + 7);
        if (headerLength < 9 || rows < 1 || rows > 256) return false;
        // Skips by the stated length rather than 9, which passes over any extra header bytes.
        pos += headerLength;
        if (pos + packed > size) return false;
        pattern.rows = rows;
        pattern.cells.assign(static_cast<std::size_t>(rows) * h.channels, Cell());
        if (packed == 0) continue;  // an empty pattern
        std::size_t p = pos;
        const std::size_t end = pos + packed;
        // Cells the packed data does not reach keep effect and param 0.
        for (std::size_t c = 0; c < pattern.cells.size() && p < end; ++c) {
            std::uint8_t fields[5] = {0, 0, 0, 0, 0};
            const std::uint8_t first = data[p];
            // A set high bit makes this byte a mask whose low five bits tell which fields follow.
            // 0x98 has bits 3 and 4, so just effect and param come next; 0x80 alone is an empty
            // cell. Without the high bit the byte is itself the first of five plain fields.
            if (first & 0x80) {
                ++p;
                for (int f = 0; f < 5; ++f) {
                    if ((first & (1 << f)) != 0) {
                        if (p >= end) return false;
                        fields[f] = data[p++];
                    }
                }
            } else {
                if (p + 5 > end) return false;
                std::memcpy(fields, data + p, 5);
                p += 5;
            }
            pattern.cells[c] = Cell{fields[3], fields[4]};
        }
        // The next pattern starts at the stated end, even if the cells were full before it.
        pos = end;
    }
    return true;
}

}  // namespace

// The fields of `h` are filled before the size checks, so after a false they may hold rejected
// values.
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
    // The order table must fit inside the header: 256 orders need a headerSize of at least 276.
    if (h.songLength < 1 || h.songLength > 256 || kSongFields + h.songLength > h.headerSize) {
        error = "song length outside 1 ... 256 or beyond the header";
        return false;
    }
    h.orders.assign(s + kSongFields, s + kSongFields + h.songLength);
    return true;
}

// Returns an empty list when the header or a pattern cannot be read.
std::vector<double> xmOrderStartTimes(const std::uint8_t* data, std::size_t size) {
    XmHeader h;
    std::string error;
    std::vector<Pattern> patterns;
    if (!readXmHeader(data, size, h, error) || h.channels == 0 || h.channels > 64 ||
        !readPatterns(data, size, h, patterns)) {
        return {};
    }
    std::vector<double> start(h.songLength, -1.0);
    // From here on, speed is ticks per row. Header values that cannot be used fall back to 6 ticks
    // and 125 BPM.
    int speed = h.tempo > 0 ? h.tempo : 6;
    int bpm = h.bpm >= 32 ? h.bpm : 125;
    double now = 0;
    int order = 0, row = 0;
    // A song that never repeats an order ends after its last one; one that jumps back loops.
    for (long steps = 0; order >= 0 && order < h.songLength && steps < 256L * 256L * 16L; ++steps) {
        // Row 0 of an order that already has a time means the song has looped. A loop that only
        // re-enters orders at later rows gets past this test and ends at the cap of 1048576 steps.
        if (row == 0 && start[static_cast<std::size_t>(order)] >= 0) break;
        // An order first entered in mid-pattern by a break takes that moment as its start.
        if (row == 0 || start[static_cast<std::size_t>(order)] < 0) start[static_cast<std::size_t>(order)] = now;
        const std::uint8_t number = h.orders[static_cast<std::size_t>(order)];
        // Orders naming a missing pattern play as one empty 64-row pattern.
        const Pattern* pattern = number < patterns.size() ? &patterns[number] : nullptr;
        const int rows = pattern != nullptr ? pattern->rows : 64;
        // The whole row is scanned before its length is added, so a speed or BPM change counts for
        // its own row. Speed 6 at 125 BPM gives 6 * 2500 / 125 = 120 ms; a delay of 2 makes it
        // 360.
        int nextOrder = -1, nextRow = 0, delay = 0;
        for (int c = 0; pattern != nullptr && c < h.channels; ++c) {
            const Cell& cell = pattern->cells[static_cast<std::size_t>(row) * h.channels + static_cast<std::size_t>(c)];
            switch (cell.effect) {
                case 0x0F:  // speed below 32, BPM from 32
                    if (cell.param > 0 && cell.param < 32) speed = cell.param;
                    if (cell.param >= 32) bpm = cell.param;
                    break;
                case 0x0B:  // position jump
                    // Channels run left to right. A jump to 5 followed by a break to row 10 gives
                    // order 5, row 10; the other way round, the jump resets the row to 0.
                    nextOrder = cell.param;
                    nextRow = 0;
                    break;
                case 0x0D:  // pattern break to a row given in decimal digits
                    if (nextOrder < 0) nextOrder = order + 1;
                    // The param 0x12 means row 12, not 18.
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
        // A break can name a row the next pattern lacks, such as row 50 of 32; it starts at row 0
        // instead, which keeps the cell index in range.
        if (order < h.songLength && row != 0) {
            const std::uint8_t n = h.orders[static_cast<std::size_t>(order)];
            const int r = n < patterns.size() ? patterns[n].rows : 64;
            if (row >= r) row = 0;
        }
    }
    return start;
}

// Gives -1 when no order has a time. A tie goes to the earlier order: with starts 0, -1 and 4000,
// 2000 ms gives order 0 and 2500 ms gives order 2.
int nearestOrder(const std::vector<double>& orderStartMs, double ms) {
    int best = -1;
    for (std::size_t i = 0; i < orderStartMs.size(); ++i) {
        if (orderStartMs[i] < 0) continue;
        if (best < 0 || std::fabs(orderStartMs[i] - ms) < std::fabs(orderStartMs[static_cast<std::size_t>(best)] - ms)) {
            best = static_cast<int>(i);
        }
    }
    return best;
}
