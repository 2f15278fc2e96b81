// The soundtrack: a FastTracker 2 module played in an endless loop by SDL_mixer.
#pragma once

#include <cstdint>
#include <string>

// The directory that holds the running executable (its own path resolved, not
// the working directory), with a trailing slash; empty if it cannot be found.
std::string executableDirectory();

// Opens the audio device and loads the module at `path`. On an audio failure
// prints "Unable to initialize audio: ..." and the demo runs silent.
void openMusic(const std::string& path);
// Plays the music in an endless loop, from as close to startMs as the mixer can seek.
void startMusic(std::int32_t startMs);
// Moves the playing music to the start of the song order nearest to ms (the
// mixer seeks modules to order starts only); returns that order's start time
// in ms, or -1 when there is no music.
double seekMusic(std::int32_t ms);
// Pauses the music where it is, or resumes it from there.
void pauseMusic(bool paused);
// Halts and frees the music, then closes the audio.
void closeMusic();
