#include "runtime/audio/music.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <alsa/asoundlib.h>
#include <mikmod.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/audio/xm_module.h"
#include "runtime/sys/file_io.h"

namespace {

ModuleMusic module;
bool audioOpen = false;
int mixerRate = kAudioRate;  // as the mixer reports it
// Start time of every order of the song, for seeking.
std::vector<double> orderStartMs;

// A cue mixes on from this far before its time at least, so that the notes
// still ringing there (releases, drum and bell tails, held pad tones) have
// been struck as in a run from the start.
constexpr double kCueLeadMs = 8000;
// The silent mixing goes in pieces of this many sample frames, each under the
// audio lock on its own.
constexpr long kCuePieceFrames = 4096;

std::thread cueThread;
std::atomic<bool> cueAbandoned{false};
bool cued = false;  // the music waits, paused, at a cue
std::int16_t cueScratch[kCuePieceFrames * kAudioChannels];

// Advances the paused player by `frames` sample frames exactly as playing
// them would (the mixer plays modules through MikMod's software mixer, which
// runs the player as it mixes), mixing into a scratch buffer. The music stays
// paused meanwhile, so the audio thread never mixes from the player.
void mixSilently(long frames) {
    while (frames > 0 && !cueAbandoned.load()) {
        const long n = std::min(frames, kCuePieceFrames);
        SDL_LockAudio();
        VC_WriteBytes(reinterpret_cast<SBYTE*>(cueScratch), static_cast<ULONG>(n * kAudioChannels * 2));
        SDL_UnlockAudio();
        frames -= n;
    }
}

void finishCue() {
    if (cueThread.joinable()) cueThread.join();
}

// The sample frame at ms, as the capture counts them.
long framesAt(double ms) { return static_cast<long>(std::floor(ms * mixerRate / 1000.0)); }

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
        std::string text;
        ok = readAll(fd, text, static_cast<std::size_t>(st.st_size) + 1);
        bytes.assign(text.begin(), text.end());
        const std::size_t got = bytes.size();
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

ModuleFileStatus readModuleFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    bool tooLarge = false;
    off_t fileSize = 0;
    if (!readWholeFile(path, bytes, tooLarge, fileSize)) {
        if (!tooLarge) {
            error = name + ": cannot be read";
            return ModuleFileStatus::Unreadable;
        }
        error = name + ": far too large (" + std::to_string(fileSize) + " bytes, at most " +
                std::to_string(kMaxXmBytes) + ")";
        return ModuleFileStatus::Refused;
    }
    const std::string reason = checkXmModule(bytes.data(), bytes.size());
    if (!reason.empty()) {
        error = name + ": " + reason;
        bytes.clear();
        return ModuleFileStatus::Refused;
    }
    return ModuleFileStatus::Loaded;
}

ModuleFileStatus ModuleMusic::load(const std::string& path, std::string& error) {
    release();
    const ModuleFileStatus read = readModuleFile(path, bytes_, error);
    if (read != ModuleFileStatus::Loaded) return read;
    const std::size_t slash = path.rfind('/');
    return makeMusic(slash == std::string::npos ? path : path.substr(slash + 1), error);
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
    return makeMusic(name, error);
}

ModuleFileStatus ModuleMusic::makeMusic(const std::string& name, std::string& error) {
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

namespace {

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

QuietAlsa::QuietAlsa() { snd_lib_error_set_handler(ignoreAlsaError); }

// Back to alsa-lib's own handler: a card that fails while playing still says why.
QuietAlsa::~QuietAlsa() { snd_lib_error_set_handler(nullptr); }

bool openMixer(int rate) { return Mix_OpenAudio(rate, AUDIO_S16MSB, kAudioChannels, kAudioChunkFrames) == 0; }

void openMusic(const std::string& path) {
    bool opened;
    {
        const QuietAlsa quiet;
        opened = openMixer();
        // Nothing more is asked of the audio: its subsystem goes, and with
        // it SDL's watch for sound devices, which would probe alsa-lib again.
        if (!opened) {
            // The demo's own console line, on stdout; the run goes on silent.
            std::printf("Unable to initialize audio: %s\n", SDL_GetError());
            std::fflush(stdout);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    if (!opened) return;
    audioOpen = true;
    int channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&mixerRate, &format, &channels);
    // Without its music the demo runs silent; a missing or unreadable file says
    // nothing, a refused one says why.
    std::string error;
    if (module.load(path, error) == ModuleFileStatus::Refused) {
        std::fprintf(stderr, "nimbus-vale: %s\n", error.c_str());
    } else if (module.music() != nullptr) {
        orderStartMs = xmOrderStartTimes(module.bytes().data(), module.bytes().size());
    }
}

void cueMusic(std::int32_t ms) {
    if (module.music() == nullptr) return;
    cueAbandoned.store(true);
    finishCue();
    cueAbandoned.store(false);
    // From the start when the time is early (or the song could not be timed).
    const int order = std::max(0, orderAtOrBefore(orderStartMs, ms - kCueLeadMs));
    const double orderMs = order > 0 ? orderStartMs[static_cast<std::size_t>(order)] : 0.0;
    // The song's ticks are whole sample frames at the mixer's rates (BPM 125:
    // a fiftieth of a second), so an order starts on the frame of its time.
    const long frames = std::max(0L, framesAt(ms) - framesAt(orderMs));
    SDL_LockAudio();
    // A restart sets the player as a run from the start has it, and its mixer
    // on a tick boundary; the order seek then cuts to the order's first tick.
    Mix_PlayMusic(module.music(), -1);
    if (order > 0) Mix_SetMusicPosition(order);
    Mix_PauseMusic();
    SDL_UnlockAudio();
    cued = true;
    cueThread = std::thread(mixSilently, frames);
}

void startMusic() {
    if (module.music() == nullptr) return;
    if (!cued) {
        Mix_PlayMusic(module.music(), -1);
        return;
    }
    finishCue();
    // Under the lock, so no chunk is mixed half before it and half after.
    SDL_LockAudio();
    Mix_ResumeMusic();
    SDL_UnlockAudio();
    cued = false;
}

void closeMusic() {
    if (!audioOpen) return;
    cueAbandoned.store(true);
    finishCue();
    cued = false;
    Mix_HaltMusic();
    module.release();
    Mix_CloseAudio();
    audioOpen = false;
}
