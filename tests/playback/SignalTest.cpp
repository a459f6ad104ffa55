// Opening the audio device must leave the process's signal handling alone:
// a player that ignores SIGTERM cannot be ended by the desktop or by kill.

#include "SdlAudioOutput.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace {

struct Silence : velmora::playback::AudioSource
{
    int renderAudio(float *out, int frames) noexcept override
    {
        std::fill(out, out + 2 * frames, 0.f);
        return frames;
    }
};

TEST(SdlAudioOutputDeathTest, SigtermStillEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            Silence silence;
            velmora::playback::SdlAudioOutput output;
            if (!output.open(44100, &silence))
                std::exit(3);
            std::raise(SIGTERM);
            std::exit(0); // reached only when the signal was swallowed
        },
        testing::KilledBySignal(SIGTERM), "");
}

} // namespace
