#pragma once

// A spawn generator's own wave manager: one wave list that readies and launches, one at a time,
// the waves a player hands this generator, each copied and bound to this generator alone, and
// the meter above the generator for the local users: the readying progress and the text that
// says the player's offensive waves are at their cap. The meter's state is kept here; the HUD's
// world-space meter over the generator draws it for the users who see it.

#include "game/hud/world/tWorldSpaceMeter.hpp"
#include "game/level/tWaveManager.hpp"

#include "engine/base/core/Types.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"

#include <vector>

namespace Gav
{
class tGeneratorLogic;

class tGeneratorWaveManager : public tWaveManager
{
public:
    struct tMeter
    {
        // In the world, above the generator at its launch indicator.
        Ekr::Math::tVec3f mPosition{0.0f, 0.0f, 0.0f};
        // 1 - time left / readying time of the wave readying; 0 otherwise.
        Ekr::f32 mProgress = 0.0f;
        bool mCapTextShown = false;
        // "ShowCapText" calls.
        Ekr::u32 mCapTextShows = 0;
    };

    explicit tGeneratorWaveManager(tGeneratorLogic& generator);
    // The copies it made that wave spawns still hold no longer name its list.
    ~tGeneratorWaveManager() override;

    // Drives its list (never the level's reports) and the meter.
    void fUpdate(Ekr::f32 frameTime);
    // Its list holds no wave.
    bool fIsIdle() const noexcept { return mList->fWaveCount() == 0; }
    // A copy of the wave bound to this generator alone goes into the list for the player and
    // readies at once; false while the list holds a wave, for no player (below 0) or once the
    // generator is gone.
    bool fAcceptWave(const tWaveDesc& wave, Ekr::s32 player);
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
    // The list held a wave at the last update.
    bool mHadWave = false;
};
using tGeneratorWaveManagerPtr = Ekr::tRefCounterPtr<tGeneratorWaveManager>;
} // namespace Gav
