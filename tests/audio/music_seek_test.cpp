// The music after a cue, as the mixer plays it (SDL's disk audio driver stands
// in for a sound card; a post-mix hook hears what it plays), against the
// soundtrack the capture mixes from the start: after every cue the two line up
// to the sample.
#include <gtest/gtest.h>

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/audio/music.h"
#include "runtime/audio/soundtrack.h"
#include "runtime/audio/xm_module.h"

namespace {

const std::string kModule = NV_MUSIC_XM;

// What the mixer plays from the moment the tap is opened.
struct Tap {
    std::vector<std::int16_t> samples;  // interleaved stereo
    std::size_t wanted = 0;
    bool swapBytes = false;
    bool on = false;  // changed under the audio lock only
    std::atomic<bool> full{false};
};
Tap tap;

// Runs after each chunk is mixed, under the audio lock: a chunk counts once the
// music plays in it (not paused at a cue).
void listen(void*, Uint8* stream, int len) {
    if (!tap.on || tap.full.load() || Mix_PausedMusic()) return;
    for (int i = 0; i + 1 < len && tap.samples.size() < tap.wanted; i += 2) {
        std::uint16_t v;
        std::memcpy(&v, stream + i, 2);
        if (tap.swapBytes) v = static_cast<std::uint16_t>((v >> 8) | (v << 8));
        tap.samples.push_back(static_cast<std::int16_t>(v));
    }
    if (tap.samples.size() >= tap.wanted) tap.full.store(true);
}

struct Alignment {
    long lagFrames = 0;     // where the played music best matches the reference
    double correlation = 0;  // normalised, at that lag
};

// Cross-correlation of `played` with the reference from frame `at`, over lags
// of up to maxLag frames either way; the two channels summed.
Alignment align(const std::vector<std::int16_t>& played, const std::vector<std::int16_t>& reference, long at,
                long maxLag) {
    const long n = static_cast<long>(played.size() / 2);
    const long refFrames = static_cast<long>(reference.size() / 2);
    const auto mono = [](const std::vector<std::int16_t>& v, long i) {
        return static_cast<double>(v[static_cast<std::size_t>(2 * i)]) + v[static_cast<std::size_t>(2 * i + 1)];
    };
    Alignment best;
    double bestSum = -1e300;
    for (long lag = -maxLag; lag <= maxLag; ++lag) {
        double sum = 0, pp = 0, rr = 0;
        for (long i = 0; i < n; ++i) {
            const long j = at + lag + i;
            if (j < 0 || j >= refFrames) continue;
            const double p = mono(played, i), r = mono(reference, j);
            sum += p * r;
            pp += p * p;
            rr += r * r;
        }
        if (sum > bestSum) {
            bestSum = sum;
            best.lagFrames = lag;
            best.correlation = pp > 0 && rr > 0 ? sum / std::sqrt(pp * rr) : 0;
        }
    }
    return best;
}

class MusicSeek : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
        // The reference: the whole soundtrack as the capture mixes it, at the
        // rate the demo's mixer reports when it plays.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_TRUE(openMixer());
        Mix_QuerySpec(&rate_, nullptr, nullptr);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        std::string error;
        ASSERT_TRUE(renderSoundtrack(kModule, 0, 300000, reference_, error, rate_)) << error;
        ASSERT_EQ(reference_.rate, rate_);
    }
    static void TearDownTestSuite() { reference_ = RenderedAudio(); }

    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        openMusic(kModule);
        int channels = 0, rate = 0;
        Uint16 format = 0;
        ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
        ASSERT_EQ(rate, rate_);
        tap.swapBytes = (format == AUDIO_S16MSB) != (SDL_BYTEORDER == SDL_BIG_ENDIAN);
        Mix_SetPostMix(listen, nullptr);
    }
    void TearDown() override {
        Mix_SetPostMix(nullptr, nullptr);
        closeMusic();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Starts the music (cued at cueMs, or from the beginning when cueMs < 0)
    // and returns the first `seconds` it plays, heard from the very first chunk.
    static std::vector<std::int16_t> play(std::int32_t cueMs, double seconds) {
        // A cue silences the music at once, and it plays again from startMusic,
        // which waits for the cue: the tap opens in between. A start with no
        // cue plays at once: the tap opens with it, under the same lock.
        if (cueMs >= 0) cueMusic(cueMs);
        SDL_LockAudio();
        tap.samples.clear();
        tap.wanted = static_cast<std::size_t>(seconds * rate_) * 2;
        tap.samples.reserve(tap.wanted);
        tap.full.store(false);
        if (cueMs < 0) startMusic();
        tap.on = true;
        SDL_UnlockAudio();
        if (cueMs >= 0) startMusic();
        while (!tap.full.load()) SDL_Delay(1);
        SDL_LockAudio();
        tap.on = false;
        SDL_UnlockAudio();
        return tap.samples;
    }

    static int rate_;
    static RenderedAudio reference_;
};
int MusicSeek::rate_ = 0;
RenderedAudio MusicSeek::reference_;

TEST_F(MusicSeek, EveryCueInASequencePlaysFromExactlyItsTime) {
    // One session of cues, each from the state the one before left, as a
    // presenter's jumps, pauses and loops give them.
    std::vector<std::uint8_t> bytes = {};
    {
        std::FILE* f = std::fopen(kModule.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        std::uint8_t buf[65536];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
        std::fclose(f);
    }
    const std::vector<double> orders = xmOrderStartTimes(bytes.data(), bytes.size());
    ASSERT_GT(orders.size(), 20u);
    const auto orderStart = [&](std::size_t k) { return static_cast<std::int32_t>(orders[k]); };
    const struct {
        const char* what;
        std::int32_t ms;
    } cues[] = {
        {"--start inside an order", 101700},
        {"a jump back to an order's start", orderStart(10)},
        {"a jump to just after an order's start", orderStart(20) + 1},
        {"a pause, held one tick into a row", 123456},
        {"a resume from the same time", 123456},
        {"a loop back to a window's start", 139000},
        {"the shiver", 83000},
        {"Home", 0},
        {"near the end of the run", 299000},
        {"a jump back from the end", 168040},
    };
    const long oneMs = rate_ / 1000;
    for (const auto& c : cues) {
        const std::vector<std::int16_t> played = play(c.ms, 0.5);
        const long at = static_cast<long>(static_cast<std::int64_t>(c.ms) * rate_ / 1000);
        const Alignment a = align(played, reference_.frames, at, 50 * oneMs);
        EXPECT_LE(std::labs(a.lagFrames), oneMs) << c.what << " at " << c.ms << " ms";
        EXPECT_GT(a.correlation, 0.9) << c.what << " at " << c.ms << " ms";
    }
}

TEST_F(MusicSeek, APlainStartPlaysTheSoundtrackFromItsBeginning) {
    const std::vector<std::int16_t> played = play(-1, 0.5);
    const Alignment a = align(played, reference_.frames, 0, 50 * (rate_ / 1000));
    EXPECT_EQ(a.lagFrames, 0);
    EXPECT_GT(a.correlation, 0.999);
}

}  // namespace
