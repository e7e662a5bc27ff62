// The waves a copy of a player starts when its owner's machine says so.

#include "game/player/tPlayerNodeLink.hpp"
#include "game/player/tBarrageController.hpp"

#include "game/level/services/tLevelServices.hpp"
#include "game/level/tBoughtWave.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/tWaveDesc.hpp"
#include "game/level/tWaveList.hpp"

namespace Gav
{
namespace
{
// The first wave of the player's wave list whose first wave has the name (a wave goes by its
// list's name); null for none.
tWaveDesc* fFirstWaveNamed(const tPlayer& player, const Ekr::tStringPtr& name)
{
    if (name.fEmpty())
    {
        return nullptr;
    }
    for (const tPlayer::tWaveListEntry& entry : player.fWaveLists())
    {
        tWaveDesc* const wave = entry.mList ? entry.mList->fWave(0) : nullptr;
        const tWaveList* const list =
            wave != nullptr && wave->fList() != nullptr ? wave->fList() : entry.mList.fGetRawPtr();
        if (wave != nullptr && list->fName() == name)
        {
            return wave;
        }
    }
    return nullptr;
}
} // namespace

void tPlayer::tNodeLink::fStartGeneratorWave(const tGeneratorKey& generator, const Ekr::tStringPtr& wave)
{
    const tLevelLogic* const level = tLevelLogic::fCurrent();
    tWaveDesc* const first = fFirstWaveNamed(mPlayer, wave);
    Ekr::tEntity* const at = level != nullptr ? level->fFindGeneratorAt(generator.mX, generator.mZ) : nullptr;
    tLevelServices& host = tLevelServices::fGet();
    const Ekr::s32 index = host.fPlayerIndexOf(mPlayer);
    if (first != nullptr && at != nullptr && index >= 0)
    {
        host.fGeneratorAcceptsWave(*at, *first, static_cast<Ekr::u32>(index));
    }
}

void tPlayer::tNodeLink::fLaunchOffensiveWave(const Ekr::tStringPtr& wave)
{
    tLevelLogic* const level = tLevelLogic::fCurrent();
    tWaveDesc* const first = fFirstWaveNamed(mPlayer, wave);
    if (level == nullptr || first == nullptr)
    {
        return;
    }
    tLevelServices& host = tLevelServices::fGet();
    Ekr::f32 increments[3] = {0.0f, 0.0f, 0.0f};
    const Ekr::s32 buyer = fBoughtWaveBuyer(host, *first, &mPlayer, increments);
    if (buyer >= 0)
    {
        fGiveBoughtWave(*level, *first, static_cast<Ekr::u32>(buyer), increments, true);
    }
}

void tPlayer::tNodeLink::fTargetBarrage(const Ekr::Math::tMat3f& at)
{
    if (tBarrageController* barrages = mPlayer.fBarrageControllerPtr())
    {
        barrages->fTargetCurrent(at);
    }
}
} // namespace Gav
