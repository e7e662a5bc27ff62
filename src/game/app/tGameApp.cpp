#include "game/app/tGameApp.hpp"
#include "engine/app/steam/tLeaderboard.hpp"
#include "engine/app/steam/tLeaderboardBoardTable.hpp"
#include "game/player/tClimbingLeaderboards.hpp"
#include "game/player/tHudLeaderboard.hpp"
#include "game/app/plates/tPlayerNamePlateLogic.hpp"
#include "game/unit/tUnitCameraServices.hpp"
#include "game/app/GameNetworkHandOver.hpp"
#include "game/app/session/tRewindSave.hpp"
#include "game/app/tGameLevelLoadState.hpp"
#include "game/level/tLevelLogic.hpp"
#include "engine/scene/files/tSceneRefEntity.hpp"
#include "game/profile/tContentList.hpp"
#include "game/app/records/tTracerRecord.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerOnline.hpp"
#include "game/player/tPlayerStore.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "game/camera/tGamePostEffectManager.hpp"
#include "game/app/tGameAppSessionData.hpp"
#include "game/app/tGameAppServices.hpp"
#include "game/character/tCharacterLogic.hpp"
#include "game/turret/tLevelPlayerBotWorld.hpp"
#include "game/projectile/kinds/tHallwayRocketLogic.hpp"
#include "game/projectile/tProjectileLogic.hpp"
#include "game/projectile/tWeaponShots.hpp"

#include "engine/fx/tGameEffects.hpp"
#include "game/effects/GameEffectsSetup.hpp"
#include "engine/audio/tAudioSource.hpp"
#include "engine/audio/tAudioSystem.hpp"
#include "engine/audio/tSoundBankMapping.hpp"
#include "engine/anim/skeleton/tKeyFrameEvent.hpp"
#include "engine/app/tCmdLineOption.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/files/FileSystem.hpp"
#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/fx/tParticle.hpp"
#include "engine/fx/tParticleEmissionScale.hpp"
#include "engine/gfxscene/tLineListEntity.hpp"
#include "engine/input/tGamepad.hpp"
#include "engine/input/tKeyboard.hpp"
#include "engine/input/tMouse.hpp"
#include "engine/physics/tDebrisManager.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/gfx/screen/tAppScreen.hpp"
#include "engine/scene/breakables/tUberBreakableGrid.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/render/tRenderSettings.hpp"
#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/script/tScriptVm.hpp"
#include "engine/user/tUser.hpp"
#include "engine/user/tUserPlatformService.hpp"
#include "engine/web/Digest.hpp"
#include "engine/web/tHttpSystem.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "game/level/tWaveDesc.hpp"
#include "game/level/tWaveManager.hpp"
#include "game/level/data/tTriggerVolumeTable.hpp"
#include "game/wave/tGeneratorLogic.hpp"
#include "game/wave/tWaveSpawn.hpp"
#include "game/app/records/tCreditsTable.hpp"
#include "game/app/tGameFuiDataStore.hpp"
#include "game/world/breakable/tBreakableSaveState.hpp"
#include "game/turret/tTurretLogic.hpp"
#include "game/multiplayer/StartNetworking.hpp"
#include "game/online/OnlineServices.hpp"
#include "game/webbackend/request/ClientSettings.hpp"
#include "game/online/Orvia.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/player/tGameSessionStats.hpp"
#include "game/profile/tPlayerProfile.hpp"
#include "game/uidata/tBlindBoxRewards.hpp"
#include "game/uidata/tHeroConfigInfo.hpp"
#include "game/uidata/tHeroTable.hpp"
#include "game/uidata/tHeroUIItem.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "platform/file/FileSystem.hpp"
#include "platform/kernel/StopRequest.hpp"
#include "platform/steam/SteamClient.hpp"

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <thread>

namespace Gav
{
namespace
{
Ekr::tDevVarFloat gMaxFps("Game_TimeStep_MaxFPS", 60.0f);
Ekr::tDevVarFloat gMinFps("Game_TimeStep_MinFPS", 15.0f);
Ekr::tDevVarS32 gMaxLocalUsers("Gameplay_MaxLocalUsers", 1);
// How many people may play on this machine (a number below 0 counts as 0: room for one).
Ekr::u32 fMaxLocalUsersSetting() noexcept
{
    return static_cast<Ekr::u32>(std::max(gMaxLocalUsers.mValue, 0));
}
// The local users join at once, without pressing anything and whether or not the game looks
// for joins (runs with no one at the keyboard): the first, and the development guests
// (Debug_Users_LocalGuests) for split-screen runs.
Ekr::tDevVarBool gJoinWithoutInput("Debug_Players_JoinWithoutInput", false);
// The longest the program's end waits for a player's logout (and the telemetry it sends).
constexpr Ekr::u32 cExitLogoutWaitMs = 5000;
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

// Particle emission thins out between the threshold and the threshold plus the drop-off.
Ekr::tDevVarS32 gParticlesThreshold("Particles_LOD_Threshold", 400);
Ekr::tDevVarS32 gParticlesDropOff("Particles_LOD_DropOff", 600);
Ekr::tDevVarFloat gParticlesMinEmission("Particles_LOD_MinEmissionPct", 0.4f);

Ekr::tDevVarStringPtr gServicesApplicationId("Avuservices_ApplicationId",
                                             Ekr::tStringPtr("3c61f0a4-5b2e-4d87-9a0c-17e4b6d2f953"));
Ekr::tDevVarStringPtr gServicesBuildId("Avuservices_BuildId", Ekr::tStringPtr("1.0.0.104953"));
Ekr::tDevVarBool gContentDeleteOnStartup("Game_ContentPackages_DeleteOnStartup", false);
Ekr::tDevVarBool gContentPackagesEnable("Game_ContentPackages_Enable", true);
Ekr::tDevVarBool gStartInFrontEnd("Game_StartInFrontEnd", false);
Ekr::tDevVarBool gEzDevMode("Game_Display_EZDevMode", false);
Ekr::tDevVarBool gDisableMusic("Debug_SoundSystem_DisableMusic", false);
Ekr::tDevVarBool gStatsDifficulty("Debug_Stats_RenderDifficulty", true);
Ekr::tDevVarBool gStatsDebris("Debug_Stats_RenderDebris", false);
Ekr::tDevVarBool gStatsBuildIds("Debug_Stats_BuildIds", false);
Ekr::tDevVarBool gInstallForce("StreamingInstall_PercentComplete_DoForce", false);
Ekr::tDevVarS32 gInstallForceValue("StreamingInstall_PercentComplete_ForceValue", 0, 0, 100);

// The debug menu's commands over the content packages of the Steam user's data folder.
void fDeleteContentPackages(void*, Ekr::tDevVarCallbackArgs&)
{
    if (tGameApp* const app = tGameApp::fInstance())
    {
        app->fDeleteUserDataFiles();
    }
}

// For the player of the local user whose debug menu is open.
void fUpdateContentPackages(void*, Ekr::tDevVarCallbackArgs&)
{
    tGameApp* const app = tGameApp::fInstance();
    if (app == nullptr)
    {
        return;
    }
    for (const Ekr::tRefCounterPtr<Ekr::tUser>& user : Ekr::tUser::fLocalUsers())
    {
        if (user && user->fDevMenu().fIsOpen())
        {
            if (tPlayer* const player = app->fGetPlayerByUser(user.fGetRawPtr()))
            {
                player->fStartContentPackageUpdate();
            }
        }
    }
}

Ekr::tDevVarCallback gContentDeleteCommand("Game_ContentPackages_Delete", "Delete",
                                           {nullptr, &fDeleteContentPackages});
Ekr::tDevVarCallback gContentUpdateCommand("Game_ContentPackages_Update", "Update",
                                           {nullptr, &fUpdateContentPackages});

// The "Client" log group, in which the start-up and shutdown steps are told.
constexpr Ekr::s32 cStepLogGroup = 30;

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

// Registered as the program starts, as the engine's are, so that its command line can name them.
[[maybe_unused]] const bool gGameLogGroupsRegistered = []
{
    for (const tGameLogGroup& group : cGameLogGroups)
    {
        Ekr::fRegisterLogGroup(group.mId, group.mName, group.mDisplayName, group.mEnumName);
    }
    return true;
}();

// Megabytes as a byte count of the UI's limits, truncated and held within the limit's range.
Ekr::s32 fMegabytes(Ekr::f32 megabytes) noexcept
{
    const Ekr::f32 bytes = megabytes * 1024.0f * 1024.0f;
    return bytes >= 2147483647.0f ? 2147483647 : bytes > 0.0f ? static_cast<Ekr::s32>(bytes) : 0;
}

Ekr::tFilePathPtr& fUserFolderPath()
{
    static auto* path = new Ekr::tFilePathPtr;
    return *path;
}

// The game's emission scale as the engine calls it: from the live particle count now.
Ekr::f32 fCurrentEmissionScale()
{
    return tGameApp::fParticleEmissionScale(Ekr::Effects::tParticle::fLiveCount());
}

// A name from a content list that is a plain file name of the folder it is looked for in.
bool fIsPlainFileName(std::string_view name) noexcept
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\:") == std::string_view::npos;
}

// The file names of one extension directly in the folder.
std::vector<std::string> fFileNames(const Ekr::tFilePathPtr& folder, const char* extension)
{
    Ekr::tPathArray found;
    Ekr::FileSystem::fFindFiles(found, folder, false, false, extension);
    std::vector<std::string> names;
    for (const Ekr::tFilePathPtr& name : found)
    {
        names.emplace_back(name.fView());
    }
    return names;
}

bool fContains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}
} // namespace

tGameApp* tGameApp::gInstance = nullptr;

const Ekr::tFilePathPtr& tGameApp::fUserFolder() noexcept
{
    return fUserFolderPath();
}

tGameApp::tGameApp()
{
    mRoster.fSetMaxLocalUsers(fMaxLocalUsersSetting());
    mSessionData = new tGameAppSessionData;
    mSessionData->mSessionHost = fMakeGameSessionHost(*this);
    mSessionData->mSession.fSetHost(mSessionData->mSessionHost.get());
    gInstance = this;
    fInstallPlayerHost(*this);
    // The unit cameras end a player's use of a unit through the units.
    fInstallUnitCameraServices();
    fInstallHudServices(*this);
    fInstallOrviaServices(*this);

    Ekr::tFuiLimits& ui = fStartupSettings().mUi;
    ui.mRenderTargetHandles = gUiRenderTargetHandles.mValue;
    ui.mRenderTargetBytes = fMegabytes(gUiRenderTargetMb.mValue);
    ui.mTextureHandles = gUiTextureHandles.mValue;
    ui.mTextureBytes = fMegabytes(gUiTextureMb.mValue);
    ui.mVertexBufferHandles = gUiVertexBufferHandles.mValue;
    ui.mVertexBufferBytes = fMegabytes(gUiVertexBufferMb.mValue);
    Ekr::tScriptVm::fSetEngineExporter(Ekr::tScriptVm::cExportSaveUI, &Gui::tSaveUI::fExportScriptInterface);

    // The engine values the game chooses.
    Ekr::tDebrisManager::tSettings& debris = Ekr::tDebrisManager::fInstance().fSettings();
    debris.mBreakableFlags = 0;
    debris.mSpawnedPieceFlags = 0;
    debris.mPieceSetting = 0;
    debris.mPieceScale = 1.0f;
    debris.mSeenStateMasks[0] = 1;
    debris.mSeenStateMasks[1] = 0x408;
    debris.mSeenStateMasks[2] = 0x100000;
    // A breakable's pieces keep the owner's tag 0x1 and get 0x408 (0x400: the ray casts test
    // them as children of a group) and 0x100000 (admitted in the special ray set); each carries a
    // piece logic and inherits its ancestors' tags and enumerated values.
    Ekr::tUberBreakableSettings& breakables = Ekr::tUberBreakableSettings::fInstance();
    breakables.mOwnerTagMask = 0x1;
    breakables.mPieceTags = 0x408 | 0x100000;
    breakables.mAttachPieceLogic = true;
    breakables.mInheritTags = true;
    breakables.mOwnerSpawnTags = 0;
    // Shape entities whose navigation-modifier value (enumeration kind 78) is 1 block the
    // navigation meshes, 2 mark them.
    Ekr::tShapeEntity::fSetObstacleEnum(78, 1, 2);
    // Line lists (the cursor's rings and legs) carry game tag 4, as do their children.
    Ekr::Gfx::tLineListEntity::fSetLineListGameTags(4);
    Ekr::Effects::tParticleEmissionScale::fInstall(&fCurrentEmissionScale);
    Ekr::tRenderSettings::fSetVisibilityTest([this](const Ekr::Math::tAabbf& box)
                                             { return fLocalCameraSees(box); });
    GameFlags::fInstallEngineHooks();
    // The units' save states that rewind points rebuild by class id.
    tUnitSaveState::fRegisterLoadInPlace();
    tBreakableSaveState::fRegisterLoadInPlace();
    tTurretSaveRecord::fRegisterLoadInPlace();
    // A player's profile page that the overlay cannot show is left to the player's own menu.
    Ekr::tUser::fSetProfileFallback([](void*) {});

    // The user folder lies under the per-user local data folder.
    Ekr::tFilePathPtr& userFolder = fUserFolderPath();
    userFolder = Ekr::tFilePathPtr::fConstructPath(Ekr::tFilePathPtr(Platform::cLocalAppDataPath),
                                                   Ekr::tFilePathPtr(cUserFolderName));
    if (!Ekr::FileSystem::fDirectoryExists(userFolder) && !Ekr::FileSystem::fCreateDirectories(userFolder))
    {
        userFolder = Ekr::tFilePathPtr();
    }
    fInstallControllerServices(*this);

    mSessionData->mOwner = this;
    // The store comes later; its rebuild has nothing to do yet.
    mSessionData->mRebuildStore = [] {};

    mServices = std::make_unique<tGameAppServiceSet>(*this);
}

tGameApp::~tGameApp()
{
    fRemoveOrviaServices(*this);
    fRemovePlayerHost(*this);
    fRemoveHudServices(*this);
    fRemoveControllerServices(*this);
    // Scenes loaded after the application is gone load what they name.
    if (Ekr::fEntityDescLoadHook().mUser == this)
    {
        Ekr::fSetEntityDescLoadHook({});
    }
    Ekr::tDataStoreObject self = Ekr::tFuiDataStore::fInstance().fFindInstance("gameApp");
    if (self.mInstance == this)
    {
        Ekr::tFuiDataStore::fInstance().fUnregisterInstance("gameApp");
    }
    fReleaseMainThreadNetworking();
    // An application destroyed without its shutdown ends the online services it started: the
    // library takes one start a process at a time, so the next application's would fail.
    if (mOnlineServicesStarted)
    {
        Online::fWaitForOnlineServices();
    }
    // An application destroyed without its shutdown still lets go of the weapons table, and
    // no hero reads its experience table once the table goes.
    fReleaseWeapons();
    if (const Ekr::tResourcePtr& experience = mContent.fKeptTableResource(cExperienceTable);
        experience && experience->fIsLoaded() &&
        fKeptTable(cExperienceTable) == tHeroConfigInfo::fExperienceTable())
    {
        tHeroConfigInfo::fSetExperienceTable(nullptr);
    }
    if (const Ekr::tResourcePtr& boxes = mContent.fKeptTableResource(cBlindBoxRewardTable);
        boxes && boxes->fIsLoaded() && fKeptTable(cBlindBoxRewardTable) == BlindBox::fRewardFile())
    {
        BlindBox::fSetRewardFile(nullptr);
    }
    if (tHeroTable::fCampaignFile() != nullptr && tHeroTable::fCampaignFile() == fLevelTable(cLevelResourcesTable))
    {
        tHeroTable::fSetCampaignFile(nullptr);
    }
    Ekr::tUser::fSetProfileFallback(nullptr);
    if (Ekr::Effects::tParticleEmissionScale::fInstalled() == &fCurrentEmissionScale)
    {
        Ekr::Effects::tParticleEmissionScale::fInstall(nullptr);
    }
    mServices.reset();
    if (gInstance == this)
    {
        Ekr::tRenderSettings::fSetVisibilityTest(nullptr);
        tWeaponShots::fUninstall();
        // The heroes' files belong to this application's depot; the level's menus act on it.
        if (tHeroTable::fInstance().fResource())
        {
            tHeroTable::fReleaseGlobal();
        }
        tGameFuiDataStore::fInstance().fBuildHeroData(nullptr, {});
        tGameFuiDataStore::fInstance().fSetFrontEndActive(false);
        tGameFuiDataStore::fInstance().fReleaseInGameMenus();
        // The front end and the system menu outlive the application: their relays would keep
        // its players, and through them its users and their gamepads.
        tGameFuiDataStore::fInstance().fReleasePlayers();
        // The game effects hold the players and the effects tables of this application's depot.
        fShutdownGameEffects();
    }
    mCurrentLevel.fRelease();
    mLevelEntity.fRelease();
    mSessionData.fRelease();
    mPackageFolders.fSetCount(0);
    mPendingContentList.fRelease();
    mDeferredReleases.fSetCount(0);
    mNetwork.fRelease();
    mTimedCallbacks.fClear();
    mRoster.fClearLevelPlayers();
    mRoster.fRelease();
    mPostEffects.fRelease();
    // What outlives the application (the UI's objects, script calls) finds none.
    if (gInstance == this)
    {
        gInstance = nullptr;
    }
}

void tGameApp::fLogStep(const char* phase, Ekr::u32 number, const char* what)
{
    Ekr::fLogPrint(cStepLogGroup, "%s step %u: %s\n", phase, number, what);
}

void tGameApp::fConfigureApp(Ekr::tApplicationInfo& info, Ekr::s32& iconId)
{
    info.mAppName = cAppName;
    // A frame comes no sooner than the fastest rate allows and covers no more than the slowest;
    // a run given a shorter fixed step than the fastest rate's takes each step whole.
    info.mMinFrameTime = 1.0f / gMaxFps.mValue;
    if (fFixedStep() > 0.0f)
    {
        info.mMinFrameTime = std::min(info.mMinFrameTime, fFixedStep());
    }
    info.mMaxFrameTime = 1.0f / gMinFps.mValue;
    fUseLevelLoadBudget();
    iconId = cIconId;
}

// Start-up ----------------------------------------------------------------------------------------

void tGameApp::fStartup()
{
    // The option files are read by now; the construction took the variable before them.
    mRoster.fSetMaxLocalUsers(fMaxLocalUsersSetting());
    fLogStep("Start-up", 1, "content query");
    mSessionData->mPlatformLaunch.fStartContentQuery();

    fLogStep("Start-up", 2, "streaming install progress");
    mSessionData->mStreamingInstall = new tStreamingInstallStatus;

    fLogStep("Start-up", 3, "version block");
    fReadVersionBlock();

    fLogStep("Start-up", 4, "graphics settings");
    mSessionData->mGraphicsSettings.fLoad(fUserFolder());

    fLogStep("Start-up", 5, "engine start-up");
    tGameAppBase::fStartup();
    if (fStartupHasFailed())
    {
        return;
    }
    Ekr::tUserPlatformService::fCreate(1);

    fLogStep("Start-up", 6, "HTTP system");
    // The platform client's interface comes first: the online services log in with its ticket.
    Online::fStartOrvia();
    Ekr::tHttpSystem::fInstance().fInit(cHttpAgent);

    fLogStep("Start-up", 7, "networking");
    fStartNetworking();

    fLogStep("Start-up", 8, "network manager");
    // The networking library's log, when on, goes to the user folder's logs, never the game root.
    std::string logFolder;
    if (fUserFolder().fNull() || !Platform::fTranslatePath(fUserFolder().fView(), logFolder))
    {
        logFolder.clear();
    }
    mNetwork = new tOZMNetwork(fGameNetworkSettings(fCommandLine(), mSessionData->mContentValues,
                                                    logFolder.empty() ? logFolder : logFolder + "/logs"));
    fHandOverNotifications(*mNetwork, mSessionData->mSession);
    fHandOverHeroConfigChanges();

    fLogStep("Start-up", 9, "online services");
    mOnlineServicesStarted =
        Online::fInitializeOnlineServices(gServicesApplicationId.mValue.fView(), gServicesBuildId.mValue.fView(),
                                          Ekr::tLocMgr::fInstance().fLanguage());

    fLogStep("Start-up", 10, "user status");
    mSessionData->mSession.fCreateUserStatusRecord();
    mSessionData->mSession.fStartup();

    fLogStep("Start-up", 11, "key-frame event kind");
    // Animation events reach the game's logics under event id 1.
    Ekr::Anim::fSetKeyFrameEventId(1);

    fLogStep("Start-up", 12, "text-input callbacks");
    tGameFuiDataStore::fInstance().fRegisterTextInputCallbacks();
    // The store's turrets, vehicles and waves show their units' preview scenes.
    tHero3DSubItem::fSetPreviewSceneFinder(
        [](const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& country)
        { return gInstance != nullptr ? gInstance->fUnitPreviewScene(unitId, country) : Ekr::tFilePathPtr(); });

    fLogStep("Start-up", 13, "screen-size handler");
    if (fScreen())
    {
        fScreen()->fAddResizeHandler(this, [](void* app, Ekr::u32, Ekr::u32)
                                     { static_cast<tGameApp*>(app)->fLayOutViewports(); });
    }
    mScreenSizeHandlerAdded = 1;

    fLogStep("Start-up", 14, "peer time-outs");
    fSetNetworkTimeouts(0xFFFFFFFFu, 0xFFFFFFFFu);

    fLogStep("Start-up", 15, "content packages delete");
    if (gContentDeleteOnStartup)
    {
        fDeleteUserDataFiles();
    }

    fLogStep("Start-up", 16, "first level");
    const Ekr::tCmdLineOption preview("preview", fCommandLine());
    if (preview.mFound)
    {
        fStartWithLevel(Ekr::tFilePathPtr(preview.mValue));
    }
    else if (fLevelTables().fNumLevelsInTable(0) == 0 && fKeepRunning() && !Platform::fStopRequested())
    {
        // A start without a front-end row in the level table would run an empty level for ever:
        // it ends, and says why in one line (a stop already asked for needs no reason).
        fLevelTableFailed();
    }
    else
    {
        fNormalStart();
    }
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

    // The downloadable content: the platform's answer may still be on its way.
    tPlatformLaunch& launch = mSessionData->mPlatformLaunch;
    launch.fWaitUntilDone();
    for (const tPlatformLaunch::tContentItem& item : launch.fItems())
    {
        if (!item.mPackage.fEmpty())
        {
            fMountPackageFrom(item.mDrive, item.mFileName);
        }
    }
}

bool tGameApp::fMountPackageFrom(const Ekr::tFilePathPtr& folder, const Ekr::tFilePathPtr& name)
{
    bool served = false;
    const Ekr::tStandardProviders& standard = fStandardProviders();
    for (const Ekr::tFolderResourceProvider* provider :
         {standard.mGameFolder.fGetRawPtr(), standard.mSecondFolder.fGetRawPtr()})
    {
        served = served || (provider != nullptr && provider->fRoot() == folder);
    }
    for (const Ekr::tResourceProviderPtr& provider : mPackageFolders)
    {
        served = served || provider->fRoot() == folder;
    }
    if (!served)
    {
        const Ekr::tResourceProviderPtr provider(new Ekr::tFolderResourceProvider());
        provider->fSetRoot(folder);
        fResourceDepot().fAddProvider(provider);
        mPackageFolders.fPushBack(provider);
    }
    return fAddPackage(Ekr::tFilePathPtr(), name);
}

bool tGameApp::fReadVersionBlock()
{
    mProductName.fSetCString(cProductName);
    mProductVersion.fSetCString(cVersion);
    return true;
}

void tGameApp::fDisplaySettings(Ekr::Gfx::tScreenCreateOpts& options)
{
    options.mClearColour = Ekr::Math::tVec4f(0.0f, 0.0f, 0.0f, 1.0f);
    if (gEzDevMode)
    {
        options.mWidth = 1280;
        options.mHeight = 720;
        options.mFullScreen = 0;
    }
    else
    {
        const tAppGraphicsSettings& settings = mSessionData->mGraphicsSettings;
        options.mWidth = static_cast<Ekr::u32>(settings.mWidth);
        options.mHeight = static_cast<Ekr::u32>(settings.mHeight);
        options.mFullScreen = settings.fIsFullscreen() ? 1 : 0;
    }
    const tAppGraphicsSettings& settings = mSessionData->mGraphicsSettings;
    options.mSyncInterval = static_cast<Ekr::u32>(settings.mVsync);
    options.mShadowsEnabled = settings.fShadowsEnabled() ? 1 : 0;
    if (settings.fShadowsEnabled())
    {
        // The shadow maps of the settings' quality from the first frame on, as applying the
        // settings later gives them.
        options.mShadowResolution = static_cast<Ekr::u32>(settings.fShadowMapSize());
        options.mShadowLayerCount = static_cast<Ekr::u32>(settings.fShadowCascadeCount());
        for (Ekr::u32 i = 0; i < 4; ++i)
        {
            options.mShadowViewPlaneSizes[i] = settings.fShadowSplitDistance(i);
            options.mShadowDepthBiases[i] = settings.fShadowCascadeParam(i);
        }
    }
    options.mTextureDetail = static_cast<Ekr::u32>(settings.mTextureDetail);
    options.mFlags = 1;
}

void tGameApp::fStartAudio()
{
    Ekr::tAudioSettings settings;
    std::string root;
    if (!Platform::fTranslatePath(fGameRootPath().fView(), root))
    {
        root = fGameRootPath().fCStr();
    }
    if (!root.empty() && root.back() != '/')
    {
        root += '/';
    }
    settings.mBaseFolder = root + "audio/";
    const std::string banks = root + "audio/English(US)/";
    settings.mBanks = {{banks, "Init.bnk"}, {banks, "MainBank.bnk"}};
    settings.mProcessorMask = fSoundEngineAffinityMask(std::max(1u, std::thread::hardware_concurrency()));

    Ekr::tAudioSystemPtr audio(new Ekr::tAudioSystem(settings));
    Ekr::tAudioSystem::fInstance() = audio;
    fAudio() = audio;
    const bool started = audio->fStartup(settings);
    // A root without its sound banks plays nothing, and would say nothing of it.
    if (started && !audio->fIsDisabled())
    {
        std::string missing;
        Ekr::u32 loaded = 0;
        for (const Ekr::tSoundBankPtr& bank : audio->fStartupBanks())
        {
            if (bank && bank->fBankId() != 0)
            {
                ++loaded;
            }
            else if (bank)
            {
                missing += (missing.empty() ? "" : ", ") + std::string(bank->fPath().fCStr());
            }
        }
        if (!missing.empty())
        {
            Ekr::fLogRaw(Ekr::LOG_GROUP_AUDIO, "WARNING: the sound banks %s did not load from %s; %s\n",
                         missing.c_str(), banks.c_str(),
                         loaded == 0 ? "the game is not heard" : "their sounds are not heard");
        }
    }
    if (started && !fAudioDisabled() && !gDisableMusic)
    {
        audio->fMasterSource()->fPostEvent(cStartupSoundEvent);
    }
}

namespace
{
Ekr::tDevVarBool gDisable2DAudio("Perf_Audio_Disable2D", false);
}

void tGameApp::fAudioEvent(const char* event)
{
    if (!gDisable2DAudio && fAudio() && fAudio()->fGlobalSource())
    {
        fAudio()->fGlobalSource()->fAudioEvent(event);
    }
}

void tGameApp::fMusicEvent(const char* event)
{
    if (!gDisable2DAudio && fAudio() && fAudio()->fMasterSource())
    {
        fAudio()->fMasterSource()->fAudioEvent(event);
    }
}

void tGameApp::fSetAudioParam(const char* name, Ekr::f32 value)
{
    if (!gDisable2DAudio && fAudio() && fAudio()->fGlobalSource())
    {
        fAudio()->fGlobalSource()->fSetAudioParamByName(name, value);
    }
}

void tGameApp::fSetMusicVolume(Ekr::f32 volume)
{
    if (fAudio())
    {
        fAudio()->fSetMusicVolume(volume);
    }
}

void tGameApp::fSetSfxVolume(Ekr::f32 volume)
{
    if (fAudio())
    {
        fAudio()->fSetSfxVolume(volume);
    }
}

void tGameApp::fSetHUDVolume(Ekr::f32 volume)
{
    if (fAudio())
    {
        fAudio()->fSetHUDVolume(volume);
    }
}

void tGameApp::fSetBrightness(Ekr::f32 brightness)
{
    if (fScreen())
    {
        fScreen()->fSetGamma(brightness);
    }
}

void tGameApp::fSetListeningMode(Ekr::u32 mode)
{
    if (fAudio() && mode < 3)
    {
        fAudio()->fSetListeningMode(static_cast<Ekr::s32>(mode));
    }
}

void tGameApp::fCreatePostEffects()
{
    mPostEffects = new tGamePostEffectManager;
    const tAppGraphicsSettings& settings = mSessionData->mGraphicsSettings;
    settings.fGivePostEffects(*mPostEffects);
    mPostEffects->fSetMaterialFile(fPostEffectsMaterial().fGetRawPtr());
    mPostEffects->fLoadTextures(fResourceDepot());
    if (fScreen())
    {
        // The screen makes the manager's targets, which builds its sequences.
        fScreen()->fSetPostEffectManager(mPostEffects.fGetRawPtr());
    }
}

void tGameApp::fAfterPreloads()
{
    tGameAppBase::fAfterPreloads();
    fResetPlayers();
    // The primary player's store catches up with the backend's completed transactions, and its
    // content packages are brought up to date.
    if (tPlayer* const primary = fPlayer(0))
    {
        primary->fStore()->fRequestSync();
        primary->fStartContentPackageUpdate();
    }
}

void tGameApp::fResetPlayers()
{
    // A single front-end player with a fresh default user.
    mRoster.fReset(tPlayerPtr(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false)))));
    if (tPlayer* const player = mRoster.fFrontEndPlayer())
    {
        fLoadPlayerStore(*player);
    }
    // The menus' relays let the players go.
    tGameFuiDataStore::fInstance().fOnPlayersChanged();
}

void tGameApp::fNormalStart()
{
    fLoadFrontEnd(1);
}

void tGameApp::fLoadFrontEnd(Ekr::s32 how)
{
    ++mFrontEndRequests;
    if (how == 0)
    {
        mCheckForPlayerJoinInput = 1;
    }
    tLevelLoadInfo record;
    fGetLevelLoadInfo(record, 0, how == 0 ? 1 : 0);
    fRequestLevelLoad(record);
}

void tGameApp::fStartWithLevel(const Ekr::tFilePathPtr& path)
{
    mCheckForPlayerJoinInput = 1;
    if (gStartInFrontEnd || Ekr::tUser::fLocalUsers().fCount() == 0)
    {
        fNormalStart();
        return;
    }
    fWaitForLocalUser();
    if (fLocalPlayerCount() == 0)
    {
        // The window closed while we waited: the program ends in order.
        return;
    }
    mRequestedLevel = path;
    mDirectStart = 1;
}

void tGameApp::fWaitForLocalUser()
{
    if (fLocalPlayerCount() != 0)
    {
        return;
    }
    if (!mRoster.fHasJoiningPlayer())
    {
        mRoster.fSetPlayerLeavingEnabled(0);
    }
    while (fLocalPlayerCount() == 0)
    {
        // The window's messages are pumped too, so that closing it ends the wait.
        fTickPlatform();
        if (!fKeepRunning())
        {
            return;
        }
        fTickInput();
        Ekr::tUser::fUpdateLocalUsers();
        Online::fPumpWebRequests();
        fCheckForPlayerJoin();
        if (fLocalPlayerCount() == 0)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

void tGameApp::fCheckForPlayerJoin()
{
    if (gJoinWithoutInput)
    {
        // Every local user joins at once, in order: the one a player has, and the development
        // guests, whatever room Gameplay_MaxLocalUsers gives.
        bool joined = false;
        for (const Ekr::tRefCounterPtr<Ekr::tUser>& user : Ekr::tUser::fLocalUsers())
        {
            if (user && mRoster.fPlayerByUser(user.fGetRawPtr()) == nullptr)
            {
                const Ekr::tRefCounterPtr<Ekr::tUser> joining = user;
                fJoinLocalPlayer(joining);
                fLogJoin(*joining, "without input: Debug_Players_JoinWithoutInput");
                joined = true;
            }
        }
        if (joined)
        {
            return;
        }
    }
    if (mCheckForPlayerJoinInput == 0 || !mRoster.fHasRoomForLocalPlayer())
    {
        return;
    }
    const Ekr::tGamepad* gamepad = nullptr;
    const Ekr::tRefCounterPtr<Ekr::tUser> user = mRoster.fUserAskingToJoin(&gamepad);
    if (!user)
    {
        return;
    }
    if (fAudio() && fAudio()->fMasterSource())
    {
        fAudio()->fMasterSource()->fPostEvent(cJoinSoundEvent);
    }
    fJoinLocalPlayer(user);
    fLogJoin(*user, gamepad != nullptr ? "gamepad " + std::to_string(gamepad->fUserIndex())
                                       : std::string("the keyboard and mouse"));
}

void tGameApp::fLogJoin(const Ekr::tUser& user, const std::string& how) const
{
    Ekr::s32 local = -1;
    const Ekr::tGrowableArray<Ekr::tRefCounterPtr<Ekr::tUser>>& users = Ekr::tUser::fLocalUsers();
    for (Ekr::u32 i = 0; i < users.fCount(); ++i)
    {
        local = users[i].fGetRawPtr() == &user ? static_cast<Ekr::s32>(i) : local;
    }
    Ekr::fLogRaw(Ekr::LOG_GROUP_NONE, "Player %d joined: local user %d (%s)\n", fWhichPlayer(&user), local,
                 how.c_str());
}

void tGameApp::fJoinLocalPlayer(const Ekr::tRefCounterPtr<Ekr::tUser>& user)
{
    const tPlayerPtr player(new tPlayer(user));
    // The first local player is player 0, the units it controls and the kills it makes are
    // counted as its own; a later local player takes the next id.
    player->fSetPlayerId(static_cast<Ekr::s32>(fLocalPlayerCount()));
    fLoadPlayerStore(*player);
    fSetUpLocalTeam(*player);
    if (mRoster.fJoinLocal(player))
    {
        // An unbound profile takes the signed-in platform account.
        Online::fBindProfileOrviaAccount();
    }
    fLayOutViewports();
    // A player who has become the front-end player starts on the command line's level.
    fChooseFirstDevelopmentLevel(fFrontEndPlayer() != player.fGetRawPtr());
    // The menus' relays take the new player's input.
    tGameFuiDataStore::fInstance().fOnPlayersChanged();
    // A player who joins a level under way starts playing at once.
    if (mLevelActive != 0)
    {
        fEnterLevelUnderWay(*player);
        player->fOnEnterGameplay();
    }
}

bool tGameApp::fUserDataFolderCanBeEmptied(std::string_view folder)
{
    // Only a folder the client names as an absolute path of its own, never the working folder,
    // the root of the file system or a link to a folder elsewhere.
    if (folder.empty() || folder.front() != '/')
    {
        return false;
    }
    const std::filesystem::path root = std::filesystem::path(folder).lexically_normal();
    std::error_code error;
    return root.has_relative_path() &&
           std::filesystem::is_directory(std::filesystem::symlink_status(root, error));
}

void tGameApp::fDeleteUserDataFiles()
{
    char folder[2048] = {};
    if (!Platform::Steam::fGetUserDataFolder(folder, sizeof(folder)) || !fUserDataFolderCanBeEmptied(folder))
    {
        return;
    }
    std::error_code error;
    const std::filesystem::path root = std::filesystem::path(folder).lexically_normal();
    std::vector<std::filesystem::path> files;
    for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error))
    {
        const std::filesystem::file_status status = it->symlink_status(error);
        if (!error && !std::filesystem::is_directory(status))
        {
            files.push_back(it->path());
        }
    }
    for (const std::filesystem::path& file : files)
    {
        std::filesystem::remove(file, error);
    }
}

// Content packages --------------------------------------------------------------------------------

bool tGameApp::fContentFileMatches(const Ekr::tFilePathPtr& folder, const std::string& name,
                                   const Ekr::u8* digest)
{
    Ekr::tMd5Digest found;
    // A file that cannot be read keeps the all-zero digest, which no listed digest should be;
    // it is read again so that a real all-zero digest is not taken for a failed read.
    const Ekr::tFilePathPtr path = Ekr::tFilePathPtr::fConstructPath(folder, Ekr::tFilePathPtr(name));
    if (!Ekr::FileSystem::fFileExists(path))
    {
        return false;
    }
    Ekr::fMd5File(path, found);
    return std::equal(std::begin(found.mBytes), std::end(found.mBytes), digest);
}

void tGameApp::fSyncContentPackages()
{
    if (!mPendingContentList)
    {
        return;
    }
    const tContentListPtr list = mPendingContentList;
    if (list->mClientVersion == Client::fClientVersion().fToString())
    {
        mPendingContentList.fRelease();
        return;
    }
    const Ekr::tFilePathPtr folder = fUserDataPath();
    if (folder.fEmpty())
    {
        // No folder to keep packages in: the list waits for one.
        mPendingContentList.fRelease();
        return;
    }
    const std::vector<std::string> packages = fFileNames(folder, ".sacb");
    const std::vector<std::string> downloads = fFileNames(folder, ".new");

    std::vector<std::string> kept;
    std::vector<std::string> completed;
    for (const tContentEntry& entry : list->mEntries)
    {
        const std::string name(entry.mName.fView());
        if (!fIsPlainFileName(name))
        {
            mPendingContentList.fRelease();
            return;
        }
        if (fContains(packages, name) && fContentFileMatches(folder, name, entry.mDigest))
        {
            kept.push_back(name);
            continue;
        }
        const std::string download = name + ".new";
        if (fContains(downloads, download) && fContentFileMatches(folder, download, entry.mDigest))
        {
            completed.push_back(name);
            continue;
        }
        // Not downloaded yet: the profile hands the list over again later.
        mPendingContentList.fRelease();
        return;
    }

    bool removed = false;
    for (const std::string& name : packages)
    {
        if (fContains(kept, name))
        {
            continue;
        }
        const Ekr::tFilePathPtr path = Ekr::tFilePathPtr::fConstructPath(folder, Ekr::tFilePathPtr(name));
        removed = fRemovePackage(Ekr::tFilePathPtr(name)) || removed;
        // A completed download takes this name below; the old file goes either way.
        if (!Ekr::FileSystem::fDeleteFile(path))
        {
            mPendingContentList.fRelease();
            return;
        }
    }
    for (const std::string& name : completed)
    {
        // The download becomes the very name the next synchronisation keeps.
        const Ekr::tFilePathPtr from =
            Ekr::tFilePathPtr::fConstructPath(folder, Ekr::tFilePathPtr(name + ".new"));
        const Ekr::tFilePathPtr to = Ekr::tFilePathPtr::fConstructPath(folder, Ekr::tFilePathPtr(name));
        if (!Ekr::FileSystem::fMoveFile(from, to))
        {
            mPendingContentList.fRelease();
            return;
        }
    }
    for (const tContentEntry& entry : list->mEntries)
    {
        if (fFindPackage(entry.mName) == nullptr)
        {
            // Mounted only when its header passes the package checks.
            fMountPackageFrom(folder, entry.mName);
        }
    }
    std::copy(std::begin(list->mContentValues), std::end(list->mContentValues), mSessionData->mContentValues);
    if (mNetwork)
    {
        fHandOverContentVersion(*mNetwork, mSessionData->mContentValues);
    }
    mPendingContentList.fRelease();
    if (removed)
    {
        Ekr::fLogPrint(Ekr::LOG_GROUP_RESOURCE,
                       "A content package was removed; its resources load again when asked for\n");
    }
}

Ekr::s32 tGameApp::fStreamingInstallPercent() const
{
    if (gInstallForce)
    {
        return gInstallForceValue.mValue;
    }
    return mSessionData->mStreamingInstall ? mSessionData->mStreamingInstall->mPercentComplete : 100;
}

void tGameApp::fBuildInfo(std::ostream& out)
{
    // The difficulty line comes with the levels, which know their difficulty.
    if (gStatsDebris)
    {
        out << "debris     = " << Ekr::tDebrisManager::fInstance().fLiveCount() << '\n';
    }
    if (gStatsBuildIds)
    {
        out << "P4 Change: " << cBuildChange << '\n';
        out << "AvuBuildId: " << gServicesBuildId.mValue.fView() << '\n';
    }
}

// The frame ---------------------------------------------------------------------------------------

void tGameApp::fTickApp()
{
    const Ekr::f32 frameTime = fFrameDeltaTime();
    Online::fPumpWebRequests();
    Online::fUpdateOrviaEvents(frameTime);
    if (mNetwork)
    {
        // A replay hands the manager what came to it in this frame's tick.
        mSessionData->mSession.fOnNetworkTick();
        mNetwork->fTick(frameTime);
    }
    // A new level hands its climbing boards to the local players.
    tClimbingLeaderboards& climbing = tClimbingLeaderboards::fInstance();
    if (mCurrentLevel && mCurrentLevelLoadInfo.mMapType != 0 && climbing.fLevelSeen() != mCurrentLevel.fGetRawPtr())
    {
        const Ekr::tGrowableArray<Ekr::tStringPtr>& names = mCurrentLevelLoadInfo.mLeaderboards;
        std::vector<tPlayer*> locals;
        for (const tPlayerPtr& player : mRoster.fPlayers())
        {
            if (player && player->fIsLocalUser())
            {
                locals.push_back(player.fGetRawPtr());
            }
        }
        Ekr::tLeaderboardBoardTable* const boards = Ekr::tLeaderboard::fBoardTable();
        climbing.fOnLevel(mCurrentLevel.fGetRawPtr(), std::vector<Ekr::tStringPtr>(names.fBegin(), names.fBegin() + names.fCount()),
                          boards != nullptr ? &boards->fTable() : nullptr, locals);
    }
    if (mMoneyDisplayDirty != 0)
    {
        mMoneyDisplayDirty = 0;
        const Ekr::tScriptObject root = tGameFuiDataStore::fInstance().fRootMovieScript();
        if (!root.fIsNull())
        {
            Ekr::tScriptFunction update(root, "UpdateMoneyDisplay");
            if (!update.fIsNull())
            {
                update.fCall();
            }
        }
    }
    mDeferredReleases.fSetCount(0);
    if (mLevelSwitchPending != 0)
    {
        mLevelSwitchPending = 0;
        // Gameplay ends; the session starts the pending level's load.
        mSessionData->mSession.fEndGameplay(0);
    }
    // Before the first level has loaded the game stands in the front end.
    const bool frontEnd = mCurrentLevelLoadInfo.mMapType <= 0;
    if (mPostEffects)
    {
        mPostEffects->mFrontEnd = frontEnd ? 1 : 0;
        const Ekr::tSceneGraph* const sceneGraph = fSceneGraph();
        mPostEffects->fTick(frameTime, sceneGraph != nullptr && sceneGraph->fPauseMask() != 0);
    }
    if (frontEnd)
    {
        tWeeklyWarService::fInstance().fUpdate();
    }
    Ekr::tDebrisManager::fInstance().fTick(frameTime);
    mSessionData->mSession.fTick(frameTime);
    mSessionData->mUserStorage.fAdvance();
    // The players' ranking records are queued and upload for the primary player's user while a
    // level is loaded.
    tPlayer* const primary = fPlayer(0);
    tRankingWriter& rankings = mSessionData->mRankingWriter;
    mSessionData->mLeaderboardWrites.fOnFrame(
        fIsCurrentLevelLoaded(), primary != nullptr ? primary->fUserPtr() : nullptr,
        [&rankings](tLeaderboardWriteQueue& queue) { rankings.fQueueLocalWrites(queue); });
    if (mSessionData->mSaveUI)
    {
        fTickSaveIndicator(frameTime);
    }

    tGameAppBase::fTickApp();

    if (fLocalPlayerCount() != 0 && frontEnd)
    {
        fTickUserStorage();
    }
    fTickStreamingInstall();
    fJoinAndLeaveStep();
    fUpdateDebugOverlay();
    mSessionData->mPlatformLaunch.fAdvance();
    if (gContentPackagesEnable)
    {
        fSyncContentPackages();
        // A look at every loose table's file time is a few dozen file queries, most of an idle
        // front end's frame on the main thread: it is taken a few times a second.
        const auto now = std::chrono::steady_clock::now();
        if (now - mTablesCheckedAt >= cTableCheckInterval)
        {
            mTablesCheckedAt = now;
            fReloadChangedTables();
        }
    }
    // After any reload, so that no reader keeps a table that was replaced.
    fSharePlayerTables();
}

void tGameApp::fTickUserStorage()
{
    tUserStorageRequestHolder& storage = mSessionData->mUserStorage;
    if (!storage.fIsIdle())
    {
        return;
    }
    fForEachLocalPlayer([this](Ekr::s32 index)
                        { fPlayer(static_cast<Ekr::u32>(index))->fStoreStatsInCurrentHero(); });
    const Ekr::s32 before = storage.mValue;
    mSessionData->mSession.fStatisticsStep(0);
    const Ekr::s32 after = storage.mValue;
    if (after != 0)
    {
        storage.fStart();
    }
    if (after != before)
    {
        fForEachLocalPlayer([this](Ekr::s32 index)
                            { fPlayer(static_cast<Ekr::u32>(index))->fStartNewSessionStats(); });
    }
}

void tGameApp::fTickStreamingInstall()
{
    tGameAppSessionData& data = *mSessionData;
    if (!data.mStreamingInstall || !data.mStreamingInstall->fIsComplete())
    {
        return;
    }
    // Taken first: a callback may register another, which waits for the next install.
    const Ekr::tGrowableArray<tGameAppSessionData::tInstallCallback> callbacks = data.mInstallCallbacks;
    data.mInstallCallbacks.fSetCount(0);
    for (const tGameAppSessionData::tInstallCallback& callback : callbacks)
    {
        if (callback.mFunction != nullptr)
        {
            callback.mFunction(callback.mUserData);
        }
    }
    data.mStreamingInstall.fRelease();
}

void tGameApp::fAddTimedCallback(Ekr::f32 seconds, const Ekr::tScriptFunction& function, bool pausable)
{
    mTimedCallbacks.fAdd(seconds, function, pausable);
}

void tGameApp::fTickTimedCallbacks(Ekr::f32 frameTime)
{
    if (mLevelActive == 0)
    {
        return;
    }
    mTimedCallbacks.fTick(frameTime, fIsPaused());
}

void tGameApp::fDeferRelease(Ekr::tRefCounter* object)
{
    if (object != nullptr)
    {
        mDeferredReleases.fPushBack(Ekr::tRefCounterPtr<Ekr::tRefCounter>(object));
    }
}

void tGameApp::fTickWorld(Ekr::f32 frameTime)
{
    fOnPlayerTick(frameTime);
    // A running level logic ticks the timed callbacks itself; a level without one (a map whose
    // script makes none) still has its callbacks run here. They count play, not the load.
    if (!mCurrentLevel && mLevelActive != 0)
    {
        fTickTimedCallbacks(frameTime);
    }
}

Ekr::f32 tGameApp::fSimulationTime(Ekr::f32 frameTime)
{
    constexpr Ekr::f32 cLoadFrameStep = 1.0f / 60.0f;
    return mPlayBegun == 0 && fFixedStep() > 0.0f ? cLoadFrameStep : frameTime;
}

void tGameApp::fOnPlayerTick(Ekr::f32 frameTime)
{
    for (const tPlayerPtr& player : fPlayers())
    {
        player->fOnTick(frameTime);
    }
    mUnitFrameCounter = 0;
    tGameFuiDataStore::fInstance().fOnTick(frameTime);
}

// Notices ---------------------------------------------------------------------------------------

void tGameApp::fOnLocalUsersChanged()
{
    // A user signed in (or out) since its player took it: the player's display name follows the
    // user's name now.
    for (const tPlayerPtr& player : fPlayers())
    {
        if (player->fUserPtr() != nullptr && player->fUserPtr()->fIsLocal())
        {
            player->fRefreshDisplayName();
        }
    }
    mSessionData->mSession.fOnLocalUsersChanged();
    mSessionData->mUserStorage.fDropUnfinished();
    mSessionData->mLeaderboardWrites.fOnUsersChanged();
}

void tGameApp::fOnSystemUiChange(bool showing)
{
    mSessionData->mSession.fOnSystemUiChange(showing);
}

void tGameApp::fOnPartyMembersChange()
{
    // The event goes to the current level's script; no level is loaded yet.
}

void tGameApp::fOnPlatformNotice()
{
    for (const tPlayerPtr& player : fPlayers())
    {
        player->fRefreshPlatformStatus();
    }
}

void tGameApp::fOnInvitation(Ekr::u64 lobbyId)
{
    const Ekr::tRefCounterPtr<Ekr::tPendingInvite>& pending = fPendingInvite();
    if (pending && pending->mInviteId != lobbyId)
    {
        // The pending invitation stands; the session is told of the other lobby's (the event's
        // argument holds the id's low word).
        mSessionData->mSession.fOnInviteRejected(static_cast<Ekr::u32>(lobbyId));
        return;
    }
    fSetInviteId(lobbyId);
    fSetPendingInvite(pending ? pending->mUserIndex : 0);
    fFireInviteEvent();
}

void tGameApp::fFireInviteEvent()
{
    if (!fPendingInvite())
    {
        return;
    }
    ++mInviteEventsFired;
    // The event carries the index of the invited user.
    const Ekr::u32 invited = static_cast<Ekr::u32>(fPendingInvite()->mUserIndex);
    if (fScreen())
    {
        Ekr::Gui::tCanvasEvent event;
        event.mId = cInviteCanvasEvent;
        if (HSQUIRRELVM vm = Ekr::tScriptVm::fInstance().fVm())
        {
            Ekr::fPushScriptCopy(vm, Ekr::tLogicEvent(cInviteCanvasEvent));
            event.mScriptEvent = Ekr::tScriptObject(vm, SQInteger{-1});
            sq_pop(vm, 1);
        }
        fScreen()->fRootCanvas().fHandleCanvasEvent(event);
    }
    mSessionData->mSession.fOnInviteAccepted(invited);
}

void tGameApp::fForEachLocalPlayer(const std::function<void(Ekr::s32)>& function)
{
    for (Ekr::u32 i = 0; i < fPlayers().fCount(); ++i)
    {
        if (fPlayers()[i]->fIsLocalUser())
        {
            function(static_cast<Ekr::s32>(i));
        }
    }
}

void tGameApp::fTickInput()
{
    // A replay's records are the devices' input while it is installed: the live ones are not read.
    if (!mSessionData->mSession.fReplayFeedsInput())
    {
        tGameAppBase::fTickInput();
    }
    // After the devices' frame: the session records it, or replaces it with a replay's.
    mSessionData->mSession.fTickInput();
}

void tGameApp::fPause(bool paused)
{
    if (Ekr::tSceneGraph* const sceneGraph = fSceneGraph())
    {
        sceneGraph->fSetPauseMask(paused ? 1 : 0);
    }
    tPlayerNamePlateLogic::fSetAllHidden(paused);
}

bool tGameApp::fIsPaused() const
{
    const Ekr::tSceneGraph* const sceneGraph = fSceneGraph();
    return sceneGraph != nullptr && sceneGraph->fPauseMask() != 0;
}

bool tGameApp::fStartSessionSearch()
{
    tOZMNetwork* const network = mNetwork.fGetRawPtr();
    if (network == nullptr)
    {
        return false;
    }
    // The window game's search of the local network (which starts the network first, and
    // searches again from the list of what it found).
    if (mLocalNetworkSearch)
    {
        return mLocalNetworkSearch();
    }
    return network->fScanSessions();
}

bool tGameApp::fStartSessionHost()
{
    tOZMNetwork* const network = mNetwork.fGetRawPtr();
    if (network == nullptr)
    {
        return false;
    }
    // A party asked for ends a quick match.
    if (mLocalNetworkHost)
    {
        mSessionData->mSession.mIsQuickMatch = 0;
        return mLocalNetworkHost();
    }
    if (network->fState() != static_cast<Ekr::u32>(tOZMNetwork::cStateIdle))
    {
        return false;
    }
    mSessionData->mSession.mIsQuickMatch = 0;
    return network->fCreateSession();
}

void tGameApp::fSetGameValue(Ekr::s32 value)
{
    tGameAppBase::fSetGameValue(value);
    mSessionData->mSession.fStatisticsStep(value);
}

// Players and what they see -------------------------------------------------------------------------

namespace
{
// The row of the viewport while post effects run and have one; -1 otherwise.
Ekr::s32 fDamageEffectRow(const tGamePostEffectManagerPtr& effects, Ekr::s32 viewport, Ekr::u32 rows) noexcept
{
    return effects && viewport >= 0 && static_cast<Ekr::u32>(viewport) < std::min(effects->fRowCount(), rows)
               ? viewport
               : -1;
}
} // namespace

void tGameApp::fSetDamageEffect(Ekr::s32 viewport, Ekr::f32 strength, Ekr::f32 intensity) noexcept
{
    const Ekr::s32 row = fDamageEffectRow(mPostEffects, viewport, cDamageEffectRows);
    if (row >= 0)
    {
        mDamageEffects[static_cast<Ekr::u32>(row)] = tDamageEffect{true, strength, intensity};
        mPostEffects->fSetHealthEffect(static_cast<Ekr::u32>(row), strength, intensity);
    }
}

void tGameApp::fClearDamageEffect(Ekr::s32 viewport) noexcept
{
    const Ekr::s32 row = fDamageEffectRow(mPostEffects, viewport, cDamageEffectRows);
    if (row >= 0)
    {
        mDamageEffects[static_cast<Ekr::u32>(row)] = tDamageEffect();
        mPostEffects->fClearHealthEffect(static_cast<Ekr::u32>(row));
    }
}

tGameApp::tDamageEffect tGameApp::fDamageEffect(Ekr::s32 viewport) const noexcept
{
    const Ekr::s32 row = fDamageEffectRow(mPostEffects, viewport, cDamageEffectRows);
    return row >= 0 ? mDamageEffects[static_cast<Ekr::u32>(row)] : tDamageEffect();
}

void tGameApp::fExitOnlineGame()
{
    if (mNetwork)
    {
        mNetwork->fLeaveOnlineGame();
    }
    if (mLevelSwitchPending == 0)
    {
        fLoadFrontEnd(0);
    }
}

void tGameApp::fSetSingleScreenCoop(bool on)
{
    mRoster.fSetSingleScreenCoop(on);
    fLayOutViewports();
}

void tGameApp::fJoinAndLeaveStep()
{
    fCheckForPlayerJoin();
    fLeaveStep();
}

void tGameApp::fLeaveStep()
{
    // The front-end player's profile may be the one being saved.
    const Ekr::s32 left = mRoster.fLeaveStep(static_cast<bool>(mSessionData->mSaveUI));
    if (left < 0)
    {
        return;
    }
    if (left == 0)
    {
        fResetPlayers();
    }
    else
    {
        // The menus' relays let the player who left go: neither their input nor their gamepad
        // stays with the menus.
        tGameFuiDataStore::fInstance().fOnPlayersChanged();
    }
    fLayOutViewports();
}

void tGameApp::fLayOutViewports()
{
    Ekr::Gfx::tAppScreen* const screen = fScreen().fGetRawPtr();
    if (screen == nullptr)
    {
        return;
    }
    // A second viewport only in a level, for a second local player, without a shared screen.
    tPlayer* const secondary =
        !mCurrentLevelLoadInfo.mGameMode.fIsFrontEnd() && fLocalPlayerCount() >= 2 && !fSingleScreenCoop()
            ? fSecondaryPlayer()
            : nullptr;
    const Ekr::u32 count = secondary != nullptr ? 2 : 1;
    if (screen->fViewportCount() != count)
    {
        fSetupViewports(count, count, true);
    }
    // Viewport rectangles are fractions of the screen.
    Ekr::Math::tRect full;
    full.mBottom = 1.0f;
    full.mRight = 1.0f;
    const tViewportSplit split = fSplitViewports(full, fSplitHorizontal());
    screen->fViewport(0)->fSetRect(secondary != nullptr ? split.mFirst : full);
    tPlayer* const frontEnd = fFrontEndPlayer();
    if (frontEnd != nullptr && frontEnd->fUserPtr() != nullptr)
    {
        frontEnd->fUserPtr()->fSetViewport(screen, screen->fViewport(0));
    }
    if (secondary != nullptr)
    {
        screen->fViewport(1)->fSetRect(split.mSecond);
        if (secondary->fUserPtr() != nullptr)
        {
            secondary->fUserPtr()->fSetViewport(screen, screen->fViewport(1));
        }
    }
    // A run nobody plays shows the bot's seat in the first viewport, as it would a user's.
    if (mBotSeat)
    {
        const bool shown = fLocalPlayerCount() == 0;
        mBotSeat->fSetSeatViewport(screen, shown ? screen->fViewport(0) : nullptr);
    }
}

Ekr::u32 tGameApp::fSoundEngineAffinityMask(Ekr::u32 processors) noexcept
{
    return 1u << std::min(processors, 2u);
}

Ekr::f32 tGameApp::fParticleEmissionScale(Ekr::s64 liveParticles) noexcept
{
    const Ekr::f32 n = static_cast<Ekr::f32>(liveParticles);
    const Ekr::f32 threshold = static_cast<Ekr::f32>(gParticlesThreshold.mValue);
    const Ekr::f32 dropOff = static_cast<Ekr::f32>(gParticlesDropOff.mValue);
    const Ekr::f32 minimum = gParticlesMinEmission.mValue;
    if (n <= threshold)
    {
        return 1.0f;
    }
    if (n >= threshold + dropOff)
    {
        return minimum;
    }
    const Ekr::f32 fraction = std::clamp((n - threshold) / dropOff, 0.0f, 1.0f);
    return (1.0f - minimum) * (1.0f - fraction) + minimum;
}

bool tGameApp::fLocalCameraSees(const Ekr::Math::tAabbf& worldBox) const
{
    for (const tPlayerPtr& player : fPlayers())
    {
        if (player->fIsLocalUser() && player->fCamera().fFrustum().fIntersects(worldBox))
        {
            return true;
        }
    }
    return false;
}

// Shutdown --------------------------------------------------------------------------------------------

void tGameApp::fOnLoopEnded()
{
    // Saves under way finish (and queued ones run) first, each told as a frame's tick would tell
    // it (a failed one says so): the shutdown may end the process at once.
    fCompleteSaves();
    mSessionData->mSaveUI.fRelease();
    // The other machines hear what this machine's player did last, then that it left (the
    // shutdown may end the process before the network manager's own leave).
    if (mNetwork)
    {
        mNetwork->fLeaveAtProgramEnd();
    }
    // The shutdown may end the process at once: a recording's file and a replay's check end here.
    mSessionData->mSession.fOnProgramEnd();
    // The local players' users log out of the services, so that what the last match sent on its
    // way (its telemetry, which a logout sends first) is not lost as the process ends.
    for (const tPlayerPtr& player : mRoster.fPlayers())
    {
        if (player && player->fIsLocalUser())
        {
            player->fOnline().fUnbindAtExit(cExitLogoutWaitMs);
        }
    }
    Ekr::fLogRaw(Ekr::LOG_GROUP_NONE, "%s stopped after %.1f s\n", cAppName,
                 static_cast<double>(fTotalTime()));
}

void tGameApp::fShutdownApp()
{
    fLogStep("Shutdown", 1, "screen-size handler");
    if (fScreen())
    {
        fScreen()->fRemoveResizeHandler(this);
    }
    mScreenSizeHandlerAdded = 0;

    fLogStep("Shutdown", 2, "level resource table");
    mDataTables[cCurrentLevelTable].fRelease();
    fCancelLevelLoadState();
    fUnloadLevel();
    mCurrentLevel.fRelease();
    mLevelMap.fRelease();

    fLogStep("Shutdown", 3, "Flash roots");
    mFlashRoots.fSetCount(0);

    fLogStep("Shutdown", 4, "players");
    // The network manager's session records hold this machine's players too: they go first.
    if (mNetwork)
    {
        mNetwork->fResetInGame();
    }
    mRoster.fRelease();

    fLogStep("Shutdown", 5, "post effects");
    mPostEffects.fRelease();

    fLogStep("Shutdown", 6, "network manager");
    if (mNetwork)
    {
        mNetwork->fShutdown();
        mNetwork.fRelease();
    }

    fLogStep("Shutdown", 7, "networking");
    fStopNetworking();

    fLogStep("Shutdown", 8, "platform client");
    Online::fOrviaQuit();

    fLogStep("Shutdown", 9, "online services");
    Online::fWaitForOnlineServices();
    mOnlineServicesStarted = false;

    fLogStep("Shutdown", 10, "engine shutdown");
    // Pending saves finish before the engine's parts go.
    mSessionData->mSaveUI.fRelease();
    // The preloaded tables go before the depot does, and nothing reads them after.
    if (mSharedSessionStats != nullptr)
    {
        tGameSessionStats::fSetSessionStatsTable({}, nullptr);
        mSharedSessionStats = nullptr;
    }
    if (mSharedHeroTable != nullptr)
    {
        tGameFuiDataStore::fInstance().fUseHeroTable({}, nullptr, {});
        mSharedHeroTable = nullptr;
    }
    if (mSharedLeaderboards[0] != nullptr || mSharedLeaderboards[1] != nullptr)
    {
        Ekr::tLeaderboard::fSetBoardTable(nullptr);
        tHudLeaderboard::fInstance().fSetTables(nullptr, nullptr);
        tHudLeaderboard::fInstance().fSetHeroLevelBoardSource({});
        mSharedLeaderboards[0] = mSharedLeaderboards[1] = nullptr;
    }
    tHeroConfigInfo::fSetExperienceTable(nullptr);
    BlindBox::fSetRewardFile(nullptr);
    tHeroTable::fSetCampaignFile(nullptr);
    if (mSharedCombos[0] != nullptr || mSharedCombos[1] != nullptr)
    {
        tGameSessionStats::fSetComboTables(nullptr, nullptr);
        mSharedCombos[0] = mSharedCombos[1] = nullptr;
    }
    for (Ekr::tResourcePtr& table : mDataTables)
    {
        table.fRelease();
    }
    tCreditsTable::fInstance().fRelease();
    fReleaseWeapons();
    mContent.fRelease();
    mTracerTable.fSetCount(0);
    tGameAppSessionData& session = *mSessionData;
    session.mUnitTables.fSetFile(Ekr::tResourcePtr());
    for (Ekr::tResourcePtr* set :
         {&session.mTracerTables, &session.mFocusItemTables, &session.mGeneratorTables, &session.mCargoTables,
          &session.mCharacterPropTables})
    {
        set->fRelease();
    }
    session.mStoreCatalogue.fRelease();
    Ekr::tSoundBankMapping::fInstance().fUnload();
    mDeferredReleases.fSetCount(0);
    mTimedCallbacks.fClear();
    tGameAppBase::fShutdownApp();
}

void tGameApp::fUseLevelLoadBudget()
{
    fResourceDepot().fSetBudgetMs(gLoadingTimeInLoad.mValue);
}

void tGameApp::fUseSimulationBudget(bool frontEnd)
{
    fResourceDepot().fSetBudgetMs(frontEnd ? gLoadingTimeInFrontEnd.mValue : gLoadingTimeInSimulation.mValue);
}

// Saves -----------------------------------------------------------------------------------------------

void tGameApp::fQueueSave(Ekr::tSaveTask* task)
{
    tGameAppSessionData& data = *mSessionData;
    if (!data.mSaveUI)
    {
        const Ekr::tResourcePtr script =
            fResourceDepot().fQuery(Ekr::fResourceIdFromPath(Ekr::tFilePathPtr(Gui::tSaveUI::cScriptPath)));
        data.mSaveUI = new Gui::tSaveUI(script, fSaveUIFrame());
    }
    data.mSaveUI->fPushTask(task);
}

bool tGameApp::fSavesPending() const
{
    return mSessionData->mSaveUI && mSessionData->mSaveUI->fTasks().fCount() != 0;
}

void tGameApp::fCompleteSaves()
{
    if (mSessionData->mSaveUI)
    {
        mSessionData->mSaveUI->fCompleteTasks();
    }
}

void tGameApp::fTickSaveIndicator(Ekr::f32 frameTime)
{
    tGameAppSessionData& data = *mSessionData;
    if (data.mSaveUI && !data.mSaveUI->fTickForOwner(frameTime))
    {
        data.mSaveUI.fRelease();
    }
}

Ekr::tScriptInstanceRef<Ekr::Gui::tCanvasFrame> tGameApp::fSaveUIFrame()
{
    return Ekr::tScriptInstanceRef<Ekr::Gui::tCanvasFrame>(fCore().mStatusCanvas.mCanvas.fGetRawPtr());
}
// The level's camera focus on a unit under a row of the focus-item table; an unknown row does
// nothing.
void tGameApp::fFocusTarget(Ekr::tEntity& unit, const Ekr::tStringPtr& item)
{
    const Ekr::lip::tDataTableFile* file = fKeptTable(cFocusItemsTable);
    const Ekr::lip::tDataTable* table =
        file != nullptr && file->fTableCount() > 0 ? file->fTable(0) : nullptr;
    if (table == nullptr || table->fRowIndex(item) < 0)
    {
        return;
    }
    ++mFocusRequests;
    Ekr::fLogPrint(tWaveDesc::cLogGroup, "Focus %s on %s\n", item.fCStr(), unit.fGetName());
}
} // namespace Gav
