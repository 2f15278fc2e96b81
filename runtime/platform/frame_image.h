// The picture of one frame as the capture and the F12 screenshot see it: the
// colour buffer read back before the swap, and its PNG file.
#pragma once

#include <string>
#include <vector>

// Width and height of a captured frame: the readback, the PNG files and the
// raw video the encoder is told about all take them from here.
struct FrameSize {
    int width;
    int height;
};
FrameSize captureFrameSize();

// RGB rows, bottom row first, as GL reads them.
struct FrameImage {
    FrameSize size = captureFrameSize();
    std::vector<unsigned char> rgb;
};

// Reads back the frame just drawn, before its swap.
void readFrameImage(FrameImage& image);

// The frame as PNG bytes, upright; empty when libpng fails.
std::vector<unsigned char> encodePng(const FrameImage& image);

// Writes the frame to `path` as a PNG; on failure `error` says why.
bool writePng(const std::string& path, const FrameImage& image, std::string& error);

// Reads back the frame just drawn and puts it at `path` as a PNG (replaceFile).
bool saveFramePng(const std::string& path, std::string& error);
