#pragma once

// The in-game HUD of one local player: the player's object that drives the HUD movie, whose
// root ActionScript object is "tInGameRoot". Each operation forwards one event of the game (a
// message, the vehicle's health, the money, a prompt) as one call of the movie by its path. It
// keeps the hero panels and prompts the player opened, the hero prompt context last sent, the
// periodic refresh and the controller kind last told to the movie.
//
// Each call goes to the movie when one is loaded (a call while none is does nothing there),
// and the menu also keeps the calls it makes, in order (the latest ones only), with their
// arguments as text. Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "game/hud/elements/tNamePlateList.hpp"
#include "platform/flash/FlashPlayer.hpp"

#include <array>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
class tBaseInGameMenu;
class tMessageContext;
class tPlayer;

class tInGameMenu : public Ekr::tRefCounter
{
public:
    static constexpr const char* cMoviePath = "gui/flash/ingameroot.swf";
    static constexpr const char* cSplitScreenMoviePath = "gui/flash/ingamesplitscreenroot.swf";
    // The split-screen HUD of a half more than twice as wide as high (one above the other).
    static constexpr const char* cSplitScreenWideMoviePath = "gui/flash/ingamesplitscreenwideroot.swf";
    // Seconds between two refreshes of the movie.
    static constexpr Ekr::f32 cRefreshPeriod = 0.75f;
    // How long the HUD shows its newest message (the message clip's three seconds).
    static constexpr Ekr::f32 cMessageSeconds = 3.0f;

    struct tCall
    {
        std::string mPath;
        std::string mArguments; // comma-separated
        bool operator==(const tCall&) const = default;
        // For test reports: "path(arguments)".
        friend void PrintTo(const tCall& call, std::ostream* out)
        {
            *out << call.mPath << '(' << call.mArguments << ')';
        }
    };

    // The HUD of the owner, who holds the menu and outlives it.
    explicit tInGameMenu(tPlayer& owner) noexcept;
    ~tInGameMenu() override;

    // Loads the movie (the split-screen one for two or more local players) and sets it up for
    // the owner: both hero panels closed, no build-site prompt. Nothing when already loaded.
    void fInit(Ekr::u32 localPlayers);
    // Loads the movie again for a view that changed (a player joining makes the screen split)
    // and hands the new movie what this menu holds: the open panels, the prompts, the vehicle
    // display, whether the HUD is hidden and the newest message while it still shows (a message
    // without a context); then what the old movie was last told of the displays that keep their
    // state until told otherwise: the visibility switches, the timer, the boss bar, the action
    // meter and the name plates (each plate keeps its id and its handle, whose updates now go to
    // the new movie). The next tick refreshes it at once.
    void fRefit(Ekr::u32 localPlayers);
    bool fIsLoaded() const noexcept { return mMovie != nullptr; }
    const char* fMovie() const noexcept { return mMovie; }
    // The canvas and relay of the HUD movie; null before `fInit`.
    tBaseInGameMenu* fBase() const noexcept { return mBase.get(); }
    // Input capture off; the movie stops taking input. It stays loaded.
    void fClose();
    bool fIsActive() const noexcept { return mActive != 0; }
    // One frame: the hero prompt context while a prompt is active, and the periodic refresh
    // while Gameplay_Menu_Refresh is on (the first on the first frame).
    void fTick(Ekr::f32 dt);
    // "tInGameRoot.fRefresh", and "GameControllerChanged" when the owner's controller mode
    // changed since it was last told.
    void fRefresh();

    // HUD visibility.
    void fShowHUD();
    void fHideHUD()
    {
        mHudHidden = true;
        fSend("tInGameRoot.fHideHUD");
    }
    void fSetIsVisibleToyBoxHealth(bool visible)
    {
        fSendFlag("tInGameRoot.fSetIsVisibleToyBoxHealth", visible);
    }
    void fSetIsVisibleUnitCounts(bool visible) { fSendFlag("tInGameRoot.fSetIsVisibleUnitCounts", visible); }
    void fSetIsVisibleUnitHUD(bool visible) { fSendFlag("tInGameRoot.fSetIsVisibleUnitHUD", visible); }
    void fSetIsVisibleActionMeter(bool visible)
    {
        fSendFlag("tInGameRoot.fSetIsVisibleActionMeter", visible);
    }
    void fSetIsVisibleCompassBar(bool visible) { fSendFlag("tInGameRoot.fSetIsVisibleCompassBar", visible); }
    void fSetIsVisibleWeaponDisplay(bool visible)
    {
        fSendFlag("tInGameRoot.fSetIsVisibleWeaponDisplay", visible);
    }
    void fSetIsVisibleLeaderboard(bool visible)
    {
        fSendFlag("tInGameRoot.fSetIsVisibleLeaderboard", visible);
    }
    void fSetIsVisibleToyBoxHealthHint(bool visible)
    {
        fSendFlag("tInGameRoot.fSetIsVisibleToyBoxHealthHint", visible);
    }
    void fSetIsVisibleActionMeterHint(bool visible)
    {
        fSendFlag("tInGameRoot.fSetIsVisibleActionMeterHint", visible);
    }
    void fSetIsVisibleHeroMeterHint(bool visible)
    {
        fSendFlag("tInGameRoot.fSetIsVisibleHeroMeterHint", visible);
    }
    void fSetIsVisibleWaveListHint(bool visible)
    {
        fSendFlag("tInGameRoot.fSetIsVisibleWaveListHint", visible);
    }
    void fSetIsVisibleWaveIconHint(bool visible)
    {
        fSendFlag("tInGameRoot.fSetIsVisibleWaveIconHint", visible);
    }
    void fSetIsVisibleUnitCountHint(bool visible)
    {
        fSendFlag("tInGameRoot.fSetIsVisibleUnitCountHint", visible);
    }
    void fActionMeterShowTutorialGlow(bool visible)
    {
        fSendFlag("tInGameRoot.fActionMeterShowTutorialGlow", visible);
    }

    // Rounds, waves and turns.
    void fTurnCountdownStarted() { fSend("tInGameRoot.fTurnCountdownStarted"); }
    void fTurnCountdownFinished() { fSend("tInGameRoot.fTurnCountdownFinished"); }
    void fAttackRoundIn() { fSend("tInGameRoot.fAttackRoundIn"); }
    void fAttackRoundOut() { fSend("tInGameRoot.fAttackRoundOut"); }
    void fDefendRoundIn() { fSend("tInGameRoot.fDefendRoundIn"); }
    void fDefendRoundOut() { fSend("tInGameRoot.fDefendRoundOut"); }
    void fWaveClearIn() { fSend("tInGameRoot.fWaveClearIn"); }
    void fWaveClearOut() { fSend("tInGameRoot.fWaveClearOut"); }
    void fPrepareDefensesIn() { fSend("tInGameRoot.fPrepareDefensesIn"); }
    void fPrepareDefensesOut() { fSend("tInGameRoot.fPrepareDefensesOut"); }
    void fWaveSelectionIn(Ekr::u32 value) { fSendNumbers("tInGameRoot.fWaveSelectionIn", {value}); }
    void fWaveSelectionOut() { fSend("tInGameRoot.fWaveSelectionOut"); }
    void fWaveSelectionAddUnit(const Ekr::tStringPtr& unit)
    {
        fSendText("tInGameRoot.fWaveSelectionAddUnit", unit);
    }
    void fWaveSelectionAddTeamUnit(const Ekr::tStringPtr& unit)
    {
        fSendText("tInGameRoot.fWaveSelectionAddTeamUnit", unit);
    }
    void fRefreshDisplayedWaveList() { fSend("tInGameRoot.fRefreshDisplayedWaveList"); }
    void fOnPlayersChanged() { fSend("tInGameRoot.fOnPlayersChanged"); }

    // Goal boxes, boss bar and cameras: a goal box of the owner's team, or of any other team. The
    // movie shows a goal box's bar once it is refreshed (kept for a movie loaded again).
    void fRefreshToyBoxHealthUI(Ekr::u32 team)
    {
        mToyBoxRefreshed = team;
        fSendNumbers("tInGameRoot.fRefreshToyBoxHealthUI", {team});
    }
    void fRefreshEnemyToyBoxHealthUI(Ekr::u32 team)
    {
        mEnemyToyBoxRefreshed = team;
        fSendNumbers("tInGameRoot.fRefreshEnemyToyBoxHealthUI", {team});
    }
    void fTiltShiftCamActivated() { fSend("tInGameRoot.fTiltShiftCamActivated"); }
    void fTiltShiftCamDeactivated() { fSend("tInGameRoot.fTiltShiftCamDeactivated"); }
    void fPauseToggle(Ekr::u32 state) { fSendNumbers("tInGameRoot.fPauseToggle", {state}); }

    // Unit and weapon displays.
    void fUpdateUnitDisplay() { fSend("tInGameRoot.fUpdateUnitDisplay"); }
    void fUpdateCurrentWeapon() { fSend("tInGameRoot.fUpdateCurrentWeapon"); }
    void fUpdateCurrentWeaponInUse() { fSend("tInGameRoot.fUpdateCurrentWeaponInUse"); }
    void fUpdateAmmoCount() { fSend("tInGameRoot.fUpdateAmmoCount"); }
    void fChargeShow() { fSend("tInGameRoot.fChargeShow"); }
    void fChargeHide() { fSend("tInGameRoot.fChargeHide"); }
    void fChargeUpdate(Ekr::f32 charge) { fSendFloat("tInGameRoot.fChargeUpdate", charge); }
    void fChargeThreshold(Ekr::f32 threshold) { fSendFloat("tInGameRoot.fChargeThreshold", threshold); }
    void fUpdateLockOn(Ekr::u32 state) { fSendNumbers("tInGameRoot.UpdateLockOn", {state}); }
    void fTurretRadialUpdate(Ekr::u32 a, Ekr::u32 b, Ekr::u32 c, Ekr::u32 d)
    {
        fSendNumbers("TurretRadialUpdate", {a, b, c, d});
    }
    void fSetCurrentStats(Ekr::u32 a, Ekr::u32 b, Ekr::u32 c, Ekr::u32 d)
    {
        fSendNumbers("SetCurrentStats", {a, b, c, d});
    }
    void fHideStats() { fSend("HideStats"); }

    // The action meter.
    void fActionMeterAddItem(const Ekr::tStringPtr& item, Ekr::f32 value);
    void fActionMeterUpdateMultiplier(Ekr::s32 multiplier);
    void fActionMeterUpdatePercent(Ekr::f32 percent);
    // A player action that became available: its name, then the second text it keeps.
    void fNotifyActionAvailable(const Ekr::tStringPtr& name, const Ekr::tStringPtr& second);
    void fActionMeterAddAchievement(const Ekr::tStringPtr& achievement);
    void fActionMeterClearAchievements();

    // The timer: shown, then set to the seconds.
    void fTimer_Show(Ekr::u32 seconds)
    {
        mTimerShown = true;
        fSend("tInGameRoot.fTimer_Show");
        fTimer_Set(seconds);
    }
    void fTimer_Set(Ekr::u32 seconds)
    {
        mTimerSeconds = seconds;
        fSendNumbers("tInGameRoot.fTimer_Set", {seconds});
    }
    void fTimer_Hide()
    {
        mTimerShown = false;
        fSend("tInGameRoot.fTimer_Hide");
    }

    // Name plates over units, held by the name-plate list the set-up binds to the movie with
    // "tInGameRoot.fNamePlateAdd", "tInGameRoot.fNamePlateRemove" and
    // "tInGameRoot.fNamePlateUpdate". A plate takes the list's next id (from 0, never reused)
    // and is then set up with the unit's controlling player's name (empty for none), its wave
    // icon and whether it is of the owner's team. Before the set-up, or without a movie, no
    // plate is made (null) and nothing is called. The unit keeps the plate, moves it through
    // `tNamePlate::fUpdate` and hands it back here when it goes; a null plate does nothing.
    struct tNamePlateInfo
    {
        std::u16string mName;
        Ekr::tStringPtr mIcon;
        Ekr::s32 mTeam = 0;
    };
    tNamePlatePtr fAddNamePlate(const tNamePlateInfo& plate);
    void fRemoveNamePlate(const tNamePlatePtr& plate);
    const tNamePlateList& fNamePlates() const noexcept { return mNamePlates; }

    // The script class "tInGameMenu": the HUD toggles of level and UI scripts.
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    // The hero panels: sent only when the value changes; the prompt follows every time.
    void fShowHeroPurchaseOptions(Ekr::u32 shown);
    void fShowHeroSummary(Ekr::u32 shown);
    // The prompt inputs: each change sends the prompt again. A build site tells whether the
    // owner's team may use it and whether it is occupied.
    void fSetChargerPrompt(Ekr::u32 inRange);
    void fSetBuildSitePrompt(Ekr::u32 atSite, bool usable = true, bool occupied = false);
    void fSetInteractionState(Ekr::s32 state);
    // 1 while a prompt is active and neither hero panel is open, else 0.
    void fShowHeroOptionsPrompt();
    bool fIsPromptActive() const noexcept
    {
        return mInteractionState != -1 || mChargerPrompt != 0 || mBuildSitePrompt != 0;
    }
    // The owner's input goes to the movie while a hero panel is open.
    bool fInputCaptured() const noexcept { return mInputCaptured != 0; }
    Ekr::s32 fHeroPromptContext() const noexcept { return mHeroPromptContext; }

    // An ON_SCREEN_MESSAGE value shows the message of its value string; a value past the
    // enumeration shows nothing.
    void fShowOnScreenMessage(Ekr::u32 value, const tMessageContext* context = nullptr);
    // The message of the row of the message table, with what the context fills in (none for a
    // null one); a row the table lacks shows nothing. The movie gets four pinned values: the
    // message, its UI class, the context and its UI class; the call record keeps the row name.
    void fShowMessage(const Ekr::tStringPtr& name, const tMessageContext* context = nullptr);
    // A boss's stage begun: the message "BOSS_STAGE_CHANGED" whose context holds its two lines,
    // the boss's name and "Boss_Stage_Number" with the stage counted from 1.
    void fShowBossStage(const Ekr::tStringPtr& name, Ekr::s32 stage);
    // "Message_Overtime_Caps" in the player's language.
    void fOvertimeMessage();
    void fLevelUpMessage(std::u16string_view title, std::u16string_view levelHero,
                         std::u16string_view reward);

    // Shown with or without its battery; hidden only with the battery off (hiding with the
    // battery on does nothing).
    void fSetVehicleDisplay(bool show, bool battery);
    void fVehicleHealth(Ekr::f32 fraction);
    // The battery while the vehicle display shows it: the fraction, then its seconds.
    void fVehicleBattery(Ekr::f32 fraction, Ekr::f32 capacitySeconds);
    // The boss bar: shown with the boss's icon path (UTF-8), its title (UTF-16) and its stage
    // count; then its health, stage (index + 1 and value) and colour.
    void fShowBossHealthBar(const Ekr::tStringPtr& icon, std::u16string_view title, Ekr::u32 stages);
    void fHideBossHealthBar();
    void fUpdateBossHealth(Ekr::f32 health);
    void fUpdateBossStage(Ekr::u32 stage, Ekr::f32 value);
    void fUpdateBossHealthColor(Ekr::f32 r, Ekr::f32 g, Ekr::f32 b, Ekr::f32 a);
    // Shows the boss bar the other HUD was last told (every local player's HUD shows the level's
    // bosses alike), for a HUD made while a boss is shown; nothing while the other shows none.
    void fShowBossBarOf(const tInGameMenu& other);
    // The score screen.
    void fSetScore(Ekr::u32 score);
    void fSetMoney(Ekr::u32 money);
    void fSetXP(Ekr::u32 experience);

    const std::vector<tCall>& fCalls() const noexcept { return mCalls; }
    void fClearCalls() noexcept { mCalls.clear(); }

private:
    // Records the call with its arguments' text and makes it on the movie with the values.
    void fSend(const char* path, std::string arguments = {},
               std::initializer_list<Platform::Flash::tArgument> values = {});
    void fSendList(const char* path, std::string arguments,
                   const std::vector<Platform::Flash::tArgument>& values);
    // UTF-16 text for the call record (characters past ASCII as '?').
    static std::string fNarrow(std::u16string_view text);
    void fUpdateInputCapture();
    // What the movie kept of the HUD's showing, for the log.
    void fLogMovieState();
    // A hero panel's flag: the movie hears a change, the prompt follows every time.
    void fShowPanel(Ekr::u32& flag, const char* path, Ekr::u32 shown);
    // A visibility switch, kept for a movie loaded again.
    void fSendFlag(const char* path, bool value);
    // Tells a movie loaded again what the old one was last told of the switches, the timer, the
    // boss bar, the action meter and the name plates.
    void fRetellKeptDisplays();
    struct tBossBar;
    void fShowBossBar(const tBossBar& boss);
    void fSendNamePlateSetup(Ekr::s32 id, const tNamePlateInfo& plate);
    // Unsigned 32-bit numbers.
    void fSendNumbers(const char* path, std::initializer_list<Ekr::u32> values);
    void fSendFloat(const char* path, Ekr::f32 value);
    // An interned text as UTF-8; a null one as the empty text.
    void fSendText(const char* path, const Ekr::tStringPtr& text);
    static std::string fNumber(Ekr::f32 value);
    static Platform::Flash::tArgument fFlag(bool value) noexcept;

    tPlayer& mOwner;
    std::unique_ptr<tBaseInGameMenu> mBase;
    const char* mMovie = nullptr;
    Ekr::u32 mActive = 0;
    Ekr::u32 mInputCaptured = 0;
    Ekr::u32 mPurchaseOptionsShown = 0;
    Ekr::u32 mChargerPrompt = 0;
    Ekr::u32 mBuildSitePrompt = 0;
    bool mBuildSiteUsable = true;
    bool mBuildSiteOccupied = false;
    Ekr::s32 mInteractionState = -1;
    Ekr::u32 mHeroSummaryShown = 0;
    Ekr::f32 mRefreshCountdown = 0.0f;
    Ekr::s32 mHeroPromptContext = 7;
    Ekr::s32 mControllerKind = 0;
    Ekr::u32 mBatteryDisplay = 0;
    bool mVehicleShown = false;
    bool mHudHidden = false;
    Ekr::tStringPtr mNewestMessage;
    Ekr::f32 mNewestMessageAge = 0.0f;

    // What the movie was last told of the displays that keep their state until told otherwise,
    // for a movie loaded again. The switches by path (string literals), in the order first told.
    std::vector<std::pair<const char*, bool>> mSwitches;
    bool mTimerShown = false;
    std::optional<Ekr::u32> mTimerSeconds;
    std::optional<Ekr::u32> mToyBoxRefreshed;
    std::optional<Ekr::u32> mEnemyToyBoxRefreshed;
    struct tBossBar
    {
        Ekr::tStringPtr mIcon;
        std::u16string mTitle;
        Ekr::u32 mStages = 0;
        std::optional<Ekr::f32> mHealth;
        std::optional<std::pair<Ekr::u32, Ekr::f32>> mStage;
        std::optional<std::array<Ekr::f32, 4>> mColour;
    };
    std::optional<tBossBar> mBossBar;
    struct tActionMeterShown
    {
        // The meter's items by name (one told again replaces its value), in the order first told.
        std::vector<std::pair<Ekr::tStringPtr, Ekr::f32>> mItems;
        std::optional<Ekr::s32> mMultiplier;
        std::optional<Ekr::f32> mPercent;
        std::optional<std::pair<Ekr::tStringPtr, Ekr::tStringPtr>> mAvailable;
        // Those added since the last clear, the newest cKeptAchievements.
        std::vector<Ekr::tStringPtr> mAchievements;
    };
    static constexpr std::size_t cKeptAchievements = 32;
    tActionMeterShown mActionMeter;
    // Each plate's set-up by id, while the plate lives.
    std::vector<std::pair<Ekr::s32, tNamePlateInfo>> mPlateSetups;
    tNamePlateList mNamePlates;
    std::vector<tCall> mCalls;
    bool mLogged = false;
};
using tInGameMenuPtr = Ekr::tRefCounterPtr<tInGameMenu>;
} // namespace Gav
