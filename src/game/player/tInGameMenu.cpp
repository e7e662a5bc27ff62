#include "game/player/tInGameMenu.hpp"

#include "game/controls/tGameController.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/level/services/tLevelOutlets.hpp"
#include "game/player/tPlayer.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/ui/tFuiCanvas.hpp"
#include "engine/ui/tFuiFunction.hpp"
#include "game/controls/tBaseInGameMenu.hpp"

#include <vector>

#include <cstdio>

namespace Gav
{
namespace
{
Ekr::tDevVarBool gMenuRefresh("Gameplay_Menu_Refresh", true);
}

std::string tInGameMenu::fNumber(Ekr::f32 value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

using Ekr::tFuiFunction;

tInGameMenu::tInGameMenu(tPlayer& owner) noexcept : mOwner(owner) {}

Platform::Flash::tArgument tInGameMenu::fFlag(bool value) noexcept
{
    return tFuiFunction::fBool(value);
}

tInGameMenu::~tInGameMenu() = default;

void tInGameMenu::fUpdateLockOn(Ekr::s32 state)
{
    fSend("tInGameRoot.UpdateLockOn", std::to_string(state),
          {tFuiFunction::fNumber(static_cast<Ekr::f64>(state))});
}

void tInGameMenu::fSend(const char* path, std::string arguments,
                        std::initializer_list<Platform::Flash::tArgument> values)
{
    if (mBase && mBase->fMovie() != nullptr)
    {
        tFuiFunction call;
        call.fCreate(path, mBase->fMovie());
        const std::vector<Platform::Flash::tArgument> list(values);
        call.fExecute(list.data(), static_cast<Ekr::u32>(list.size()));
    }
    fRecordCall(mCalls, tCall{path, std::move(arguments)});
}

void tInGameMenu::fInit(Ekr::u32 localPlayers)
{
    if (mMovie != nullptr)
    {
        return;
    }
    mMovie = localPlayers <= 1 ? cMoviePath : cSplitScreenMoviePath;
    mBase = std::make_unique<tBaseInGameMenu>(3);
    // The base calls the movie's "fCreate".
    mBase->fCreate(Ekr::tFilePathPtr(mMovie), nullptr);
    mBase->fCanvas().fSetZPos(0.01f);
    // The owner is not listed with the relay: the relay holds its players counted, and the
    // owner holds this menu.
    fRecordCall(mCalls, tCall{"fCreate", {}});
    fRecordCall(mCalls, tCall{"fSetPlayerAndViewport", {}});
    // Both panels count as open, so that closing them reaches the movie.
    mPurchaseOptionsShown = 1;
    mHeroSummaryShown = 1;
    mActive = 1;
    mInputCaptured = 1;
    fShowHeroPurchaseOptions(0);
    mBuildSitePrompt = 0;
    fShowHeroOptionsPrompt();
    fShowHeroSummary(0);
}

void tInGameMenu::fClose()
{
    mInputCaptured = 0;
    mActive = 0;
}

void tInGameMenu::fUpdateInputCapture()
{
    mInputCaptured = mPurchaseOptionsShown != 0 || mHeroSummaryShown != 0 ? 1 : 0;
}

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

void tInGameMenu::fSetChargerPrompt(Ekr::u32 inRange)
{
    mChargerPrompt = inRange;
    fShowHeroOptionsPrompt();
}

void tInGameMenu::fSetBuildSitePrompt(Ekr::u32 atSite, bool usable, bool occupied)
{
    mBuildSitePrompt = atSite;
    mBuildSiteUsable = usable;
    mBuildSiteOccupied = occupied;
    fShowHeroOptionsPrompt();
}

void tInGameMenu::fSetInteractionState(Ekr::s32 state)
{
    mInteractionState = state;
    fShowHeroOptionsPrompt();
}

void tInGameMenu::fShowHeroOptionsPrompt()
{
    const bool prompt = fIsPromptActive() && mPurchaseOptionsShown == 0 && mHeroSummaryShown == 0;
    fSend("tInGameRoot.fShowHeroOptionsPrompt", prompt ? "1" : "0", {tFuiFunction::fNumber(prompt ? 1.0 : 0.0)});
}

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
            context = !mBuildSiteUsable ? 1 : (mBuildSiteOccupied ? 3 : 2);
        }
        else
        {
            context = mInteractionState == 0 ? 4 : (mInteractionState == 1 ? 6 : 7);
        }
        if (context != mHeroPromptContext)
        {
            mHeroPromptContext = context;
            fSend("tInGameRoot.fSetHeroPromptContext", std::to_string(context),
                  {tFuiFunction::fNumber(static_cast<Ekr::u32>(context))});
        }
    }
    if (gMenuRefresh)
    {
        mRefreshCountdown -= dt;
        if (mRefreshCountdown <= 0.0f)
        {
            mRefreshCountdown = cRefreshPeriod;
            fRefresh();
        }
    }
}

void tInGameMenu::fRefresh()
{
    fSend("tInGameRoot.fRefresh");
    const tGameController& controller = mOwner.fGameController();
    if (controller.fGetMode() != mControllerKind)
    {
        mControllerKind = controller.fGetMode();
        const bool gamePad = controller.fIsUsingGamePad();
        fSend("GameControllerChanged", gamePad ? "1" : "0", {tFuiFunction::fNumber(gamePad ? 1.0 : 0.0)});
    }
}

void tInGameMenu::fShowOnScreenMessage(Ekr::u32 value)
{
    const Ekr::tStringPtr& name = ON_SCREEN_MESSAGEEnumToValueString(value);
    if (!name.fEmpty())
    {
        fShowMessage(name);
    }
}

void tInGameMenu::fShowMessage(const Ekr::tStringPtr& name)
{
    // A null name goes as the empty text.
    const char* text = name.fCStr() != nullptr ? name.fCStr() : "";
    fSend("tInGameRoot.fShowMessage", text, {tFuiFunction::fString(text)});
}

void tInGameMenu::fLevelUpMessage(const std::string& title, const std::string& levelHero,
                                  const std::string& reward)
{
    fSend("tInGameRoot.fLevelUpMessage", title + "," + levelHero + "," + reward,
          {tFuiFunction::fString(title), tFuiFunction::fString(levelHero), tFuiFunction::fString(reward)});
}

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
    }
    else
    {
        fSend("tInGameRoot.fVehicleHide");
        mBatteryDisplay = 0;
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
    const Ekr::f32 seconds = fraction * capacitySeconds;
    fSend("tInGameRoot.fVehicleBatterySeconds", fNumber(seconds), {tFuiFunction::fNumber(seconds)});
}

void tInGameMenu::fActionMeterUpdatePercent(Ekr::f32 percent)
{
    fSend("tInGameRoot.fActionMeterUpdatePercent", fNumber(percent), {tFuiFunction::fNumber(percent)});
}

void tInGameMenu::fWaveSelectionIn(Ekr::f32 value)
{
    fSend("tInGameRoot.fWaveSelectionIn", fNumber(value), {tFuiFunction::fNumber(value)});
}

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
void tInGameMenu::fShowBossHealthBar(const Ekr::tStringPtr& icon, std::u16string_view title, Ekr::u32 stages)
{
    // A null icon goes as the empty text.
    const char* text = icon.fCStr() != nullptr ? icon.fCStr() : "";
    std::string titleText;
    for (const char16_t unit : title)
    {
        titleText += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    fSend("tInGameRoot.fShowBossHealthBar", std::string(text) + "," + titleText + "," + std::to_string(stages),
          {tFuiFunction::fString(text), tFuiFunction::fWide(title), tFuiFunction::fNumber(stages)});
}

void tInGameMenu::fUpdateBossHealth(Ekr::f32 health)
{
    fSend("tInGameRoot.fUpdateBossHealth", fNumber(health), {tFuiFunction::fNumber(health)});
}

void tInGameMenu::fUpdateBossStage(Ekr::u32 stage, Ekr::f32 value)
{
    fSend("tInGameRoot.fUpdateBossStage", std::to_string(stage) + "," + fNumber(value),
          {tFuiFunction::fNumber(stage), tFuiFunction::fNumber(value)});
}

void tInGameMenu::fUpdateBossHealthColor(Ekr::f32 r, Ekr::f32 g, Ekr::f32 b, Ekr::f32 a)
{
    fSend("tInGameRoot.fUpdateBossHealthColor", fNumber(r) + "," + fNumber(g) + "," + fNumber(b) + "," + fNumber(a),
          {tFuiFunction::fNumber(r), tFuiFunction::fNumber(g), tFuiFunction::fNumber(b), tFuiFunction::fNumber(a)});
}
} // namespace Gav
