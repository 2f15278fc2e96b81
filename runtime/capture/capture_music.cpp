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

bool captureSoundtrack(const CaptureMusic& music, std::int32_t startMs, std::int32_t endMs, RenderedAudio& audio,
                       std::string& error) {
    if (music.id == kNoMusic) {
        audio.rate = kCaptureAudioRate;
        audio.frames.assign(soundtrackFrames(startMs, endMs, kCaptureAudioRate) * kAudioChannels, 0);
        return true;
    }
    if (renderSoundtrackOf(music.module, startMs, endMs, audio, error)) return true;
    error = "cannot mix the soundtrack: " + error;
    return false;
}
