// The game program in a window on a real X display (Xvfb, started here; the test is skipped
// when it cannot start): the window of the asked size, what it shows read back through the
// display (xwd), input injected through the display (xdotool) as the engine's keyboard and
// mouse see it (the "Input" log group), resizing it, and closing it as a user does.

#include "GameWindow.hpp"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace GameTests;

std::uint32_t fBigEndian(const std::string& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

// The pixels of an X window dump (xwd's file: a header of big-endian words, the colour map,
// then the image in the server's byte order), for the 24-bit true- and direct-colour visuals
// of Xvfb. A direct-colour window's pixel holds an index per channel into its colour map.
bool fReadWindowDump(const std::string& bytes, tFrame& frame, std::string& error)
{
    if (bytes.size() < 100)
    {
        error = "no header";
        return false;
    }
    std::uint32_t word[25];
    for (std::size_t i = 0; i < 25; ++i)
    {
        word[i] = fBigEndian(bytes, 4 * i);
    }
    const std::uint32_t headerSize = word[0], width = word[4], height = word[5], byteOrder = word[7],
                        bitsPerPixel = word[11], bytesPerLine = word[12], visualClass = word[13],
                        colours = word[19];
    const std::uint32_t masks[3] = {word[14], word[15], word[16]};
    const std::size_t pixels = headerSize + static_cast<std::size_t>(colours) * 12;
    if (bitsPerPixel != 32 || bytes.size() < pixels + static_cast<std::size_t>(bytesPerLine) * height)
    {
        error = "not a whole 32-bit image (" + std::to_string(bitsPerPixel) + " bits)";
        return false;
    }
    // Each channel's shift, and for a direct-colour visual its colour map by channel index.
    int shifts[3] = {};
    for (int channel = 0; channel < 3; ++channel)
    {
        while (masks[channel] != 0 && ((masks[channel] >> shifts[channel]) & 1) == 0)
        {
            ++shifts[channel];
        }
    }
    std::vector<int> maps[3];
    if (visualClass == DirectColor)
    {
        for (auto& map : maps)
        {
            map.assign(256, -1);
        }
        for (std::uint32_t i = 0; i < colours; ++i)
        {
            const std::size_t at = headerSize + 12 * static_cast<std::size_t>(i);
            const std::uint32_t pixel = fBigEndian(bytes, at);
            const int values[3] = {static_cast<unsigned char>(bytes[at + 4]),
                                   static_cast<unsigned char>(bytes[at + 6]),
                                   static_cast<unsigned char>(bytes[at + 8])};
            for (int channel = 0; channel < 3; ++channel)
            {
                maps[channel][((pixel & masks[channel]) >> shifts[channel]) & 255] = values[channel];
            }
        }
    }
    frame.mWidth = width;
    frame.mHeight = height;
    frame.mPixels.clear();
    for (std::uint32_t y = 0; y < height; ++y)
    {
        for (std::uint32_t x = 0; x < width; ++x)
        {
            const std::size_t at = pixels + static_cast<std::size_t>(y) * bytesPerLine + 4 * x;
            std::uint32_t value = 0;
            for (int i = 0; i < 4; ++i)
            {
                const auto byte = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i]));
                value |= byteOrder == LSBFirst ? byte << (8 * i) : byte << (8 * (3 - i));
            }
            int channels[3];
            for (int channel = 0; channel < 3; ++channel)
            {
                const int index = static_cast<int>((value & masks[channel]) >> shifts[channel]) & 255;
                channels[channel] =
                    maps[channel].empty() || maps[channel][index] < 0 ? index : maps[channel][index];
            }
            frame.mPixels.push_back({channels[0], channels[1], channels[2]});
        }
    }
    return true;
}

// The pixels of two frames of one size that differ by more than 2 of 255 in a channel.
int fPixelsApart(const tFrame& a, const tFrame& b)
{
    int apart = 0;
    for (std::size_t i = 0; i < a.mPixels.size() && i < b.mPixels.size(); ++i)
    {
        apart += fNear(a.mPixels[i], b.mPixels[i], 2) ? 0 : 1;
    }
    return apart;
}

// The game in a 320 x 180 window on the front end, which stays (its picture does not change),
// saving every 20th frame. While it runs: the window has that size; what the display shows in
// it equals the back buffer the program saved (within 2 of 255 per channel), with the clear
// colour in its corners and the full-bright crate's texture colours before the camera; a key
// typed and let go at once, a mouse click and a wheel notch reach the engine's keyboard and
// mouse at the window's point (the click's window point computed from where xwininfo says the
// window is); a new size of the window is the back buffers' size; and closing the window ends
// the program through its shutdown with status 0.
TEST(GameWindow, AWindowShowsTheFramesTakesInputAndClosesWithStatus0)
{
#ifndef GAV_WITH_SDL2
    GTEST_SKIP() << "the program is built without SDL2: it has no windows";
#endif
    const tXvfb xvfb;
    if (xvfb.fDisplay().empty())
    {
        GTEST_SKIP() << "Xvfb cannot start here (scripts/setup installs it): no window test";
    }
    ASSERT_TRUE(xvfb.fAnswers()) << "the display " << xvfb.fDisplay() << " never answered";
    const tGameTree tree;
    tree.fCopySampleTreeStayingInTheFrontEnd();
    const fs::path folder = tree.fTree() / "frames";
    const std::string title = "Gavrolt: Dellquist 1.0.0.104953";
    TestSupport::tChildRun run = tree.fProgramRun({"--window", "--size", "320x180", "--log", "Input",
                                                   "--save-frames", folder.string(), "--save-every", "20"},
                                                  {"DISPLAY=" + xvfb.fDisplay()});
    std::optional<tWindowInfo> window;
    tFrame shown;
    tFrame saved;
    tFrame resizedFrame;
    bool closeSent = false;
    run.mWhileRunning = [&](pid_t)
    {
        window = fAwaitWindow(xvfb.fDisplay(), title);
        if (!window)
        {
            return;
        }
        // Two saved frames later the window has its size (it is made before the screen is) and
        // has been presented to many times.
        const fs::path first = fWaitForFrameAfter(folder, {});
        const fs::path frame = fWaitForFrameAfter(folder, first);
        window = fFindWindow(xvfb.fDisplay(), title);
        if (!window)
        {
            return;
        }
        const TestSupport::tChildResult dump =
            fOnDisplay(xvfb.fDisplay(), "xwd", {"-id", std::to_string(window->mId), "-silent"});
        std::string error;
        EXPECT_TRUE(fReadWindowDump(dump.mOutput, shown, error)) << error << dump.mErrors;
        EXPECT_TRUE(!frame.empty() && fReadPngFrame(frame, saved, error)) << frame << error;

        // Input goes to the window with the keyboard's focus (there is no window manager).
        const std::string id = std::to_string(window->mId);
        const std::string x = std::to_string(window->mX + 100);
        const std::string y = std::to_string(window->mY + 50);
        for (const std::vector<std::string>& command : {std::vector<std::string>{"windowfocus", "--sync", id},
                                                        {"key", "--delay", "0", "a"},
                                                        {"mousemove", "--sync", x, y},
                                                        {"click", "1"},
                                                        {"click", "4"}})
        {
            EXPECT_EQ(fOnDisplay(xvfb.fDisplay(), "xdotool", command).fExitCode(), 0) << command[0];
            // A frame or more between the events: each shows in a frame of its own.
            fWaitForFrameAfter(folder, fNewestFrame(folder));
        }
        // A new size for the window (as a user dragging its frame would ask): the back buffers
        // follow, so the frames saved after it have that size.
        EXPECT_EQ(
            fOnDisplay(xvfb.fDisplay(), "xdotool", {"windowsize", "--sync", id, "400", "240"}).fExitCode(),
            0);
        fWaitForFrameAfter(folder, fNewestFrame(folder));
        const fs::path resized = fWaitForFrameAfter(folder, fNewestFrame(folder));
        EXPECT_TRUE(!resized.empty() && fReadPngFrame(resized, resizedFrame, error)) << resized << error;
        closeSent = fAskToClose(xvfb.fDisplay(), window->mId);
    };
    const TestSupport::tChildResult result = TestSupport::fRunChild(run);

    ASSERT_TRUE(window) << "no window \"" << title << "\"\n" << result.mErrors;
    EXPECT_TRUE(closeSent);
    EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
    EXPECT_EQ(
        fLinesWith(result.mErrors, {"window 320x180 (SDL's x11 driver on display ", xvfb.fDisplay().c_str()}),
        1)
        << result.mErrors;
    EXPECT_EQ(window->mWidth, 320);
    EXPECT_EQ(window->mHeight, 180);

    ASSERT_EQ(shown.mWidth, 320u);
    ASSERT_EQ(shown.mHeight, 180u);
    ASSERT_EQ(saved.mWidth, 320u);
    ASSERT_EQ(saved.mHeight, 180u);
    for (const tRgb& corner : shown.fCorners())
    {
        EXPECT_TRUE(fNear(corner, cClearColour, 2)) << corner;
    }
    for (const tRgb& colour : fCrateColours())
    {
        EXPECT_GE(shown.fPixelsNear(colour, 2), 20) << colour;
    }
    EXPECT_EQ(resizedFrame.mWidth, 400u);
    EXPECT_EQ(resizedFrame.mHeight, 240u);
    EXPECT_EQ(fPixelsApart(shown, saved), 0)
        << "pixels the display shows otherwise than the back buffer holds them";

    // The engine's keyboard and mouse, as the "Input" log group tells them.
    for (const char* line :
         {"Input: key 65 (A) down", "Input: key 65 (A) up", "Input: mouse L down at 100,50",
          "Input: mouse L up at 100,50", "Input: mouse wheel +120 at 100,50"})
    {
        EXPECT_EQ(fLinesWith(result.mErrors, {line}), 1) << line << "\n" << result.mErrors;
    }
    EXPECT_GT(fStoppedAfter(result.mErrors), 0.0) << result.mErrors;
}

// A window that loses its picture gets it back, also while the program's frames repeat the last
// one and present nothing new: the front end that stays, its world drawn once in 600 frames
// (`Renderer_PostEffects_FrontEnd_WorldFrameInterval`), in a 320 x 180 window; a plain white
// window of another client is laid over it and taken away, and a few saved frames later the
// display shows in the game's window what the program's back buffer holds (the saved frame,
// within 2 of 255 per channel), not the white of the window that covered it.
TEST(GameWindow, AnUncoveredWindowShowsItsPictureAgainWhileTheFramesRepeat)
{
#ifndef GAV_WITH_SDL2
    GTEST_SKIP() << "the program is built without SDL2: it has no windows";
#endif
    const tXvfb xvfb;
    if (xvfb.fDisplay().empty())
    {
        GTEST_SKIP() << "Xvfb cannot start here (scripts/setup installs it): no window test";
    }
    ASSERT_TRUE(xvfb.fAnswers()) << "the display " << xvfb.fDisplay() << " never answered";
    const tGameTree tree;
    tree.fCopySampleTreeStayingInTheFrontEnd();
    tree.fWrite("still.ini", "Renderer_PostEffects_FrontEnd_WorldFrameInterval = 600\n");
    const fs::path folder = tree.fTree() / "frames";
    const std::string title = "Gavrolt: Dellquist 1.0.0.104953";
    TestSupport::tChildRun run = tree.fProgramRun(
        {"--window", "--size", "320x180", "--save-frames", folder.string(), "--save-every", "20"},
        {"DISPLAY=" + xvfb.fDisplay()});
    std::optional<tWindowInfo> window;
    bool covered = false;
    tFrame shown;
    tFrame saved;
    bool closeSent = false;
    run.mWhileRunning = [&](pid_t)
    {
        window = fAwaitWindow(xvfb.fDisplay(), title);
        if (!window)
        {
            return;
        }
        fWaitForFrameAfter(folder, fWaitForFrameAfter(folder, {}));
        window = fFindWindow(xvfb.fDisplay(), title);
        Display* const display = window ? XOpenDisplay(xvfb.fDisplay().c_str()) : nullptr;
        if (display != nullptr)
        {
            const int screen = DefaultScreen(display);
            const Window cover = XCreateSimpleWindow(
                display, RootWindow(display, screen), window->mX, window->mY,
                static_cast<unsigned>(window->mWidth), static_cast<unsigned>(window->mHeight), 0,
                BlackPixel(display, screen), WhitePixel(display, screen));
            XMapRaised(display, cover);
            XSync(display, False);
            // The game's frames run on under the cover.
            fWaitForFrameAfter(folder, fNewestFrame(folder));
            XUnmapWindow(display, cover);
            XDestroyWindow(display, cover);
            XSync(display, False);
            XCloseDisplay(display);
            covered = true;
        }
        fWaitForFrameAfter(folder, fNewestFrame(folder));
        const fs::path frame = fWaitForFrameAfter(folder, fNewestFrame(folder));
        if (window)
        {
            const TestSupport::tChildResult dump =
                fOnDisplay(xvfb.fDisplay(), "xwd", {"-id", std::to_string(window->mId), "-silent"});
            std::string error;
            EXPECT_TRUE(fReadWindowDump(dump.mOutput, shown, error)) << error << dump.mErrors;
            EXPECT_TRUE(!frame.empty() && fReadPngFrame(frame, saved, error)) << frame << error;
            closeSent = fAskToClose(xvfb.fDisplay(), window->mId);
        }
    };
    const TestSupport::tChildResult result = TestSupport::fRunChild(run);

    ASSERT_TRUE(window) << "no window \"" << title << "\"\n" << result.mErrors;
    ASSERT_TRUE(covered) << "no second client on the display";
    EXPECT_TRUE(closeSent);
    EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
    ASSERT_EQ(shown.mWidth, 320u);
    ASSERT_EQ(shown.mHeight, 180u);
    ASSERT_EQ(saved.mWidth, 320u);
    ASSERT_EQ(saved.mHeight, 180u);
    EXPECT_EQ(fPixelsApart(shown, saved), 0)
        << "pixels the display shows otherwise than the back buffer holds them";
}

// The front end's buttons clicked in the window, on a front end that stays (its script asks for
// no level) with the player joined without input: "Play" loads the development level, which
// plays on until a termination request ends the program; "Quit" ends the program at once. Both end with
// status 0 and no close message. The 1280 x 720 stage at a quarter on the 320 x 180 window puts the middle of
// "Play" (stage 640, 395) at window point 160, 99 and that of "Quit" (stage 640, 495) at 160, 124.
TEST(GameWindow, ClickingTheFrontEndsButtonsPlaysOrQuits)
{
#ifndef GAV_WITH_SDL2
    GTEST_SKIP() << "the program is built without SDL2: it has no windows";
#endif
    const struct
    {
        const char* mButton;
        int mY;
        int mDevLevelLines;
    } cases[] = {{"Play", 99, 1}, {"Quit", 124, 0}};
    for (const auto& c : cases)
    {
        // A display of its own for each run.
        const tXvfb xvfb;
        if (xvfb.fDisplay().empty())
        {
            GTEST_SKIP() << "Xvfb cannot start here (scripts/setup installs it): no window test";
        }
        ASSERT_TRUE(xvfb.fAnswers()) << "the display " << xvfb.fDisplay() << " never answered";
        const tGameTree tree;
        tree.fCopySampleTreeStayingInTheFrontEnd();
        tree.fWrite("join.ini", "Debug_Players_JoinWithoutInput = 1\n" + cWithoutPostEffects);
        const fs::path folder = tree.fTree() / "frames";
        const std::string title = "Gavrolt: Dellquist 1.0.0.104953";
        TestSupport::tChildRun run =
            tree.fProgramRun({"--window", "--size", "320x180", "--log", "Input", "--save-frames",
                              folder.string(), "--save-every", "20"},
                             {"DISPLAY=" + xvfb.fDisplay()});
        std::optional<tWindowInfo> window;
        run.mWhileRunning = [&](pid_t pid)
        {
            window = fAwaitWindow(xvfb.fDisplay(), title);
            if (!window)
            {
                return;
            }
            fWaitForFrameAfter(folder, fWaitForFrameAfter(folder, {}));
            window = fFindWindow(xvfb.fDisplay(), title);
            if (!window)
            {
                return;
            }
            // A first click beside the buttons, which presses none, gives the window the focus
            // (there is no window manager); the pointer's move to the button then comes before
            // the button's click.
            const std::string id = std::to_string(window->mId);
            const std::string x = std::to_string(window->mX + 160);
            const std::string y = std::to_string(window->mY + c.mY);
            const std::string besideX = std::to_string(window->mX + 40);
            const std::string besideY = std::to_string(window->mY + 20);
            for (const std::vector<std::string>& command :
                 {std::vector<std::string>{"windowfocus", "--sync", id},
                  {"mousemove", "--sync", besideX, besideY},
                  {"click", "1"},
                  {"mousemove", "--sync", x, y}})
            {
                EXPECT_EQ(fOnDisplay(xvfb.fDisplay(), "xdotool", command).fExitCode(), 0) << command[0];
                fWaitForFrameAfter(folder, fNewestFrame(folder));
            }
            // The program goes on (or ends) by itself after the button's click.
            EXPECT_EQ(fOnDisplay(xvfb.fDisplay(), "xdotool", {"click", "1"}).fExitCode(), 0);
            if (c.mDevLevelLines == 0)
            {
                return;
            }
            // The level's match lasts until its outcome: once the program has drawn 360 frames
            // more (the level loaded and playing), a termination request ends it in order.
            const auto fNumber = [](const fs::path& frame)
            { return frame.empty() ? 0ul : std::stoul(frame.filename().string().substr(6, 6)); };
            const unsigned long from = fNumber(fNewestFrame(folder));
            const auto levelDeadline = TestSupport::fTestDeadline();
            while (fNumber(fNewestFrame(folder)) < from + 360 && tClock::now() < levelDeadline)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            ::kill(pid, SIGTERM);
        };
        const TestSupport::tChildResult result = TestSupport::fRunChild(run);
        ASSERT_TRUE(window) << c.mButton << ": no window \"" << title << "\"\n" << result.mErrors;
        EXPECT_EQ(result.fExitCode(), 0) << c.mButton << "\n" << result.mErrors;
        EXPECT_EQ(fLinesWith(result.mErrors, {"Input: mouse L down at 160,"}), 1) << c.mButton << "\n"
                                                                                  << result.mErrors;
        EXPECT_EQ(fLinesWith(result.mErrors, {"Level levels\\dev\\dev.ekrml (map type 5, row 0) running"}),
                  c.mDevLevelLines)
            << c.mButton << "\n"
            << result.mErrors;
        EXPECT_GT(fStoppedAfter(result.mErrors), 0.0) << result.mErrors;
    }
}

// Keys typed into the window reach the joined player's bindings: the data tree's default
// (return, the menus' accept) and the user's own (K for the menus' cancel, from the user's
// key-bindings file), as the "Input" log group tells the player's actions; a key bound to no
// menu action raises none.
TEST(GameWindow, KeysTypedInTheWindowReachThePlayersBindings)
{
#ifndef GAV_WITH_SDL2
    GTEST_SKIP() << "the program is built without SDL2: it has no windows";
#endif
    const tXvfb xvfb;
    if (xvfb.fDisplay().empty())
    {
        GTEST_SKIP() << "Xvfb cannot start here (scripts/setup installs it): no window test";
    }
    ASSERT_TRUE(xvfb.fAnswers()) << "the display " << xvfb.fDisplay() << " never answered";
    const tGameTree tree;
    tree.fCopySampleTreeStayingInTheFrontEnd();
    tree.fWrite("join.ini", "Debug_Players_JoinWithoutInput = 1\n" + cWithoutPostEffects);
    std::ofstream(tree.fTree() / "user" / "gavrolt" / "drives" / "l" / "gavrolt dellquist" /
                      "keybindings.xml",
                  std::ios::binary)
        << "<EkrKeyBindings><Version>1</Version><Keyboard count=\"1\"><i><ControlProfile>ProfileUI"
           "</ControlProfile><Name>MENU_CANCEL</Name><Key>K</Key></i></Keyboard></EkrKeyBindings>\n";
    const fs::path folder = tree.fTree() / "frames";
    const std::string title = "Gavrolt: Dellquist 1.0.0.104953";
    TestSupport::tChildRun run = tree.fProgramRun({"--window", "--size", "320x180", "--log", "Input",
                                                   "--save-frames", folder.string(), "--save-every", "20"},
                                                  {"DISPLAY=" + xvfb.fDisplay()});
    std::optional<tWindowInfo> window;
    bool closeSent = false;
    run.mWhileRunning = [&](pid_t)
    {
        window = fAwaitWindow(xvfb.fDisplay(), title);
        if (!window)
        {
            return;
        }
        fWaitForFrameAfter(folder, fWaitForFrameAfter(folder, {}));
        const std::string id = std::to_string(window->mId);
        for (const std::vector<std::string>& command : {std::vector<std::string>{"windowfocus", "--sync", id},
                                                        {"key", "--delay", "0", "Return"},
                                                        {"key", "--delay", "0", "k"},
                                                        {"key", "--delay", "0", "F11"}})
        {
            EXPECT_EQ(fOnDisplay(xvfb.fDisplay(), "xdotool", command).fExitCode(), 0) << command[1];
            fWaitForFrameAfter(folder, fNewestFrame(folder));
        }
        closeSent = fAskToClose(xvfb.fDisplay(), window->mId);
    };
    const TestSupport::tChildResult result = TestSupport::fRunChild(run);

    ASSERT_TRUE(window) << "no window \"" << title << "\"\n" << result.mErrors;
    EXPECT_TRUE(closeSent);
    EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"Input: key 13 "}), 2) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"Input: action GAME_CONTROLS_MENU_ACCEPT down"}), 1)
        << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"Input: action GAME_CONTROLS_MENU_CANCEL down"}), 1)
        << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"Input: action "}), 2) << "F11 is bound to no menu action\n"
                                                                 << result.mErrors;
}

// A window as large as its display (640 x 480 here), or larger, opens inside the display where no
// window manager places it: by the program's --size, and by the settings of a player who turned
// full screen off at the display's size (the window opened again on a restart). Its client area
// starts at the display's corner and ends within it; one of the display's size fills it.
TEST(GameWindow, AWindowAsLargeAsItsDisplayOrLargerOpensInsideIt)
{
#ifndef GAV_WITH_SDL2
    GTEST_SKIP() << "the program is built without SDL2: it has no windows";
#endif
    const tXvfb xvfb;
    if (xvfb.fDisplay().empty())
    {
        GTEST_SKIP() << "Xvfb cannot start here (scripts/setup installs it): no window test";
    }
    ASSERT_TRUE(xvfb.fAnswers()) << "the display " << xvfb.fDisplay() << " never answered";
    constexpr int cDisplayWidth = 640;
    constexpr int cDisplayHeight = 480;
    struct tCase
    {
        const char* mName;
        std::vector<std::string> mSize;
        const char* mSettings;
        bool mFills;
    };
    for (const tCase& c : {tCase{"--size of the display", {"--size", "640x480"}, nullptr, true},
                           tCase{"--size beyond the display", {"--size", "800x600"}, nullptr, false},
                           tCase{"full screen off at the display's size",
                                 {},
                                 "<Settings><display xres=\"640\" yres=\"480\" fullscreen=\"0\" vsync=\"0\"/>"
                                 "<rendering shadowQuality=\"0\" ssao=\"0\"/></Settings>\n",
                                 true}})
    {
        SCOPED_TRACE(c.mName);
        const tGameTree tree;
        tree.fCopySampleTreeStayingInTheFrontEnd();
        if (c.mSettings != nullptr)
        {
            std::ofstream(tree.fTree() / "user" / "gavrolt" / "drives" / "l" / "gavrolt dellquist" /
                              "gfxSettings.xml",
                          std::ios::binary)
                << c.mSettings;
        }
        const fs::path folder = tree.fTree() / "frames";
        const std::string title = "Gavrolt: Dellquist 1.0.0.104953";
        std::vector<std::string> arguments = {"--window", "--save-frames", folder.string(), "--save-every",
                                              "20"};
        arguments.insert(arguments.end(), c.mSize.begin(), c.mSize.end());
        TestSupport::tChildRun run = tree.fProgramRun(arguments, {"DISPLAY=" + xvfb.fDisplay()});
        std::optional<tWindowInfo> window;
        bool closeSent = false;
        run.mWhileRunning = [&](pid_t)
        {
            if (!fAwaitWindow(xvfb.fDisplay(), title))
            {
                return;
            }
            // Two saved frames later the window has its place and size.
            fWaitForFrameAfter(folder, fWaitForFrameAfter(folder, {}));
            window = fFindWindow(xvfb.fDisplay(), title);
            if (window)
            {
                closeSent = fAskToClose(xvfb.fDisplay(), window->mId);
            }
        };
        const TestSupport::tChildResult result = TestSupport::fRunChild(run);
        ASSERT_TRUE(window) << "no window \"" << title << "\"\n" << result.mErrors;
        EXPECT_TRUE(closeSent);
        EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
        EXPECT_GE(window->mX, 0);
        EXPECT_GE(window->mY, 0);
        EXPECT_LE(window->mX + window->mWidth, cDisplayWidth) << window->mX << " + " << window->mWidth;
        EXPECT_LE(window->mY + window->mHeight, cDisplayHeight) << window->mY << " + " << window->mHeight;
        if (c.mFills)
        {
            EXPECT_EQ(window->mWidth, cDisplayWidth);
            EXPECT_EQ(window->mHeight, cDisplayHeight);
        }
    }
}
} // namespace
