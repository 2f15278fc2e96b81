#include "runtime/audio/soundtrack.h"

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <fcntl.h>
#include <mikmod.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "runtime/audio/music.h"
#include "runtime/sys/file_io.h"

namespace {

// SDL's disk audio driver announces itself on stderr, twice and marked
// "CRITICAL", whenever it opens; here it is our own choice of driver and all
// is well, so the open runs with stderr on /dev/null (failures still come
// back through SDL_GetError).
class QuietStderr {
public:
    QuietStderr() : saved_(dup(2)) {
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, 2);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        dup2(saved_, 2);
        close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_;
};

std::size_t framesAt(std::int32_t ms, int rate) {
    return static_cast<std::size_t>(static_cast<std::int64_t>(ms) * rate / 1000);
}

}  // namespace

bool renderSoundtrack(const std::string& path, std::int32_t startMs, std::int32_t endMs, RenderedAudio& out,
                      std::string& error, int rate) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("cannot start the audio renderer: ") + SDL_GetError();
        return false;
    }
    bool opened;
    {
        const QuietStderr quiet;
        opened = openMixer(rate);
    }
    if (!opened) {
        error = std::string("cannot start the audio renderer: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    int channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    ModuleMusic module;
    std::string loadError;
    const bool loaded = module.load(path, loadError) == ModuleFileStatus::Loaded;
    Mix_Music* music = module.music();
    if (!loaded || channels != 2 || (format != AUDIO_S16MSB && format != AUDIO_S16LSB)) {
        error = !loaded ? loadError : "unexpected audio format";
        module.release();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }

    // The mixer plays modules through MikMod's software mixer, which runs the
    // player as it mixes. With the music paused, the audio thread leaves the
    // player alone, and the frames are mixed here as fast as the machine goes:
    // the same mixer, the same frames the audio thread would mix, in host byte
    // order. (The song is longer than the run, so its end, where the mixer
    // would restart it, is never reached.)
    std::vector<std::int16_t> all(framesAt(endMs, rate) * kAudioChannels);
    SDL_LockAudio();
    Mix_PlayMusic(music, -1);
    Mix_PauseMusic();
    SDL_UnlockAudio();
    for (std::size_t done = 0; done < all.size();) {
        const std::size_t n = std::min<std::size_t>(all.size() - done, kAudioChunkFrames * kAudioChannels);
        VC_WriteBytes(reinterpret_cast<SBYTE*>(all.data() + done), static_cast<ULONG>(n * sizeof(std::int16_t)));
        done += n;
    }
    Mix_HaltMusic();
    module.release();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);

    out.rate = rate;
    const std::size_t from = std::min(framesAt(startMs, rate) * 2, all.size());
    out.frames.assign(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
    return true;
}

namespace {

// libsndfile's virtual I/O onto a byte vector.
struct Buffer {
    std::vector<unsigned char> bytes;
    sf_count_t pos = 0;
};
sf_count_t vLength(void* u) { return static_cast<sf_count_t>(static_cast<Buffer*>(u)->bytes.size()); }
sf_count_t vSeek(sf_count_t offset, int whence, void* u) {
    auto* b = static_cast<Buffer*>(u);
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? b->pos : vLength(u);
    b->pos = base + offset;
    return b->pos;
}
sf_count_t vRead(void* ptr, sf_count_t count, void* u) {
    auto* b = static_cast<Buffer*>(u);
    const sf_count_t n = std::max<sf_count_t>(0, std::min(count, vLength(u) - b->pos));
    std::memcpy(ptr, b->bytes.data() + b->pos, static_cast<std::size_t>(n));
    b->pos += n;
    return n;
}
sf_count_t vWrite(const void* ptr, sf_count_t count, void* u) {
    auto* b = static_cast<Buffer*>(u);
    const auto end = static_cast<std::size_t>(b->pos + count);
    if (b->bytes.size() < end) b->bytes.resize(end);
    std::memcpy(b->bytes.data() + b->pos, ptr, static_cast<std::size_t>(count));
    b->pos += count;
    return count;
}
sf_count_t vTell(void* u) { return static_cast<Buffer*>(u)->pos; }

SF_INFO wavInfo(const RenderedAudio& audio) {
    SF_INFO info = {};
    info.samplerate = audio.rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    return info;
}

}  // namespace

std::vector<unsigned char> wavBytes(const RenderedAudio& audio) {
    Buffer buffer;
    SF_VIRTUAL_IO io = {vLength, vSeek, vRead, vWrite, vTell};
    SF_INFO info = wavInfo(audio);
    SNDFILE* f = sf_open_virtual(&io, SFM_WRITE, &info, &buffer);
    if (f == nullptr) return {};
    sf_writef_short(f, audio.frames.data(), static_cast<sf_count_t>(audio.frames.size() / 2));
    sf_close(f);
    return buffer.bytes;
}

std::size_t soundtrackFrames(std::int32_t startMs, std::int32_t endMs, int rate) {
    return framesAt(endMs, rate) - framesAt(startMs, rate);
}

bool writeWav(const std::string& path, const RenderedAudio& audio, std::string& error) {
    const std::vector<unsigned char> bytes = wavBytes(audio);
    if (bytes.empty()) {
        error = path + ": cannot encode the soundtrack";
        return false;
    }
    return writeWholeFile(path, bytes, error);
}

bool readWav(const std::string& path, RenderedAudio& audio, std::string& error) {
    SF_INFO info = {};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr) {
        error = path + ": " + sf_strerror(nullptr);
        return false;
    }
    audio.rate = info.samplerate;
    audio.frames.resize(static_cast<std::size_t>(info.frames) * kAudioChannels);
    const bool ok = info.channels == kAudioChannels && sf_readf_short(f, audio.frames.data(), info.frames) == info.frames;
    sf_close(f);
    if (!ok) error = path + ": not the stereo soundtrack of a capture";
    return ok;
}
