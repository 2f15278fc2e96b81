#include "runtime/music.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <utility>
#include <vector>

#include "runtime/xm_module.h"

namespace {

ModuleMusic module;
bool audioOpen = false;
// Start time of every order of the song, for seeking.
std::vector<double> orderStartMs;

}  // namespace

std::string executableDirectory() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return std::string();
    std::string full(path, static_cast<std::size_t>(n));
    const std::size_t slash = full.rfind('/');
    if (slash == std::string::npos) return std::string();
    return full.substr(0, slash + 1);
}

namespace {

// Reads a regular file of at most kMaxXmBytes in one go. False when it cannot be
// opened or read; `tooLarge` is set for a file over the limit (not read at all).
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, bool& tooLarge, off_t& fileSize) {
    tooLarge = false;
    // Non-blocking, so a FIFO in the file's place cannot stall the start-up.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st = {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    fileSize = st.st_size;
    if (ok && static_cast<std::uint64_t>(st.st_size) > kMaxXmBytes) {
        tooLarge = true;
        ok = false;
    }
    if (ok) {
        // One byte more than the limit, so a file that grows while read is still caught.
        bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
        std::size_t got = 0;
        while (ok && got < bytes.size()) {
            const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
        if (ok && got > kMaxXmBytes) {
            tooLarge = true;
            fileSize = static_cast<off_t>(got);
            ok = false;
        }
    }
    close(fd);
    if (!ok) bytes.clear();
    return ok;
}

}  // namespace

ModuleFileStatus ModuleMusic::load(const std::string& path, std::string& error) {
    release();
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    bool tooLarge = false;
    off_t fileSize = 0;
    if (!readWholeFile(path, bytes_, tooLarge, fileSize)) {
        if (!tooLarge) {
            error = name + ": cannot be read";
            return ModuleFileStatus::Unreadable;
        }
        error = name + ": far too large (" + std::to_string(fileSize) + " bytes, at most " +
                std::to_string(kMaxXmBytes) + ")";
        return ModuleFileStatus::Refused;
    }
    return use(name, error);
}

ModuleFileStatus ModuleMusic::loadBytes(std::vector<std::uint8_t> bytes, const std::string& name,
                                        std::string& error) {
    release();
    bytes_ = std::move(bytes);
    return use(name, error);
}

ModuleFileStatus ModuleMusic::use(const std::string& name, std::string& error) {
    const std::string reason = checkXmModule(bytes_.data(), bytes_.size());
    if (!reason.empty()) {
        error = name + ": " + reason;
        bytes_.clear();
        return ModuleFileStatus::Refused;
    }
    source_ = SDL_RWFromConstMem(bytes_.data(), static_cast<int>(bytes_.size()));
    music_ = source_ != nullptr ? Mix_LoadMUS_RW(source_) : nullptr;
    if (music_ == nullptr) {
        error = name + ": the mixer cannot load it: " + Mix_GetError();
        release();
        return ModuleFileStatus::Refused;
    }
    return ModuleFileStatus::Loaded;
}

void ModuleMusic::release() {
    if (music_ != nullptr) Mix_FreeMusic(music_);
    music_ = nullptr;
    // Closing (not just freeing) releases the memory source under sdl12-compat too.
    if (source_ != nullptr) SDL_RWclose(source_);
    source_ = nullptr;
    bytes_.clear();
    bytes_.shrink_to_fit();
}

bool openMixer() { return Mix_OpenAudio(kAudioRate, AUDIO_S16MSB, kAudioChannels, kAudioChunkFrames) == 0; }

void openMusic(const std::string& path) {
    if (!openMixer()) {
        std::printf("Unable to initialize audio: %s\n", SDL_GetError());
        std::fflush(stdout);
        return;
    }
    audioOpen = true;
    // Without its music the demo runs silent; a missing or unreadable file says
    // nothing, a refused one says why.
    std::string error;
    if (module.load(path, error) == ModuleFileStatus::Refused) {
        std::fprintf(stderr, "nimbus-vale: %s\n", error.c_str());
    } else if (module.music() != nullptr) {
        orderStartMs = xmOrderStartTimes(module.bytes().data(), module.bytes().size());
    }
}

void startMusic(std::int32_t startMs) {
    if (module.music() == nullptr) return;
    Mix_PlayMusic(module.music(), -1);
    if (startMs > 0) seekMusic(startMs);
}

double seekMusic(std::int32_t ms) {
    if (module.music() == nullptr) return -1;
    const int order = nearestOrder(orderStartMs, ms);
    if (order < 0) return -1;
    // Modules seek by song position: the start of an order.
    Mix_SetMusicPosition(order);
    return orderStartMs[static_cast<std::size_t>(order)];
}

void pauseMusic(bool paused) {
    if (module.music() == nullptr) return;
    if (paused) {
        Mix_PauseMusic();
    } else {
        Mix_ResumeMusic();
    }
}

void closeMusic() {
    if (!audioOpen) return;
    Mix_HaltMusic();
    module.release();
    Mix_CloseAudio();
    audioOpen = false;
}
