#include "platform/xinput/XInput.hpp"

#include <gtest/gtest.h>

#ifdef GAV_WITH_SDL2
#include "support/TempFolder.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#endif

namespace Platform::XInput
{
namespace
{
TEST(XInput, ScriptedPadsAreReadAndSlotsOutOfRangeAreNotConnected)
{
    XInput::Test::fUseScriptedPads();
    tState state;
    EXPECT_EQ(fGetState(0, state), cErrorDeviceNotConnected);
    XInput::Test::fSetConnected(2, true);
    XInput::Test::fSetGamepad(2, {0x1000, 0, 255, 0, 100, 0, -100});
    ASSERT_EQ(fGetState(2, state), 0u);
    EXPECT_EQ(state.mGamepad.mButtons, 0x1000);
    EXPECT_EQ(state.mGamepad.mRightTrigger, 255);
    EXPECT_EQ(fGetState(cMaxControllers, state), cErrorDeviceNotConnected);
    XInput::Test::fReset();
}

#ifdef GAV_WITH_SDL2
// SDL's virtual game controllers plugged in and out while the slots are read: a pad keeps its
// slot, a slot whose pad left stays empty rather than taking a pad another slot holds, and the
// next pad plugged in fills it.
TEST(XInput, SdlControllersComeAndGoSlotBySlot)
{
    ASSERT_TRUE(fUseSdlControllers(false));
    const auto plug = []
    {
        return SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                         SDL_CONTROLLER_BUTTON_MAX, 0);
    };
    const auto connected = []
    {
        tState state;
        std::uint32_t slots = 0;
        for (std::uint32_t slot = 0; slot < cMaxControllers; ++slot)
        {
            slots |= fGetState(slot, state) == 0 ? 1u << slot : 0u;
        }
        return slots;
    };
    const int first = plug();
    const int second = plug();
    ASSERT_GE(first, 0) << SDL_GetError();
    ASSERT_GE(second, 0) << SDL_GetError();
    EXPECT_EQ(connected(), 0b11u);

    // The second pad's A button shows in slot 1 only.
    SDL_Joystick* const pad = SDL_JoystickOpen(second);
    ASSERT_NE(pad, nullptr);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    tState state;
    ASSERT_EQ(fGetState(1, state), 0u);
    EXPECT_EQ(state.mGamepad.mButtons, 0x1000);
    ASSERT_EQ(fGetState(0, state), 0u);
    EXPECT_EQ(state.mGamepad.mButtons, 0);

    // The first pad leaves: slot 0 is empty, not a second view of the pad in slot 1.
    SDL_JoystickClose(pad);
    ASSERT_EQ(SDL_JoystickDetachVirtual(first), 0);
    EXPECT_EQ(connected(), 0b10u);
    ASSERT_EQ(fGetState(1, state), 0u);
    EXPECT_EQ(state.mGamepad.mButtons, 0x1000);

    // A new pad fills the empty slot.
    ASSERT_GE(plug(), 0);
    EXPECT_EQ(connected(), 0b11u);
    ASSERT_EQ(fGetState(0, state), 0u);
    EXPECT_EQ(state.mGamepad.mButtons, 0);

    // A pad that comes while a higher slot is read first (slots 2 and 3 empty) waits for the
    // lowest empty slot: slot 3's reading leaves it, slot 2's takes it.
    ASSERT_GE(plug(), 0);
    EXPECT_NE(fGetState(3, state), 0u);
    EXPECT_EQ(connected(), 0b111u);
    XInput::Test::fReset();
    while (SDL_NumJoysticks() > 0)
    {
        SDL_JoystickDetachVirtual(0);
        SDL_JoystickUpdate();
    }
}

// Whether the process holds a descriptor of the file.
bool fHoldsOpen(const std::filesystem::path& file)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error))
    {
        if (std::filesystem::read_symlink(entry.path(), error) == file)
        {
            return true;
        }
    }
    return false;
}

// A window test's pad commands, appended to their file while the slots are read: each pad
// plugged in fills the next slot, its buttons and sticks read as XInput has them (y up,
// triggers 0 to 255), a line is applied only once it is whole, lines that are no command are
// told and skipped without losing the ones after them, and an unplugged pad leaves its slot;
// the file is let go of when another takes its place and at a reset.
TEST(XInput, VirtualPadsFollowTheCommandsAppendedToTheirFile)
{
    ASSERT_TRUE(fUseSdlControllers(false));
    XInput::Test::fReset();
    const TestSupport::tTempFolder folder("gavrolt-pads");
    const std::string path = folder.fWrite("pads", "");
    EXPECT_FALSE(XInput::Test::fDriveVirtualPads(folder.fPathOf("none").c_str()));
    ASSERT_TRUE(XInput::Test::fDriveVirtualPads(path.c_str()));
    const auto append = [&](const std::string& text)
    {
        std::ofstream file(path, std::ios::app | std::ios::binary);
        file << text;
    };
    const auto read = [](std::uint32_t slot, tGamepad& pad)
    {
        tState state;
        const bool connected = fGetState(slot, state) == 0;
        pad = state.mGamepad;
        return connected;
    };
    tGamepad pad;
    EXPECT_FALSE(read(0, pad));

    // The commands are read by whichever slot's reading comes first, here the second slot's:
    // the pads still fill the slots from the first on.
    testing::internal::CaptureStderr();
    append("plug\nplug\nbutton 1 start 1\naxis 1 leftx 20000\naxis 1 lefty 20000\n"
           "axis 1 righttrigger 32767\nbutton 0 a");
    EXPECT_FALSE(read(1, pad));
    ASSERT_TRUE(read(0, pad));
    ASSERT_TRUE(read(1, pad));
    // A trigger reads right from the controller's second reading on (SDL's, as with any pad).
    ASSERT_TRUE(read(1, pad));
    EXPECT_EQ(pad.mButtons, 0x10);
    EXPECT_EQ(pad.mThumbLX, 20000);
    EXPECT_EQ(pad.mThumbLY, -20000);
    EXPECT_EQ(pad.mRightTrigger, 255);
    ASSERT_TRUE(read(0, pad));
    EXPECT_EQ(pad.mButtons, 0) << "half a line is not yet a command";
    append(" 1\n");
    ASSERT_TRUE(read(0, pad));
    EXPECT_EQ(pad.mButtons, 0x1000);
    std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("Test pad 0 plugged in\nTest pad 1 plugged in\nTest pad 1: button start 1\n"),
              std::string::npos)
        << told;
    EXPECT_NE(told.find("Test pad 0: button a 1\n"), std::string::npos) << told;

    // Lines that are no command, each followed by one that is.
    const char* const wrong[] = {
        "button 2 a 1",       // no such pad
        "button 0 trigger 1", // no such button
        "button 0 a 2",       // a button is 0 or 1
        "axis 0 leftx 32768", // beyond the axis
        "axis 0 leftx 5x",    // no number
        "axis 0 leftx",       // no value
        "button 0 a 1 more",  // words left over
        "plug 3",             // plug takes nothing
        "unplug x",           // no pad number
        "press 0 a 1",        // no such command
    };
    std::int16_t expected = 0;
    for (const char* line : wrong)
    {
        ++expected;
        testing::internal::CaptureStderr();
        append(std::string(line) + "\naxis 0 rightx " + std::to_string(expected) + "\n");
        ASSERT_TRUE(read(0, pad));
        told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(pad.mThumbRX, expected) << line;
        EXPECT_NE(told.find(std::string("Test pads: ignored the line \"") + line + "\""), std::string::npos)
            << line << ": " << told;
    }
    // A line far longer than a command is dropped whole, up to its end.
    testing::internal::CaptureStderr();
    append("button 0 b 1" + std::string(100000, ' ') + "x\nbutton 0 x 1\n");
    ASSERT_TRUE(read(0, pad));
    told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(pad.mButtons, 0x1000 | 0x4000) << told;
    EXPECT_NE(told.find("Test pads: ignored the line \"button 0 b 1"), std::string::npos) << told;
    EXPECT_LT(told.size(), 1000u);

    // The first pad leaves its slot; the second keeps his.
    testing::internal::CaptureStderr();
    append("unplug 0\nbutton 0 a 0\n");
    EXPECT_FALSE(read(0, pad));
    ASSERT_TRUE(read(1, pad));
    EXPECT_EQ(pad.mButtons, 0x10);
    told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("Test pad 0 unplugged\n"), std::string::npos) << told;
    EXPECT_NE(told.find("ignored the line \"button 0 a 0\""), std::string::npos) << told;

    // A second file takes the first one's place, and a reset lets go of it.
    const std::string other = folder.fWrite("other", "");
    ASSERT_TRUE(fHoldsOpen(path));
    ASSERT_TRUE(XInput::Test::fDriveVirtualPads(other.c_str()));
    EXPECT_FALSE(fHoldsOpen(path));
    EXPECT_TRUE(fHoldsOpen(other));
    XInput::Test::fReset();
    EXPECT_FALSE(fHoldsOpen(other));
    EXPECT_EQ(SDL_NumJoysticks(), 0);
}

// The pad variable in a fresh process (each case its own): a program that does not take test
// pads (the shipped one) leaves the file it names alone, a device is no command file, and a
// pipe that is fed for ever gives each reading of the slots a bounded share, so that the slots
// are read on.
TEST(XInput, OnlyAProgramThatTakesTestPadsReadsTheirVariableAndEachReadingIsBounded)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::setenv(cTestPadsVariable, "/dev/zero", 1);
            tState state;
            const bool sdl = fUseSdlControllers(false);
            fGetState(0, state);
            std::exit(sdl && !fHoldsOpen("/dev/zero") ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            ::setenv(cTestPadsVariable, "/dev/zero", 1);
            tState state;
            fUseSdlControllers(true);
            fGetState(0, state);
            std::exit(fHoldsOpen("/dev/zero") ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "GAVROLT_TEST_PADS names \"/dev/zero\", which cannot be read");
    EXPECT_EXIT(
        {
            int status = 0;
            {
                const TestSupport::tTempFolder folder("gavrolt-pad-pipe");
                const std::string pipe = folder.fPathOf("pads");
                if (::mkfifo(pipe.c_str(), 0600) != 0)
                {
                    std::_Exit(2);
                }
                // The writer's end, opened first so that the reader's open finds it; a thread feeds
                // it without a newline until the process ends.
                const int writer = ::open(pipe.c_str(), O_RDWR | O_CLOEXEC);
                std::thread(
                    [writer]
                    {
                        const std::string bytes(4096, 'x');
                        while (::write(writer, bytes.data(), bytes.size()) > 0)
                        {
                        }
                    })
                    .detach();
                ::setenv(cTestPadsVariable, pipe.c_str(), 1);
                status = fUseSdlControllers(true) ? 0 : 3;
                tState state;
                for (int reading = 0; reading < 100; ++reading)
                {
                    fGetState(0, state);
                }
            }
            // The feeding thread still runs: the process ends without its static destructors.
            std::_Exit(status);
        },
        ::testing::ExitedWithCode(0), "");
}
#endif
} // namespace
} // namespace Platform::XInput
