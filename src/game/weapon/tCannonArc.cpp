/*
 * Draws a path of points as a flat ribbon with an arrow head at its far end and a line along each
 * edge. The constructor creates the three parts hidden under a parent entity, and fBuild fills
 * them. It moves a single position from the last point back towards the first, and each step adds
 * one quad and its two edge points through a writer. Bounds and edge lists are handed over once
 * the walk is done. Visibility, tint and view mask are set on the three parts together.
 */
#include "game/weapon/tCannonArc.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/gfx/drawing/MaterialKinds.hpp"
#include "engine/gfx/drawing/tDefaultAllocators.hpp"
#include "engine/gfx/formats/tVertexElement.hpp"
#include "engine/gfxscene/tLineListEntity.hpp"
#include "engine/gfxscene/tQuadListEntity.hpp"
#include "engine/math/tAabb.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "engine/scene/files/SceneDepot.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <algorithm>

namespace Gav
{
using namespace Ekr;
using Math::tVec3f;

namespace
{
// Measured back along the path from its last point, not vertically: the arrow's tip sits this far
// before the end.
tDevVarFloat gHeightAboveTerrain("Gameplay_Weapon_CannonArc_HeightAboveTerrain", 5.0f);
tDevVarFloat gArrowLength("Gameplay_Weapon_CannonArc_ArrowLength", 4.7f);
// At 0 the two taper quads have no length, and the ribbon drops straight from the full to half the
// width behind the arrow head.
tDevVarFloat gTaperLength("Gameplay_Weapon_CannonArc_TaperLength", 0.0f);
// Used as a half-width, so at 0.05 the ribbon is 0.1 wide at the first point.
tDevVarFloat gBarrelWidth("Gameplay_Weapon_CannonArc_BarrelWidth", 0.05f);
const f32 cEdgeDefault[4] = {0.0f, 0.1f, 0.0f, 0.5f};
const f32 cEdgeMin[4] = {0.0f, 0.0f, 0.0f, 0.0f};
const f32 cEdgeMax[4] = {1.0f, 1.0f, 1.0f, 1.0f};
tDevVarVec4 gEdgeColour("Gameplay_Weapon_CannonArc_EdgeColor", cEdgeDefault, cEdgeMin, cEdgeMax, 3);

// The arrow texture the ribbon draws when none is given.
constexpr const char* cArrowTexture = "Effects\\Textures\\Particles\\arrow_head_i.png";

u8 fArcColourByte(f32 channel) noexcept
{
    return Ekr::fTruncateSaturated<Ekr::u8>(channel * 255.0f);
}

// What one build writes: the ribbon's quads, their bounds, and the two edge strips.
struct tArcWriter
{
    tArcWriter(Gfx::tQuadListEntity& ribbon, const tVec3f& side, u32 colour)
        : mRibbon(ribbon), mSide(side), mQuadColour(colour)
    {
    }

    Gfx::tQuadListEntity& mRibbon;
    tVec3f mSide;
    u32 mQuadColour;
    u32 mQuad = 0;
    // Starts inside out, so the first vertex sets both corners.
    Math::tAabbf mBounds{tVec3f(1e10f, 1e10f, 1e10f), tVec3f(-1e10f, -1e10f, -1e10f)};
    tGrowableArray<Gfx::tLinePoint> mLeft;
    tGrowableArray<Gfx::tLinePoint> mRight;

    void fVertex(const tVec3f& at, f32 u, f32 v)
    {
        // Each quad owns four consecutive vertices: corner 2 of quad 3 is vertex 14.
        Gfx::tQuadListEntity::tVertex& vertex = mRibbon.fVertex(4 * mQuad + mCorner++);
        vertex.mX = at.x;
        vertex.mY = at.y;
        vertex.mZ = at.z;
        vertex.mColour = mQuadColour;
        vertex.mU = u;
        vertex.mV = v;
        mBounds.mMin = tVec3f(std::min(mBounds.mMin.x, at.x), std::min(mBounds.mMin.y, at.y),
                              std::min(mBounds.mMin.z, at.z));
        mBounds.mMax = tVec3f(std::max(mBounds.mMax.x, at.x), std::max(mBounds.mMax.y, at.y),
                              std::max(mBounds.mMax.z, at.z));
    }
    // One quad from A (half-width wa) to B (half-width wb); B's two edge points go on the edges,
    // twice when doubled.
    void fAddQuad(const tVec3f& a, f32 wa, const tVec3f& b, f32 wb, bool doubled)
    {
        // The corners go round the quad, both of A and then both of B in the opposite order, so
        // its outline does not cross itself. V runs from 0 at A to 1 at B, and U from 0 on the
        // plus side to 1 on the minus side.
        mCorner = 0;
        fVertex(a - mSide * wa, 1.0f, 0.0f);
        fVertex(a + mSide * wa, 0.0f, 0.0f);
        fVertex(b + mSide * wb, 0.0f, 1.0f);
        fVertex(b - mSide * wb, 1.0f, 1.0f);
        ++mQuad;
        const tVec3f left = b + mSide * wb;
        const tVec3f right = b - mSide * wb;
        for (u32 i = 0; i < (doubled ? 2u : 1u); ++i)
        {
            mLeft.fPushBack(Gfx::tLinePoint(left.x, left.y, left.z, 0.0f));
            mRight.fPushBack(Gfx::tLinePoint(right.x, right.y, right.z, 0.0f));
        }
    }

    u32 mCorner = 0;
};

template <class tRenderable>
void fPlaceArcPart(tRenderable& renderable, tEntity& parent)
{
    // Set before the part is spawned, so it does not show up before it has been built and
    // unhidden.
    renderable.fSetFlags(Gfx::tRenderableEntity::cFlagInvisible, true);
    renderable.fAttachAndSpawn(&parent);
    renderable.fMoveToXForm(Math::tMat3f::cIdentity);
}

template <class tRenderable>
void fRemoveArcPart(tRenderable& renderable)
{
    // A scene cleared first has taken the renderable out already.
    if (renderable.fSceneGraph() != nullptr)
    {
        renderable.fSetRenderBatch(nullptr);
        renderable.fDelete();
    }
}
} // namespace

tCannonArc::tCannonArc(tEntity& parent, tResource* texture)
    : mRibbon(new Gfx::tQuadListEntity()), mRibbonDrawState(Gfx::tRenderState::fEngineDefault())
{
    // The ribbon is a single flat sheet, so it needs both faces drawn to be seen from above and
    // below.
    mRibbonDrawState.mFlags |= Gfx::tRenderState::cNoCulling;
    Gfx::tDefaultAllocators& allocators = Gfx::tDefaultAllocators::fInstance();
    const tRefCounterPtr<Gfx::tFullBrightMaterial> ribbon(new Gfx::tFullBrightMaterial());
    ribbon->fSetMaterialFileResource(allocators.mMaterialFiles[Gfx::tDefaultAllocators::cFullBrightFile].fGetRawPtr());
    tResourcePtr arrow(texture);
    // A texture from the caller wins. Without one and without a scene depot, the colour map is
    // left unset.
    if (!arrow && fSceneDepot() != nullptr)
    {
        arrow = fSceneDepot()->fQuery({Rtti::FixedId::tTextureFile, tFilePathPtr(cArrowTexture)});
        // A load is started only when none is done or under way. The texture is bound below in
        // either case, without waiting for it.
        if (arrow && !arrow->fIsLoaded() && !arrow->fIsLoading())
        {
            arrow->fLoadDefault(this);
        }
    }
    if (arrow)
    {
        ribbon->mColorMap.fSetResource(arrow.fGetRawPtr());
    }
    mRibbon->fSetup(nullptr, Gfx::tTextureReference(), nullptr, allocators.mFullBrightVerts.fGetRawPtr(),
                    allocators.mIndices.fGetRawPtr());
    mRibbon->fSetRenderStateOverride(&mRibbonDrawState);
    mRibbon->fSetMaterial(ribbon.fGetRawPtr());
    fPlaceArcPart(*mRibbon, parent);
    const tRefCounterPtr<Gfx::tSolidColorMaterial> lines(new Gfx::tSolidColorMaterial());
    lines->fSetMaterialFileResource(allocators.mMaterialFiles[Gfx::tDefaultAllocators::cSolidColorFile].fGetRawPtr());
    for (tRefCounterPtr<Gfx::tLineListEntity>& edge : mEdges)
    {
        edge = new Gfx::tLineListEntity();
        edge->fSetup(nullptr, *lines, allocators.mSolidColorVerts.fGetRawPtr(),
                     allocators.mIndices.fGetRawPtr());
        fPlaceArcPart(*edge, parent);
    }
}

tCannonArc::~tCannonArc()
{
    fRemoveArcPart(*mRibbon);
    fRemoveArcPart(*mEdges[1]);
    fRemoveArcPart(*mEdges[0]);
}

// A position lies between points mIndex - 1 and mIndex, at fraction mT from the former; index 0 is
// the first point itself. With points at 0, 10 and 20, going back 13 from {2, 1.0} uses up 10,
// moves to index 1 and ends at mT 0.7, which is 7. False means that the path ran out, and the
// position is then at the first point.
bool tCannonArc::fWalkBack(const tVec3f* points, f32 distance, tPosition& position) noexcept
{
    // Steps of no length, such as a taper of 0, leave the position as it is.
    if (distance == 0.0f)
    {
        return true;
    }
    if (distance < 0.0f)
    {
        position.mIndex = 0;
        return false;
    }
    for (;;)
    {
        if (position.mIndex == 0)
        {
            return false;
        }
        const f32 length = (points[position.mIndex] - points[position.mIndex - 1]).fLength();
        const f32 before = position.mT * length;
        // Strictly less, so a segment of zero length is passed over and never divides by its
        // length. A distance that equals the remainder also falls through and lands on the point
        // before.
        if (distance < before)
        {
            position.mT = (before - distance) / length;
            return true;
        }
        distance -= before;
        --position.mIndex;
        position.mT = 1.0f;
        // Ending exactly on a point is a success, even on the first point.
        if (distance == 0.0f)
        {
            return true;
        }
    }
}

tVec3f tCannonArc::fPointAt(const tVec3f* points, const tPosition& position) noexcept
{
    // There is no point before the first to interpolate from, so mT is ignored.
    if (position.mIndex == 0)
    {
        return points[0];
    }
    const tVec3f& from = points[position.mIndex - 1];
    return from + (points[position.mIndex] - from) * position.mT;
}

f32 tCannonArc::fLengthTo(const tVec3f* points, const tPosition& position) noexcept
{
    if (position.mIndex == 0)
    {
        return 0.0f;
    }
    f32 length = position.mT * (points[position.mIndex] - points[position.mIndex - 1]).fLength();
    // The partial segment is counted already; whole ones follow: {2, 0.5} on points 0, 10 and 20
    // gives 5 + 10 = 15. Stopping at 1 keeps the unsigned i - 1 in range.
    for (u32 i = position.mIndex - 1; i >= 1; --i)
    {
        length += (points[i] - points[i - 1]).fLength();
    }
    return length;
}

void tCannonArc::fBuild(const tVec3f* points, u32 count, f32 halfWidth)
{
    // 16-bit indices reach so many quads.
    if (points == nullptr || count < 2 || count + 6 > Gfx::tQuadListEntity::cMaxQuads)
    {
        // The parts are emptied, so an arc from an earlier build does not stay on screen.
        mRibbon->fSetQuadCount(0);
        mRibbon->fRebuildGeometry();
        for (tRefCounterPtr<Gfx::tLineListEntity>& edge : mEdges)
        {
            tGrowableArray<Gfx::tLinePoint> none;
            edge->fSetPoints(none, true);
        }
        return;
    }
    const u8 edgeBytes[4] = {fArcColourByte(gEdgeColour.mValue[0]), fArcColourByte(gEdgeColour.mValue[1]),
                             fArcColourByte(gEdgeColour.mValue[2]), fArcColourByte(gEdgeColour.mValue[3])};
    const u32 edgeColour = Gfx::fPackVertexColor(edgeBytes);
    const u8 white[4] = {255, 255, 255, 255};

    // The side direction is horizontal and square to the first segment: (0, 5, 10) gives (10, 0,
    // 0), normalised to (1, 0, 0). It serves the whole ribbon, which suits a path that stays in
    // one vertical plane.
    const tVec3f first = points[1] - points[0];
    const tVec3f across(first.z, 0.0f, -first.x);
    const f32 acrossLength = across.fLength();
    // A vertical first segment has no horizontal direction, so the side becomes zero instead of a
    // division by zero, and the ribbon has no width.
    tArcWriter writer(*mRibbon,
                      acrossLength >= -1e-6f && acrossLength <= 1e-6f ? tVec3f(0.0f, 0.0f, 0.0f)
                                                                       : across / acrossLength,
                      Gfx::fPackVertexColor(white));
    // Four quads for the arrow head, two for the taper and count for the body. The size is set
    // before the writer touches a vertex.
    mRibbon->fSetQuadCount(count + 6);

    tPosition position{count - 1, 1.0f};
    fWalkBack(points, gHeightAboveTerrain.mValue, position);
    tVec3f previous = fPointAt(points, position);
    // One tip point, count + 6 quad ends and the repeated last point make count + 8.
    writer.mLeft.fReserve(count + 8);
    writer.mRight.fReserve(count + 8);
    // Both edges start at the same point, because the arrow's tip has no width.
    writer.mLeft.fPushBack(Gfx::tLinePoint(previous.x, previous.y, previous.z, 0.0f));
    writer.mRight.fPushBack(Gfx::tLinePoint(previous.x, previous.y, previous.z, 0.0f));

    const f32 w = halfWidth;
    // Position and previous carry over between calls, so each quad starts where the last one
    // ended. The calls must therefore run from tip to barrel.
    const auto fStep = [&](f32 distance, f32 wa, f32 wb, bool doubled)
    {
        // The result can be ignored: on a path that is too short the position stays at the first
        // point, and the remaining quads collapse there while their vertices are still written.
        fWalkBack(points, distance, position);
        const tVec3f next = fPointAt(points, position);
        writer.fAddQuad(previous, wa, next, wb, doubled);
        previous = next;
    };
    // The half-width grows from 0 to w in quarters; a length of 4.7 gives steps of 1.175.
    for (u32 k = 0; k < 4; ++k)
    {
        fStep(gArrowLength.mValue * 0.25f, static_cast<f32>(k) * w / 4.0f, static_cast<f32>(k + 1) * w / 4.0f,
              false);
    }
    // Narrows from w through 3w/4 to w/2, where the body takes over.
    for (u32 k = 0; k < 2; ++k)
    {
        fStep(gTaperLength.mValue * 0.5f, w - static_cast<f32>(k) * w / 4.0f, w - static_cast<f32>(k + 1) * w / 4.0f,
              false);
    }
    // Taken after the head and taper, so it covers only what is left. Dividing evenly makes body
    // quads equally long however the points are spaced: 30 left with count 10 gives steps of 3.
    const f32 step = fLengthTo(points, position) / static_cast<f32>(count);
    // Brings the last half-width to the barrel width: with w 1, barrel 0.05 and count 10, each
    // quad changes by -0.045, from 0.5 down to 0.05.
    const f32 widening = (gBarrelWidth.mValue - w / 2.0f) / static_cast<f32>(count);
    for (u32 k = 0; k < count; ++k)
    {
        fStep(step, w / 2.0f + static_cast<f32>(k) * widening, w / 2.0f + static_cast<f32>(k + 1) * widening,
              k + 1 == count);
    }

    // The bounds are complete only now that the last quad has been added.
    mRibbon->fSetObjectSpaceBox(writer.mBounds);
    mRibbon->fRebuildGeometry();
    tGrowableArray<Gfx::tLinePoint>* const lists[2] = {&writer.mLeft, &writer.mRight};
    for (u32 side = 0; side < 2; ++side)
    {
        // The colour is read anew in each build, so a changed dev variable shows from the next
        // one.
        mEdges[side]->fSetColour(edgeColour);
        mEdges[side]->fSetPoints(*lists[side], true);
    }
}

// Only the flag changes, and fBuild does not set it, so an arc can be rebuilt while hidden and
// shown later.
void tCannonArc::fSetHidden(bool hidden)
{
    mRibbon->fSetFlags(Gfx::tRenderableEntity::cFlagInvisible, hidden);
    for (tRefCounterPtr<Gfx::tLineListEntity>& edge : mEdges)
    {
        edge->fSetFlags(Gfx::tRenderableEntity::cFlagInvisible, hidden);
    }
}

// One visible part is enough for the arc not to count as hidden.
bool tCannonArc::fIsHidden() const noexcept
{
    const auto fHidden = [](const Gfx::tRenderableEntity& renderable)
    { return (renderable.fFlags() & Gfx::tRenderableEntity::cFlagInvisible) != 0; };
    return fHidden(*mRibbon) && fHidden(*mEdges[0]) && fHidden(*mEdges[1]);
}

void tCannonArc::fSetTint(const Math::tVec4f& tint)
{
    mRibbon->mTint = tint;
    for (tRefCounterPtr<Gfx::tLineListEntity>& edge : mEdges)
    {
        edge->mTint = tint;
    }
}

void tCannonArc::fSetViewportMask(u32 mask) noexcept
{
    mRibbon->mViewMask = mask;
    for (tRefCounterPtr<Gfx::tLineListEntity>& edge : mEdges)
    {
        edge->mViewMask = mask;
    }
}
} // namespace Gav
