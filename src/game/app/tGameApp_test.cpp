#include "game/app/tGameApp.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Gav
{
namespace
{
TEST(tGameApp, ConfiguresNameIconAndFrameTimes)
{
    tGameApp app;
    EXPECT_EQ(tGameApp::fInstance(), &app);
    EXPECT_EQ(Ekr::tGameAppBase::fInstance(), &app);

    Ekr::tApplicationInfo info;
    Ekr::s32 icon = -1;
    app.fConfigureApp(info, icon);
    EXPECT_EQ(info.mAppName, "Gavrolt: Dellquist");
    EXPECT_EQ(icon, 101);
    EXPECT_FLOAT_EQ(info.mMinFrameTime, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(info.mMaxFrameTime, 1.0f / 15.0f);

    Ekr::tScopedDevVar maxFps("Game_TimeStep_MaxFPS", "30");
    Ekr::tScopedDevVar minFps("Game_TimeStep_MinFPS", "10");
    app.fConfigureApp(info, icon);
    EXPECT_FLOAT_EQ(info.mMinFrameTime, 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(info.mMaxFrameTime, 0.1f);

    // The game's log groups, each with its enable variable.
    const Ekr::tLogGroupDesc& first = Ekr::fLogGroup(23);
    EXPECT_STREQ(first.mName, "ContextAnim");
    EXPECT_STREQ(first.mDisplayName, "Log:ContextAnim");
    EXPECT_STREQ(Ekr::fLogGroup(34).mName, "Bandwidth");
    EXPECT_NE(Ekr::tDevMenu::fInstance().fFindVariable("Debug_Log_Flags_Bandwidth"), nullptr);
}

// Loading time: 8 ms a frame from the start and while a level loads, 1 ms while a level plays,
// 8 ms in the front end; each phase reads its setting when it begins.
TEST(tGameApp, TheDepotsLoadingTimeFollowsThePhase)
{
    tGameApp app;
    EXPECT_FLOAT_EQ(app.fResourceDepot().fBudgetMs(), 1.0f) << "the depot's own default";
    Ekr::tApplicationInfo info;
    Ekr::s32 icon = -1;
    app.fConfigureApp(info, icon);
    EXPECT_FLOAT_EQ(app.fResourceDepot().fBudgetMs(), 8.0f);
    app.fUseSimulationBudget(false);
    EXPECT_FLOAT_EQ(app.fResourceDepot().fBudgetMs(), 1.0f);
    app.fUseSimulationBudget(true);
    EXPECT_FLOAT_EQ(app.fResourceDepot().fBudgetMs(), 8.0f);

    Ekr::tScopedDevVar inLoad("Game_ResourceLoadingTimeout_InLoad", "20");
    Ekr::tScopedDevVar inPlay("Game_ResourceLoadingTimeout_InSimulation", "0.5");
    Ekr::tScopedDevVar inFrontEnd("Game_ResourceLoadingTimeout_InSimulationFrontEnd", "3");
    app.fUseSimulationBudget(false);
    EXPECT_FLOAT_EQ(app.fResourceDepot().fBudgetMs(), 0.5f);
    app.fUseLevelLoadBudget();
    EXPECT_FLOAT_EQ(app.fResourceDepot().fBudgetMs(), 20.0f);
    app.fUseSimulationBudget(true);
    EXPECT_FLOAT_EQ(app.fResourceDepot().fBudgetMs(), 3.0f);
}

TEST(tGameApp, SetsTheUiLimitsAndStartValues)
{
    tGameApp app;
    const Ekr::tFuiSettings& ui = app.fStartupSettings().mUi;
    EXPECT_EQ(ui.mRenderTargetHandles, 10u);
    EXPECT_EQ(ui.mRenderTargetBytes, 128u * 1024u * 1024u);
    EXPECT_EQ(ui.mTextureHandles, 400u);
    EXPECT_EQ(ui.mTextureBytes, 50u * 1024u * 1024u);
    EXPECT_EQ(ui.mVertexBufferHandles, 2000u);
    EXPECT_EQ(ui.mVertexBufferBytes, 2u * 1024u * 1024u);
    EXPECT_EQ(app.fMaxLocalUsers(), 1u);
    EXPECT_EQ(app.fDifficultyOverride(), -1);
}

// Runs a program with extra environment settings; SIGTERM reaches it only once it unblocks
// the signal, so a request sent at once waits for the program's own handler. Returns the
// raw wait status, or -1 when the program did not end within 20 s (it is killed then).
struct tChild
{
    std::string mProgram = GAV_GAME_PROGRAM;
    std::vector<std::string> mEnvironment;
    bool mSendTerminate = false;

    int fRun() const
    {
        std::vector<std::string> settings;
        for (char** entry = environ; *entry != nullptr; ++entry)
        {
            settings.emplace_back(*entry);
        }
        settings.insert(settings.end(), mEnvironment.begin(), mEnvironment.end());
        std::vector<char*> envp;
        for (std::string& setting : settings)
        {
            envp.push_back(setting.data());
        }
        envp.push_back(nullptr);
        std::string program = mProgram;
        char* argv[] = {program.data(), nullptr};

        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGTERM);
        posix_spawnattr_setsigmask(&attributes, &blocked);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv, envp.data());
        posix_spawnattr_destroy(&attributes);
        if (spawned != 0)
        {
            ADD_FAILURE() << "cannot start " << program;
            return -1;
        }
        if (mSendTerminate)
        {
            kill(pid, SIGTERM);
        }
        int status = 0;
        for (int waited = 0; waited < 2000; ++waited)
        {
            if (waitpid(pid, &status, WNOHANG) == pid)
            {
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
};

bool fExitedWithZero(int status)
{
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(tGameProgram, HeadlessWindowClosedAfterFramesExitsZero)
{
    tChild child;
    child.mEnvironment = {"GAVROLT_HEADLESS_CLOSE_FRAMES=120"};
    const int status = child.fRun();
    EXPECT_TRUE(fExitedWithZero(status)) << "wait status " << status;
}

TEST(tGameProgram, TerminationRequestClosesTheGame)
{
    tChild child;
    // Far more frames than the request needs: the close comes from the signal.
    child.mEnvironment = {"GAVROLT_HEADLESS_CLOSE_FRAMES=100000"};
    child.mSendTerminate = true;
    const int status = child.fRun();
    EXPECT_TRUE(fExitedWithZero(status)) << "wait status " << status;
}

// With the quick exit switched off in the root's option file the whole shutdown runs (a leak
// checker in the program reports at its end). The program is copied into a tree of its own so
// that its game root holds only that file.
TEST(tGameProgram, FullShutdownFromRootOptionFileExitsZero)
{
    namespace fs = std::filesystem;
    const fs::path tree = fs::temp_directory_path() / ("gavrolt_game_" + std::to_string(getpid()));
    fs::remove_all(tree);
    fs::create_directories(tree / "bin");
    fs::create_directories(tree / "game" / "pcdx11");
    fs::copy_file(GAV_GAME_PROGRAM, tree / "bin" / "gavrolt");
    std::ofstream(tree / "game" / "pcdx11" / "test.ini") << "Hack_QuitBeforeCrash = 0\n";

    tChild child;
    child.mProgram = (tree / "bin" / "gavrolt").string();
    child.mEnvironment = {"GAVROLT_HEADLESS_CLOSE_FRAMES=3"};
    const int status = child.fRun();
    fs::remove_all(tree);
    EXPECT_TRUE(fExitedWithZero(status)) << "wait status " << status;
}
} // namespace
} // namespace Gav
