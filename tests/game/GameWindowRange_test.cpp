// A person drives the range hero's bursting shell in the game's window, on an X display of its own
// (Xvfb; the test is skipped when it cannot start), on the sample tree as the build ships it, with
// input only from the display's xdotool: a key brings the player in, a click on "Play" starts the
// level the command line names (the range), whose script locks the player into the sample hero,
// armed with the range's bursting shell (RANGE_BURST_SHELL); the left button fires a shell, and
// the right button, the drive (TRIGGER_SECONDARY of the shell camera's bindings), bursts it while
// it flies. The level's script says each tick where the shell and its sub-shells are and how fast
// they go, and the tick the drive goes down; the values checked come from the range's files: the
// shell's three sub-shells, each set 0.5 along a direction of the shell's forward half and sped 2
// along it, the weapon's gravity of 3, the ground's top at height 0.

#include "GameHud.hpp"
#include "GameWindow.hpp"
#include "StageFit.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace GameWindowRangeTests
{
using namespace GameTests;

using GameWindowRange = tWindowTest;

const std::string cTitle = "Gavrolt: Dellquist 1.0.0.104953";

// From the range shell's script (data/levels/range/range_shell.nut) and the weapon's row.
constexpr int cSubShells = 3;
constexpr double cBurstOffset = 0.5;
constexpr double cBurstSpread = 2.0;
constexpr double cGravity = -3.0;
// A fast run's tick.
constexpr double cTick = 1.0 / 60.0;

struct tShellState
{
    std::array<double, 3> mPosition{};
    std::array<double, 3> mVelocity{};
};

// What the range's lines told, line by line as they came.
class tRangeLog
{
public:
    void fOnLine(const std::string& line)
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        int tick = 0;
        int sub = 0;
        tShellState state;
        auto& [p, v] = state;
        if (std::sscanf(line.c_str(), "Range: tick %d shell at %lf %lf %lf velocity %lf %lf %lf", &tick,
                        &p[0], &p[1], &p[2], &v[0], &v[1], &v[2]) == 7)
        {
            mShell[tick] = state;
        }
        else if (std::sscanf(line.c_str(), "Range: tick %d subshell %d at %lf %lf %lf velocity %lf %lf %lf",
                             &tick, &sub, &p[0], &p[1], &p[2], &v[0], &v[1], &v[2]) == 8)
        {
            mSubShells[sub][tick] = state;
        }
        else if (std::sscanf(line.c_str(), "Range: tick %d shell impact %d at %lf %lf %lf", &tick, &sub,
                             &p[0], &p[1], &p[2]) == 5)
        {
            mImpacts.push_back(state);
        }
        else if (line.ends_with(" the drive goes down") &&
                 std::sscanf(line.c_str(), "Range: tick %d", &tick) == 1)
        {
            mDrives.push_back(tick);
        }
        mSeen.push_back(line);
    }
    bool fSeen(const std::string& start) const
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        for (const std::string& line : mSeen)
        {
            if (line.starts_with(start))
            {
                return true;
            }
        }
        return false;
    }
    bool fShellFlies() const
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        return !mShell.empty();
    }
    // The height of the shell's newest line; nothing before the first.
    std::optional<double> fShellHeight() const
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mShell.empty() ? std::nullopt : std::optional(mShell.rbegin()->second.mPosition[1]);
    }
    // The shell and its sub-shells have each left their mark.
    bool fAllLanded(std::size_t count) const
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mImpacts.size() >= count;
    }

    mutable std::mutex mMutex;
    std::vector<std::string> mSeen;
    std::map<int, tShellState> mShell;
    std::map<int, std::map<int, tShellState>> mSubShells;
    std::vector<int> mDrives;
    std::vector<tShellState> mImpacts;
};

double fDot(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The person, in a 640 x 360 window of the shipped tree started with `--level range_level --fast`:
// - A key (space) brings in the first player; a click on "Play" starts the range, whose script
//   locks the player into the hero at tick 35.
// - The left button fires the hero's bursting shell; once the level's line finds it in flight,
//   the right button drives it.
// - The program is closed once the sub-shells have landed.
// The checks:
// - The drive goes down on one tick, and the shell bursts in that frame: its line of that tick is
//   its last, and its three sub-shells are there on the same tick.
// - Each sub-shell leaves along a unit direction d of the shell's forward half (d against the
//   shell's flight not below 0): it takes the shell's position and velocity as it burst, moved
//   0.5 d and sped 2 d, then one flight step.
// - Each then flies on the weapon's gravity of 3, a tick at a time along its exact arc (the
//   position by the velocity and half the gravity's fall over the tick, then the velocity), until
//   a step takes it below the ground's top at 0; it lands where that step
//   crosses the ground, and leaves its mark (RangeShellImpact) there. The shell, burst in the
//   air, leaves none.
TEST_F(GameWindowRange, APersonDrivesTheHerosShellAndItBurstsIntoThreeSubShells)
{
    const tXvfb& xvfb = fXvfb();
    const tGameTree tree;
    fs::copy(fs::path(GAV_SAMPLE_PACKAGE).parent_path(), tree.fRoot(), fs::copy_options::recursive);
    const tStageFit fit(640, 360);
    const std::map<std::string, tMovieObject> frontEnd = fMovieObjects("frontend");
    ASSERT_TRUE(frontEnd.count("play"));
    const tMovieObject& play = frontEnd.at("play");

    const fs::path folder = tree.fTree() / "frames";
    TestSupport::tChildRun run =
        tree.fProgramRun({"--window", "--fast", "--size", "640x360", "--level", "range_level", "--log",
                          "Input", "--save-frames", folder.string(), "--save-every", "1"},
                         {"DISPLAY=" + xvfb.fDisplay()});
    tRangeLog log;
    run.mOnErrorLine = [&log](const std::string& line) { log.fOnLine(line); };
    std::optional<tWindowInfo> window;
    bool joined = false;
    bool playLit = false;
    bool lockedIn = false;
    bool fired = false;
    bool landed = false;
    bool closeSent = false;
    run.mWhileRunning = [&](pid_t)
    {
        const std::optional<tAtTheWindow> person = fAtTheWindowOnceShown(xvfb, folder, window, cTitle);
        if (!person)
        {
            return;
        }
        const tAtTheWindow& at = *person;
        const auto frameShows = [&](const tMovieObject& object, const tRgb& colour, int least)
        {
            tFrame frame;
            std::string error;
            const fs::path newest = fNewestFrame(folder);
            if (newest.empty() || !fReadPngFrame(newest, frame, error))
            {
                return false;
            }
            return fCountIn(frame, fit.fX(object.mX), fit.fY(object.mY), fit.fX(object.mX + object.mWidth),
                            fit.fY(object.mY + object.mHeight),
                            [&](const tRgb& pixel) { return fNear(pixel, colour, 6); }) >= least;
        };
        if (!fWithinFrames(at, 3600, [&] { return frameShows(play, play.mUp, 100); }))
        {
            return;
        }
        at.fFocus();
        at.fKey("space");
        joined = fWithinFrames(at, 600, [&] { return log.fSeen("Player 0 joined: "); });
        if (!joined)
        {
            return;
        }
        playLit = fClickOnceLit(at, fit, play);
        if (!playLit)
        {
            return;
        }
        lockedIn =
            fWithinFrames(at, 3600, [&] { return log.fSeen("Range: tick 35 the player is locked into"); });
        if (!lockedIn)
        {
            return;
        }
        at.fWaitFrames(4);
        at.fClick();
        fired = fWithinFrames(at, 300, [&] { return log.fShellFlies(); });
        if (!fired)
        {
            return;
        }
        at.fDo({"click", "3"});
        landed = fWithinFrames(at, 600, [&] { return log.fAllLanded(cSubShells); });
        at.fWaitFrames(10);
        closeSent = fAskToClose(xvfb.fDisplay(), window->mId);
    };
    const TestSupport::tChildResult result = TestSupport::fRunChild(run);
    const std::string& errors = result.mErrors;

    ASSERT_TRUE(window) << "no window\n" << errors;
    ASSERT_TRUE(joined) << "the key brought nobody in\n" << errors;
    ASSERT_TRUE(playLit) << "Play never lit under the pointer\n" << errors;
    ASSERT_TRUE(lockedIn) << "the range never locked the player into its hero\n" << errors;
    ASSERT_TRUE(fired) << "the left button fired no shell\n" << errors;
    // A drive that comes late bursts the shell near the ground, and a sub-shell set 0.5 from it
    // may start below the ground's top, where it flies on without a mark.
    ASSERT_TRUE(landed) << "the sub-shells never landed; the shell's last line put it "
                        << log.fShellHeight().value_or(-1.0) << " above the ground\n"
                        << errors;
    EXPECT_TRUE(closeSent);
    EXPECT_EQ(result.fExitCode(), 0) << errors;
    EXPECT_EQ(fLinesWith(errors, {"Squirrel Error"}), 0) << errors;

    const std::lock_guard<std::mutex> lock(log.mMutex);
    ASSERT_EQ(log.mDrives.size(), 1u) << "one click, one drive\n" << errors;
    const int drive = log.mDrives[0];
    ASSERT_FALSE(log.mShell.empty());
    // One shell, seen on every tick of its flight up to the frame the drive went down, when it
    // burst: its line of that frame gives its state as it burst.
    const int shellLast = log.mShell.rbegin()->first;
    EXPECT_EQ(shellLast - log.mShell.begin()->first + 1, static_cast<int>(log.mShell.size())) << errors;
    EXPECT_EQ(shellLast, drive) << "the shell burst on tick " << shellLast << ", the drive went down on "
                                << drive;
    ASSERT_EQ(log.mSubShells.size(), static_cast<std::size_t>(cSubShells)) << errors;
    const tShellState& shell = log.mShell.rbegin()->second;

    for (const auto& [sub, ticks] : log.mSubShells)
    {
        EXPECT_EQ(ticks.begin()->first, drive) << "sub-shell " << sub << " came in the drive's frame";
        const tShellState& first = ticks.begin()->second;
        // A sub-shell takes the shell's state, moves 0.5 d and speeds up by 2 d, then takes one
        // flight step (its arc over the tick: the velocity it ends with less half the fall). d's horizontal
        // part from the velocity, its height from |d| = 1, signed as the sub-shell rose against the shell.
        std::array<double, 3> d{(first.mVelocity[0] - shell.mVelocity[0]) / cBurstSpread, 0.0,
                                (first.mVelocity[2] - shell.mVelocity[2]) / cBurstSpread};
        const double flat = d[0] * d[0] + d[2] * d[2];
        ASSERT_LE(flat, 1.0 + 1e-4) << "sub-shell " << sub << " sped more than 2 across";
        const double rise = first.mVelocity[1] - shell.mVelocity[1] - cGravity * cTick;
        d[1] = std::copysign(std::sqrt(std::max(0.0, 1.0 - flat)), rise);
        EXPECT_NEAR(rise, cBurstSpread * d[1], 1e-3) << "sub-shell " << sub << ": not sped 2 along a unit d";
        for (int axis = 0; axis < 3; ++axis)
        {
            const double fall = axis == 1 ? 0.5 * cGravity * cTick * cTick : 0.0;
            EXPECT_NEAR(first.mPosition[axis],
                        shell.mPosition[axis] + cBurstOffset * d[axis] + first.mVelocity[axis] * cTick - fall,
                        1e-3)
                << "sub-shell " << sub << " axis " << axis;
        }
        // The shell's forward half: the shell flies along its own forward axis.
        EXPECT_GE(fDot(d, shell.mVelocity), -1e-3) << "sub-shell " << sub << " left backward";
    }
    // Three sub-shells that left apart.
    const auto velocity = [&](int sub) { return log.mSubShells.at(sub).begin()->second.mVelocity; };
    EXPECT_NE(velocity(0), velocity(1));
    EXPECT_NE(velocity(1), velocity(2));
    EXPECT_NE(velocity(0), velocity(2));

    // Each sub-shell's flight from its first line on, computed a tick at a time, against its
    // lines, up to the tick its step takes it below the ground's top: there it hits the ground,
    // where the step's segment crosses height 0, and leaves its mark. No mark comes of the shell,
    // which burst in the air.
    EXPECT_EQ(log.mImpacts.size(), static_cast<std::size_t>(cSubShells)) << errors;
    for (const auto& [sub, ticks] : log.mSubShells)
    {
        tShellState state = ticks.begin()->second;
        tShellState before = state;
        int tick = ticks.begin()->first;
        for (; state.mPosition[1] >= 0.0; ++tick)
        {
            const auto seen = ticks.find(tick);
            ASSERT_NE(seen, ticks.end()) << "sub-shell " << sub << " missing on tick " << tick;
            for (int axis = 0; axis < 3; ++axis)
            {
                EXPECT_NEAR(seen->second.mPosition[axis], state.mPosition[axis], 1e-3)
                    << "sub-shell " << sub << " tick " << tick << " axis " << axis;
                EXPECT_NEAR(seen->second.mVelocity[axis], state.mVelocity[axis], 1e-3)
                    << "sub-shell " << sub << " tick " << tick << " axis " << axis;
            }
            before = state;
            for (int axis = 0; axis < 3; ++axis)
            {
                state.mPosition[axis] += state.mVelocity[axis] * cTick;
            }
            state.mPosition[1] += 0.5 * cGravity * cTick * cTick;
            state.mVelocity[1] += cGravity * cTick;
        }
        // `tick` is the first tick below the ground. The step's sweep finds the hit and the act
        // step takes it a step later: the sub-shell flies one more step, holds where it is on the
        // frame its hit is taken and goes after it.
        EXPECT_LE(ticks.rbegin()->first, tick + 2) << "sub-shell " << sub << " flew on below the ground";
        const double along = before.mPosition[1] / (before.mPosition[1] - state.mPosition[1]);
        std::array<double, 3> landing{};
        for (int axis = 0; axis < 3; ++axis)
        {
            landing[axis] = before.mPosition[axis] + (state.mPosition[axis] - before.mPosition[axis]) * along;
        }
        int marks = 0;
        for (const tShellState& impact : log.mImpacts)
        {
            const double apart =
                std::hypot(impact.mPosition[0] - landing[0], impact.mPosition[1] - landing[1],
                           impact.mPosition[2] - landing[2]);
            marks += apart < 0.02 ? 1 : 0;
        }
        EXPECT_EQ(marks, 1) << "sub-shell " << sub << " landing at " << landing[0] << " " << landing[1] << " "
                            << landing[2] << "\n"
                            << errors;
    }
}
} // namespace GameWindowRangeTests
