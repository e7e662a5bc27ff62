#pragma once

// The wave list of the HUD: the waves to come with their icons, the countdown to the next, the
// survival timer and the launch; the single-player list finishes with its final enemy wave, the
// versus list by clearing itself. Waves and wave lists travel as their script values.

#include "game/hud/base/tHudElement.hpp"

namespace Gav::Gui
{
class tHudWaveList : public tHudElement
{
public:
    static constexpr Ekr::u32 cSinglePlayerHudScriptSlot = 8;
    static constexpr Ekr::u32 cVersusHudScriptSlot = 9;

    tHudWaveList(const Ekr::tResourcePtr& script, Ekr::tUser* user, const Ekr::tStringPtr& layer);

    void fSetup(const Ekr::tScriptObject& waveList) { fForward("Setup", waveList); }
    void fAddWaveIcon(const Ekr::tScriptObject& wave) { fForward("AddWaveIcon", wave); }
    void fNextWave() { fForward("NextWave"); }
    void fReadying() { fForward("Readying"); }
    void fCountdownTimer(Ekr::f32 time) { fForward("CountdownTimer", time); }
    void fUpdateSurvivalTimer(Ekr::f32 time) { fForward("UpdateSurvivalTimer", time); }
    void fUpdateSurvivalText(Ekr::s32 value) { fForward("UpdateSurvivalText", value); }
    void fLaunchStart() { fForward("LaunchStart"); }
    void fLaunching(Ekr::f32 time) { fForward("Launching", time); }
    // "Show"(value) when it differs from the value shown (0 at first).
    void fShow(Ekr::s32 value)
    {
        if (value != mShown)
        {
            mShown = value;
            fForward("Show", value);
        }
    }
    void fLooping(Ekr::s32 value) { fForward("Looping", value); }
    void fClear() { fForward("Clear"); }
    virtual void fFinish() = 0;

    const Ekr::tStringPtr& fLayer() const noexcept { return mLayer; }
    void fSetLayer(const Ekr::tStringPtr& layer) { mLayer = layer; }

private:
    Ekr::tStringPtr mLayer;
    Ekr::s32 mShown = 0;
};

class tSinglePlayerWaveList final : public tHudWaveList
{
public:
    static constexpr const char* cScriptName = "SinglePlayerWaveList";
    tSinglePlayerWaveList(const Ekr::tResourcePtr& script, Ekr::tUser* user, const Ekr::tStringPtr& layer);
    static void fExportScriptInterface(Ekr::tScriptVm& vm);
    void fFinish() override { fForward("FinalEnemyWave"); }
};

class tVersusWaveList final : public tHudWaveList
{
public:
    static constexpr const char* cScriptName = "VersusWaveList";
    tVersusWaveList(const Ekr::tResourcePtr& script, Ekr::tUser* user);
    static void fExportScriptInterface(Ekr::tScriptVm& vm);
    void fFinish() override { fClear(); }
};
} // namespace Gav::Gui
