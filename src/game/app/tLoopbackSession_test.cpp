#include "game/app/tLoopbackSession.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace Gav
{
namespace
{
using namespace std::chrono_literals;
using tClock = tHostSilence::tClock;

// A client's frames, each a time after the first and the host's packets counted by then, and
// the silence each frame sees: the time since the count last moved, where a gap between two
// frames counts as at most a second (the client's own stall, after which it reads what came
// meanwhile), so that a stalled client does not take its host for gone and a slow one still
// finds a host that went silent.
TEST(HostSilence, CountsOnlyTheTimeTheClientListened)
{
    struct tFrame
    {
        std::chrono::milliseconds mAt;
        Ekr::u32 mHeard;
        std::chrono::milliseconds mSilence;
    };
    struct tCase
    {
        const char* mWhat;
        std::vector<tFrame> mFrames;
    };
    const tCase cases[] = {
        {"frames of 100 ms that hear nothing",
         {{0ms, 4, 0ms}, {100ms, 4, 100ms}, {200ms, 4, 200ms}, {1500ms, 4, 1200ms}}},
        {"the count moves: the silence starts again",
         {{0ms, 4, 0ms}, {400ms, 4, 400ms}, {800ms, 5, 0ms}, {900ms, 5, 100ms}}},
        {"a stall of 17 s counts as a second",
         {{0ms, 4, 0ms}, {500ms, 4, 500ms}, {17500ms, 4, 1500ms}, {17600ms, 4, 1600ms}, {17700ms, 9, 0ms}}},
        {"frames of 2 s each count a second: 15 s of silence after 15 of them",
         {{0ms, 4, 0ms},
          {2000ms, 4, 1000ms},
          {4000ms, 4, 2000ms},
          {6000ms, 4, 3000ms},
          {8000ms, 4, 4000ms},
          {10000ms, 4, 5000ms},
          {12000ms, 4, 6000ms},
          {14000ms, 4, 7000ms},
          {16000ms, 4, 8000ms},
          {18000ms, 4, 9000ms},
          {20000ms, 4, 10000ms},
          {22000ms, 4, 11000ms},
          {24000ms, 4, 12000ms},
          {26000ms, 4, 13000ms},
          {28000ms, 4, 14000ms},
          {30000ms, 4, 15000ms}}},
    };
    const tClock::time_point start{std::chrono::hours(3)};
    for (const tCase& test : cases)
    {
        tHostSilence silence;
        for (const tFrame& frame : test.mFrames)
        {
            EXPECT_EQ(silence.fOnFrame(start + frame.mAt, frame.mHeard), tClock::duration(frame.mSilence))
                << test.mWhat << ", at " << frame.mAt.count() << " ms";
        }
    }

    // A restart (the match not running yet) forgets the silence.
    tHostSilence silence;
    silence.fOnFrame(start, 2);
    EXPECT_EQ(silence.fOnFrame(start + 800ms, 2), tClock::duration(800ms));
    silence.fRestart(start + 900ms, 2);
    EXPECT_EQ(silence.fOnFrame(start + 1000ms, 2), tClock::duration(100ms));
}
} // namespace
} // namespace Gav
