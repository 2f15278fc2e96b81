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

// The whole frame, bars included.
FrameSize captureFrameSize() { return {frameGeometry.width, frameGeometry.height}; }

void readFrameImage(FrameImage& image) {
    image.rgb.resize(static_cast<std::size_t>(image.size.width) * image.size.height * 3);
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
    png_alloc_size_t size = 0;
    if (png_image_write_get_memory_size(png, size, 0, image.rgb.data(), stride, nullptr) == 0) return {};
    std::vector<unsigned char> bytes(size);
    if (png_image_write_to_memory(&png, bytes.data(), &size, 0, image.rgb.data(), stride, nullptr) == 0) return {};
    bytes.resize(size);
    return bytes;
}

bool writeWholeFile(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = path + ": " + std::strerror(n < 0 ? errno : ENOSPC);
            close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (close(fd) != 0 && errno != EINTR) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool replaceFile(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error) {
    const std::size_t slash = path.rfind('/');
    std::string beside = slash == std::string::npos ? "." + path : path.substr(0, slash + 1) + "." + path.substr(slash + 1);
    beside += ".XXXXXX";
    const int fd = mkostemp(beside.data(), O_CLOEXEC);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    close(fd);
    const mode_t mask = umask(0);
    umask(mask);
    if (!writeWholeFile(beside, bytes, error) || chmod(beside.c_str(), 0666 & ~mask) != 0 ||
        rename(beside.c_str(), path.c_str()) != 0) {
        if (error.empty()) error = path + ": " + std::strerror(errno);
        unlink(beside.c_str());
        return false;
    }
    return true;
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
