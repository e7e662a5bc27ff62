#include "game/app/tGameApp.hpp"

#include "engine/base/devvars/tDevVar.hpp"

namespace Gav
{
namespace
{
Ekr::tDevVarFloat gMaxFps("Game_TimeStep_MaxFPS", 60.0f);
Ekr::tDevVarFloat gMinFps("Game_TimeStep_MinFPS", 15.0f);
} // namespace

tGameApp* tGameApp::gInstance = nullptr;

tGameApp::tGameApp()
{
    gInstance = this;
}

tGameApp::~tGameApp() = default;

void tGameApp::fConfigureApp(Ekr::tApplicationInfo& info, Ekr::s32& iconId)
{
    info.mAppName = cAppName;
    // A frame comes no sooner than the fastest rate allows and covers no more than the slowest.
    info.mMinFrameTime = 1.0f / gMaxFps.mValue;
    info.mMaxFrameTime = 1.0f / gMinFps.mValue;
    iconId = cIconId;
}

void tGameApp::fStartup()
{
    tGameAppBase::fStartup();
}

void tGameApp::fTickApp()
{
    tGameAppBase::fTickApp();
}

void tGameApp::fShutdownApp()
{
    tGameAppBase::fShutdownApp();
}
} // namespace Gav
