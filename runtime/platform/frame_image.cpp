/*
 * Reads the current GL frame into a tightly packed RGB buffer, encodes it as a PNG in memory, and
 * only then hands the bytes to a file writer, so a failed encoding leaves the target path
 * untouched. Only the readback needs a current GL context; encoding and writing work from the
 * buffer. An image takes its size from frameGeometry when constructed, so that must be set first.
 */
#include "runtime/platform/frame_image.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/frame.h"
#include "engine/gl.h"
#include "runtime/sys/file_io.h"

// The whole frame, bars included.
FrameSize captureFrameSize() { return {frameGeometry.width, frameGeometry.height}; }

void readFrameImage(FrameImage& image) {
    image.rgb.resize(static_cast<std::size_t>(image.size.width) * image.size.height * 3);
    // GL's default alignment of 4 pads rows: at width 642, 1926 bytes would become 1928 and
    // overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.size.width, image.size.height, GL_RGB, GL_UNSIGNED_BYTE, image.rgb.data());
}

std::vector<unsigned char> encodePng(const FrameImage& image) {
    png_image png = {};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.size.width);
    png.height = static_cast<png_uint_32>(image.size.height);
    png.format = PNG_FORMAT_RGB;
#ifdef PNG_IMAGE_FLAG_FAST
    // Faster compression: frames are many, and still lossless.
    png.flags = PNG_IMAGE_FLAG_FAST;
#endif
    // A negative stride takes the rows bottom-up, so the picture is upright.
    const png_int_32 stride = -image.size.width * 3;
    // The first call only measures; the second fills the buffer and sets `size` to the bytes
    // written.
    png_alloc_size_t size = 0;
    if (png_image_write_get_memory_size(png, size, 0, image.rgb.data(), stride, nullptr) == 0) return {};
    std::vector<unsigned char> bytes(size);
    if (png_image_write_to_memory(&png, bytes.data(), &size, 0, image.rgb.data(), stride, nullptr) == 0) return {};
    bytes.resize(size);
    return bytes;
}

bool writePng(const std::string& path, const FrameImage& image, std::string& error) {
    const std::vector<unsigned char> bytes = encodePng(image);
    if (bytes.empty()) {
        error = path + ": cannot encode the picture";
        return false;
    }
    return writeWholeFile(path, bytes, error);
}

bool saveFramePng(const std::string& path, std::string& error) {
    FrameImage image;
    readFrameImage(image);
    const std::vector<unsigned char> bytes = encodePng(image);
    if (bytes.empty()) {
        error = path + ": cannot encode the picture";
        return false;
    }
    return replaceFile(path, bytes, error);
}
