#pragma once

// A spawn generator's own wave manager: one wave list that readies and launches, one at a time,
// the waves players hand this generator, each copied and bound to this generator alone; the
// launch requests that arrive while the list is not waiting; and the meter above the generator
// for the local users: how far the next launch has come and the text that says the player's
// offensive waves are at their cap. The meter's state is kept here; the HUD's world-space meter
// over the generator draws it for the users who see it.

#include "game/hud/world/tWorldSpaceMeter.hpp"
#include "game/level/tWaveManager.hpp"

#include "engine/base/core/Types.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"

#include <vector>

namespace Gav
{
class tGeneratorLogic;
class tPlayer;

class tGeneratorWaveManager : public tWaveManager
{
public:
    struct tMeter
    {
        // In the world, above the generator at its launch indicator.
        Ekr::Math::tVec3f mPosition{0.0f, 0.0f, 0.0f};
        // 0.9999 while launching; else 1 - time left / waiting time of the current wave, 0
        // when that wave does not wait.
        Ekr::f32 mProgress = 0.0f;
        bool mCapTextShown = false;
        // "ShowCapText" calls.
        Ekr::u32 mCapTextShows = 0;
    };

    explicit tGeneratorWaveManager(tGeneratorLogic& generator);
    // The copies it made that wave spawns still hold no longer name its list.
    ~tGeneratorWaveManager() override;

    // The meter shows this, not 1, while the wave goes out.
    static constexpr Ekr::f32 cLaunchingPercent = 0.9999f;

    // Drives its list while it holds a wave (never the level's reports) and the meter; a launch
    // request waiting is served, one per update, while the list is waiting.
    void fUpdate(Ekr::f32 frameTime);
    // Its list holds no wave.
    bool fIsIdle() const noexcept { return mList->fWaveCount() == 0; }
    // A copy of the wave bound to this generator alone goes into the list for the player (of
    // that index, whose launches the statistics count), in its country and team under its action
    // node, and readies at once; false, nothing changed, while the list holds a wave, without a
    // player or once the generator is gone.
    bool fLaunchWave(const tWaveDesc& wave, const tPlayer* player, Ekr::s32 playerIndex);
    // The waiting wave goes out now; otherwise the request waits for the list to wait.
    void fRequestLaunch();
    Ekr::u32 fPendingLaunches() const noexcept { return mPendingLaunches; }
    void fShowCapText()
    {
        mMeter.mCapTextShown = true;
        ++mMeter.mCapTextShows;
        if (mIndicator)
        {
            mIndicator->fShowCapText();
        }
    }
    void fHideCapText()
    {
        mMeter.mCapTextShown = false;
        if (mIndicator)
        {
            mIndicator->fHideCapText();
        }
    }
    // The HUD's meter; null while nobody sees it.
    Gui::tWorldSpaceMeter* fIndicator() const noexcept { return mIndicator.fGetRawPtr(); }
    const tMeter& fMeter() const noexcept { return mMeter; }
    tWaveList& fWaveList() const noexcept { return *mList; }

private:
    Ekr::tEntityWeakPtr mGenerator;
    tWaveListPtr mList;
    // The copies it made and something else may still hold: a launched copy leaves the list
    // while its wave spawn and units keep it.
    std::vector<tWaveDescPtr> mCopies;
    tMeter mMeter;
    Gui::tWorldSpaceMeterPtr mIndicator;
    Ekr::u32 mPendingLaunches = 0;
};
using tGeneratorWaveManagerPtr = Ekr::tRefCounterPtr<tGeneratorWaveManager>;
} // namespace Gav
