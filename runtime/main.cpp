// Nimbus Vale: entry point.
#include <cstdlib>
#include <cstring>

#include "runtime/driver.h"
#include "runtime/sdl_platform.h"

namespace {

// "--fixed-step MS" advances the clock by MS per frame instead of reading the
// tick counter: the whole timeline then runs as fast as the machine draws.
std::uint32_t fixedStepOption(int argc, const char* const* argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--fixed-step") == 0) {
            char* end = nullptr;
            const long step = std::strtol(argv[i + 1], &end, 10);
            if (end != argv[i + 1] && *end == '\0' && step > 0 && step <= 300000) {
                return static_cast<std::uint32_t>(step);
            }
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    scanSmoothingOption(argc, argv);
    SdlPlatform platform;
    SdlClock realClock;
    const std::uint32_t step = fixedStepOption(argc, argv);
    FixedStepClock fixedClock(step);
    Clock& clock = step > 0 ? static_cast<Clock&>(fixedClock) : realClock;
    return runDemo(platform, clock, kDemoProgram);
}
