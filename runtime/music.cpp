#include "runtime/music.h"

#include <unistd.h>

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "runtime/xm_module.h"

namespace {

Mix_Music* music = nullptr;
bool audioOpen = false;
// Start time of every order of the song, for seeking.
std::vector<double> orderStartMs;

constexpr int kRate = 22050;
constexpr int kChannels = 2;
constexpr int kChunkFrames = 4096;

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

void openMusic(const std::string& path) {
    if (Mix_OpenAudio(kRate, AUDIO_S16MSB, kChannels, kChunkFrames) != 0) {
        std::printf("Unable to initialize audio: %s\n", SDL_GetError());
        std::fflush(stdout);
        return;
    }
    audioOpen = true;
    // A missing or unreadable file leaves music empty: the demo runs silent.
    music = Mix_LoadMUS(path.c_str());
    if (music != nullptr) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        orderStartMs = xmOrderStartTimes(bytes.data(), bytes.size());
    }
}

void startMusic(std::int32_t startMs) {
    if (music == nullptr) return;
    Mix_PlayMusic(music, -1);
    if (startMs > 0) seekMusic(startMs);
}

double seekMusic(std::int32_t ms) {
    if (music == nullptr) return -1;
    const int order = nearestOrder(orderStartMs, ms);
    if (order < 0) return -1;
    // Modules seek by song position: the start of an order.
    Mix_SetMusicPosition(order);
    return orderStartMs[static_cast<std::size_t>(order)];
}

void pauseMusic(bool paused) {
    if (music == nullptr) return;
    if (paused) {
        Mix_PauseMusic();
    } else {
        Mix_ResumeMusic();
    }
}

void closeMusic() {
    if (!audioOpen) return;
    Mix_HaltMusic();
    if (music != nullptr) Mix_FreeMusic(music);
    music = nullptr;
    Mix_CloseAudio();
    audioOpen = false;
}
