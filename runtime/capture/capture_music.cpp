/*
 * Loads the module once, then makes the sound for a span of frames: silence without music, the
 * plain mix at normal speed, or that mix run through ffmpeg at another speed. loadCaptureMusic
 * comes first, because the id it sets chooses between silence and mixing. It also resets the whole
 * struct, so the ffmpeg path has to be filled in after it. Silence and stretched sound both take
 * their length from captureSoundtrackFrames.
 */
#include "runtime/capture/capture_music.h"

#include <unistd.h>

#include <cstdlib>

#include "runtime/audio/music.h"
#include "runtime/capture/ffmpeg.h"
#include "runtime/capture/parts.h"
#include "runtime/options/options.h"
#include "runtime/sys/checksum.h"
#include "runtime/sys/process.h"

namespace {

// The atempo filters that play the sound at `speed` demo ms per second: one
// takes 0.5 to 100, so a speed below a half is a half, then the rest.
std::string tempoFilters(int speed) {
    if (speed >= kNormalSpeed / 2) return "atempo=" + speedText(speed);
    // At a quarter of normal speed the second filter gets twice that, a half, and 0.5 * 0.5 gives
    // the quarter back.
    return "atempo=0.5,atempo=" + speedText(2 * speed);
}

// Plays `audio` at `speed` through ffmpeg's atempo (the pitch kept), cut or
// padded with silence to exactly `frames` sample frames: the filter's
// output length is right only to a few milliseconds.
bool changeTempo(const std::string& ffmpeg, RenderedAudio& audio, int speed, std::size_t frames, std::string& error) {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/nimbus-vale-tempo-XXXXXX";
    // mkdtemp writes the real name over the Xs in dir, so the paths below must be built after it.
    if (mkdtemp(dir.data()) == nullptr) {
        error = "cannot time-stretch the soundtrack: no scratch directory in " + dir.substr(0, dir.rfind('/'));
        return false;
    }
    const std::string in = dir + "/in.wav", out = dir + "/out.wav";
    bool ok = writeWav(in, audio, error);
    if (ok) {
        const std::string count = std::to_string(frames);
        std::vector<std::string> args = ffmpegCommand(ffmpeg);
        // The "file:" prefix stops ffmpeg from taking a colon in the path for a protocol. With
        // 48000 frames wanted, apad fills 47900 up with 100 of silence, and atrim cuts 48100 back
        // by 100.
        args.insert(args.end(), {"-i", "file:" + in, "-af",
                                 tempoFilters(speed) + ",apad=whole_len=" + count + ",atrim=end_sample=" + count,
                                 "-c:a", "pcm_s16le", "file:" + out});
        std::string said;
        ok = readCommandOutput(args, said, error);
    }
    RenderedAudio stretched;
    if (ok) ok = readWav(out, stretched, error);
    if (ok && stretched.frames.size() != frames * kAudioChannels) {
        error = "ffmpeg's atempo gave " + std::to_string(stretched.frames.size() / kAudioChannels) + " sample frames of " +
                std::to_string(frames);
        ok = false;
    }
    // Reached on success and failure alike; the files go first because rmdir removes only an empty
    // directory.
    unlink(in.c_str());
    unlink(out.c_str());
    rmdir(dir.c_str());
    if (!ok) {
        error = "cannot time-stretch the soundtrack: " + error;
        return false;
    }
    stretched.rate = audio.rate;
    // The caller's mix is replaced only here, once the stretched length has proved exact.
    audio = std::move(stretched);
    return true;
}

}  // namespace

bool loadCaptureMusic(bool wanted, CaptureMusic& music, std::string& error) {
    music = {};
    if (!wanted) {
        music.id = kNoMusic;
        return true;
    }
    const std::string path = executableDirectory() + "music.xm";
    std::string reason;
    if (readModuleFile(path, music.module, reason) != ModuleFileStatus::Loaded) {
        // "music.xm: why", told with the whole path: the file is the one beside the program.
        const std::size_t colon = reason.find(": ");
        // The part from the colon on is kept, so "music.xm: why" becomes "/dir/music.xm: why"; a
        // reason without a colon is appended whole.
        error = path + (colon == std::string::npos ? ": " + reason : reason.substr(colon)) +
                "; a capture needs its music (--no-music gives a silent soundtrack)";
        return false;
    }
    music.id = sha256Hex(music.module.data(), music.module.size());
    return true;
}

std::size_t captureSoundtrackFrames(const FrameTiming& timing, int rate) {
    // The end is the start of the frame after the last, so the last frame sounds for its full
    // duration.
    return soundtrackFrames(timing.outputMs(timing.first()), timing.outputMs(timing.last() + 1), rate);
}

bool soundtrackNeedsFfmpeg(const CaptureMusic& music, const FrameTiming& timing) {
    return music.id != kNoMusic && timing.speed() != kNormalSpeed;
}

bool captureSoundtrack(const CaptureMusic& music, const FrameTiming& timing, RenderedAudio& audio, std::string& error) {
    const std::int32_t startMs = timing.startDemoMs();
    const std::int32_t endMs = timing.endDemoMs();
    if (music.id == kNoMusic) {
        audio.rate = kCaptureAudioRate;
        audio.frames.assign(captureSoundtrackFrames(timing, kCaptureAudioRate) * kAudioChannels, 0);
        return true;
    }
    if (!renderSoundtrackOf(music.module, startMs, endMs, audio, error)) {
        error = "cannot mix the soundtrack: " + error;
        return false;
    }
    if (timing.speed() == kNormalSpeed) return true;
    // The length is counted at the rate the mix came in, not at kCaptureAudioRate.
    return changeTempo(music.ffmpeg, audio, timing.speed(), captureSoundtrackFrames(timing, audio.rate), error);
}
