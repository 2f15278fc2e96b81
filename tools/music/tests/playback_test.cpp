// The generated music.xm played through SDL_mixer, the demo's own player, with SDL's
// disk audio driver standing in for a sound card.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "song.h"

namespace {

struct Capture {
  long frames = 0;
  int peak = 0;
  double sumSquares = 0.0;
};
Capture gCapture;

void postMix(void*, Uint8* stream, int len) {
  // AUDIO_S16MSB: big-endian samples.
  for (int i = 0; i + 1 < len; i += 2) {
    const auto v = static_cast<Sint16>(static_cast<Uint16>((stream[i] << 8) | stream[i + 1]));
    const int a = v < 0 ? -v : v;
    if (a > gCapture.peak) gCapture.peak = a;
    gCapture.sumSquares += static_cast<double>(v) * v;
  }
  gCapture.frames += len / 4;
}

class Playback : public ::testing::Test {
 protected:
  // The disk driver writes what it plays to a file: each test has a directory of
  // its own for it, so runs at the same time never share one, and none is left.
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "nv_music_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << pattern;
    dir_ = pattern;
    const std::string out = dir_ + "/disk.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16MSB, 2, 4096), 0) << Mix_GetError();
  }
  void TearDown() override {
    Mix_CloseAudio();
    SDL_Quit();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  std::string dir_;
};

// Plays about `seconds` of the song from the given order and returns what was heard.
Capture play(Mix_Music* music, int order, double seconds) {
  SDL_LockAudio();
  gCapture = Capture{};
  SDL_UnlockAudio();
  Mix_SetPostMix(postMix, nullptr);
  Mix_PlayMusic(music, -1);
  Mix_SetMusicPosition(order);
  SDL_LockAudio();
  gCapture = Capture{};
  SDL_UnlockAudio();
  const long want = static_cast<long>(seconds * 22050);
  for (int i = 0; i < 20000; ++i) {
    SDL_LockAudio();
    const long have = gCapture.frames;
    SDL_UnlockAudio();
    if (have >= want) break;
    SDL_Delay(1);
  }
  Mix_HaltMusic();
  Mix_SetPostMix(nullptr, nullptr);
  SDL_LockAudio();
  const Capture c = gCapture;
  SDL_UnlockAudio();
  return c;
}

TEST_F(Playback, SoundsNeitherSilentNorClipped) {
  Mix_Music* music = Mix_LoadMUS(NV_MUSIC_XM);
  ASSERT_NE(music, nullptr) << Mix_GetError();
  const music::Song song = music::buildSong();
  // The loudest part (the city) and the quiet opening.
  for (const char* name : {"city", "credits", "jellyfish"}) {
    int order = -1;
    for (const music::SegmentTiming& s : song.segments) {
      if (s.name == name) order = s.firstOrder;
    }
    ASSERT_GE(order, 0) << name;
    const Capture c = play(music, order, 4.0);
    ASSERT_GE(c.frames, 4 * 22050) << name;
    const double rms = std::sqrt(c.sumSquares / (2.0 * static_cast<double>(c.frames)));
    EXPECT_GT(rms, 300.0) << name;   // about -40 dBFS: clearly audible
    EXPECT_LT(c.peak, 32000) << name;  // below full scale
  }
  Mix_FreeMusic(music);
}

TEST_F(Playback, MissingFileLoadsNothing) {
  EXPECT_EQ(Mix_LoadMUS((dir_ + "/no-such-music.xm").c_str()), nullptr);
}

}  // namespace
