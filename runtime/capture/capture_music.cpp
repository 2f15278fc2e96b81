#include "runtime/capture/capture_music.h"

#include "runtime/audio/music.h"
#include "runtime/capture/parts.h"
#include "runtime/sys/checksum.h"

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
        error = path + (colon == std::string::npos ? ": " + reason : reason.substr(colon)) +
                "; a capture needs its music (--no-music gives a silent soundtrack)";
        return false;
    }
    music.id = sha256Hex(music.module.data(), music.module.size());
    return true;
}

std::size_t captureSoundtrackFrames(const FrameTiming& timing, int rate) {
    return soundtrackFrames(timing.outputMs(timing.first()), timing.outputMs(timing.last() + 1), rate);
}

bool captureSoundtrack(const CaptureMusic& music, const FrameTiming& timing, RenderedAudio& audio, std::string& error) {
    const std::int32_t startMs = timing.startDemoMs();
    const std::int32_t endMs = timing.endDemoMs();
    if (music.id == kNoMusic) {
        audio.rate = kCaptureAudioRate;
        audio.frames.assign(captureSoundtrackFrames(timing, kCaptureAudioRate) * kAudioChannels, 0);
        return true;
    }
    if (renderSoundtrackOf(music.module, startMs, endMs, audio, error)) return true;
    error = "cannot mix the soundtrack: " + error;
    return false;
}
