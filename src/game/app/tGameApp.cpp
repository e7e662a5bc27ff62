#include "game/app/tGameApp.hpp"

#include "engine/anim/skeleton/tKeyFrameEvent.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/script/tScriptVm.hpp"
#include "engine/user/tUserPlatformService.hpp"
#include "platform/file/FileSystem.hpp"

#include <string>

namespace Gav
{
namespace
{
Ekr::tDevVarFloat gMaxFps("Game_TimeStep_MaxFPS", 60.0f);
Ekr::tDevVarFloat gMinFps("Game_TimeStep_MinFPS", 15.0f);
Ekr::tDevVarS32 gMaxLocalUsers("Gameplay_MaxLocalUsers", 1);
// Milliseconds a frame may spend on resource loads.
Ekr::tDevVarFloat gLoadingTimeInLoad("Game_ResourceLoadingTimeout_InLoad", 8.0f);
Ekr::tDevVarFloat gLoadingTimeInSimulation("Game_ResourceLoadingTimeout_InSimulation", 1.0f);
Ekr::tDevVarFloat gLoadingTimeInFrontEnd("Game_ResourceLoadingTimeout_InSimulationFrontEnd", 8.0f);

// The Flash UI's limits in the game: handle counts and budgets in megabytes.
Ekr::tDevVarS32 gUiRenderTargetHandles("Fui_Limits_Game_RenderTargets_Handles", 10);
Ekr::tDevVarFloat gUiRenderTargetMb("Fui_Limits_Game_RenderTargets_VRamMB", 128.0f);
Ekr::tDevVarS32 gUiTextureHandles("Fui_Limits_Game_Textures_Handles", 400);
Ekr::tDevVarFloat gUiTextureMb("Fui_Limits_Game_Textures_VRamMB", 50.0f);
Ekr::tDevVarS32 gUiVertexBufferHandles("Fui_Limits_Game_VertexBuffers_Handles", 2000);
Ekr::tDevVarFloat gUiVertexBufferMb("Fui_Limits_Game_VertexBuffers_VRamMB", 2.0f);

struct tGameLogGroup
{
    Ekr::u32 mId;
    const char* mName;
    const char* mDisplayName;
    const char* mEnumName;
};
constexpr tGameLogGroup cGameLogGroups[] = {
    {23, "ContextAnim", "Log:ContextAnim", "LOG_GROUP_CONTEXTANIM"},
    {24, "Characters", "Log:Characters", "LOG_GROUP_CHARACTERS"},
    {25, "Damage", "Log:Damage", "LOG_GROUP_DAMAGE"},
    {26, "WaveIcons", "Log:WaveIcons", "LOG_GROUP_WAVEICONS"},
    {27, "Rewind", "Log:Rewind", "LOG_GROUP_REWIND"},
    {28, "WaveList", "Log:WaveList", "LOG_GROUP_WAVE_LIST"},
    {29, "PlayerBot", "Log:PlayerBot", "LOG_GROUP_PLAYER_BOT"},
    {30, "Client", "Log:Client", "LOG_GROUP_CLIENT"},
    {31, "NetView", "Log:NetView", "LOG_GROUP_NETVIEW"},
    {32, "UnitPath", "Log:UnitPath", "LOG_GROUP_UNITPATH"},
    {33, "Orvia", "Log:Orvia", "LOG_GROUP_ORVIA"},
    {34, "Bandwidth", "Log:Bandwidth", "LOG_GROUP_BANDWIDTH"},
};

Ekr::u32 fMegabytes(Ekr::f32 megabytes) noexcept
{
    return static_cast<Ekr::u32>(megabytes * 1024.0f * 1024.0f);
}
} // namespace

tGameApp* tGameApp::gInstance = nullptr;

tGameApp::tGameApp()
{
    mMaxLocalUsers = static_cast<Ekr::u32>(gMaxLocalUsers.mValue);
    gInstance = this;
    Ekr::tFuiSettings& ui = fStartupSettings().mUi;
    ui.mRenderTargetHandles = static_cast<Ekr::u32>(gUiRenderTargetHandles.mValue);
    ui.mRenderTargetBytes = fMegabytes(gUiRenderTargetMb.mValue);
    ui.mTextureHandles = static_cast<Ekr::u32>(gUiTextureHandles.mValue);
    ui.mTextureBytes = fMegabytes(gUiTextureMb.mValue);
    ui.mVertexBufferHandles = static_cast<Ekr::u32>(gUiVertexBufferHandles.mValue);
    ui.mVertexBufferBytes = fMegabytes(gUiVertexBufferMb.mValue);
    Ekr::tScriptVm::fSetEngineExporter(Ekr::tScriptVm::cExportSaveUI, &Gui::tSaveUI::fExportScriptInterface);
}

tGameApp::~tGameApp() = default;

void tGameApp::fConfigureApp(Ekr::tApplicationInfo& info, Ekr::s32& iconId)
{
    info.mAppName = cAppName;
    // A frame comes no sooner than the fastest rate allows and covers no more than the slowest.
    info.mMinFrameTime = 1.0f / gMaxFps.mValue;
    info.mMaxFrameTime = 1.0f / gMinFps.mValue;
    fUseLevelLoadBudget();
    iconId = cIconId;
    for (const tGameLogGroup& group : cGameLogGroups)
    {
        Ekr::fRegisterLogGroup(group.mId, group.mName, group.mDisplayName, group.mEnumName);
    }
}

void tGameApp::fStartup()
{
    // Animation events reach the game's logics under event id 1.
    Ekr::Anim::fSetKeyFrameEventId(1);
    tGameAppBase::fStartup();
    Ekr::tUserPlatformService::fCreate(1);
}

void tGameApp::fUseLevelLoadBudget()
{
    fResourceDepot().fSetBudgetMs(gLoadingTimeInLoad.mValue);
}

void tGameApp::fUseSimulationBudget(bool frontEnd)
{
    fResourceDepot().fSetBudgetMs(frontEnd ? gLoadingTimeInFrontEnd.mValue : gLoadingTimeInSimulation.mValue);
}

void tGameApp::fMainPackage()
{
    // The package lies in the game root, the folder every depot path starts from. A game root
    // without it runs on its loose files.
    const bool mounted = fAddPackage(Ekr::tFilePathPtr(), Ekr::tFilePathPtr(cMainPackageName));
    std::string root;
    if (!Platform::fTranslatePath(fGameRootPath().fView(), root))
    {
        root = fGameRootPath().fCStr();
    }
    Ekr::fLogRaw(Ekr::LOG_GROUP_NONE, "%s %s: game root %s, package %s %s\n", cAppName, cVersion,
                 root.c_str(), cMainPackageName, mounted ? "mounted" : "not mounted");
}

void tGameApp::fOnLoopEnded()
{
    Ekr::fLogRaw(Ekr::LOG_GROUP_NONE, "%s stopped after %.1f s\n", cAppName,
                 static_cast<double>(fTotalTime()));
}

void tGameApp::fTickApp()
{
    if (mSessionData.mSaveUI)
    {
        fTickSaveUI(fFrameDeltaTime());
    }
    tGameAppBase::fTickApp();
}

void tGameApp::fShutdownApp()
{
    // Pending saves finish before the engine's parts go.
    mSessionData.mSaveUI.fRelease();
    tGameAppBase::fShutdownApp();
}

void tGameApp::fQueueSaveTask(Ekr::tSaveTask* task)
{
    if (!mSessionData.mSaveUI)
    {
        const Ekr::tResourcePtr script =
            fResourceDepot().fQuery(Ekr::fResourceIdFromPath(Ekr::tFilePathPtr(Gui::tSaveUI::cScriptPath)));
        mSessionData.mSaveUI = new Gui::tSaveUI(script, fSaveUIFrame());
    }
    mSessionData.mSaveUI->fPushTask(task);
}

void tGameApp::fTickSaveUI(Ekr::f32 frameTime)
{
    if (mSessionData.mSaveUI && !mSessionData.mSaveUI->fTickForOwner(frameTime))
    {
        mSessionData.mSaveUI.fRelease();
    }
}

Ekr::tScriptInstanceRef<Ekr::Gui::tCanvasFrame> tGameApp::fSaveUIFrame()
{
    return Ekr::tScriptInstanceRef<Ekr::Gui::tCanvasFrame>(fCore().mStatusCanvas.mCanvas.fGetRawPtr());
}
} // namespace Gav
