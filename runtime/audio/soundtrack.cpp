#include "runtime/audio/soundtrack.h"

#include <SDL/SDL_mixer.h>
#include <mikmod.h>
#include <sndfile.h>

#include <algorithm>
#include <cstring>

#include "runtime/audio/music.h"
#include "runtime/sys/file_io.h"

namespace {

std::size_t framesAt(std::int32_t ms, int rate) {
    return static_cast<std::size_t>(static_cast<std::int64_t>(ms) * rate / 1000);
}

// MikMod set up and its song loaded as the mixer does when it opens at
// `rate` in 16-bit stereo and loads a module: the same player and software
// mixer settings, so the frames come out as the live mixer plays them. No
// audio device is opened, so no audio thread exists while the song is mixed.
class OfflinePlayer {
public:
    OfflinePlayer(const std::vector<std::uint8_t>& bytes, int rate, std::string& error) {
        md_mode = DMODE_16BITS | DMODE_STEREO | DMODE_HQMIXER | DMODE_SOFT_MUSIC | DMODE_SURROUND;
        md_mixfreq = static_cast<UWORD>(rate);
        md_device = 0;
        md_volume = 96;
        md_musicvolume = 128;
        md_sndfxvolume = 128;
        md_pansep = 128;
        md_reverb = 0;
        // Registered once per process, whoever comes first (the mixer too).
        if (CHAR* drivers = MikMod_InfoDriver()) {
            MikMod_free(drivers);
        } else {
            MikMod_RegisterDriver(&drv_nos);
        }
        if (CHAR* loaders = MikMod_InfoLoader()) {
            MikMod_free(loaders);
        } else {
            MikMod_RegisterAllLoaders();
        }
        if (MikMod_Init(nullptr) != 0) {
            error = std::string("cannot start the audio renderer: ") + MikMod_strerror(MikMod_errno);
            return;
        }
        started_ = true;
        song_ = Player_LoadMem(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 64, 0);
        if (song_ == nullptr) {
            error = std::string("music.xm: the player cannot load it: ") + MikMod_strerror(MikMod_errno);
            return;
        }
        // The flags the mixer gives a module it loads: no looping or fading
        // of the player's own.
        song_->extspd = 1;
        song_->panflag = 1;
        song_->wrap = 0;
        song_->loop = 0;
        Player_Start(song_);
        Player_SetVolume(MIX_MAX_VOLUME);
    }
    ~OfflinePlayer() {
        if (song_ != nullptr) {
            Player_Stop();
            Player_Free(song_);
        }
        if (started_) MikMod_Exit();
    }
    OfflinePlayer(const OfflinePlayer&) = delete;
    OfflinePlayer& operator=(const OfflinePlayer&) = delete;

    bool playing() const { return song_ != nullptr; }

private:
    bool started_ = false;
    MODULE* song_ = nullptr;
};

}  // namespace

bool renderSoundtrack(const std::string& path, std::int32_t startMs, std::int32_t endMs, RenderedAudio& out,
                      std::string& error, int rate) {
    std::vector<std::uint8_t> bytes;
    if (readModuleFile(path, bytes, error) != ModuleFileStatus::Loaded) return false;
    return renderSoundtrackOf(bytes, startMs, endMs, out, error, rate);
}

bool renderSoundtrackOf(const std::vector<std::uint8_t>& bytes, std::int32_t startMs, std::int32_t endMs,
                        RenderedAudio& out, std::string& error, int rate) {
    // The mixer drives the same player; both at once would mix from one song.
    if (Mix_QuerySpec(nullptr, nullptr, nullptr) != 0) {
        error = "cannot start the audio renderer: the audio is open";
        return false;
    }
    // The player keeps its rate in 16 bits.
    if (rate < 8000 || rate > 65535) {
        error = "cannot start the audio renderer: no mixing at " + std::to_string(rate) + " Hz";
        return false;
    }
    const OfflinePlayer player(bytes, rate, error);
    if (!player.playing()) return false;

    // The player runs as its software mixer mixes, so the frames mixed here
    // in a row, as fast as the machine goes, are those the live mixer would
    // mix, in host byte order. (The song is longer than the run, so its end,
    // where the mixer would restart it, is never reached.) Everything before
    // startMs is mixed in the same chunks, but into one chunk's room that is
    // used again: a late start keeps no minutes of sound it throws away.
    const std::size_t all = framesAt(endMs, rate) * kAudioChannels;
    const std::size_t from = std::min(framesAt(startMs, rate) * kAudioChannels, all);
    out.rate = rate;
    out.frames.assign(all - from, 0);
    std::vector<std::int16_t> scratch(static_cast<std::size_t>(kAudioChunkFrames) * kAudioChannels);
    for (std::size_t done = 0; done < all;) {
        const std::size_t n = std::min<std::size_t>(all - done, scratch.size());
        const bool kept = done >= from;
        std::int16_t* into = kept ? out.frames.data() + (done - from) : scratch.data();
        VC_WriteBytes(reinterpret_cast<SBYTE*>(into), static_cast<ULONG>(n * sizeof(std::int16_t)));
        // The chunk the start falls in: its kept end.
        if (!kept && done + n > from) std::copy(scratch.begin() + static_cast<std::ptrdiff_t>(from - done),
                                                scratch.begin() + static_cast<std::ptrdiff_t>(n), out.frames.begin());
        done += n;
    }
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

void keepSoundtrackMs(RenderedAudio& audio, std::int64_t ms) {
    const std::size_t samples = static_cast<std::size_t>(ms * audio.rate / 1000) * kAudioChannels;
    if (samples < audio.frames.size()) audio.frames.resize(samples);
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
