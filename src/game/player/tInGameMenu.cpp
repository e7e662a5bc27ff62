/*
 * Drives the HUD movie of one player. Most calls leave through fSend or fSendList, which run a
 * function of the movie if there is one and record the call in mCalls in either case. fInit
 * chooses and creates the movie, and fTick then tells it the prompt context and refreshes it
 * periodically. What has been told about switches, timer, boss bar, action meter and name plates
 * is also kept in members. fRefit depends on that: it replaces the movie when the number of local
 * players changes and tells the new one the kept state through the same methods.
 */
#include "game/player/tInGameMenu.hpp"

#include "game/controls/tGameController.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/level/services/tLevelOutlets.hpp"
#include "game/player/tPlayer.hpp"
#include "game/uidata/tMessageContext.hpp"
#include "game/uidata/tMessageTable.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/base/text/StringUtil.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"
#include "engine/user/tUser.hpp"
#include "engine/ui/tFuiCanvas.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "engine/ui/tFuiPlayer.hpp"
#include "engine/ui/tFuiValuePath.hpp"
#include "engine/ui/tFuiFunction.hpp"
#include "game/controls/tBaseInGameMenu.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include <cstdio>

namespace Gav
{
namespace
{
// While this is off, fTick sends no refresh and so no change of controller either; prompt contexts
// and the message age still advance.
Ekr::tDevVarBool gMenuRefresh("Gameplay_Menu_Refresh", true);
}

// %g writes six significant digits without trailing zeros: 0.5 gives "0.5" and 1234567 gives
// "1.23457e+06". The text serves the call record only; the movie receives the number itself.
std::string tInGameMenu::fNumber(Ekr::f32 value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

using Ekr::tFuiFunction;

// No movie is made here. Until fInit runs, calls are recorded and go nowhere else.
tInGameMenu::tInGameMenu(tPlayer& owner) noexcept : mOwner(owner) {}

Platform::Flash::tArgument tInGameMenu::fFlag(bool value) noexcept
{
    return tFuiFunction::fBool(value);
}

// Defined here, where tBaseInGameMenu is a complete type, as deleting the object held by mBase
// requires.
tInGameMenu::~tInGameMenu() = default;

// Clearing mHudHidden also matters later: fRefit hides the HUD of the new movie again if the flag
// is still set.
void tInGameMenu::fShowHUD()
{
    mHudHidden = false;
    fSend("tInGameRoot.fShowHUD");
    if (!mLogged)
    {
        fLogMovieState();
    }
}

void tInGameMenu::fSend(const char* path, std::string arguments,
                        std::initializer_list<Platform::Flash::tArgument> values)
{
    fSendList(path, std::move(arguments), std::vector<Platform::Flash::tArgument>(values));
}

// `arguments` is only the text for the record and `values` is what the movie gets, so a caller
// must keep the two in step. The record is made without a movie too, so mCalls tells what was
// asked and not what was received.
void tInGameMenu::fSendList(const char* path, std::string arguments,
                            const std::vector<Platform::Flash::tArgument>& values)
{
    if (mBase && mBase->fMovie() != nullptr)
    {
        tFuiFunction call;
        call.fCreate(path, mBase->fMovie());
        call.fExecute(values.data(), static_cast<Ekr::u32>(values.size()));
    }
    fRecordCall(mCalls, tCall{path, std::move(arguments)});
}

// Each UTF-16 unit outside ASCII becomes one '?', so a character stored as a surrogate pair
// becomes two. Use it for records only; the movie is given the wide text.
std::string tInGameMenu::fNarrow(std::u16string_view text)
{
    std::string narrow;
    for (const char16_t unit : text)
    {
        narrow += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    return narrow;
}

// Does nothing while a movie is set, so a second call cannot replace it; fRefit clears mMovie
// first to get past this check.
void tInGameMenu::fInit(Ekr::u32 localPlayers)
{
    if (mMovie != nullptr)
    {
        return;
    }
    // The owner's viewport, which the movie is fitted to (an owner without a user or a seat's
    // viewport has an empty one).
    const Ekr::Math::tRect rect = mOwner.fComputeScissorRect();
    // Wide means more than twice as wide as high: 1920 by 540 is wide, 960 by 540 is not, and
    // neither is an exact 2 to 1. An empty rectangle compares 0 > 0 and counts as not wide.
    const bool wide = rect.mRight - rect.mLeft > 2.0f * (rect.mBottom - rect.mTop);
    // The shape matters only from two local players on; one or none takes the full-screen movie.
    mMovie = localPlayers <= 1 ? cMoviePath : wide ? cSplitScreenWideMoviePath : cSplitScreenMoviePath;
    mBase = std::make_unique<tBaseInGameMenu>(3);
    // The base calls the movie's "fCreate" and hangs the canvas under the HUD root.
    mBase->fCreate(Ekr::tFilePathPtr(mMovie), tMenuServices::fGet().fHudRoot());
    mBase->fCanvas().fSetZPos(0.01f);
    fRecordCall(mCalls, tCall{"fCreate", {}});
    // The owner is not listed with the relay: the relay holds its players counted, and the
    // owner holds this menu.
    tBaseInGameMenu::tViewportFit fit;
    // An owner without a local user may have a negative index; it goes as player 0 instead of
    // wrapping to a huge unsigned number.
    fit.mPlayerIndex = static_cast<Ekr::u32>(std::max(mOwner.fLocalUserIndex(), 0));
    fit.mLocalPlayers = localPlayers;
    fit.mLeft = rect.mLeft;
    fit.mTop = rect.mTop;
    fit.mRight = rect.mRight;
    fit.mBottom = rect.mBottom;
    tMenuServices::fGet().fScreenSize(fit.mScreenWidth, fit.mScreenHeight);
    mBase->fFitToViewport(fit);
    fRecordCall(mCalls, tCall{"fSetPlayerAndViewport", std::to_string(fit.mPlayerIndex) + "," +
                                                           std::to_string(localPlayers) + ",0,0,0,0"});
    // Both panels count as open, so that closing them reaches the movie.
    mPurchaseOptionsShown = 1;
    // fShowPanel sends nothing when the flag already has the asked value, so from 0 the closing
    // calls below would be silent.
    mHeroSummaryShown = 1;
    mActive = 1;
    // The closing calls below work this out again: it stays 1 after the first, as the summary
    // still counts as open, and falls to 0 after the second.
    mInputCaptured = 1;
    fShowHeroPurchaseOptions(0);
    // Only the build site is forgotten. The charger prompt and the interaction state carry over
    // into a new movie, which is why fRefit saves this one and not those.
    mBuildSitePrompt = 0;
    fShowHeroOptionsPrompt();
    fShowHeroSummary(0);
    if (!mNamePlates.fMovie())
    {
        // Set up once: a movie loaded again takes the plates over (`fRefit`).
        mNamePlates.fSetup(mBase->fMovie(), "tInGameRoot.fNamePlateAdd", "tInGameRoot.fNamePlateRemove",
                           "tInGameRoot.fNamePlateUpdate");
        mPlateSetups.clear();
    }
}

// Swaps the movie for the one that fits the new player count. The order is: save what fInit
// overwrites, drop the old movie, run fInit, then tell the saved and kept state again. Before the
// first fInit there is nothing to swap.
void tInGameMenu::fRefit(Ekr::u32 localPlayers)
{
    if (mMovie == nullptr)
    {
        return;
    }
    // Taken into locals because fInit and the calls after it write these members.
    const Ekr::u32 purchaseOptions = mPurchaseOptionsShown;
    const Ekr::u32 heroSummary = mHeroSummaryShown;
    const Ekr::u32 buildSite = mBuildSitePrompt;
    const bool vehicle = mVehicleShown;
    const bool battery = mBatteryDisplay != 0;
    const bool hidden = mHudHidden;
    const Ekr::u32 active = mActive;
    // Empty if the message has been up for cMessageSeconds or longer, or if it was told with a
    // context; then nothing is shown again.
    const Ekr::tStringPtr message = mNewestMessageAge < cMessageSeconds ? mNewestMessage : Ekr::tStringPtr();
    // With mMovie null, fInit runs in full; the old base is released before the new one is
    // created.
    mMovie = nullptr;
    mBase.reset();
    fInit(localPlayers);
    // fInit leaves both panels closed, so a saved 0 sends no panel call and a saved 1 opens the
    // panel again.
    fShowHeroPurchaseOptions(purchaseOptions);
    fShowHeroSummary(heroSummary);
    // Written directly, since the usable and occupied flags still hold their values and need no
    // new call.
    mBuildSitePrompt = buildSite;
    fShowHeroOptionsPrompt();
    // Restored after the panels, because opening one sets mInputCaptured to 1 and a closed menu
    // must end with 0.
    mActive = active;
    if (active == 0)
    {
        // A closed menu stays closed: no input goes to its movie.
        mInputCaptured = 0;
    }
    // The new movie has heard no prompt context nor controller kind: the next tick tells it the
    // current ones, as it would a menu made new.
    mHeroPromptContext = -1;
    mControllerKind = 0;
    // This brings back the display only. The health and battery fractions are not kept, so the new
    // movie learns them from the next fVehicleHealth and fVehicleBattery.
    if (vehicle)
    {
        fSetVehicleDisplay(true, battery);
    }
    if (hidden)
    {
        fHideHUD();
    }
    // At zero the next fTick refreshes at once instead of waiting out the old period, provided
    // gMenuRefresh is on.
    mRefreshCountdown = 0.0f;
    fRefreshDisplayedWaveList();
    fRetellKeptDisplays();
    if (!message.fEmpty())
    {
        // Shown again from its start: the new movie cannot take it up part of the way through.
        fShowMessage(message);
    }
}

// Repeats the kept displays through the methods that first told them, so the calls are recorded
// and kept as usual. Those methods write the very members read here, hence the copies. A display
// whose optional is empty is passed over.
void tInGameMenu::fRetellKeptDisplays()
{
    // Copies: telling them again keeps them again.
    const std::vector<std::pair<const char*, bool>> switches = mSwitches;
    for (const auto& [path, visible] : switches)
    {
        fSendFlag(path, visible);
    }
    if (const std::optional<Ekr::u32> team = mToyBoxRefreshed)
    {
        fRefreshToyBoxHealthUI(*team);
    }
    if (const std::optional<Ekr::u32> team = mEnemyToyBoxRefreshed)
    {
        fRefreshEnemyToyBoxHealthUI(*team);
    }
    // A timer that is shown but has no time starts from 0; one that has a time but is not shown is
    // only set, so it does not appear.
    if (mTimerShown)
    {
        fTimer_Show(mTimerSeconds.value_or(0));
    }
    else if (mTimerSeconds)
    {
        fTimer_Set(*mTimerSeconds);
    }
    // A copy is essential: fShowBossHealthBar overwrites mBossBar, and the stage, health and
    // colour would be lost before they were sent.
    if (const std::optional<tBossBar> boss = mBossBar)
    {
        fShowBossBar(*boss);
    }
    const tActionMeterShown meter = mActionMeter;
    // The new movie has none yet: those told again are kept again.
    mActionMeter.mAchievements.clear();
    // Items are matched by name, so telling one again replaces its value and adds no second entry.
    for (const auto& [item, value] : meter.mItems)
    {
        fActionMeterAddItem(item, value);
    }
    if (meter.mMultiplier)
    {
        fActionMeterUpdateMultiplier(*meter.mMultiplier);
    }
    if (meter.mPercent)
    {
        fActionMeterUpdatePercent(*meter.mPercent);
    }
    // Achievements are appended without a check for duplicates; had the kept list not been cleared
    // above, each would now be in it twice.
    for (const Ekr::tStringPtr& achievement : meter.mAchievements)
    {
        fActionMeterAddAchievement(achievement);
    }
    if (meter.mAvailable)
    {
        fNotifyActionAvailable(meter.mAvailable->first, meter.mAvailable->second);
    }
    // The plates, with their ids, then their set-ups; each unit's next move places its own.
    mNamePlates.fMoveTo(mBase ? mBase->fMovie() : nullptr);
    // Without a movie fRemoveNamePlate returns early and would never erase these set-ups, so they
    // are dropped here.
    if (mNamePlates.fMovie() == nullptr)
    {
        mPlateSetups.clear();
        return;
    }
    // Only recorded: adding plates in the movie is the work of mNamePlates, under the path it was
    // given in fSetup.
    for (const tNamePlatePtr& plate : mNamePlates.fPlates())
    {
        fRecordCall(mCalls, tCall{"tInGameRoot.fNamePlateAdd", std::to_string(plate->fId())});
    }
    for (const auto& [id, setup] : mPlateSetups)
    {
        fSendNamePlateSetup(id, setup);
    }
}

// `boss` must not be this menu's own mBossBar, because the first call replaces that; both callers
// here pass a copy.
void tInGameMenu::fShowBossBar(const tBossBar& boss)
{
    fShowBossHealthBar(boss.mIcon, boss.mTitle, boss.mStages);
    // A stage's value fills the bar as its health does: the stage goes first, so that the fill
    // told last (kept as the health) is the one the bar shows.
    const std::optional<Ekr::f32> health = boss.mHealth;
    // With stage 1 at value 1 and a health of 0.4, fUpdateBossStage keeps a health of 1 and the
    // call after it brings the bar back to 0.4.
    if (boss.mStage)
    {
        fUpdateBossStage(boss.mStage->first, boss.mStage->second);
    }
    if (health)
    {
        fUpdateBossHealth(*health);
    }
    if (boss.mColour)
    {
        const std::array<Ekr::f32, 4>& c = *boss.mColour;
        fUpdateBossHealthColor(c[0], c[1], c[2], c[3]);
    }
}

// If the other menu has no boss bar, this one's bar is left alone and not hidden.
void tInGameMenu::fShowBossBarOf(const tInGameMenu& other)
{
    if (&other != this && other.mBossBar)
    {
        // A copy: showing it replaces this menu's own.
        const tBossBar boss = *other.mBossBar;
        fShowBossBar(boss);
    }
}

// Keeps one entry for each path with its latest value, so a refit tells each switch once. The
// pointer is stored and not the text, so `path` must outlive the menu, as a string literal does.
void tInGameMenu::fSendFlag(const char* path, bool value)
{
    // Compared as text, because equal literals need not share one address.
    const auto kept = std::find_if(mSwitches.begin(), mSwitches.end(),
                                   [path](const std::pair<const char*, bool>& entry)
                                   { return std::string_view(entry.first) == path; });
    if (kept != mSwitches.end())
    {
        kept->second = value;
    }
    else
    {
        mSwitches.emplace_back(path, value);
    }
    fSend(path, value ? "true" : "false", {fFlag(value)});
}

// Changes only this object's state; the movie is told nothing. fRefit carries the closed state
// over to a new movie.
void tInGameMenu::fClose()
{
    mInputCaptured = 0;
    mActive = 0;
}

// mLogged is set before anything is looked up, so this runs once for the menu even when there is
// no movie to ask.
void tInGameMenu::fLogMovieState()
{
    mLogged = true;
    // The sample tree's movie keeps whether it was told to show the HUD; another tells nothing.
    // Told once, the first time the HUD is shown.
    const Ekr::tFuiPlayer* const movie = mBase ? mBase->fMovie() : nullptr;
    const Platform::Flash::tValuePath* const root =
        movie != nullptr ? Platform::Flash::fPlayerRootPath(movie->fHandle()) : nullptr;
    Platform::Flash::tValuePath hud;
    double shown = 0.0;
    // Looks up the root object by name, then its number "shown"; if either is missing, no line is
    // written.
    if (root != nullptr && Platform::Flash::fValuePathMakeNameRef(hud, root, "tInGameRoot") &&
        Platform::Flash::fValueGetF64(hud, "shown", shown))
    {
        mLogged = true;
        Ekr::fLogRaw(0, "HUD %s of player %d: tInGameRoot.fShowHUD %s\n", mMovie,
                     std::max(mOwner.fLocalUserIndex(), 0), shown != 0.0 ? "received" : "not received");
    }
}

// Looks at the two panels only and not at mActive.
void tInGameMenu::fUpdateInputCapture()
{
    mInputCaptured = mPurchaseOptionsShown != 0 || mHeroSummaryShown != 0 ? 1 : 0;
}

// `flag` is one of the two panel members. It is written before fUpdateInputCapture, which reads
// it. The panel call goes out on a change only, but the prompt is sent every time.
void tInGameMenu::fShowPanel(Ekr::u32& flag, const char* path, Ekr::u32 shown)
{
    if (shown != flag)
    {
        flag = shown;
        fSend(path, std::to_string(shown), {tFuiFunction::fNumber(shown)});
        fUpdateInputCapture();
    }
    fShowHeroOptionsPrompt();
}

void tInGameMenu::fShowHeroPurchaseOptions(Ekr::u32 shown)
{
    fShowPanel(mPurchaseOptionsShown, "tInGameRoot.fShowHeroPurchaseOptions", shown);
}

void tInGameMenu::fShowHeroSummary(Ekr::u32 shown)
{
    fShowPanel(mHeroSummaryShown, "tInGameRoot.fShowHeroSummary", shown);
}

// In fTick the charger comes before a build site and before any interaction.
void tInGameMenu::fSetChargerPrompt(Ekr::u32 inRange)
{
    mChargerPrompt = inRange;
    fShowHeroOptionsPrompt();
}

// The two flags do not go out from here; fTick turns them into the prompt context.
void tInGameMenu::fSetBuildSitePrompt(Ekr::u32 atSite, bool usable, bool occupied)
{
    mBuildSitePrompt = atSite;
    mBuildSiteUsable = usable;
    mBuildSiteOccupied = occupied;
    fShowHeroOptionsPrompt();
}

// Without a charger or build site, fTick maps state 0 to context 4, state 1 to 6 and any other
// state to 7.
void tInGameMenu::fSetInteractionState(Ekr::s32 state)
{
    mInteractionState = state;
    fShowHeroOptionsPrompt();
}

// An open panel hides the prompt. The result is sent on every call, changed or not, so a new movie
// can be told by simply calling this again.
void tInGameMenu::fShowHeroOptionsPrompt()
{
    const bool prompt = fIsPromptActive() && mPurchaseOptionsShown == 0 && mHeroSummaryShown == 0;
    fSend("tInGameRoot.fShowHeroOptionsPrompt", prompt ? "1" : "0",
          {tFuiFunction::fNumber(prompt ? 1.0 : 0.0)});
}

// Works out the prompt context while a prompt is active and sends it only when it changes, then
// ages the newest message and runs the refresh countdown.
void tInGameMenu::fTick(Ekr::f32 dt)
{
    if (fIsPromptActive())
    {
        Ekr::s32 context = 7;
        if (mChargerPrompt != 0)
        {
            context = 0;
        }
        else if (mBuildSitePrompt != 0)
        {
            // Not usable outranks occupied: an unusable site gives 1 either way, a usable one
            // gives 3 when occupied and 2 when free.
            context = !mBuildSiteUsable ? 1 : (mBuildSiteOccupied ? 3 : 2);
        }
        else
        {
            context = mInteractionState == 0 ? 4 : (mInteractionState == 1 ? 6 : 7);
        }
        // The -1 set by fRefit equals no context, so the first active tick after it always sends
        // one.
        if (context != mHeroPromptContext)
        {
            mHeroPromptContext = context;
            fSend("tInGameRoot.fSetHeroPromptContext", std::to_string(context),
                  {tFuiFunction::fNumber(static_cast<Ekr::u32>(context))});
        }
    }
    // Read by fRefit to decide whether the message is still on screen.
    mNewestMessageAge += dt;
    if (gMenuRefresh)
    {
        mRefreshCountdown -= dt;
        if (mRefreshCountdown <= 0.0f)
        {
            // Set and not added to, so a long tick brings one refresh and not several: 0.1 left
            // and a tick of 0.5 gives -0.4, one refresh and then a whole new period.
            mRefreshCountdown = cRefreshPeriod;
            fRefresh();
        }
    }
}

void tInGameMenu::fRefresh()
{
    fSend("tInGameRoot.fRefresh");
    const tGameController& controller = mOwner.fGameController();
    // The mode is compared but the movie hears only gamepad or not, so a change between two modes
    // without a gamepad sends 0 again.
    if (controller.fGetMode() != mControllerKind)
    {
        mControllerKind = controller.fGetMode();
        const bool gamePad = controller.fIsUsingGamePad();
        fSend("GameControllerChanged", gamePad ? "1" : "0", {tFuiFunction::fNumber(gamePad ? 1.0 : 0.0)});
    }
}

// A value whose name is empty shows nothing.
void tInGameMenu::fShowOnScreenMessage(Ekr::u32 value, const tMessageContext* context)
{
    const Ekr::tStringPtr& name = ON_SCREEN_MESSAGEEnumToValueString(value);
    if (!name.fEmpty())
    {
        fShowMessage(name, context);
    }
}

// `stage` counts from 0 and the text from 1, so stage 0 reads as 1. The name is added to the
// context before the number, and that order must match what the message expects. A null name goes
// as empty text.
void tInGameMenu::fShowBossStage(const Ekr::tStringPtr& name, Ekr::s32 stage)
{
    tMessageContext context;
    context.fAddString(Ekr::tLocalizedString::fFromCString(name.fCStr() != nullptr ? name.fCStr() : ""));
    Ekr::tLocalizedString number = Ekr::tLocMgr::fInstance().fLocString(Ekr::tStringPtr("Boss_Stage_Number"));
    number.fReplaceCString("number", stage + 1);
    context.fAddString(number);
    // The context lives on this stack frame, so its pointer is good for the length of this call
    // only.
    fShowOnScreenMessage(ON_SCREEN_MESSAGE_BOSS_STAGE_CHANGED, &context);
}

// Shows a message from the message table. A name the table lacks is dropped entirely: no call, no
// record, and the newest message stays what it was. `context` may be null.
void tInGameMenu::fShowMessage(const Ekr::tStringPtr& name, const tMessageContext* context)
{
    tMessage* const message = tMessageTable::fInstance().fFind(name);
    if (message == nullptr)
    {
        return;
    }
    static constexpr const char* cPath = "tInGameRoot.fShowMessage";
    // Stays empty without a movie; the call is then only recorded.
    std::vector<Platform::Flash::tArgument> values;
    Ekr::tFuiPlayer* const movie = mBase ? mBase->fMovie() : nullptr;
    if (movie != nullptr)
    {
        // The objects are pinned into the movie's argument pins 0 and 2, their classes' ids into
        // pins 1 and 3; the call passes the four pins. A class not registered goes as 0.
        Ekr::tFuiDataStore& store = Ekr::tFuiDataStore::fGlobalInstance();
        const Ekr::tDataStoreClass* const messageClass = store.fFindClass(tMessage::cDataStoreName);
        const Ekr::tDataStoreClass* const contextClass = store.fFindClass(tMessageContext::cDataStoreName);
        tFuiFunction function;
        function.fCreate(cPath, movie);
        store.fSetArgumentPin(function, 0, Ekr::tDataStoreObject{message, messageClass});
        // Pinned even when the context is null, so that the call keeps its four arguments.
        store.fSetArgumentPin(function, 2,
                              Ekr::tDataStoreObject{const_cast<tMessageContext*>(context), contextClass});
        tFuiFunction pin;
        pin.fCreate(Ekr::tFuiDataStore::cSetArgumentPinFunction, movie);
        const Ekr::tDataStoreClass* const classes[] = {messageClass, contextClass};
        // The classes fill the odd pins: i = 0 writes the message's class to pin 1 and i = 1 the
        // context's to pin 3.
        for (Ekr::u32 i = 0; i < 2; ++i)
        {
            const Platform::Flash::tArgument arguments[] = {
                tFuiFunction::fNumber(2 * i + 1), tFuiFunction::fNumber(0),
                tFuiFunction::fNumber(classes[i] != nullptr ? classes[i]->fId() : 0)};
            pin.fExecute(arguments, 3);
        }
        // Read back after all pins are written. A pin without a path still gives a 0, so later
        // arguments keep their places.
        for (Ekr::u32 k = 0; k < 4; ++k)
        {
            const Ekr::tFuiValuePath* const path = store.fArgumentPinPath(*movie, k);
            values.push_back(path != nullptr && !path->fEmpty() ? tFuiFunction::fPath(path->fLast())
                                                                : tFuiFunction::fNumber(0));
        }
    }
    fSendList(cPath, std::string(name.fView()), values);
    // A message told with a context is not kept: the context is the caller's.
    mNewestMessage = context == nullptr ? name : Ekr::tStringPtr();
    // Restarted for a message with a context as well; the name kept for it is empty, so fRefit
    // shows nothing.
    mNewestMessageAge = 0.0f;
    if (movie != nullptr)
    {
        // What the movie is handed to show: the message's two lines in the current language.
        Ekr::fLogPrint(Ekr::LOG_GROUP_FUI, "HUD %s of player %d: message %s \"%s\" \"%s\"\n", mMovie,
                       std::max(mOwner.fLocalUserIndex(), 0), name.fCStr(),
                       Ekr::StringUtil::fWideToUtf8(message->mText1.fView()).c_str(),
                       Ekr::StringUtil::fWideToUtf8(message->mText2.fView()).c_str());
    }
}

// Not kept, like the overtime message below, so a refit does not show it again.
void tInGameMenu::fLevelUpMessage(std::u16string_view title, std::u16string_view levelHero,
                                  std::u16string_view reward)
{
    fSend("tInGameRoot.fLevelUpMessage", fNarrow(title) + "," + fNarrow(levelHero) + "," + fNarrow(reward),
          {tFuiFunction::fWide(title), tFuiFunction::fWide(levelHero), tFuiFunction::fWide(reward)});
}

// The text is looked up at each call, so it follows the current language.
void tInGameMenu::fOvertimeMessage()
{
    const Ekr::tLocalizedString text =
        Ekr::tLocMgr::fInstance().fLocString(Ekr::tStringPtr("Message_Overtime_Caps"));
    fSend("tInGameRoot.fOvertimeMessage", fNarrow(text.fView()), {tFuiFunction::fWide(text.fView())});
}

// Joins the numbers with commas for the record, so 3, 0 and 12 give "3,0,12", and passes each as
// its own argument. A double holds every 32-bit value exactly.
void tInGameMenu::fSendNumbers(const char* path, std::initializer_list<Ekr::u32> values)
{
    std::string text;
    std::vector<Platform::Flash::tArgument> arguments;
    for (const Ekr::u32 value : values)
    {
        text += (text.empty() ? "" : ",") + std::to_string(value);
        arguments.push_back(tFuiFunction::fNumber(static_cast<Ekr::f64>(value)));
    }
    fSendList(path, std::move(text), arguments);
}

void tInGameMenu::fSendFloat(const char* path, Ekr::f32 value)
{
    fSend(path, fNumber(value), {tFuiFunction::fNumber(value)});
}

// A null text is sent as an empty one, so fString is never given a null pointer.
void tInGameMenu::fSendText(const char* path, const Ekr::tStringPtr& text)
{
    const char* const chars = text.fCStr() != nullptr ? text.fCStr() : "";
    fSend(path, chars, {tFuiFunction::fString(chars)});
}

// An item told again replaces the kept value in its old place; the movie is told both times.
void tInGameMenu::fActionMeterAddItem(const Ekr::tStringPtr& item, Ekr::f32 value)
{
    const auto kept = std::find_if(mActionMeter.mItems.begin(), mActionMeter.mItems.end(),
                                   [&item](const std::pair<Ekr::tStringPtr, Ekr::f32>& entry)
                                   { return entry.first == item; });
    if (kept != mActionMeter.mItems.end())
    {
        kept->second = value;
    }
    else
    {
        mActionMeter.mItems.emplace_back(item, value);
    }
    const char* const chars = item.fCStr() != nullptr ? item.fCStr() : "";
    fSend("tInGameRoot.fActionMeterAddItem", std::string(chars) + "," + fNumber(value),
          {tFuiFunction::fString(chars), tFuiFunction::fNumber(value)});
}

void tInGameMenu::fActionMeterUpdateMultiplier(Ekr::s32 multiplier)
{
    mActionMeter.mMultiplier = multiplier;
    fSend("tInGameRoot.fActionMeterUpdateMultiplier", std::to_string(multiplier),
          {tFuiFunction::fNumber(static_cast<Ekr::f64>(multiplier))});
}

void tInGameMenu::fActionMeterUpdatePercent(Ekr::f32 percent)
{
    mActionMeter.mPercent = percent;
    fSendFloat("tInGameRoot.fActionMeterUpdatePercent", percent);
}

// Keeps the newest cKeptAchievements for a refit, dropping the oldest from the front. One is added
// at a time, so one removal is enough. The movie hears of each achievement regardless.
void tInGameMenu::fActionMeterAddAchievement(const Ekr::tStringPtr& achievement)
{
    std::vector<Ekr::tStringPtr>& kept = mActionMeter.mAchievements;
    kept.push_back(achievement);
    if (kept.size() > cKeptAchievements)
    {
        kept.erase(kept.begin());
    }
    fSendText("tInGameRoot.fActionMeterAddAchievement", achievement);
}

// Clears the kept list too, or a refit would bring the achievements back.
void tInGameMenu::fActionMeterClearAchievements()
{
    mActionMeter.mAchievements.clear();
    fSend("tInGameRoot.fActionMeterClearAchievements");
}

// Only the latest pair is kept and told again.
void tInGameMenu::fNotifyActionAvailable(const Ekr::tStringPtr& name, const Ekr::tStringPtr& second)
{
    mActionMeter.mAvailable = std::make_pair(name, second);
    const char* const first = name.fCStr() != nullptr ? name.fCStr() : "";
    const char* const other = second.fCStr() != nullptr ? second.fCStr() : "";
    fSend("tInGameRoot.fNotifyActionAvailable", std::string(first) + "," + other,
          {tFuiFunction::fString(first), tFuiFunction::fString(other)});
}

// Returns an empty pointer, with nothing recorded or kept, when mNamePlates adds no plate.
// Otherwise a copy of the set-up is stored under the plate's id, so that a refit can send it to
// the next movie.
tNamePlatePtr tInGameMenu::fAddNamePlate(const tNamePlateInfo& plate)
{
    const tNamePlatePtr added = mNamePlates.fAdd();
    if (!added)
    {
        return added;
    }
    const Ekr::s32 id = added->fId();
    fRecordCall(mCalls, tCall{"tInGameRoot.fNamePlateAdd", std::to_string(id)});
    mPlateSetups.emplace_back(id, plate);
    fSendNamePlateSetup(id, plate);
    return added;
}

void tInGameMenu::fSendNamePlateSetup(Ekr::s32 id, const tNamePlateInfo& plate)
{
    const char* const icon = plate.mIcon.fCStr() != nullptr ? plate.mIcon.fCStr() : "";
    // Worked out at each sending, so a plate told again after the owner changed team gets the
    // current answer.
    const bool sameTeam = plate.mTeam == mOwner.fTeam();
    fSend("tInGameRoot.fNamePlateSetup",
          std::to_string(id) + "," + fNarrow(plate.mName) + "," + icon + "," + (sameTeam ? "1" : "0"),
          {tFuiFunction::fNumber(static_cast<Ekr::f64>(id)), tFuiFunction::fWide(plate.mName),
           tFuiFunction::fString(icon), tFuiFunction::fNumber(sameTeam ? 1.0 : 0.0)});
}

// `plate` is read again after the removal, so pass a pointer of the caller's own and not a
// reference into the plate list. Without a movie nothing happens.
void tInGameMenu::fRemoveNamePlate(const tNamePlatePtr& plate)
{
    if (!plate || mNamePlates.fMovie() == nullptr)
    {
        return;
    }
    mNamePlates.fRemove(plate);
    fRecordCall(mCalls, tCall{"tInGameRoot.fNamePlateRemove", std::to_string(plate->fId())});
    // Otherwise the next refit would send a set-up for a plate that is gone.
    std::erase_if(mPlateSetups, [id = plate->fId()](const std::pair<Ekr::s32, tNamePlateInfo>& setup)
                  { return setup.first == id; });
}

// Registered without a constructor, so scripts can call these methods on a menu they are given but
// cannot make one. The quoted names are what scripts call; changing one breaks them, while the C++
// method may be renamed freely.
void tInGameMenu::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    Ekr::tScriptClass<tInGameMenu, Ekr::tScriptNoConstructor<tInGameMenu>> menu(vm.fVm());
    menu.fFunc("SetIsVisibleToyBoxHealth", &tInGameMenu::fSetIsVisibleToyBoxHealth)
        .fFunc("SetIsVisibleUnitCounts", &tInGameMenu::fSetIsVisibleUnitCounts)
        .fFunc("SetIsVisibleUnitHUD", &tInGameMenu::fSetIsVisibleUnitHUD)
        .fFunc("SetIsVisibleActionMeter", &tInGameMenu::fSetIsVisibleActionMeter)
        .fFunc("SetIsVisibleCompassBar", &tInGameMenu::fSetIsVisibleCompassBar)
        .fFunc("SetIsVisibleWeaponDisplay", &tInGameMenu::fSetIsVisibleWeaponDisplay)
        .fFunc("SetIsVisibleLeaderboard", &tInGameMenu::fSetIsVisibleLeaderboard)
        .fFunc("RefreshDisplayedWaveList", &tInGameMenu::fRefreshDisplayedWaveList)
        .fFunc("ShowHUD", &tInGameMenu::fShowHUD)
        .fFunc("HideHUD", &tInGameMenu::fHideHUD)
        .fFunc("SetIsVisibleToyBoxHealthHint", &tInGameMenu::fSetIsVisibleToyBoxHealthHint)
        .fFunc("SetIsVisibleActionMeterHint", &tInGameMenu::fSetIsVisibleActionMeterHint)
        .fFunc("SetIsVisibleHeroMeterHint", &tInGameMenu::fSetIsVisibleHeroMeterHint)
        .fFunc("SetIsVisibleWaveListHint", &tInGameMenu::fSetIsVisibleWaveListHint)
        .fFunc("SetIsVisibleWaveIconHint", &tInGameMenu::fSetIsVisibleWaveIconHint)
        .fFunc("SetIsVisibleUnitCountHint", &tInGameMenu::fSetIsVisibleUnitCountHint)
        .fFunc("SetIsVisibleActionMeterGlow", &tInGameMenu::fActionMeterShowTutorialGlow);
    vm.fRootTable().fBind("tInGameMenu", menu);
}

// Hiding works only with `battery` false; a hide with it true is ignored and the display stays.
// mVehicleShown and mBatteryDisplay remember the outcome for fRefit, and the second also decides
// whether fVehicleBattery sends anything.
void tInGameMenu::fSetVehicleDisplay(bool show, bool battery)
{
    if (!show && battery)
    {
        return;
    }
    if (show)
    {
        fSend("tInGameRoot.fVehicleShow");
        fSend(battery ? "tInGameRoot.fVehicleBatteryHide" : "tInGameRoot.fVehicleBatteryShow");
        mBatteryDisplay = battery ? 1 : 0;
        mVehicleShown = true;
    }
    else
    {
        fSend("tInGameRoot.fVehicleHide");
        mBatteryDisplay = 0;
        mVehicleShown = false;
    }
}

void tInGameMenu::fVehicleHealth(Ekr::f32 fraction)
{
    fSend("tInGameRoot.fVehicleHealth", fNumber(fraction), {tFuiFunction::fNumber(fraction)});
}

void tInGameMenu::fVehicleBattery(Ekr::f32 fraction, Ekr::f32 capacitySeconds)
{
    if (mBatteryDisplay == 0)
    {
        return;
    }
    fSend("tInGameRoot.fVehicleBattery", fNumber(fraction), {tFuiFunction::fNumber(fraction)});
    // A quarter left of a 60 second capacity gives 15 seconds.
    const Ekr::f32 seconds = fraction * capacitySeconds;
    fSend("tInGameRoot.fVehicleBatterySeconds", fNumber(seconds), {tFuiFunction::fNumber(seconds)});
}

// fRetellKeptDisplays does not repeat the score, nor the money and XP below, so a new movie has
// them from the next calls.
void tInGameMenu::fSetScore(Ekr::u32 score)
{
    fSend("tInGameRoot.tScoreScreen.fSetScore", std::to_string(score), {tFuiFunction::fNumber(score)});
}

void tInGameMenu::fSetMoney(Ekr::u32 money)
{
    fSend("tInGameRoot.tScoreScreen.fSetMoney", std::to_string(money), {tFuiFunction::fNumber(money)});
}

void tInGameMenu::fSetXP(Ekr::u32 experience)
{
    fSend("tInGameRoot.tScoreScreen.fSetXP", std::to_string(experience), {tFuiFunction::fNumber(experience)});
}
// Starts a new kept bar, then sends it. `icon` and `title` must not refer into mBossBar, which is
// overwritten before they are read for the call.
void tInGameMenu::fShowBossHealthBar(const Ekr::tStringPtr& icon, std::u16string_view title, Ekr::u32 stages)
{
    // A bar shown anew starts full: what was told of the last one is over.
    mBossBar = tBossBar{icon, std::u16string(title), stages, {}, {}, {}};
    // A null icon goes as the empty text.
    const char* text = icon.fCStr() != nullptr ? icon.fCStr() : "";
    fSend("tInGameRoot.fShowBossHealthBar",
          std::string(text) + "," + fNarrow(title) + "," + std::to_string(stages),
          {tFuiFunction::fString(text), tFuiFunction::fWide(title), tFuiFunction::fNumber(stages)});
}

// Forgets the bar as well, so a refit does not show it again.
void tInGameMenu::fHideBossHealthBar()
{
    mBossBar.reset();
    fSend("tInGameRoot.fHideBossHealthBar");
}

// Without a bar the value is still sent but not kept; the stage and colour updates follow the same
// rule.
void tInGameMenu::fUpdateBossHealth(Ekr::f32 health)
{
    if (mBossBar)
    {
        mBossBar->mHealth = health;
    }
    fSend("tInGameRoot.fUpdateBossHealth", fNumber(health), {tFuiFunction::fNumber(health)});
}

// Takes a stage counted from 0 and keeps it that way, so telling it again adds the 1 only once:
// stage 1 at value 0.5 is recorded as "2,0.5".
void tInGameMenu::fUpdateBossStage(Ekr::u32 stage, Ekr::f32 value)
{
    if (mBossBar)
    {
        mBossBar->mStage = std::make_pair(stage, value);
        // The new stage's share left is the bar's fill from now on.
        mBossBar->mHealth = value;
    }
    // The movie counts stages from 1.
    const Ekr::u32 number = stage + 1;
    fSend("tInGameRoot.fUpdateBossStage", std::to_string(number) + "," + fNumber(value),
          {tFuiFunction::fNumber(number), tFuiFunction::fNumber(value)});
}

void tInGameMenu::fUpdateBossHealthColor(Ekr::f32 r, Ekr::f32 g, Ekr::f32 b, Ekr::f32 a)
{
    if (mBossBar)
    {
        // The four parts are kept together, so a refit sends either a whole colour or none.
        mBossBar->mColour = std::array<Ekr::f32, 4>{r, g, b, a};
    }
    fSend("tInGameRoot.fUpdateBossHealthColor",
          fNumber(r) + "," + fNumber(g) + "," + fNumber(b) + "," + fNumber(a),
          {tFuiFunction::fNumber(r), tFuiFunction::fNumber(g), tFuiFunction::fNumber(b),
           tFuiFunction::fNumber(a)});
}
} // namespace Gav
