#include "engine/scene/world/tPathEntity.hpp"

namespace Ekr
{
const tLogicClassToken tPathEntity::cClassToken{"tPathEntity"};

tLogic* tPathEntity::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tEntity::fQueryDerived(token);
}

void tPathEntity::fLinkNext(tPathEntity& next)
{
    mNextPoints.fPushBack(&next);
    next.mPrevPoints.fPushBack(this);
}
} // namespace Ekr
