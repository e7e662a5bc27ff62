#include "game/world/tBuildSiteLogic.hpp"

#include "engine/scene/world/tEntity.hpp"

namespace Gav
{
using namespace Ekr;

const tLogicClassToken tBuildSiteLogic::cClassToken{"tBuildSiteLogic"};

void tBuildSiteLogic::fOnDelete()
{
    mTurret.fUnlink();
    tUnitLogic::fOnDelete();
}

bool tBuildSiteLogic::fIsFree() const
{
    return mTurret.fGetEntity() == nullptr && mBuildingPlayer < 0;
}

void tBuildSiteLogic::fSetTurret(tEntity* turret)
{
    mTurret.fReset(turret);
    // A turret leaving keeps the builder: a replacement sells the old turret before it builds.
    if (turret != nullptr)
    {
        mBuildingPlayer = -1;
    }
}
} // namespace Gav
