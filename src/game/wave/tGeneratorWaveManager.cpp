#include "game/wave/tGeneratorWaveManager.hpp"

#include "game/level/tLevelLogic.hpp"
#include "game/wave/tGeneratorLogic.hpp"

#include "engine/scene/world/tEntity.hpp"

#include <vector>

namespace Gav
{
using namespace Ekr;

tGeneratorWaveManager::tGeneratorWaveManager(tGeneratorLogic& generator)
    : tWaveManager("GeneratorWaveManager"), mGenerator(generator.fOwnerEntity()), mList(new tWaveList())
{
    mList->fSetCountryAndTeam(generator.fCountry(), generator.fTeam());
    fAddList(mList);
    if (tEntity* owner = generator.fOwnerEntity())
    {
        mMeter.mPosition = owner->fGetPosition() + generator.fLaunchIndicatorPosition();
        mIndicator =
            Gui::tWorldSpaceMeter::fCreateOver(Gui::tWorldSpaceMeter::cGeneratorWaveLaunchIndicatorScript,
                                               owner, generator.fLaunchIndicatorPosition());
    }
}

tGeneratorWaveManager::~tGeneratorWaveManager()
{
    for (const tWaveDescPtr& copy : mCopies)
    {
        if (copy->mList == mList.fGetRawPtr())
        {
            copy->mList = nullptr;
        }
    }
    Gui::tWorldSpaceMeter::fRemove(mIndicator);
}

void tGeneratorWaveManager::fUpdate(f32 frameTime)
{
    mList->fUpdate(frameTime);
    const tWaveDesc* wave = mList->fCurrentWave();
    const f32 total = wave != nullptr ? wave->mReadyingTime : 0.0f;
    mMeter.mProgress =
        mList->fState() == tWaveList::cReadying && total > 0.0f ? 1.0f - mList->fTimer() / total : 0.0f;
    // The meter follows while the list holds a wave and hides once it is empty again.
    const bool hasWave = mList->fWaveCount() != 0;
    if (mIndicator)
    {
        if (hasWave)
        {
            mIndicator->fSetPercent(mMeter.mProgress);
        }
        else if (mHadWave)
        {
            mIndicator->fHide();
        }
    }
    mHadWave = hasWave;
}

bool tGeneratorWaveManager::fAcceptWave(const tWaveDesc& wave, s32 player)
{
    tEntity* generator = mGenerator.fGetEntity();
    if (!fIsIdle() || player < 0 || generator == nullptr || tGeneratorLogic::fFromEntity(generator) == nullptr)
    {
        return false;
    }
    tWaveDescPtr copy(new tWaveDesc(wave));
    copy->mList = mList.fGetRawPtr();
    copy->mGenerators.clear();
    copy->mGenerators.emplace_back(generator);
    // Gone once launched, so the list is idle again for the next offer.
    copy->mRemoveAfterLaunch = 1;
    // Copies nobody else holds any more are let go.
    std::erase_if(mCopies, [](const tWaveDescPtr& held) { return held->fRefCount() == 1; });
    mCopies.push_back(copy);
    mList->fSetPlayers({static_cast<u32>(player)});
    mList->fAddWave(copy);
    mList->fSetActive(true);
    if (mIndicator)
    {
        mIndicator->fSetIcon(copy->fIconPath());
        mIndicator->fHideCapText();
        const tLevelLogic* const level = tLevelLogic::fCurrent();
        if (level != nullptr && level->fGameMode().fIsVersus() &&
            !level->fGameMode().fHas(tGameMode::cRoundBased))
        {
            mIndicator->fShow();
        }
    }
    return true;
}
} // namespace Gav
