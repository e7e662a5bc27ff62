/*
 * Turns the player's cursor position and the unit under it into line circles, arrows and range
 * rings, and hands them to the scene's renderables each frame. fUpdate drives it: it rebuilds
 * vertex lists in plain parts, works out the fades, and ends in fSubmit, which copies the parts to
 * the entities and pushes the buffers to the device. Circles and arrows are rebuilt on each call,
 * while the rings, whose corners each cost a ray cast, are kept until something asks for new ones.
 * fSetupDrawing supplies materials and buffers, and fSetMode chooses which parts are visible
 * without touching their geometry. The tints are shared by all displays, and the fade of the rings
 * also decides how much of the cursor is seen.
 */
#include "game/cursor/tRTSCursorDisplay.hpp"

#include "game/hud/base/tHudServices.hpp"
#include "game/player/tPlayer.hpp"
#include "game/turret/tTurretLogic.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/weapon/bank/tWeaponBank.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"
#include "game/weapon/desc/tWeaponOverrides.hpp"
#include "game/weapon/tWeapon.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/gfx/allocators/tGeometryBufferVRamAllocator.hpp"
#include "engine/gfx/allocators/tIndexBufferVRamAllocator.hpp"
#include "engine/gfx/drawing/MaterialKinds.hpp"
#include "engine/gfxscene/DebugPrimitives.hpp"
#include "engine/gfxscene/tDebugLineEntity.hpp"
#include "engine/gfxscene/tQuadListEntity.hpp"
#include "engine/math/tRay.hpp"
#include "engine/scene/render/tRenderBatch.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tSpatialEntity.hpp"
#include "engine/scene/world/tSpatialQueries.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"
#include "engine/user/tUser.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Gav
{
using Ekr::f32;
using Ekr::s32;
using Ekr::u32;
using Ekr::Math::tMat3f;
using Ekr::Math::tVec3f;
using Ekr::Math::tVec4f;

namespace
{
constexpr f32 cPi = 3.14159265358979f;
constexpr f32 cTwoPi = 6.28318530718f;
// An inner range of exactly this value means there is none, and fBuildRings then leaves out the
// inner arc. The comparison is exact, so the value must be passed on unchanged.
constexpr f32 cNoRange = 1.0e10f;
// The upgrade whose ranges the upgraded ring shows.
constexpr Ekr::s32 cRangeUpgradeTrack = 2;
constexpr f32 cLargest = std::numeric_limits<f32>::max();

// The arrows' inner ends stand at the unit's radius plus this offset plus the pulse. The pulse
// runs from 0 to twice its magnitude, so with these defaults the gap swings between 0.25 and 1.65.
Ekr::tDevVarFloat gArrowOffset("Gameplay_RtsCursor_ArrowOffset", 0.25f, 0.0f, cLargest, 3);
Ekr::tDevVarFloat gArrowWidth("Gameplay_RtsCursor_ArrowWidth", 3.5f, 0.0f, cLargest, 3);
Ekr::tDevVarFloat gArrowLength("Gameplay_RtsCursor_ArrowLength", 3.5f, 0.0f, cLargest, 3);
Ekr::tDevVarFloat gArrowPulseMag("Gameplay_RtsCursor_ArrowPulseMag", 0.7f, 0.0f, cLargest, 3);
Ekr::tDevVarFloat gArrowPulseFreq("Gameplay_RtsCursor_ArrowPulseFreq", 1.0f, 0.0f, cLargest, 3);
Ekr::tDevVarFloat gRingWidth("Gameplay_RtsCursor_RangeRingWidth", 0.3f, 0.0f, cLargest, 3);
// Each ring segment costs four ground ray casts and so does each leg segment. Both counts are
// raised to at least 1 where they are used, because they are divisors there.
Ekr::tDevVarS32 gRingSegments("Gameplay_RtsCursor_RangeRingSegments", 50);
Ekr::tDevVarS32 gLegSegments("Gameplay_RtsCursor_RangeLegSegments", 15);
// A leg begins this far from the unit's centre, not at the centre, and its alpha climbs from 0 to
// 1 over the fade distance that follows.
Ekr::tDevVarFloat gFadeStart("Gameplay_RtsCursor_RangeFadeStart", 3.0f, 0.0f, cLargest, 3);
Ekr::tDevVarFloat gFadeDist("Gameplay_RtsCursor_RangeFadeDist", 5.0f, 0.0f, cLargest, 3);
// The share of the remaining gap that the ring alpha closes on each fUpdate call. It is not scaled
// by the frame time, so the speed of the fade follows the frame rate.
Ekr::tDevVarFloat gFadeLerp("Gameplay_RtsCursor_RangeFadeLerp", 0.25f, 0.0f, cLargest, 3);
// Storage for the two quad colours. The variables below refer to these arrays, and fBuildRings
// reads them, so an edited colour shows up at the next ring build and not before.
f32 gQuadColourValue[3] = {1.0f, 1.0f, 1.0f};
f32 gUpgradeQuadColourValue[3] = {0.0f, 1.0f, 0.0f};
const f32 cZero4[4] = {0.0f, 0.0f, 0.0f, 0.0f};
const f32 cOne4[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const f32 cHundred4[4] = {100.0f, 100.0f, 100.0f, 100.0f};
Ekr::tDevVarVec3Ref gQuadColour("Gameplay_RtsCursor_RangeQuadColor", gQuadColourValue, cZero4, cOne4, 3);
Ekr::tDevVarVec3Ref gUpgradeQuadColour("Gameplay_RtsCursor_UpgradeRangeQuadColor", gUpgradeQuadColourValue,
                                       cZero4, cOne4, 3);
Ekr::tDevVarFloat gTerrainOffset("Gameplay_RtsCursor_TerrainHeightOffset", 0.1f, 0.0f, cLargest, 3);
Ekr::tDevVarBool gClampAbove("Gameplay_RtsCursor_ClampHeightAbove", false);
Ekr::tDevVarBool gUseTerrainIndex("Gameplay_RtsCursor_UseTerrainIndex", false);
// Registered for the tools; nothing reads them.
Ekr::tDevVarFloat gRingHeight("Gameplay_RtsCursor_RangeRingHeight", 10.0f, 0.0f, cLargest, 3);
Ekr::tDevVarFloat gDefaultRadius("Gameplay_RtsCursor_RangeRingDefaultRadius", 4.0f, -cLargest, cLargest, 3);
Ekr::tDevVarFloat gDefaultRadiusMin("Gameplay_RtsCursor_RangeRingDefaultRadiusMin", -5.0f, -cLargest,
                                    cLargest, 3);

const tVec4f cWhite(1.0f, 1.0f, 1.0f, 1.0f);
const tVec4f cBlack(0.0f, 0.0f, 0.0f, 1.0f);
const tVec4f cCoOpGreen(12.0f / 255.0f, 1.0f, 12.0f / 255.0f, 1.0f);
const tVec4f cVersusRed(1.0f, 12.0f / 255.0f, 12.0f / 255.0f, 1.0f);

tVec3f fColour3(const f32 (&colour)[3])
{
    return tVec3f(colour[0], colour[1], colour[2]);
}

// The shared tints, which their dev variables edit in place.
tVec4f gCursorTint(24.0f, 24.0f, 24.0f, 1.0f);
// The alpha has a second role: it is the value the rings fade toward while they are shown, and at
// 0 no rings appear at all.
tVec4f gRangeRingTint(45.0f, 45.0f, 45.0f, 0.146f);
// The variable gets the address of the first component and edits all four in place, so the
// console, the scripts and fCursorTint() work on the same storage.
Ekr::tDevVarVec4Ref gCursorTintVar("Gameplay_RtsCursor_CursorTint", &gCursorTint.x, cZero4, cHundred4, 3);
Ekr::tDevVarVec4Ref gRangeRingTintVar("Gameplay_RtsCursor_RangeRingTint", &gRangeRingTint.x, cZero4,
                                      cHundred4, 3);

// A bank of the station holds its fire.
bool fHoldsFire(const tWeaponStation& station)
{
    for (u32 b = 0; b < station.fBankCount(); ++b)
    {
        // Empty bank slots are passed over, and one bank holding its fire is enough to answer for
        // the whole station.
        if (const tWeaponBank* const bank = station.fBankPtr(b); bank != nullptr && bank->fHoldsFire())
        {
            return true;
        }
    }
    return false;
}

// The nearest hit of a terrain ray among the scene's first two spatial sets (only the second
// with Gameplay_RtsCursor_UseTerrainIndex), the unit's own entity left out.
struct tTerrainVisitor
{
    // May be null, in which case no entity is left out.
    const Ekr::tEntity* mUnit = nullptr;
    // Valid hits lie between 0 and 1, so 2 stands for no hit yet and loses to any real one. fSnap
    // tests for a value above 1 to learn that nothing was struck.
    f32 mFraction = 2.0f;

    // Tests the cheap conditions first, so that the exact ray cast runs only for entities whose
    // box the ray meets. Entities below the unit in the hierarchy are skipped along with the unit
    // itself; otherwise a ring could climb onto the unit's own parts.
    void fVisit(const Ekr::Math::tRayf& segment, Ekr::tSpatialObject& object)
    {
        Ekr::tSpatialEntity* const entity = object.mOwner;
        if (entity == nullptr || entity->fIgnoresRays() || !object.mWorldBox.fTestRay(segment) ||
            (mUnit != nullptr && (entity == mUnit || entity->fHasAncestor(mUnit))))
        {
            return;
        }
        Ekr::tRayCastHit hit;
        entity->fRayCast(segment, hit);
        // A fraction outside 0 to 1 counts as a miss. The segment is not shortened after a hit, so
        // the smallest fraction has to be kept here, whatever order the objects arrive in.
        if (hit.mFraction >= 0.0f && hit.mFraction <= 1.0f && hit.mFraction < mFraction)
        {
            mFraction = hit.mFraction;
        }
    }
};
} // namespace

// Hands out the shared value itself, not a copy. A write changes the cursor of every local
// player's display at its next fUpdate, which is why the tests save the tint and put it back.
tVec4f& tRTSCursorDisplay::fCursorTint() noexcept
{
    return gCursorTint;
}

tVec4f& tRTSCursorDisplay::fRangeRingTint() noexcept
{
    return gRangeRingTint;
}

f32 tRTSCursorDisplay::fRangeFadeLerp() noexcept
{
    return gFadeLerp.mValue;
}

// Builds only what this player can need. A missing player counts as not local, and a display that
// is not local stops after the cursor lines: its quad entities and hover panel stay null, and
// later code has to allow for that. Past the early return the player is known to be non-null.
tRTSCursorDisplay::tRTSCursorDisplay(tPlayer* player, bool multiplayer, bool coOp)
    : mPlayer(player), mLocal(player != nullptr && player->fIsLocalUser()), mHasOtherCursor(multiplayer),
      mCoOp(coOp)
{
    // The engine's default state without the depth test: the cursor lies on the ground and
    // shows through what stands on it.
    mCursorState = Ekr::Gfx::tRenderState::fEngineDefault();
    mCursorState.mFlags &= ~Ekr::Gfx::tRenderState::cDepthTest;
    mRingState = Ekr::Gfx::tRenderBatch::fTranslucentState(Ekr::Gfx::tRenderState::fEngineDefault());
    mRingState.mFlags |= Ekr::Gfx::tRenderState::cNoCulling;
    // A local player's own view never shows the other cursor's look.
    mOtherCursor.mHidden = mLocal;
    mCursorLines = new Ekr::Gfx::tDebugLineEntity();
    if (mHasOtherCursor)
    {
        mOtherCursorLines = new Ekr::Gfx::tDebugLineEntity();
    }
    if (!mLocal)
    {
        return;
    }
    mArrowQuads = new Ekr::Gfx::tQuadListEntity();
    mRingQuads = new Ekr::Gfx::tQuadListEntity();
    mLegQuads = new Ekr::Gfx::tQuadListEntity();
    mUpgradeQuads = new Ekr::Gfx::tQuadListEntity();
    // The arrows and rings show only in the owner's viewport, the other cursor's look in none
    // of a local player's.
    const Ekr::tUser* const user = player->fUser();
    const s32 index = user != nullptr ? user->fViewportIndex() : -1;
    // The mask has one bit for each viewport, and shifting a 32-bit value by 32 or more is
    // undefined. With no user or an index out of range the quads keep the mask they were created
    // with.
    if (index >= 0 && index < 32)
    {
        for (Ekr::Gfx::tQuadListEntity* quads : {mArrowQuads.fGetRawPtr(), mRingQuads.fGetRawPtr(),
                                                 mLegQuads.fGetRawPtr(), mUpgradeQuads.fGetRawPtr()})
        {
            quads->mViewMask = 1u << static_cast<u32>(index);
        }
    }
    if (mOtherCursorLines)
    {
        mOtherCursorLines->mViewMask = 0;
    }
    // The hover panel hangs in the player's view on the HUD's in-game layer; its script hears
    // the player it follows (nothing to hear without the layer's canvases).
    Ekr::tScriptObject instance;
    if (user != nullptr && Gui::tHudServices::fGet().fHudLayer(Gui::tHudServices::cInGameLayer) != nullptr)
    {
        HSQUIRRELVM vm = Ekr::tScriptVm::fInstance().fVm();
        player->fPushScriptInstance(vm);
        // The script object is taken from the top of the stack, so it must be made before the pop.
        // The pop then leaves the stack as deep as it was.
        instance = Ekr::tScriptObject(vm, SQInteger{-1});
        sq_pop(vm, 1);
    }
    mHoverText = new Gui::tRtsHoverText(const_cast<Ekr::tUser*>(user), player, instance);
}

tRTSCursorDisplay::~tRTSCursorDisplay()
{
    fDetach();
}

// Visits the line and quad entities that exist, skipping those the constructor did not create. The
// casts give the list a single element type. The hover panel is not among them, so fAttach and
// fDetach handle it separately.
template <typename tVisit>
void tRTSCursorDisplay::fForEachRenderable(tVisit&& visit) const
{
    for (Ekr::Gfx::tRenderableEntity* renderable :
         {static_cast<Ekr::Gfx::tRenderableEntity*>(mCursorLines.fGetRawPtr()),
          static_cast<Ekr::Gfx::tRenderableEntity*>(mOtherCursorLines.fGetRawPtr()),
          static_cast<Ekr::Gfx::tRenderableEntity*>(mArrowQuads.fGetRawPtr()),
          static_cast<Ekr::Gfx::tRenderableEntity*>(mRingQuads.fGetRawPtr()),
          static_cast<Ekr::Gfx::tRenderableEntity*>(mLegQuads.fGetRawPtr()),
          static_cast<Ekr::Gfx::tRenderableEntity*>(mUpgradeQuads.fGetRawPtr())})
    {
        if (renderable != nullptr)
        {
            visit(*renderable);
        }
    }
}

// Can be called again without harm to what is already in a scene: only entities without a scene
// graph are spawned.
void tRTSCursorDisplay::fAttach(Ekr::tEntity& root)
{
    fForEachRenderable(
        [&](Ekr::Gfx::tRenderableEntity& renderable)
        {
            if (renderable.fSceneGraph() == nullptr)
            {
                renderable.fAttachAndSpawn(&root);
            }
        });
    if (mHoverText && mHoverText->fSceneGraph() == nullptr)
    {
        mHoverText->fAttachAndSpawn(&root);
    }
}

// The destructor calls this too, so it has to cope with a display that is already detached. The
// reference to the panel is given up here and only the constructor makes one, so after this
// fAttach, fSetMode and fUpdate pass the panel over.
void tRTSCursorDisplay::fDetach()
{
    fForEachRenderable(
        [](Ekr::Gfx::tRenderableEntity& renderable)
        {
            // A scene cleared first has taken them out already.
            if (renderable.fSceneGraph() != nullptr)
            {
                renderable.fDelete();
            }
        });
    // The panel leaves with the display: its canvases go at the scene's next deletion pass.
    if (mHoverText && mHoverText->fSceneGraph() != nullptr)
    {
        mHoverText->fRemoveFromOwner();
    }
    mHoverText.fRelease();
    mHoverTextUnit.fUnlink();
}

// Looks the unit up from the link at each call instead of keeping the pointer, and gives null when
// the linked entity yields no unit logic.
const Gui::tHoverUnit* tRTSCursorDisplay::fHoverTextFace() const
{
    const tUnitLogic* const unit = tUnitLogic::fFromEntity(mHoverTextUnit.fGetEntity());
    return unit != nullptr ? &unit->fHoverUnit() : nullptr;
}

void tRTSCursorDisplay::fRefreshHoverText()
{
    if (mHoverText)
    {
        mHoverText->fSetUnit(fHoverTextFace());
        mHoverText->fForceRefresh();
    }
}

// Gives the entities their buffers, materials and render states. The allocators are also kept
// here, because fSubmit has to send their pending writes after filling them. Both render states
// are passed by address from this object's own members.
void tRTSCursorDisplay::fSetupDrawing(const tDrawSetup& setup)
{
    mLineVertices = setup.mLineVertices;
    mLineIndices = setup.mLineIndices;
    mQuadVertices = setup.mQuadVertices;
    mQuadIndices = setup.mQuadIndices;
    for (Ekr::Gfx::tDebugLineEntity* lines : {mCursorLines.fGetRawPtr(), mOtherCursorLines.fGetRawPtr()})
    {
        if (lines != nullptr)
        {
            lines->fReset(setup.mLineMaterial, setup.mLineVertices, setup.mLineIndices, &mCursorState);
        }
    }
    // The quads draw full bright: the texture times their vertex colour and tint, blended over the
    // ground (their tint's alpha is what fades them) from either side.
    mQuadMaterial = new Ekr::Gfx::tFullBrightMaterial();
    mQuadMaterial->fSetMaterialFileResource(setup.mQuadMaterialFile);
    mQuadMaterial->mColorMap = setup.mQuadTexture;
    for (Ekr::Gfx::tQuadListEntity* quads : {mArrowQuads.fGetRawPtr(), mRingQuads.fGetRawPtr(),
                                             mLegQuads.fGetRawPtr(), mUpgradeQuads.fGetRawPtr()})
    {
        if (quads != nullptr)
        {
            quads->fSetup(setup.mDevice, setup.mQuadTexture, nullptr, setup.mQuadVertices,
                          setup.mQuadIndices);
            quads->fSetRenderStateOverride(&mRingState);
            quads->fSetMaterial(mQuadMaterial.fGetRawPtr());
        }
    }
}

// Copies the parts into the entities, then the visibility, and sends the buffers last, so that a
// frame's vertices go out together. Hidden parts are copied as well, which lets fSetMode reveal
// them at once by changing a flag.
void tRTSCursorDisplay::fSubmit()
{
    const auto widen = [](Ekr::Math::tAabbf& box, const tVec3f& p)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            box.mMin[axis] = std::min(box.mMin[axis], p[axis]);
            box.mMax[axis] = std::max(box.mMax[axis], p[axis]);
        }
    };
    // Starts inside out, with the minimum above the maximum, so the first point widened into it
    // sets both ends.
    const Ekr::Math::tAabbf empty(tVec3f(1.0e10f), tVec3f(-1.0e10f));
    const auto lines = [&](Ekr::Gfx::tDebugLineEntity* entity, const tPart& part)
    {
        if (entity == nullptr)
        {
            return;
        }
        std::vector<Ekr::Gfx::tLineRenderable::tVertex> vertices(part.mVertices.size());
        Ekr::Math::tAabbf box = empty;
        for (std::size_t i = 0; i < vertices.size(); ++i)
        {
            const tVertex& from = part.mVertices[i];
            vertices[i] = {from.mPosition.x, from.mPosition.y, from.mPosition.z,
                           Ekr::Gfx::fPackDebugColour(from.mColour)};
            widen(box, from.mPosition);
        }
        // Without vertices the box would stay inside out, so it is collapsed to the origin
        // instead.
        if (vertices.empty())
        {
            widen(box, tVec3f(0.0f));
        }
        entity->fSetObjectSpaceBox(box);
        entity->fSetLines(vertices.data(), static_cast<u32>(vertices.size()), false);
        entity->mTint = part.mTint;
    };
    lines(mCursorLines.fGetRawPtr(), mCursor);
    lines(mOtherCursorLines.fGetRawPtr(), mOtherCursor);
    // Every quad part takes the rings' box (a default one when there are none).
    Ekr::Math::tAabbf ringBox(mRingBoundsMin, mRingBoundsMax);
    // Bounds still inside out mean that no ring quad has been added since fClearRings.
    if (mRingBoundsMin.x > mRingBoundsMax.x)
    {
        ringBox = Ekr::Math::tAabbf(tVec3f(-0.5f), tVec3f(0.5f));
    }
    const auto quads = [&](Ekr::Gfx::tQuadListEntity* entity, const tPart& part)
    {
        if (entity == nullptr)
        {
            return;
        }
        Ekr::Math::tAabbf box = ringBox;
        // Quads beyond the entity's capacity are dropped from the end of the part. With the
        // default segment counts a ring part with an inner arc holds 50 + 50 arc quads and 2 x 15
        // leg quads, 130 in all.
        const u32 count = std::min(part.fQuadCount(), Ekr::Gfx::tQuadListEntity::cMaxQuads);
        entity->fSetQuadCount(count);
        for (u32 i = 0; i < 4 * count; ++i)
        {
            const tVertex& from = part.mVertices[i];
            Ekr::Gfx::tQuadListEntity::tVertex& to = entity->fVertex(i);
            to = {from.mPosition.x, from.mPosition.y,
                  from.mPosition.z, Ekr::Gfx::fPackDebugColour(from.mColour),
                  from.mUv.x,       from.mUv.y};
            // The arrows lie outside the rings' box.
            widen(box, from.mPosition);
        }
        entity->fSetObjectSpaceBox(box);
        entity->fRebuildGeometry();
        entity->mTint = part.mTint;
    };
    quads(mArrowQuads.fGetRawPtr(), mArrows);
    quads(mRingQuads.fGetRawPtr(), mRangeRing);
    quads(mLegQuads.fGetRawPtr(), mRangeLegs);
    quads(mUpgradeQuads.fGetRawPtr(), mUpgradeRangeRing);
    fApplyVisibility();
    // What was written reaches the device for this frame's drawing.
    for (Ekr::Gfx::tGeometryBufferVRamAllocator* vertices :
         {mLineVertices.fGetRawPtr(), mQuadVertices.fGetRawPtr()})
    {
        if (vertices != nullptr)
        {
            vertices->fSendPendingWrites();
        }
    }
    for (Ekr::Gfx::tIndexBufferVRamAllocator* indices :
         {mLineIndices.fGetRawPtr(), mQuadIndices.fGetRawPtr()})
    {
        if (indices != nullptr)
        {
            indices->fSendPendingWrites();
        }
    }
}

// Alpha of the cursor circle at an angle from the forward axis, for angles from 0 to two pi;
// larger ones are not wrapped. The half facing away from forward is solid. From there the weight
// falls to 0 over 45 degrees: it is 1 at 90 degrees, 1 - 30/45 = 0.33 at 60 degrees, and 0 from 45
// degrees inward.
f32 tRTSCursorDisplay::fArcWeight(f32 angle) noexcept
{
    if (angle >= cPi * 0.5f && angle <= cPi * 1.5f)
    {
        return 1.0f;
    }
    if (angle < cPi * 0.5f)
    {
        return std::max(0.0f, 1.0f - (cPi * 0.5f - angle) / (cPi * 0.25f));
    }
    return std::max(0.0f, 1.0f - (angle - cPi * 1.5f) / (cPi * 0.25f));
}

// Mode 0 shows cursor, arrows and ring; 1 the ring alone; 3 cursor and ring; 4 the legs alone; 2
// none of them. The upgrade ring follows fShowUpgradeRangeRings instead, except that mode 2 also
// turns it off, and leaving mode 2 does not bring it back.
void tRTSCursorDisplay::fSetMode(s32 mode)
{
    mMode = mode;
    const bool cursor = mode == 0 || mode == 3;
    mCursor.mHidden = !cursor;
    // For a local player the other cursor's look stays hidden, as the constructor set it, whatever
    // the mode.
    if (mHasOtherCursor && !mLocal)
    {
        mOtherCursor.mHidden = !cursor;
    }
    mArrows.mHidden = mode != 0;
    mRangeRing.mHidden = !(mode == 0 || mode == 1 || mode == 3);
    mRangeLegs.mHidden = mode != 4;
    if (mode == 2)
    {
        mUpgradeRangeRing.mHidden = true;
    }
    fApplyVisibility();
    // The free cursor shows the panel of what it hovers; every other mode hides it.
    if (mHoverText && mode == 0)
    {
        mHoverText->fSetUnit(fHoverTextFace());
    }
    else if (mHoverText)
    {
        mHoverText->fHide();
    }
}

void tRTSCursorDisplay::fShowUpgradeRangeRings(bool show)
{
    mUpgradeRangeRing.mHidden = !show;
    fApplyVisibility();
}

// Carries the hidden flags over to the entities straight away, so a change of mode does not wait
// for the next fSubmit.
void tRTSCursorDisplay::fApplyVisibility()
{
    const auto apply = [](Ekr::Gfx::tRenderableEntity* entity, const tPart& part)
    {
        if (entity != nullptr)
        {
            entity->fSetFlags(Ekr::Gfx::tRenderableEntity::cFlagInvisible, part.mHidden);
        }
    };
    apply(mCursorLines.fGetRawPtr(), mCursor);
    apply(mOtherCursorLines.fGetRawPtr(), mOtherCursor);
    apply(mArrowQuads.fGetRawPtr(), mArrows);
    apply(mRingQuads.fGetRawPtr(), mRangeRing);
    apply(mLegQuads.fGetRawPtr(), mRangeLegs);
    apply(mUpgradeQuads.fGetRawPtr(), mUpgradeRangeRing);
}

// Appends 60 line segments of 6 degrees each, two vertices apiece, in the plane of the frame's x
// and z axes. It does not clear the part, so fUpdate can put a black and a white circle into the
// same one. The weight goes into each vertex's alpha, so the fade runs smoothly along a segment.
void tRTSCursorDisplay::fCircle(tPart& part, const tMat3f& frame, f32 radius, const tVec4f& colour) const
{
    const tVec3f centre = frame.fTranslation();
    const tVec3f side = frame.fXAxis();
    const tVec3f forward = frame.fZAxis();
    constexpr u32 cSegments = 60;
    tVec3f previous = centre + forward * radius;
    f32 previousWeight = fArcWeight(0.0f);
    for (u32 i = 0; i < cSegments; ++i)
    {
        const f32 angle = static_cast<f32>(i + 1) / static_cast<f32>(cSegments) * cTwoPi;
        const tVec3f point =
            centre + side * (std::sin(angle) * radius) + forward * (std::cos(angle) * radius);
        const f32 weight = fArcWeight(angle);
        part.mVertices.push_back(
            {previous, tVec4f(colour.x, colour.y, colour.z, colour.w * previousWeight), {}});
        part.mVertices.push_back({point, tVec4f(colour.x, colour.y, colour.z, colour.w * weight), {}});
        previous = point;
        previousWeight = weight;
    }
}

// Corners must come in the order near start, near end, far end, far start, to match the texture
// coordinates, where u runs along the strip and v across it. The bounds widened here are shared by
// rings, legs and upgrade rings, which is why fSubmit can give them all one box.
void tRTSCursorDisplay::fQuad(tPart& part, const tVec3f (&corners)[4], const tVec4f (&colours)[4], f32 u0,
                              f32 u1)
{
    const Ekr::Math::tVec2f uvs[4] = {{u0, 0.0f}, {u1, 0.0f}, {u1, 1.0f}, {u0, 1.0f}};
    for (u32 i = 0; i < 4; ++i)
    {
        part.mVertices.push_back({corners[i], colours[i], uvs[i]});
        for (int axis = 0; axis < 3; ++axis)
        {
            mRingBoundsMin[axis] = std::min(mRingBoundsMin[axis], corners[i][axis]);
            mRingBoundsMax[axis] = std::max(mRingBoundsMax[axis], corners[i][axis]);
        }
    }
}

void tRTSCursorDisplay::fBuildArrows(const tMat3f& frame, f32 unitRadius)
{
    mArrows.mVertices.clear();
    // The sine is lifted by 1 so that the pulse never pulls the arrows inside the offset. For a
    // unit of radius 2 with the default settings, phase 0 gives (0 + 1) x 0.7 + 0.25 + 2 = 2.95,
    // and phase 0.25 gives 3.65.
    const f32 d = (std::sin(mArrowPhase * cTwoPi * gArrowPulseFreq.mValue) + 1.0f) * gArrowPulseMag.mValue +
                  gArrowOffset.mValue + unitRadius;
    const tVec3f centre = frame.fTranslation();
    const tVec3f side = frame.fXAxis();
    const tVec3f halfWidth = frame.fZAxis() * (gArrowWidth.mValue * 0.5f);
    const tVec4f colours[4] = {cWhite, cWhite, cWhite, cWhite};
    for (const f32 sign : {1.0f, -1.0f})
    {
        const tVec3f inner = centre + side * (sign * d);
        const tVec3f outer = inner + side * (sign * gArrowLength.mValue);
        // The texture's far edge (v = 1) at the inner end: the arrow points at the unit.
        const tVec3f corners[4] = {outer - halfWidth, outer + halfWidth, inner + halfWidth,
                                   inner - halfWidth};
        const Ekr::Math::tVec2f uvs[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
        for (u32 i = 0; i < 4; ++i)
        {
            // The vertices are added directly and not through fQuad. The ring bounds outlive a
            // frame, and arrows widened into them each frame would stay there until the rings were
            // next cleared.
            mArrows.mVertices.push_back({corners[i], colours[i], uvs[i]});
        }
    }
}

// Drops a point onto the ground below or above it, and returns it unchanged when the unit is in no
// scene or the ray meets nothing.
tVec3f tRTSCursorDisplay::fSnap(const tUnitLogic& unit, const tVec3f& point) const
{
    const Ekr::tEntity* const owner = unit.fOwnerEntity();
    const Ekr::tSceneGraph* const scene = owner != nullptr ? owner->fSceneGraph() : nullptr;
    if (scene == nullptr)
    {
        return point;
    }
    Ekr::Math::tRayf ray;
    // The ray runs from 30 above the point to 120 below it. For a point at height 10 it starts at
    // 40; a hit at fraction 0.2 lies at 40 - 150 x 0.2 = 10, and the default terrain offset raises
    // the result to 10.1.
    ray.mOrigin = point + tVec3f(0.0f, 30.0f, 0.0f);
    ray.mExtent = tVec3f(0.0f, -150.0f, 0.0f);
    tTerrainVisitor visitor;
    visitor.mUnit = owner;
    // Bounded by the number of sets the scene really has, so a scene with fewer than two is
    // searched as far as it goes.
    for (u32 i = gUseTerrainIndex ? 1u : 0u; i < std::min(2u, scene->fSpatialSetCount()); ++i)
    {
        Ekr::fRaySearchSet(*scene, ray, visitor, i);
    }
    if (visitor.mFraction > 1.0f)
    {
        return point;
    }
    const f32 height = ray.mOrigin.y + ray.mExtent.y * visitor.mFraction + gTerrainOffset.mValue;
    tVec3f snapped = point;
    // With the clamp on, ground below the point does not pull it down; the point can only be
    // raised.
    snapped.y = gClampAbove && height < point.y ? point.y : height;
    return snapped;
}

// Lays a strip of quads along an arc around the unit. Each corner is snapped to the ground by
// itself, so the strip follows slopes both along and across its width.
void tRTSCursorDisplay::fRingArc(tPart& part, const tUnitLogic& unit, f32 radius, f32 start, f32 length,
                                 const tVec3f& colour)
{
    const s32 segments = std::max(1, gRingSegments.mValue);
    const tVec3f centre = unit.fOwnerEntity() != nullptr ? unit.fOwnerEntity()->fGetPosition() : tVec3f(0.0f);
    const f32 halfWidth = gRingWidth.mValue * 0.5f;
    const tVec4f rgba(colour.x, colour.y, colour.z, 1.0f);
    const tVec4f colours[4] = {rgba, rgba, rgba, rgba};
    for (s32 k = 0; k < segments; ++k)
    {
        // Both ends are computed from the index, not by adding up steps. The end of one segment is
        // then the same number as the start of the next, and the strip has no cracks.
        const f32 a0 = start + static_cast<f32>(k) * length / static_cast<f32>(segments);
        const f32 a1 = start + static_cast<f32>(k + 1) * length / static_cast<f32>(segments);
        // Yaw 0 points along +z and grows toward +x, the same convention fLeg uses, so the legs
        // meet the ends of the arcs.
        const tVec3f d0(std::sin(a0), 0.0f, std::cos(a0));
        const tVec3f d1(std::sin(a1), 0.0f, std::cos(a1));
        const tVec3f corners[4] = {
            fSnap(unit, centre + d0 * (radius - halfWidth)), fSnap(unit, centre + d1 * (radius - halfWidth)),
            fSnap(unit, centre + d1 * (radius + halfWidth)), fSnap(unit, centre + d0 * (radius + halfWidth))};
        // One height for each segment, taken at its inner starting corner. Calls append, so the
        // order of the arcs in fBuildRings is also the order of the heights in the profile.
        mRingHeights.push_back(corners[0].y);
        fQuad(part, corners, colours, static_cast<f32>(k) / static_cast<f32>(segments),
              static_cast<f32>(k + 1) / static_cast<f32>(segments));
    }
}

// Lays a straight strip from the fade start out to the given range at one yaw, closing a side of
// the arc.
void tRTSCursorDisplay::fLeg(tPart& part, const tUnitLogic& unit, f32 angle, f32 to, const tVec3f& colour)
{
    const s32 segments = std::max(1, gLegSegments.mValue);
    const tVec3f centre = unit.fOwnerEntity() != nullptr ? unit.fOwnerEntity()->fGetPosition() : tVec3f(0.0f);
    const tVec3f along(std::sin(angle), 0.0f, std::cos(angle));
    // The direction turned a quarter turn in the ground plane and scaled to half the strip's
    // width.
    const tVec3f across = tVec3f(along.z, 0.0f, -along.x) * (gRingWidth.mValue * 0.5f);
    const f32 from = gFadeStart.mValue;
    const f32 fade = gFadeDist.mValue;
    // Measures from the start of the leg, not from the unit. With the defaults and a range of 18,
    // the 15 segments are 1 long each, so alpha is 0.2 after the first and reaches 1 after the
    // fifth. A fade distance of 0 would divide by zero, so it means fully opaque.
    const auto alphaAt = [&](f32 t) { return fade > 0.0f ? std::min(1.0f, t / fade) : 1.0f; };
    for (s32 k = 0; k < segments; ++k)
    {
        const f32 t0 = (to - from) * static_cast<f32>(k) / static_cast<f32>(segments);
        const f32 t1 = (to - from) * static_cast<f32>(k + 1) / static_cast<f32>(segments);
        const tVec3f p0 = centre + along * (from + t0);
        const tVec3f p1 = centre + along * (from + t1);
        const tVec3f corners[4] = {fSnap(unit, p0 - across), fSnap(unit, p1 - across),
                                   fSnap(unit, p1 + across), fSnap(unit, p0 + across)};
        mLegHeights.push_back(corners[0].y);
        const tVec4f c0(colour.x, colour.y, colour.z, alphaAt(t0));
        const tVec4f c1(colour.x, colour.y, colour.z, alphaAt(t1));
        const tVec4f colours[4] = {c0, c1, c1, c0};
        fQuad(part, corners, colours, static_cast<f32>(k) / static_cast<f32>(segments),
              static_cast<f32>(k + 1) / static_cast<f32>(segments));
    }
}

// Empties the ring parts and turns the bounds inside out, the state fSubmit recognises as no
// rings. An empty ring part also makes fUpdate build anew the next time rings are wanted.
void tRTSCursorDisplay::fClearRings()
{
    mRangeRing.mVertices.clear();
    mRangeLegs.mVertices.clear();
    mUpgradeRangeRing.mVertices.clear();
    mRingBoundsMin = tVec3f(1.0e10f);
    mRingBoundsMax = tVec3f(-1.0e10f);
}

// Leaves both ranges untouched when the unit has no turret logic, no weapon in its first slot, or
// no upgrade to preview. The caller must therefore fill them beforehand; fUpdate puts in the
// present ranges, and the upgrade ring then lies on the ordinary one.
void tRTSCursorDisplay::fUpgradedRanges(const tUnitLogic& unit, f32& inner, f32& outer)
{
    const tTurretLogic* const turret = Ekr::fLogicCast<tTurretLogic>(const_cast<tUnitLogic*>(&unit));
    const tWeaponStation* const station =
        unit.fWeaponStationCount() != 0 ? unit.fWeaponStationPtr(0) : nullptr;
    const tWeaponBank* const bank =
        station != nullptr && station->fBankCount() != 0 ? station->fBankPtr(0) : nullptr;
    const tWeapon* const weapon =
        bank != nullptr && bank->fWeaponCount() != 0 ? bank->fWeaponPtr(0) : nullptr;
    if (turret == nullptr || weapon == nullptr)
    {
        return;
    }
    // The next upgrade applied to a copy of the weapon's overrides, the weapon left as it is.
    tWeaponOverrides upgraded = weapon->fOverrides();
    if (!turret->fPreviewUpgrade(upgraded, cRangeUpgradeTrack))
    {
        return;
    }
    // An upgrade may replace the weapon's whole description, so the ranges are asked of the
    // replacement if there is one, with the upgraded overrides applied in either case.
    const tWeaponDesc& desc = upgraded.mDescOverride ? *upgraded.mDescOverride : weapon->fDesc();
    inner = desc.fMinRange(&upgraded);
    outer = desc.fMaxRange(&upgraded);
}

// Rebuilds all ring geometry along with the arc and the heights that fUpdate passes to the weapon
// station afterwards.
void tRTSCursorDisplay::fBuildRings(tUnitLogic& unit, f32 inner, f32 outer, f32 upgradedInner,
                                    f32 upgradedOuter)
{
    fClearRings();
    mRingHeights.clear();
    mLegHeights.clear();
    ++mRingBuilds;
    const tVec3f colour = fColour3(gQuadColourValue);
    const tVec3f upgrade = fColour3(gUpgradeQuadColourValue);
    const tTurretLogic* const turret = Ekr::fLogicCast<tTurretLogic>(&unit);
    // Without a facing there are no sides to bound, so the outer range is drawn as a full circle,
    // with no legs and no inner arc.
    if (turret == nullptr || unit.fFacingIndex() == -1)
    {
        mArcStart = 0.0f;
        mArcLength = cTwoPi;
        fRingArc(mRangeRing, unit, outer, 0.0f, cTwoPi, colour);
        fRingArc(mUpgradeRangeRing, unit, upgradedOuter, 0.0f, cTwoPi, upgrade);
        if (turret != nullptr)
        {
            const f32 height = unit.fOwnerEntity() != nullptr ? unit.fOwnerEntity()->fGetPosition().y : 0.0f;
            // Replaces the heights the two arcs have just pushed with a level profile at the
            // unit's own height, one entry more than there are segments: 51 by default.
            mRingHeights.assign(static_cast<std::size_t>(std::max(1, gRingSegments.mValue)) + 1, height);
        }
        return;
    }
    mArcStart = turret->fConstraintStartYaw();
    mArcLength = turret->fConstraintWidth();
    if (inner != cNoRange)
    {
        fRingArc(mRangeRing, unit, inner, mArcStart, mArcLength, colour);
        fRingArc(mUpgradeRangeRing, unit, upgradedInner, mArcStart, mArcLength, upgrade);
    }
    fRingArc(mRangeRing, unit, outer, mArcStart, mArcLength, colour);
    fRingArc(mUpgradeRangeRing, unit, upgradedOuter, mArcStart, mArcLength, upgrade);
    for (const f32 angle : {mArcStart, mArcStart + mArcLength})
    {
        fLeg(mRangeRing, unit, angle, outer, colour);
        // The legs are built twice, once in the ring part to close its outline and once in a part
        // of their own, because mode 4 shows the legs while the ring is hidden.
        fLeg(mRangeLegs, unit, angle, outer, colour);
        fLeg(mUpgradeRangeRing, unit, angle, upgradedOuter, upgrade);
    }
}

// The order matters here: the hover link is set before the panel reads it, the geometry is built
// before the fades that depend on the target alpha, and fSubmit comes last. The target is the ring
// alpha to move toward, and 0 means the plain cursor should return.
void tRTSCursorDisplay::fUpdate(f32 dt, const tMat3f& frame, f32 radius, Ekr::tEntity* hovered,
                                bool keyboardMouse, bool hoverText)
{
    tUnitLogic* const unit = hovered != nullptr ? tUnitLogic::fFromEntity(hovered) : nullptr;
    // The panel shows the unit where it may: in a local player's own view (not a virtual one).
    const Ekr::tUser* const user = mPlayer != nullptr ? mPlayer->fUser() : nullptr;
    const bool panel =
        hoverText && unit != nullptr && mLocal && user != nullptr && !user->fIsViewportVirtual();
    mHoverTextUnit.fReset(panel ? hovered : nullptr);
    if (mHoverText)
    {
        mHoverText->fSetUnit(fHoverTextFace());
    }
    const bool gamepad = !keyboardMouse;
    const tVec4f& other = mCoOp ? cCoOpGreen : cVersusRed;
    mCursor.mVertices.clear();
    mOtherCursor.mVertices.clear();
    f32 target = 0.0f;
    if (unit != nullptr)
    {
        mArrowPhase += dt;
        // One unit of phase is a full sine at the default frequency, so taking off 1 does not move
        // the arrows. The loop also covers a frame longer than one unit.
        while (mArrowPhase >= 1.0f)
        {
            mArrowPhase -= 1.0f;
        }
        // Keeps the cursor frame's axes but moves to the unit, so the circle's solid half still
        // faces the same way as the free cursor's.
        tMat3f at = frame;
        at.fSetTranslation(hovered->fGetPosition());
        const f32 unitRadius = unit->fSelectionRadius();
        // The panel stands on the unit's near side, toward the camera.
        if (mHoverText)
        {
            mHoverText->fMoveTo(hovered->fGetPosition() - frame.fZAxis() * unitRadius);
        }
        if (gamepad)
        {
            fCircle(mCursor, at, unitRadius, cWhite);
        }
        if (mHasOtherCursor)
        {
            fCircle(mOtherCursor, at, unitRadius, other);
        }
        if (mLocal)
        {
            // A mouse gets neither circle nor arrows, but the rings below are built for it all the
            // same.
            if (gamepad)
            {
                fBuildArrows(at, unitRadius);
            }
            else
            {
                mArrows.mVertices.clear();
            }
            const tTurretLogic* const turret = Ekr::fLogicCast<tTurretLogic>(unit);
            const f32 outer = unit->fOuterRange();
            // No turret logic, yaw adjustment turned off, or an outer range of practically zero:
            // there is nothing to ring.
            if (turret == nullptr || turret->mDisableYawConstraintAdjust || std::fabs(outer) <= 1e-5f)
            {
                fClearRings();
                target = 0.0f;
            }
            else
            {
                target = fRangeRingTint().w;
                // A turn to a new facing moves the arc. A facing of -1 does not ask for a rebuild
                // by itself, since it has no arc to move.
                if (unit->fFacingIndex() != -1 && unit->fFacingIndex() != mLastFacing)
                {
                    mRebuild = true;
                }
                if (mRebuild || mRangeRing.mVertices.empty())
                {
                    mRebuild = false;
                    mLastFacing = unit->fFacingIndex();
                    const f32 inner = unit->fInnerRange();
                    // Preset because fUpgradedRanges may leave them as they are.
                    f32 upgradedInner = inner;
                    f32 upgradedOuter = outer;
                    fUpgradedRanges(*unit, upgradedInner, upgradedOuter);
                    fBuildRings(*unit, inner, outer, upgradedInner, upgradedOuter);
                    // The station samples the rings' ground heights along the arc.
                    if (unit->fWeaponStationCount() != 0)
                    {
                        // Has to follow fBuildRings, which fills the arc and both height lists. It
                        // is called only on a rebuild, since the profile does not change in
                        // between.
                        unit->fWeaponStationPtr(0)->fSetRangeProfile(mArcStart, mArcLength, mRingHeights,
                                                                     mLegHeights);
                    }
                }
            }
            // The rings stay built and merely fade out, so they can fade in again without new ray
            // casts once the station stops holding its fire.
            if (unit->fWeaponStationCount() != 0 && fHoldsFire(*unit->fWeaponStationPtr(0)))
            {
                target = 0.0f;
            }
        }
    }
    else
    {
        if (gamepad)
        {
            fCircle(mCursor, frame, 0.5f, cBlack);
            fCircle(mCursor, frame, radius, cWhite);
        }
        if (mHasOtherCursor)
        {
            fCircle(mOtherCursor, frame, 0.5f, cBlack);
            fCircle(mOtherCursor, frame, radius, other);
        }
        fClearRings();
        mArrows.mVertices.clear();
        target = 0.0f;
    }
    // Leaves before the fades: the ring alpha and the tints set below apply only to a local
    // player's display.
    if (!mLocal)
    {
        fSubmit();
        return;
    }
    const tVec4f& ring = fRangeRingTint();
    const tVec4f& cursor = fCursorTint();
    // With the default share of 0.25 and a target of 0.146, the alpha goes from 0 to 0.0365 and
    // then to about 0.064. It keeps moving after the rings are cleared, because the cursor's
    // return is timed by it.
    mRingAlpha += (target - mRingAlpha) * gFadeLerp.mValue;
    // A ring tint of alpha 0 shows no rings, so the cursor keeps its own alpha.
    const f32 cursorAlpha =
        target > 0.0f ? 0.0f : (ring.w > 0.0f ? (ring.w - mRingAlpha) / ring.w * cursor.w : cursor.w);
    const tVec4f ringTint(ring.x, ring.y, ring.z, mRingAlpha);
    mRangeRing.mTint = mRangeLegs.mTint = mUpgradeRangeRing.mTint = mArrows.mTint = ringTint;
    mCursor.mTint = tVec4f(cursor.x, cursor.y, cursor.z, cursorAlpha);
    fSubmit();
}

// Offers the shared tints to scripts as static functions on a class that scripts cannot construct.
// The leading plus turns each lambda into a plain function pointer. The brightness forms set red,
// green and blue to one value, and a ring alpha of 0 switches the rings off.
void tRTSCursorDisplay::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    Ekr::tScriptClass<tRTSCursorDisplay, Ekr::tScriptNoConstructor<tRTSCursorDisplay>> display(vm.fVm());
    display.fStaticFunc(
        "SetRTSCursorBrightnessAndAlpha",
        +[](f32 brightness, f32 alpha)
        { fCursorTint() = tVec4f(brightness, brightness, brightness, alpha); });
    display.fStaticFunc(
        "SetRangeRingBrightnessAndAlpha",
        +[](f32 brightness, f32 alpha)
        { fRangeRingTint() = tVec4f(brightness, brightness, brightness, alpha); });
    display.fStaticFunc(
        "SetRTSCursorTint", +[](f32 r, f32 g, f32 b, f32 a) { fCursorTint() = tVec4f(r, g, b, a); });
    display.fStaticFunc(
        "SetRangeRingTint", +[](f32 r, f32 g, f32 b, f32 a) { fRangeRingTint() = tVec4f(r, g, b, a); });
    vm.fRootTable().fBind("RTSCursorDisplay", display);
}
} // namespace Gav
