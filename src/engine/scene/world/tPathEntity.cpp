/*
 * Links path points placed by a scene file to their siblings and measures positions along the
 * resulting path. Linking happens after the scene has spawned, when the siblings named by GUID
 * exist as children of the same parent. Each link is recorded at both ends, and the walk along the
 * path follows only the first next link.
 */
#include "engine/scene/world/tPathEntity.hpp"

#include <cmath>

namespace Ekr
{
bool tPathPointSource::fListsNext(u32 guid) const noexcept
{
    for (u32 i = 0; i < mNextGuidCount; ++i)
    {
        if (mNextGuids[i] == guid)
        {
            return true;
        }
    }
    return false;
}

const tLogicClassToken tPathEntity::cClassToken{"tPathEntity"};

tPathEntity::tPathEntity(const tPathPointSource& source) noexcept : mSource(source) {}

tLogic* tPathEntity::fQueryDerived(const tLogicClassToken& token)
{
    // Tokens are compared by address, not by name, so each class needs exactly one token object.
    return &token == &cClassToken ? this : tEntity::fQueryDerived(token);
}

void tPathEntity::fAfterSceneSpawn()
{
    if (mSource.mDefinition == nullptr)
    {
        return;
    }
    // Without a parent there are no siblings to link, but the definition's own step below still
    // runs.
    if (tEntity* parent = fParent())
    {
        for (u32 i = 0; i < parent->fChildCount(); ++i)
        {
            tPathEntity* sibling = fLogicCast<tPathEntity>(parent->fChild(i));
            // A sibling made without a definition has the default GUID 0, so it is skipped before
            // its GUID can match an entry in the list.
            if (sibling == nullptr || sibling == this || sibling->mSource.mDefinition == nullptr ||
                !mSource.fListsNext(sibling->mSource.mGuid))
            {
                continue;
            }
            fLinkNext(*sibling);
        }
    }
    if (mSource.mAfterLinking != nullptr)
    {
        mSource.mAfterLinking(*this, *mSource.mDefinition);
    }
}

tAnimatable* tPathEntity::fBindToSkeleton(tSceneSkeleton* skeleton)
{
    if (mSource.mDefinition != nullptr && mSource.mBindToBone != nullptr)
    {
        mSource.mBindToBone(*this, *mSource.mDefinition, skeleton);
    }
    return tEntity::fBindToSkeleton(skeleton);
}

void tPathEntity::fLinkNext(tPathEntity& next)
{
    // Nothing checks for an existing link: linking the same pair twice lists each point twice at
    // the other.
    mNextPoints.fPushBack(&next);
    next.mPrevPoints.fPushBack(this);
}

bool tPathEntity::fPointAlongPath(f32 distance, Math::tVec3f& out) const noexcept
{
    const tPathEntity* point = this;
    // A path may loop back on itself; a loop of coincident points (or of segments too short to
    // use up any of a large distance) would never end, so a run of segments that leave the
    // distance unchanged and that comes back to where it began ends the walk there.
    const tPathEntity* runStart = nullptr;
    while (point->fNextPointCount() != 0)
    {
        const tPathEntity* next = point->mNextPoints[0];
        const Math::tVec3f from = point->fGetMatrix().fTranslation();
        const Math::tVec3f delta = next->fGetMatrix().fTranslation() - from;
        const f32 length = delta.fLength();
        const bool zero = std::fabs(length) <= 0.000001f;
        // Coincident points have no direction; the zero vector avoids a division by zero and
        // leaves the result at the start of the segment.
        const Math::tVec3f direction = zero ? Math::tVec3f(0.f, 0.f, 0.f) : delta / length;
        // The end of a segment still belongs to it, so a distance equal to the whole path's length
        // gives true.
        if (distance <= length)
        {
            out = from + direction * distance;
            return true;
        }
        const f32 left = distance - length;
        // False for a zero length, and also when rounding swallows a short one: as f32, 1e9 - 1 is
        // still 1e9.
        const bool progressed = left < distance;
        distance = left;
        if (progressed)
        {
            runStart = nullptr;
        }
        else if (runStart == nullptr)
        {
            runStart = point;
        }
        else if (next == runStart)
        {
            break;
        }
        point = next;
    }
    out = point->fGetMatrix().fTranslation();
    return false;
}
} // namespace Ekr
