#include "engine/scene/breakables/tDebrisPieceLogic.hpp"

#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/scene/world/tEntity.hpp"

namespace Ekr
{
const tLogicClassToken tDebrisPieceLogic::cClassToken{"tDebrisPieceLogic"};

tLogic* tDebrisPieceLogic::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tLogic::fQueryDerived(token);
}

void tDebrisPieceLogic::fOnSpawn()
{
    if (tEntity* entity = fOwnerEntity())
    {
        mPlacement = entity->fGetMatrix();
        mState = tRigidState(mPlacement, mLaunchVelocity * cThrowScale, Math::tQuatf(0.f, 0.f, 0.f, 0.f),
                             cGravity);
    }
    fRunListInsert(cRunListMoveST);
}

void tDebrisPieceLogic::fOnPause(u32 pauseMask)
{
    fRunListInsertOrRemove(cRunListMoveST, pauseMask != 0);
}

void tDebrisPieceLogic::fMoveST(f32 step)
{
    tEntity* entity = fOwnerEntity();
    if (entity == nullptr)
    {
        return;
    }
    mAge += step;
    if (mAge > cLifetime)
    {
        fRunListRemove(cRunListMoveST);
        entity->fDelete();
        return;
    }
    mState.fStep(step);
    mPlacement.fSetTranslation(mState.mPosition);
    entity->fMoveToXForm(mPlacement);
}

tDebrisPieceLogic* fLaunchDebris(tEntity& fragment, tEntity& newParent, const Math::tVec3f& velocity)
{
    const tRefCounterPtr<tEntity> keep(&fragment);
    fragment.fReparent(&newParent);
    auto* logic = new tDebrisPieceLogic(velocity);
    fragment.fAcquireLogic(logic);
    return logic;
}
} // namespace Ekr
