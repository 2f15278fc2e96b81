// A reader for FastTracker 2 modules (version 0x0104): the song header and the
// timing of the song, for seeking the music to a moment of the demo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct XmHeader {
    std::uint32_t headerSize = 0;  // from offset 60: the rest of the header, order table included
    std::uint16_t songLength = 0;  // orders in the song
    std::uint16_t restartPosition = 0;
    std::uint16_t channels = 0;
    std::uint16_t patterns = 0;
    std::uint16_t instruments = 0;
    std::uint16_t flags = 0;
    std::uint16_t tempo = 0;  // ticks per row
    std::uint16_t bpm = 0;
    std::vector<std::uint8_t> orders;  // songLength pattern numbers
};

// Reads the song header; false with a reason when the bytes are not one.
bool readXmHeader(const std::uint8_t* data, std::size_t size, XmHeader& header, std::string& error);

// The largest module the demo accepts.
constexpr std::size_t kMaxXmBytes = std::size_t{64} << 20;

// Checks a whole module before a player gets it: the header, the counts within
// the format's limits (orders and patterns up to 256, 1 to 32 channels, up to
// 128 instruments of up to 16 samples), and every declared size inside the
// data: pattern headers and packed cells, instrument and sample headers, sample
// data and loops. Empty when the module is sound, otherwise the reason.
std::string checkXmModule(const std::uint8_t* data, std::size_t size);

// The start time in milliseconds of each order of the song as a player walks
// it from the beginning (speed and BPM changes, pattern breaks, position jumps
// and pattern delays honoured); an order not reached before the song loops
// gets -1. Empty when the module cannot be read.
std::vector<double> xmOrderStartTimes(const std::uint8_t* data, std::size_t size);

// The order that starts last at or before `ms`, among those reached; -1 if none.
int orderAtOrBefore(const std::vector<double>& orderStartMs, double ms);
