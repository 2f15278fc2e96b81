// The soundtrack: a FastTracker 2 module played in an endless loop by SDL_mixer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The music is music.xm beside the program: its callers name it from there.
#include "runtime/sys/executable.h"

struct _Mix_Music;
struct SDL_RWops;

// The audio the mixer is opened with: signed 16-bit big-endian, stereo, chunks
// of 4096 sample frames, at 22 050 Hz for play and 48 000 Hz for a capture's
// soundtrack (the rate of video files; less aliasing).
constexpr int kAudioRate = 22050;
constexpr int kCaptureAudioRate = 48000;
constexpr int kAudioChannels = 2;
constexpr int kAudioChunkFrames = 4096;
// Mix_OpenAudio with those parameters at `rate`; false when no audio device opens.
bool openMixer(int rate = kAudioRate);

enum class ModuleFileStatus {
    Loaded,      // the mixer holds the music
    Unreadable,  // no such file, or it cannot be opened or read
    Refused,     // the file is too large, malformed, or the mixer cannot load it
};

// Reads the module file at `path` whole (a regular file of at most kMaxXmBytes)
// and checks it; Loaded when `bytes` holds a sound module. Otherwise `error`
// reads "music.xm: <reason>" and `bytes` is empty.
ModuleFileStatus readModuleFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error);

// The music made from a module file read once: the bytes are checked, then the
// mixer loads exactly those bytes from memory, so the file is never reopened.
class ModuleMusic {
public:
    ModuleMusic() = default;
    ModuleMusic(const ModuleMusic&) = delete;
    ModuleMusic& operator=(const ModuleMusic&) = delete;
    ~ModuleMusic() { release(); }

    // Needs the audio open. On failure `error` reads "music.xm: <reason>".
    ModuleFileStatus load(const std::string& path, std::string& error);
    // The same for a module already in memory, named `name` in messages.
    ModuleFileStatus loadBytes(std::vector<std::uint8_t> bytes, const std::string& name, std::string& error);
    _Mix_Music* music() const { return music_; }
    // The checked module the music was made from; empty when none.
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    // Frees the music, then the bytes it was made from.
    void release();

private:
    // Checks bytes_ and makes the music from them.
    ModuleFileStatus use(const std::string& name, std::string& error);
    // Makes the music from bytes_ already checked.
    ModuleFileStatus makeMusic(const std::string& name, std::string& error);

    std::vector<std::uint8_t> bytes_;
    SDL_RWops* source_ = nullptr;
    _Mix_Music* music_ = nullptr;
};

// alsa-lib reports on stderr, in lines of its own, each card it cannot find
// while SDL looks for a sound device; a machine without one is told so once,
// by openMusic. While a QuietAlsa lives, alsa-lib prints nothing.
class QuietAlsa {
public:
    QuietAlsa();
    ~QuietAlsa();
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;
};

// Opens the audio device and loads the module at `path`. With no sound device
// prints "Unable to initialize audio: " and SDL's reason, one line on stdout,
// and the demo runs silent; so it does
// with a missing or unreadable file, and with one the check or the mixer
// refuses, which is reported in one line on stderr.
void openMusic(const std::string& path);
// Silences the music and makes it ready to play from exactly demo time ms:
// the player restarts, seeks to a song order before ms (the mixer seeks
// modules by order only) and mixes on from there into nothing up to the sample
// of ms. That last part runs on a helper thread, so a cue returns at once; a
// new cue abandons one still in progress.
void cueMusic(std::int32_t ms);
// Plays the cued music from its cue once it is ready; with nothing cued, plays
// the music from its beginning. Either way in an endless loop.
void startMusic();
// Halts and frees the music, then closes the audio.
void closeMusic();
