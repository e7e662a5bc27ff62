#include "game/weapon/tCannonArcRenderable.hpp"

#include "engine/fx/tFxQuadTrail.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using namespace Ekr;
using Math::tVec3f;

namespace
{
u32 fColourByte(f32 channel) noexcept
{
    return static_cast<u32>(std::clamp(channel, 0.0f, 1.0f) * 255.0f);
}

// A quarter turn of the segment's horizontal direction about up; x for a vertical segment.
tVec3f fAcross(const tVec3f& from, const tVec3f& to) noexcept
{
    const tVec3f flat(to.z - from.z, 0.0f, from.x - to.x);
    const f32 length = flat.fLength();
    return length > 0.000001f ? flat / length : tVec3f(1.0f, 0.0f, 0.0f);
}
} // namespace

tCannonArcRenderable::tCannonArcRenderable(tEntity& root)
    : mRibbon(new Effects::tFxQuadTrail(nullptr, 0xFFFFFFFFu, false))
{
    mRibbon->fSetFlags(Gfx::tRenderableEntity::cFlagInvisible, true);
    mRibbon->fAttachAndSpawn(&root);
}

tCannonArcRenderable::~tCannonArcRenderable()
{
    // A scene cleared first has taken the ribbon out already.
    if (mRibbon->fSceneGraph() != nullptr)
    {
        mRibbon->fDestroy();
    }
}

void tCannonArcRenderable::fSetPoints(const std::vector<tVec3f>& points, f32 width)
{
    if (points.size() < 2)
    {
        mRibbon->fSetQuadCount(0);
        mRibbon->fRender();
        return;
    }
    const u32 segments = static_cast<u32>(std::min<size_t>(points.size() - 1, Gfx::tQuadListEntity::cMaxQuads));
    mRibbon->fSetCapacity(segments);
    const f32 half = 0.5f * width;
    const auto fPoint = [&](u32 i)
    {
        Effects::tTrailPoint point;
        point.mCentre = points[i];
        point.mSide = fAcross(points[i > 0 ? i - 1 : 0], points[i > 0 ? i : 1]) * half;
        point.mAlpha = mTint.w;
        return point;
    };
    for (u32 i = 0; i < segments; ++i)
    {
        mRibbon->fPushPoint(fPoint(i));
    }
    mRibbon->fHead() = fPoint(segments);
    mRibbon->fUpdate();
    mRibbon->fRender();
}

void tCannonArcRenderable::fSetHidden(bool hidden)
{
    mHidden = hidden;
    mRibbon->fSetFlags(Gfx::tRenderableEntity::cFlagInvisible, hidden);
}

void tCannonArcRenderable::fSetTint(const Math::tVec4f& tint)
{
    mTint = tint;
    mRibbon->fSetColour(fColourByte(tint.x) | (fColourByte(tint.y) << 8) | (fColourByte(tint.z) << 16) |
                        (fColourByte(tint.w) << 24));
}
} // namespace Gav
