#pragma once

// A point of a level's path network: an entity with a list of next points and a list of
// previous points. A generated navigation graph floods from one of them; each point stands for
// the disc of its local XZ plane. The links do not hold their points: the level owns them.

#include "engine/nav/graph/tNavGraph.hpp"
#include "engine/scene/world/tEntity.hpp"

namespace Ekr
{
class tPathEntity : public tEntity, public tNavGraphPoint
{
public:
    static const tLogicClassToken cClassToken;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;

    // Links this point to the next one, and that one back to this as its previous point.
    void fLinkNext(tPathEntity& next);
    u32 fNextPointCount() const override { return mNextPoints.fCount(); }
    tPathEntity* fNextPoint(u32 index) const override
    {
        return index < mNextPoints.fCount() ? mNextPoints[index] : nullptr;
    }
    u32 fPrevPointCount() const override { return mPrevPoints.fCount(); }
    tPathEntity* fPrevPoint(u32 index) const override
    {
        return index < mPrevPoints.fCount() ? mPrevPoints[index] : nullptr;
    }

    const Math::tMat3f& fNavObjectToWorld() const override { return fGetMatrix(); }
    Math::tMat3f fNavWorldToObject() const override { return fGetMatrix().fInverse(); }
    void fNavAddRef() override { fAddRef(); }
    void fNavRelease() override { fRelease(); }

private:
    tGrowableArray<tPathEntity*> mNextPoints;
    tGrowableArray<tPathEntity*> mPrevPoints;
};
} // namespace Ekr
