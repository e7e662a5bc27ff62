// The game program and its command line. It is built twice from this file: the shipped program
// (GAV_DEVELOPMENT_PROGRAM 0), which holds no test hook and acts on no cheat, and the development
// program the tests run (1), whose hooks are the variables below, the platform layer's (test pads,
// lobby and settings folders, the stand-ins' users) and the game's cheats and debug switches.

#include "game/app/tGameApp.hpp"
#include "game/app/tGameAppSessionData.hpp"
#include "game/app/tHeadlessMatch.hpp"
#include "game/app/session/tGameAppSession.hpp"
#include "game/app/tLoopbackSession.hpp"
#include "game/player/tPlayer.hpp"
#include "game/services/DevelopmentBuild.hpp"

#include "engine/app/replay/tReplayReader.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/text/StringUtil.hpp"
#include "engine/gfx/screen/tAppScreen.hpp"
#include "engine/gfx/textures/tPlatformTexture.hpp"
#include "platform/file/FileSystem.hpp"
#include "platform/gfx/D3d11.hpp"
#include "platform/kernel/Environment.hpp"
#include "platform/sound/SoundEngine.hpp"
#include "platform/window/Window.hpp"
#include "platform/xinput/XInput.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#ifndef GAV_DEVELOPMENT_PROGRAM
#error "the game program is built as the shipped (0) or the development (1) program"
#endif

namespace
{
#if GAV_DEVELOPMENT_PROGRAM
// Aliases of --frames and --fast that scripts used before the command line had them: the
// development program reads them, and its help names them; the shipped program holds neither.
constexpr const char* cCloseFramesVariable = "GAVROLT_HEADLESS_CLOSE_FRAMES";
constexpr const char* cFastFramesVariable = "GAVROLT_HEADLESS_FAST_FRAMES";
#define GAV_ALIAS_HELP(text) text
#else
#define GAV_ALIAS_HELP(text) ""
#endif
// The game time of one fast frame.
constexpr float cFastStep = 1.0f / 60.0f;
// The shortest of uneven steps where no step rate is given.
constexpr float cShortestUnevenStep = 1.0f / 120.0f;
// The rates a run may be given for its fixed step: at most the engine's longest frame (1/15 s).
constexpr unsigned long cMinStepRate = 15;
constexpr unsigned long cMaxStepRate = 1000;
// The largest window side asked for on the command line, as for a replay's view.
constexpr unsigned long cMaxSide = Gav::tGameAppSession::cMaxViewSide;

struct tOption
{
    const char* mName;
    // Shown after the name in the help; null for a switch without a value.
    const char* mValue;
    const char* mHelp;
    // The value may be left out (then the next argument is the value only when it is a number).
    bool mOptional = false;
};

constexpr tOption cOptions[] = {
    {"--headless", nullptr, "draw without a window (EGL without a display), also where a display is there"},
    {"--window", nullptr, "draw in a window on the display; without one the program stops with status 1"},
    {"--size", "WxH", "the window's client size (or the headless back buffer's), windowed, e.g. 1280x720"},
    {"--frames", "N",
     "close the window after N frames, 1 to 4294967295" GAV_ALIAS_HELP(
         " (also GAVROLT_HEADLESS_CLOSE_FRAMES=N)")},
    {"--fast", nullptr,
     "frames back to back, each 1/60 s of game time" GAV_ALIAS_HELP(
         " (also GAVROLT_HEADLESS_FAST_FRAMES=1)")},
    {"--step-rate", "N",
     "frames back to back as with --fast, each 1/N s of game time, N from 15 to 1000 (--fast is 60)"},
    {"--uneven-steps", "SEED",
     "frames back to back, their steps of game time uneven as a loaded machine's (mostly 1/60 s, "
     "from 1/120 s or --step-rate's to 1/15 s), the same for the same SEED, 1 to 4294967295"},
    {"--root", "DIR", "the game root (by default <tree>/game/pcdx11 for the program in <tree>/bin)"},
    {"--save-frames", "DIR", "save frames as PNG files in DIR, named frame-NNNNNN.png by frame number"},
    {"--save-every", "N",
     "with --save-frames: save every N-th frame, 1 to 4294967295 (by default every one)"},
    {"--log", "GROUPS", "switch on the log groups named, separated by commas (Client,Resource,...)"},
    {"--level", "NAME",
     "the level the front end starts (and --host's co-op match plays): a row of the level table Dev "
     "(dev_level by default)"},
    {"--state-hash", nullptr,
     "log a hash of the match's simulation state every second of the level's game time (a window's run then "
     "ends with the match)"},
    {"--replay", "FILE",
     "play a recorded level again (Game_Record = 1 writes r_<level>_<user>.rply); status 4 when it differs"},
    {"--host", "[ADDRESS:PORT]",
     "host a co-op match at ADDRESS:PORT (127.0.0.1:6210 by default, or a PORT or ADDRESS alone), headless",
     true},
    {"--join", "[ADDRESS:PORT]",
     "join the co-op match hosted at that IPv4 address and port, or the one LAN discovery finds on PORT "
     "(6210 by "
     "default): hosted on this machine without an ADDRESS, on the local network at 255.255.255.255, headless",
     true},
    {"--version", nullptr, "print the version line and stop"},
    {"--help", nullptr, "print this text and stop"},
};

// What the command line (and its two variables) asked for.
struct tCommandLine
{
    bool mHelp = false;
    bool mVersion = false;
    bool mHeadless = false;
    bool mWindow = false;
    bool mFast = false;
    // Frames a second of game time when the run is given its own step (0: none given).
    std::uint32_t mStepRate = 0;
    // The seed of uneven frame steps (0: none asked for).
    std::uint32_t mUnevenSteps = 0;
    bool mStateHash = false;
    std::uint32_t mWidth = 0;
    std::uint32_t mHeight = 0;
    std::uint32_t mCloseFrames = 0;
    std::string mRoot;
    std::string mSaveFolder;
    std::uint32_t mSaveEvery = 0;
    std::string mLevel;
    std::string mReplay;
    std::vector<Ekr::u32> mLogGroups;
    bool mHost = false;
    std::string mHostAddress;
    // Joining: the host's address, empty for the game LAN discovery finds.
    bool mJoin = false;
    std::string mJoinAddress;
    Ekr::u16 mPort = 0;
    // What follows "--": the engine's own options, handed to it as they are.
    std::vector<const char*> mEngineArguments;
};

// Every log line reaches standard error, whatever other outputs the game adds.
void fWriteToStandardError(const char* line) noexcept
{
    std::fputs(line, stderr);
}

void fPrintHelp()
{
    std::printf("Usage: gavrolt [options] [-- engine options]\n"
                "%s %s: a window where a display is there, headless otherwise.\n\n",
                Gav::tGameApp::cAppName, Gav::tGameApp::cVersion);
    for (const tOption& option : cOptions)
    {
        const std::string name = std::string(option.mName) + (option.mValue != nullptr ? " " : "") +
                                 (option.mValue != nullptr ? option.mValue : "");
        std::printf("  %-21s %s\n", name.c_str(), option.mHelp);
    }
    std::printf(
        "\nKeys today, in a window (the sample tree's bindings, data/keybindings.xml):\n"
        "  front end       any key, mouse button or gamepad button brings in the first player; a click\n"
        "                  on Play starts the level, Levels lists the levels (a click on one starts it),\n"
        "                  Co-op lists the co-op games to join (Host a game hosts one), Options shows\n"
        "                  the graphics settings (< and > step one, Keep saves them), Quit ends the game;\n"
        "                  in a menu Return presses and the arrows move the lit button\n"
        "  strategy view   W, A, S, D or the pointer at the window's edge move the camera, the mouse\n"
        "                  wheel zooms, C cycles the cameras, Home centres, left Shift moves faster;\n"
        "                  Space or the left mouse button selects (a build site opens its menu, a click\n"
        "                  on its offer buys), Backspace cancels; Tab opens the placement menu, N\n"
        "                  launches the next wave, B a barrage, H held moves the camera to the hero;\n"
        "                  with the pointer on your turret, the hero or a vehicle E takes it over; on\n"
        "                  your turret X sells, U upgrades and R repairs it\n"
        "  turret          the mouse aims, the left button or Space fires, the right button held zooms\n"
        "                  the scope, R reloads, W, A, S, D switch to the next turret that way, E leaves\n"
        "  hero            W, A, S, D move, the mouse aims, the left and right buttons fire, Space\n"
        "                  jumps, F strikes, R reloads, G throws a grenade, Tab switches weapons, left\n"
        "                  Ctrl dives, B lays barbed wire, Q opens the action menu, E leaves the hero\n"
        "  vehicle         W and S drive and brake, A and D steer, Space is the handbrake, left Shift\n"
        "                  boosts, the left and right buttons fire, E gets out (a jet: W, A, S, D steer,\n"
        "                  left Shift and left Ctrl speed up and slow down, Space boosts, R and F climb\n"
        "                  and sink)\n"
        "  anywhere        Esc pauses the match (an open menu closes first); C held with Esc opens and\n"
        "                  closes the debug menu (the arrows pick, Return opens and pauses, Esc goes\n"
        "                  back, Left and Right change a value); closing the window or Ctrl-C ends it\n"
        "A second person on this machine plays split screen with a gamepad: its Start brings him in.\n"
        "Co-op on one machine: two programs, --host in one and --join in the other (headless), or in\n"
        "a window the front end's Co-op (Host a game in one, the listed game in the other).\n");
}

// A whole number from 1 to `maximum`, digits only.
bool fReadCount(std::string_view text, unsigned long maximum, unsigned long& value) noexcept
{
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string_view::npos)
    {
        return false;
    }
    const std::string digits(text);
    errno = 0;
    value = std::strtoul(digits.c_str(), nullptr, 10);
    return errno == 0 && value >= 1 && value <= maximum;
}

bool fReadSize(std::string_view text, std::uint32_t& width, std::uint32_t& height) noexcept
{
    const std::size_t cross = text.find('x');
    unsigned long w = 0;
    unsigned long h = 0;
    if (cross == std::string_view::npos || !fReadCount(text.substr(0, cross), cMaxSide, w) ||
        !fReadCount(text.substr(cross + 1), cMaxSide, h))
    {
        return false;
    }
    width = static_cast<std::uint32_t>(w);
    height = static_cast<std::uint32_t>(h);
    return true;
}

// The ids of the log groups named (case ignored); false with the unknown name otherwise.
bool fReadLogGroups(std::string_view text, std::vector<Ekr::u32>& ids, std::string& unknown)
{
    std::size_t start = 0;
    while (start <= text.size())
    {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string name(text.substr(start, comma - start));
        start = comma + 1;
        bool found = false;
        for (Ekr::u32 id = 0; id < Ekr::cMaxLogGroups && !name.empty(); ++id)
        {
            const Ekr::tLogGroupDesc& group = Ekr::fLogGroup(id);
            if (group.mName != nullptr && Ekr::StringUtil::fCompareNoCase(group.mName, name.c_str()) == 0)
            {
                ids.push_back(id);
                found = true;
                break;
            }
        }
        if (!found)
        {
            unknown = name;
            return false;
        }
    }
    return true;
}

std::string fLogGroupNames()
{
    std::string names;
    for (Ekr::u32 id = 0; id < Ekr::cMaxLogGroups; ++id)
    {
        if (const char* name = Ekr::fLogGroup(id).mName)
        {
            names += (names.empty() ? "" : ", ") + std::string(name);
        }
    }
    return names;
}

// Reads the arguments; on a fault returns the one line that tells it (the program then ends
// with status 2).
std::optional<std::string> fReadCommandLine(int argc, char** argv, tCommandLine& line)
{
    // An option given twice is a fault of the line rather than "the last one counts": a script
    // that sets --frames and then appends another would otherwise run a length it never asked for.
    std::vector<const tOption*> given;
    for (int i = 1; i < argc; ++i)
    {
        std::string_view argument = argv[i];
        if (argument == "--")
        {
            line.mEngineArguments.assign(argv + i + 1, argv + argc);
            break;
        }
        // "--size=320x180" is "--size 320x180".
        std::string_view value;
        bool hasValue = false;
        if (const std::size_t equals = argument.find('=');
            argument.starts_with("--") && equals != argument.npos)
        {
            value = argument.substr(equals + 1);
            argument = argument.substr(0, equals);
            hasValue = true;
        }
        const tOption* option = nullptr;
        for (const tOption& known : cOptions)
        {
            option = argument == known.mName ? &known : option;
        }
        const std::string name(argument);
        if (option == nullptr)
        {
            return "gavrolt: unknown option \"" + std::string(argv[i]) + "\" (gavrolt --help lists them)";
        }
        if (std::find(given.begin(), given.end(), option) != given.end())
        {
            return "gavrolt: " + name + " is given twice (give each option once)";
        }
        given.push_back(option);
        if (option->mValue == nullptr && hasValue)
        {
            return "gavrolt: " + name + " takes no value";
        }
        if (option->mOptional && !hasValue)
        {
            // The next word is the value unless it is an option (or what follows "--").
            const bool given = i + 1 < argc && argv[i + 1][0] != '\0' && argv[i + 1][0] != '-';
            hasValue = given;
            value = given ? std::string_view(argv[++i]) : std::string_view();
        }
        if (option->mValue != nullptr && !hasValue && !option->mOptional)
        {
            if (i + 1 >= argc)
            {
                return "gavrolt: " + name + " needs a value (" + option->mValue + ")";
            }
            value = argv[++i];
        }
        unsigned long count = 0;
        std::string unknown;
        if (name == "--help")
        {
            line.mHelp = true;
        }
        else if (name == "--version")
        {
            line.mVersion = true;
        }
        else if (name == "--headless")
        {
            line.mHeadless = true;
        }
        else if (name == "--window")
        {
            line.mWindow = true;
        }
        else if (name == "--fast")
        {
            line.mFast = true;
        }
        else if (name == "--state-hash")
        {
            line.mStateHash = true;
        }
        else if (name == "--host")
        {
            line.mHost = true;
            line.mPort = Gav::tLoopbackSession::cDefaultPort;
            line.mHostAddress = Gav::tLoopbackSession::cHostAddress;
            std::string why;
            if (hasValue && !Gav::tLoopbackSession::fReadHostTarget(std::string(value), line.mHostAddress,
                                                                    line.mPort, why))
            {
                return "gavrolt: --host is \"" + std::string(value) + "\"; " + why;
            }
        }
        else if (name == "--join")
        {
            line.mJoin = true;
            line.mPort = Gav::tLoopbackSession::cDefaultPort;
            std::string why;
            if (hasValue && !Gav::tLoopbackSession::fReadJoinTarget(std::string(value), line.mJoinAddress,
                                                                    line.mPort, why))
            {
                return "gavrolt: --join is \"" + std::string(value) + "\"; " + why;
            }
        }
        else if (name == "--size")
        {
            if (!fReadSize(value, line.mWidth, line.mHeight))
            {
                return "gavrolt: --size is \"" + std::string(value) + "\"; it takes WxH, each side 1 to " +
                       std::to_string(cMaxSide);
            }
        }
        else if (name == "--frames" || name == "--save-every")
        {
            if (!fReadCount(value, 0xFFFFFFFFul, count))
            {
                return "gavrolt: " + name + " is \"" + std::string(value) +
                       "\"; it takes a number from 1 to 4294967295";
            }
            (name == "--frames" ? line.mCloseFrames : line.mSaveEvery) = static_cast<std::uint32_t>(count);
        }
        else if (name == "--step-rate")
        {
            if (!fReadCount(value, cMaxStepRate, count) || count < cMinStepRate)
            {
                return "gavrolt: --step-rate is \"" + std::string(value) + "\"; it takes a number from " +
                       std::to_string(cMinStepRate) + " to " + std::to_string(cMaxStepRate);
            }
            line.mStepRate = static_cast<std::uint32_t>(count);
        }
        else if (name == "--uneven-steps")
        {
            if (!fReadCount(value, 0xFFFFFFFFul, count))
            {
                return "gavrolt: --uneven-steps is \"" + std::string(value) +
                       "\"; it takes a number from 1 to 4294967295";
            }
            line.mUnevenSteps = static_cast<std::uint32_t>(count);
        }
        else if (name == "--root")
        {
            std::error_code error;
            if (value.empty() || !std::filesystem::is_directory(std::filesystem::path(value), error))
            {
                return "gavrolt: --root is \"" + std::string(value) + "\", which is no folder";
            }
            line.mRoot =
                std::filesystem::absolute(std::filesystem::path(value), error).lexically_normal().string();
        }
        else if (name == "--save-frames")
        {
            std::error_code error;
            const std::filesystem::path folder(value);
            if (value.empty() || (!std::filesystem::create_directories(folder, error) && error) ||
                !std::filesystem::is_directory(folder, error))
            {
                return "gavrolt: --save-frames is \"" + std::string(value) +
                       "\", a folder that cannot be made";
            }
            line.mSaveFolder = std::string(value);
        }
        else if (name == "--level")
        {
            if (value.empty())
            {
                return std::string("gavrolt: --level needs a level's name");
            }
            line.mLevel = std::string(value);
        }
        else if (name == "--replay")
        {
            std::error_code error;
            if (value.empty() || !std::filesystem::is_regular_file(std::filesystem::path(value), error))
            {
                return "gavrolt: --replay is \"" + std::string(value) + "\", which is no file";
            }
            line.mReplay =
                std::filesystem::absolute(std::filesystem::path(value), error).lexically_normal().string();
        }
        else if (name == "--log")
        {
            if (!fReadLogGroups(value, line.mLogGroups, unknown))
            {
                return "gavrolt: --log names \"" + unknown + "\", which is no log group (" +
                       fLogGroupNames() + ")";
            }
        }
    }
    if (line.mHeadless && line.mWindow)
    {
        return std::string("gavrolt: --headless and --window exclude each other");
    }
    if (line.mHost && line.mJoin)
    {
        return std::string("gavrolt: --host and --join exclude each other");
    }
    if ((line.mHost || line.mJoin) && line.mWindow)
    {
        return std::string("gavrolt: --host and --join play headless, without --window");
    }
    if (line.mJoin && !line.mLevel.empty())
    {
        return std::string("gavrolt: --join plays the level its host chose, without --level");
    }
    if (!line.mReplay.empty() && (line.mHost || line.mJoin || !line.mLevel.empty()))
    {
        return std::string(
            "gavrolt: --replay plays the level its file recorded, without --host, --join or --level");
    }
    if (line.mSaveEvery != 0 && line.mSaveFolder.empty())
    {
        return std::string("gavrolt: --save-every needs --save-frames");
    }
    return std::nullopt;
}

// The two variables, where the command line does not say otherwise (development program only).
std::optional<std::string> fReadVariables([[maybe_unused]] tCommandLine& line)
{
#if GAV_DEVELOPMENT_PROGRAM
    std::string value;
    if (Platform::fEnvironmentVariable(cCloseFramesVariable, value))
    {
        const char* const closeFrames = value.c_str();
        unsigned long frames = 0;
        if (!fReadCount(closeFrames, 0xFFFFFFFFul, frames))
        {
            return std::string("gavrolt: ") + cCloseFramesVariable + " is \"" + closeFrames +
                   "\"; it takes a number of frames from 1 to 4294967295";
        }
        line.mCloseFrames = line.mCloseFrames != 0 ? line.mCloseFrames : static_cast<std::uint32_t>(frames);
    }
    if (Platform::fEnvironmentVariable(cFastFramesVariable, value))
    {
        const char* const fast = value.c_str();
        if (std::strcmp(fast, "0") != 0 && std::strcmp(fast, "1") != 0)
        {
            return std::string("gavrolt: ") + cFastFramesVariable + " is \"" + fast + "\"; it takes 0 or 1";
        }
        line.mFast = line.mFast || fast[0] == '1';
    }
#endif
    return std::nullopt;
}

// Where the frames go: a window when a display opens (and the program is not told to stay
// headless), headless otherwise, never one in place of the other without saying so. Sets the
// note the start-up line adds and whether the run is headless; false when --window asked for
// a display there is not.
bool fChooseWindowSystem(const tCommandLine& line, std::string& note, bool& headless)
{
    headless = true;
    if (line.mHeadless)
    {
        note = "--headless";
        return true;
    }
    // Where there can be no Wayland display (neither WAYLAND_DISPLAY nor XDG_RUNTIME_DIR is set),
    // SDL would still ask the Wayland library for one, which then prints "error: XDG_RUNTIME_DIR
    // is invalid or not set in the environment." on the player's terminal. SDL's other drivers
    // are tried there, in SDL's own order; drivers the user names are left alone.
    const auto set = [](const char* name)
    {
        std::string value;
        return Platform::fEnvironmentVariable(name, value) && !value.empty();
    };
    if (!set("SDL_VIDEODRIVER") && !set("WAYLAND_DISPLAY") && !set("XDG_RUNTIME_DIR"))
    {
        Platform::fSetEnvironmentVariable("SDL_VIDEODRIVER", "x11,kmsdrm,offscreen");
    }
    if (Platform::fUseRealWindows(&note))
    {
        // The window's game controllers come with it; headless runs keep scripted pads.
        // A window test's virtual pads only in development builds: the shipped program reads
        // no file an environment variable names.
        Platform::XInput::fUseSdlControllers(Gav::fDevelopmentBuild());
        headless = false;
        return true;
    }
    if (line.mWindow)
    {
        std::fprintf(stderr, "gavrolt: --window, but %s\n", note.c_str());
        return false;
    }
    return true;
}
// Opens the replay file named on the command line (its folder enters the engine as a drive of its
// own) and hands it to the game's session; false with the reason when it is refused.
bool fInstallReplay(Gav::tGameApp& app, const std::string& file, std::string& why)
{
    const std::filesystem::path path(file);
    const std::string folder = Platform::fHostFolderAsEnginePath(path.parent_path().string());
    if (folder.empty() || folder.find(':') == std::string::npos)
    {
        why = "its folder cannot be reached";
        return false;
    }
    auto reader = std::make_unique<Ekr::tReplayReader>();
    if (!reader->fOpen(Ekr::tFilePathPtr::fConstructPath(Ekr::tFilePathPtr(folder),
                                                         Ekr::tFilePathPtr(path.filename().string()))))
    {
        why = reader->fProblem();
        return false;
    }
    return app.fSessionData().mSession.fInstallReplay(std::move(reader), &why);
}
} // namespace

int main(int argc, char** argv)
{
    tCommandLine line;
    std::optional<std::string> fault = fReadCommandLine(argc, argv, line);
    if (!fault && !line.mHelp && !line.mVersion)
    {
        fault = fReadVariables(line);
    }
    if (fault)
    {
        std::fprintf(stderr, "%s\n", fault->c_str());
        return 2;
    }
    if (line.mHelp)
    {
        fPrintHelp();
        return 0;
    }
    if (line.mVersion)
    {
        std::printf("%s %s\n", Gav::tGameApp::cAppName, Gav::tGameApp::cVersion);
        return 0;
    }
    if (line.mCloseFrames != 0)
    {
        Platform::fSetHeadlessCloseAfterFrames(line.mCloseFrames);
    }
    for (const Ekr::u32 group : line.mLogGroups)
    {
        Ekr::fEnableLogGroup(group, true);
    }
    Ekr::fAddLogOutput(&fWriteToStandardError);
    // Ctrl-C or a termination request closes the window, ending the game in order.
    Platform::fCloseOnTerminationSignals();
    // A co-op match over the loopback is played by each process's player bot.
    line.mHeadless = line.mHeadless || line.mHost || line.mJoin;
    std::string displayNote;
    bool headless = true;
    if (!fChooseWindowSystem(line, displayNote, headless))
    {
        return 1;
    }
    // The program draws with OpenGL; a GL start that fails is a device that cannot be made.
    Platform::D3d11::fSetBackEnd(Platform::D3d11::eBackEnd::cOpenGL);
    // Nothing in the program reads the graphics layer's record of calls: kept, it would grow by
    // every frame's present for as long as the game runs.
    Platform::D3d11::fSetRecordingCalls(false);
    // The game is heard: in builds with SDL2 the sound engine plays its mix on an audio device.
    Platform::Sound::fUseDeviceOutput(true);

    auto* app = new Gav::tGameApp;
    Ekr::tApplicationInfo& info = app->fAppInfo();
    info.mWindowTitle = std::string(Gav::tGameApp::cAppName) + " " + Gav::tGameApp::cVersion;
    info.mWindowWidth = line.mWidth;
    info.mWindowHeight = line.mHeight;
    info.mDisplayNote = displayNote;
    if (!line.mRoot.empty())
    {
        Platform::fSetDriveFolder(Ekr::tApplication::cGameRootDrive, line.mRoot);
        info.mRootPath = Ekr::tFilePathPtr(std::string(1, Ekr::tApplication::cGameRootDrive) + ":");
    }
    if (line.mStepRate != 0)
    {
        app->fSetFixedStep(1.0f / static_cast<float>(line.mStepRate));
    }
    else if (line.mUnevenSteps != 0)
    {
        app->fSetFixedStep(cShortestUnevenStep);
    }
    else if (line.mFast)
    {
        app->fSetFixedStep(cFastStep);
    }
    app->fSetUnevenSteps(line.mUnevenSteps);
    app->fSetStartLevel(line.mLevel);
    // Headless, nobody plays: the player bot takes the empty seat, and the match's end (with
    // its result line) ends the game.
    std::optional<Gav::tHeadlessMatch> match;
    if (headless)
    {
        app->fSetBotTakesEmptySeat(true);
    }
    // The hash lines are the match's, in a window too; their run ends with the match.
    if (headless || line.mStateHash)
    {
        match.emplace(line.mStateHash, headless);
    }
    if (!line.mReplay.empty())
    {
        std::string why;
        if (!fInstallReplay(*app, line.mReplay, why))
        {
            std::fprintf(stderr, "gavrolt: --replay %s: %s\n", line.mReplay.c_str(), why.c_str());
            delete app;
            return 2;
        }
        // A person's mouse points at the view as the recording drew it: the replay plays at that
        // size unless the command line gives one. A view larger than the display (headless, the
        // layer's display) is not drawn: its buffers could take many times what the game holds.
        const Gav::tGameAppSession::tStartRecord& start = app->fSessionData().mSession.fReplayStart();
        if (line.mWidth == 0 && start.mDeviceStreams != 0 && start.mViewWidth != 0 && start.mViewHeight != 0)
        {
            std::int32_t displayWidth = 0;
            std::int32_t displayHeight = 0;
            Platform::fPrimaryScreenSize(displayWidth, displayHeight);
            if (static_cast<std::int64_t>(start.mViewWidth) > displayWidth ||
                static_cast<std::int64_t>(start.mViewHeight) > displayHeight)
            {
                std::fprintf(stderr,
                             "gavrolt: --replay %s: its view of %ux%u is larger than the display's %dx%d; "
                             "--size WxH plays it at another size\n",
                             line.mReplay.c_str(), static_cast<unsigned>(start.mViewWidth),
                             static_cast<unsigned>(start.mViewHeight), static_cast<int>(displayWidth),
                             static_cast<int>(displayHeight));
                delete app;
                return 2;
            }
            info.mWindowWidth = start.mViewWidth;
            info.mWindowHeight = start.mViewHeight;
        }
    }
    std::optional<Gav::tLoopbackSession> session;
    if (line.mHost || line.mJoin)
    {
        session.emplace(line.mHost, line.mHost ? line.mHostAddress : line.mJoinAddress, line.mPort);
        session->fPrepare(*app);
    }
    else if (!headless && line.mReplay.empty())
    {
        // A person in the window's front end may search for a co-op game and join it ...
        session.emplace(Gav::tLoopbackSession::tFrontEnd{}, Gav::tLoopbackSession::cDefaultPort);
        app->fSetLocalNetworkSearch([app, &session] { return session->fStartFrontEndSearch(*app); });
        // ... or host one there that others find and join.
        app->fSetLocalNetworkHost([app, &session] { return session->fStartFrontEndHost(*app); });
    }
    const std::uint32_t every = line.mSaveEvery != 0 ? line.mSaveEvery : 1;
    // The folder as the user named it, before the game root became the working folder.
    std::error_code error;
    const std::filesystem::path folder = line.mSaveFolder.empty()
                                             ? std::filesystem::path()
                                             : std::filesystem::absolute(line.mSaveFolder, error);
    app->fSetFrameHook(
        [app, every, folder, &match, &session](Ekr::u32 frame)
        {
            const Ekr::Gfx::tAppScreenPtr& screen = app->fScreen();
            if (!folder.empty() && frame % every == 0 && screen)
            {
                char name[32];
                std::snprintf(name, sizeof(name), "frame-%06u.png", static_cast<unsigned>(frame));
                screen->fSaveBackBuffer((folder / name).string(), Ekr::Gfx::cTextureFilePng);
            }
            // The co-op line comes before the match's result line, which ends the game.
            if (session)
            {
                session->fOnFrame(*app);
            }
            app->fSessionData().mSession.fOnFrameEnd();
            if (match && !(session && session->fFailed()))
            {
                match->fHoldExit(session && session->fHoldsTheEnd());
                match->fOnFrame(*app);
            }
        });

    std::vector<const char*> arguments{argv[0]};
    arguments.insert(arguments.end(), line.mEngineArguments.begin(), line.mEngineArguments.end());
    const int status = Ekr::fApplicationMain(app, static_cast<int>(arguments.size()), arguments.data());
    if (status != 0 && !(session && session->fFailed()))
    {
        std::fprintf(stderr, "%s did not start (exit status %d)\n", Gav::tGameApp::cAppName, status & 0xFF);
    }
    return status;
}
