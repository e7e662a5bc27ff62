#pragma once

// A point of a level's path network: an entity with a list of next points and a list of
// previous points. Units walk the points, cameras and scripted objects follow them, and a
// generated navigation graph floods from one of them (each point stands for the disc of its
// local XZ plane). The links do not hold their points: the points of one scene file are
// spawned, linked and deleted together, and the level owns them.
//
// A point placed by a scene file keeps its definition's GUID and the GUIDs of the points that
// follow it; once the whole file has spawned it links itself to the siblings those GUIDs name.

#include "engine/nav/graph/tNavGraph.hpp"
#include "engine/scene/world/tEntity.hpp"

namespace Ekr
{
namespace lip
{
struct tEntityDef;
} // namespace lip

// What a point placed from a scene file keeps of its definition (which the scene file holds
// and which outlives the point): its GUID, the GUIDs that follow it, and the definition's own
// steps that the scene layer supplies.
struct tPathPointSource
{
    const lip::tEntityDef* mDefinition = nullptr;
    u32 mGuid = 0;
    const u32* mNextGuids = nullptr;
    u32 mNextGuidCount = 0;
    // Hangs the point on the bone its definition names.
    void (*mBindToBone)(tEntity& point, const lip::tEntityDef& definition,
                        tSceneSkeleton* skeleton) = nullptr;
    // The definition's step after its scene has spawned (the second-pass script).
    void (*mAfterLinking)(tEntity& point, const lip::tEntityDef& definition) = nullptr;

    bool fListsNext(u32 guid) const noexcept;
};

class tPathEntity : public tEntity, public tNavGraphPoint
{
public:
    static const tLogicClassToken cClassToken;

    // A point made in code or by script: no definition, no links.
    tPathEntity() noexcept = default;
    explicit tPathEntity(const tPathPointSource& source) noexcept;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    // Links the point to every sibling (in the parent's child order) whose GUID its definition
    // lists, itself excepted, then runs the definition's step. A point without a definition
    // links nothing.
    void fAfterSceneSpawn() override;
    tAnimatable* fBindToSkeleton(tSceneSkeleton* skeleton) override;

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

    // The point `distance` along the path that follows each point's first next point (branches
    // are ignored): true with the point while the path is long enough, else false with the
    // position of the last point reached. Coincident points are passed over.
    bool fPointAlongPath(f32 distance, Math::tVec3f& out) const noexcept;

    // Null for a point made in code or by script.
    const lip::tEntityDef* fDefinition() const noexcept { return mSource.mDefinition; }
    u32 fGuid() const noexcept { return mSource.mGuid; }

    const Math::tMat3f& fNavObjectToWorld() const override { return fGetMatrix(); }
    Math::tMat3f fNavWorldToObject() const override { return fGetMatrix().fInverse(); }
    void fNavAddRef() override { fAddRef(); }
    void fNavRelease() override { fRelease(); }

private:
    tPathPointSource mSource;
    tGrowableArray<tPathEntity*> mNextPoints;
    tGrowableArray<tPathEntity*> mPrevPoints;
};
} // namespace Ekr
