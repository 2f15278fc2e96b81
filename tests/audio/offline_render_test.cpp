// The capture's soundtrack is mixed offline, with no audio device of its own:
// whatever SDL's audio thread is doing meanwhile, and whatever the live mixer
// did before, the same module gives the same frames.
#include <gtest/gtest.h>

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/audio/music.h"
#include "runtime/audio/soundtrack.h"

namespace {

const std::string kModule = NV_MUSIC_XM;
constexpr std::int32_t kStartMs = 2000;
constexpr std::int32_t kEndMs = 40000;

// Raised on SDL's audio thread and read on the test's thread, hence atomic. The count carries over
// from test to test, so a test either compares against an earlier reading or sets it back to zero
// first.
std::atomic<long> callbacks{0};

// Stands in for a program's own sound: fills every chunk it is given.
void busyCallback(void*, Uint8* stream, int len) {
    std::memset(stream, 0x5a, static_cast<std::size_t>(len));
    callbacks.fetch_add(1);
}

// The suite renders one reference before any test opens audio, and the tests compare their own
// renders with it sample by sample. Each test that opens audio closes it again, since a render is
// refused while the mixer is open.
class OfflineRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The disk driver with no delay: its audio thread calls back flat out.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
        std::string error;
        ASSERT_TRUE(renderSoundtrack(kModule, kStartMs, kEndMs, reference_, error)) << error;
        ASSERT_EQ(reference_.rate, kCaptureAudioRate);
        // The range is 38000 ms, so 38 times the rate in sample frames, times the channels. The
        // cast comes first so that the product is worked out in size_t.
        ASSERT_EQ(reference_.frames.size(),
                  static_cast<std::size_t>(kEndMs - kStartMs) * kCaptureAudioRate / 1000 * kAudioChannels);
    }
    static void TearDownTestSuite() { reference_ = RenderedAudio(); }

    static void expectReference(const RenderedAudio& audio) {
        // A failed ASSERT here leaves only this helper. The size check must precede the loop,
        // which indexes both buffers up to the size of one.
        ASSERT_EQ(audio.rate, reference_.rate);
        ASSERT_EQ(audio.frames.size(), reference_.frames.size());
        std::size_t differ = 0;
        while (differ < audio.frames.size() && audio.frames[differ] == reference_.frames[differ]) ++differ;
        // The index counts single samples, so dividing by the channels gives the frame: with two
        // channels, index 7 lies in frame 3.
        EXPECT_EQ(differ, audio.frames.size()) << "first different sample frame: " << differ / kAudioChannels;
    }

    static RenderedAudio reference_;
};
RenderedAudio OfflineRender::reference_;

TEST_F(OfflineRender, TheSameFramesWhileAnAudioCallbackRuns) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    SDL_AudioSpec want = {};
    want.freq = kCaptureAudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = kAudioChannels;
    want.samples = 512;
    want.callback = busyCallback;
    ASSERT_EQ(SDL_OpenAudio(&want, nullptr), 0) << SDL_GetError();
    // SDL opens a device paused; no callback comes until this call.
    SDL_PauseAudio(0);
    while (callbacks.load() < 3) SDL_Delay(1);

    const long before = callbacks.load();
    RenderedAudio audio;
    std::string error;
    const bool rendered = renderSoundtrack(kModule, kStartMs, kEndMs, audio, error);
    const long during = callbacks.load() - before;
    // Closed before the assertions, because a failed ASSERT returns at once and would leave the
    // device open for the next test.
    SDL_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);

    ASSERT_TRUE(rendered) << error;
    EXPECT_GT(during, 0) << "the audio thread did not run beside the render";
    expectReference(audio);
}

TEST_F(OfflineRender, RefusedWhileTheMixerIsOpenAndUnchangedByItAfterwards) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    // The live mixer, at its own rate, plays the music a while: the player's
    // settings and its song are the mixer's then.
    openMusic(kModule);
    // openMusic returns no result here, so the mixer is asked directly: zero would mean it is not
    // open.
    ASSERT_NE(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
    startMusic();
    // Reset before the hook is installed, so that the three callbacks awaited below come from the
    // live mixer.
    callbacks.store(0);
    Mix_SetPostMix(busyCallback, nullptr);
    while (callbacks.load() < 3) SDL_Delay(1);

    RenderedAudio refused;
    std::string error;
    EXPECT_FALSE(renderSoundtrack(kModule, kStartMs, kEndMs, refused, error));
    EXPECT_EQ(error, "cannot start the audio renderer: the audio is open");
    EXPECT_TRUE(refused.frames.empty());
    EXPECT_EQ(Mix_PlayingMusic(), 1) << "the refused render stopped the live music";

    Mix_SetPostMix(nullptr, nullptr);
    closeMusic();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);

    RenderedAudio audio;
    ASSERT_TRUE(renderSoundtrack(kModule, kStartMs, kEndMs, audio, error)) << error;
    expectReference(audio);
}

TEST_F(OfflineRender, AnyStartGivesTheFramesOfARenderFromZero) {
    // The mixer's chunks hold 4096 frames: 2560 ms starts one exactly, 2561 ms
    // inside one; an end at the start holds nothing.
    std::string error;
    RenderedAudio whole;
    ASSERT_TRUE(renderSoundtrack(kModule, 0, kEndMs, whole, error)) << error;
    for (const std::int32_t startMs : {0, 2560, 2561, kEndMs - 1, kEndMs}) {
        RenderedAudio audio;
        ASSERT_TRUE(renderSoundtrack(kModule, startMs, kEndMs, audio, error)) << error;
        const std::size_t from = static_cast<std::size_t>(startMs) * kCaptureAudioRate / 1000 * kAudioChannels;
        ASSERT_EQ(audio.frames.size(), whole.frames.size() - from) << startMs;
        EXPECT_TRUE(std::equal(audio.frames.begin(), audio.frames.end(), whole.frames.begin() + static_cast<std::ptrdiff_t>(from)))
            << "from " << startMs << " ms";
    }
}

TEST_F(OfflineRender, WhatCannotBeMixedIsReported) {
    struct Case {
        std::string path;
        int rate;
        std::string error;
    };
    const Case cases[] = {
        {kModule + ".missing", kCaptureAudioRate, "music.xm.missing: cannot be read"},
        {kModule, 0, "cannot start the audio renderer: no mixing at 0 Hz"},
        {kModule, 96000, "cannot start the audio renderer: no mixing at 96000 Hz"},
    };
    for (const Case& c : cases) {
        RenderedAudio audio;
        std::string error;
        // The rate is passed explicitly here; the other tests leave it out and get the default,
        // which the suite's setup checks to be kCaptureAudioRate.
        EXPECT_FALSE(renderSoundtrack(c.path, kStartMs, kEndMs, audio, error, c.rate)) << c.rate;
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(audio.frames.empty());
    }
}

}  // namespace
