/*
 * Sorts the meshes below an owner entity, builds the grids that break them up, and switches
 * between the intact and the broken look. Spawning does the set-up in a fixed order: gather, make
 * the grids, build them all, link them, set visibility, then join the think list. From then on the
 * think step drives the grids, and the queries add up or pass on what the grids report. The class
 * of drawn meshes is process-wide state and has to be set before a breakable spawns for such
 * meshes to be sorted.
 */
#include "engine/scene/breakables/tUberBreakableLogic.hpp"

#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/scene/breakables/t3dGridEntity.hpp"
#include "engine/scene/shapes/tMeshEntity.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Ekr
{
namespace
{
// Seconds each piece of the debug display stays shown.
constexpr f32 cDebugPieceSeconds = 5.f;

// The index of the mask's highest set bit; -1 for no bit.
s32 fHighestBit(u16 mask)
{
    // Higher bits overwrite lower ones, so mask 0x6 gives 2.
    s32 bit = -1;
    for (s32 i = 0; i < 16; ++i)
    {
        if ((mask & (1u << i)) != 0)
        {
            bit = i;
        }
    }
    return bit;
}

// Kept as an address and compared through `fQueryDerived`, so the token must outlive its use here.
// While it is null, drawn meshes are neither sorted nor shown or hidden by a breakable.
const tLogicClassToken* gDrawnMeshClass = nullptr;

// A drawn mesh of a scene file (the class the graphics set up), or null.
Gfx::tRenderableEntity* fDrawnMesh(tEntity* entity)
{
    if (entity == nullptr || gDrawnMeshClass == nullptr || entity->fQueryDerived(*gDrawnMeshClass) == nullptr)
    {
        return nullptr;
    }
    return fLogicCast<Gfx::tRenderableEntity>(entity);
}

// The state mask of a mesh below a breakable: the static geometry's or a drawn mesh's.
tStateableEntity* fStateMesh(tEntity& entity)
{
    if (auto* mesh = fLogicCast<tMeshEntity>(&entity))
    {
        return mesh;
    }
    return fDrawnMesh(&entity);
}

void fSetMeshShown(tEntity* entity, bool show)
{
    // The two mesh kinds have separate hidden flags, so the kind decides which one is set. An
    // entity that is neither is left alone.
    if (auto* mesh = fLogicCast<tMeshEntity>(entity))
    {
        mesh->fSetFlags(tMeshEntity::cFlagHidden, !show);
    }
    else if (Gfx::tRenderableEntity* drawn = fDrawnMesh(entity))
    {
        drawn->fSetFlags(Gfx::tRenderableEntity::cFlagHidden, !show);
    }
}

std::string fScriptGet(const tStringPtr& name)
{
    // A `std::string` must not be made from a null pointer, so a null name reaches the scripts as
    // an empty string.
    return name.fNull() ? std::string() : std::string(name.fCStr());
}
// The getter and setter pairs from here on convert between the logic's `tStringPtr` names and the
// `std::string` values of the script properties bound in `fExportScriptInterface`.
std::string fDestroyEffectGet(tUberBreakableLogic& logic)
{
    return fScriptGet(logic.fDestroyEffect());
}
void fDestroyEffectSet(tUberBreakableLogic& logic, const std::string& name)
{
    logic.fSetDestroyEffect(tStringPtr(name));
}
std::string fClumpDestroyEffectGet(tUberBreakableLogic& logic)
{
    return fScriptGet(logic.fClumpDestroyEffect());
}
void fClumpDestroyEffectSet(tUberBreakableLogic& logic, const std::string& name)
{
    logic.fSetClumpDestroyEffect(tStringPtr(name));
}
std::string fPieceDestroyEffectGet(tUberBreakableLogic& logic)
{
    return fScriptGet(logic.fPieceDestroyEffect());
}
void fPieceDestroyEffectSet(tUberBreakableLogic& logic, const std::string& name)
{
    logic.fSetPieceDestroyEffect(tStringPtr(name));
}
} // namespace

tDevVarBool gUberBreakableRenderPieces("Debug_UberBreakable_RenderPieces", false);

const tLogicClassToken tUberBreakableLogic::cClassToken{"tUberBreakableLogic"};

tUberBreakableLogic::tUberBreakableLogic()
    : mDebugStamp(Time::fAddSeconds(Time::fGetStamp(), -1e10f)), mEffects(tUberBreakableEffects::fCreate())
{
}

tUberBreakableLogic::~tUberBreakableLogic() = default;

tLogic* tUberBreakableLogic::fQueryDerived(const tLogicClassToken& token)
{
    // Tokens are told apart by address, not by name; an unknown one is passed to the base class.
    return &token == &cClassToken ? this : tLogic::fQueryDerived(token);
}

void tUberBreakableLogic::fSetDrawnMeshClass(const tLogicClassToken* token) noexcept
{
    gDrawnMeshClass = token;
}

// Walks the tree depth first, a parent before its children. Fragments are held by counted pointers
// and the other meshes by weak ones, so those may disappear while the breakable lives.
void tUberBreakableLogic::fGather(tEntity& entity, tGrowableArray<tEntity*>& markers)
{
    // Skips the nested breakable's whole subtree, grid volumes included. The owner is exempt
    // because it carries this very logic; without that test the walk would end at its first
    // entity.
    if (&entity != fOwnerEntity() && fLogicCast<tUberBreakableLogic>(entity.fLogic()) != nullptr)
    {
        return;
    }
    if (fLogicCast<t3dGridEntity>(&entity) != nullptr)
    {
        markers.fPushBack(&entity);
    }
    else if (tStateableEntity* mesh = fStateMesh(entity))
    {
        // The highest state wins: mask 0x5 has bits 0 and 2 and counts as intact-only. A mesh with
        // no bit, or with one above 3, goes in no list, so its visibility is never touched here.
        switch (fHighestBit(mesh->fStateMask()))
        {
            case 0:
                mFragments.fPushBack(tBreakableFragmentPtr(new tBreakableFragment(mesh)));
                break;
            case 1:
                mBrokenOnly.fPushBack(tEntityWeakPtr(mesh));
                break;
            case 2:
                mIntactOnly.fPushBack(tEntityWeakPtr(mesh));
                break;
            case 3:
                mPermanent.fPushBack(tEntityWeakPtr(mesh));
                break;
            default:
                break;
        }
    }
    for (u32 i = 0; i < entity.fChildCount(); ++i)
    {
        fGather(*entity.fChild(i), markers);
    }
}

void tUberBreakableLogic::fOnSpawn()
{
    tLogic::fOnSpawn();
    tEntity* owner = fOwnerEntity();
    if (owner == nullptr)
    {
        return;
    }
    // The tags are added before the grids are built because the pieces take over the owner's tags
    // that the mask lets through.
    owner->fAddGameTags(tUberBreakableSettings::fInstance().mOwnerSpawnTags);

    tGrowableArray<tEntity*> markers;
    // Gathering comes before any build, so the walk does not meet the pieces that the grids hang
    // below the owner.
    fGather(*owner, markers);

    const Math::tAabbf unitCube(Math::tVec3f(-1.f), Math::tVec3f(1.f));
    if (markers.fCount() != 0)
    {
        const Math::tMat3f worldToOwner = owner->fWorldToObject();
        for (u32 i = 0; i < markers.fCount(); ++i)
        {
            const auto* marker = fLogicCast<t3dGridEntity>(markers[i]);
            // Maps the cube from marker space through the world into the owner's frame. The cube
            // runs from -1 to 1, so a marker scale of 2 makes a box 4 wide. The result is aligned
            // to the owner's axes even when the marker is turned.
            const Math::tAabbf box = unitCube.fTransform(worldToOwner * marker->fGetMatrix());
            mGrids.fPushBack(
                tUberBreakableGridPtr(new tUberBreakableGrid(owner, box, marker->fCellCounts())));
        }
    }
    else
    {
        const Math::tAabbf box = owner->fCombinedObjectSpaceBox();
        // An owner without geometry has no valid box; zero counts then give a grid without cells.
        const Math::tVec3u counts = box.fIsValid() ? Math::tVec3u(1, 1, 1) : Math::tVec3u(0, 0, 0);
        mGrids.fPushBack(tUberBreakableGridPtr(new tUberBreakableGrid(owner, box, counts)));
    }
    for (u32 i = 0; i < mGrids.fCount(); ++i)
    {
        mGrids[i]->fBuild(mFragments);
    }
    // A separate loop, since a grid's probes look for pieces of the other grids, including those
    // built after it.
    for (u32 i = 0; i < mGrids.fCount(); ++i)
    {
        mGrids[i]->fLinkAcrossGrids(mGrids);
    }

    // With no intact-only or permanent mesh, nothing would be visible before the first break, so
    // the fragments and broken-only meshes are shown from the start.
    const bool brokenLookOnly = mIntactOnly.fCount() == 0 && mPermanent.fCount() == 0;
    fShow(mIntactOnly, true);
    fShow(mPermanent, true);
    fShowFragments(brokenLookOnly);
    fShow(mBrokenOnly, brokenLookOnly);
    // A pause mask of 0 means running, so this call puts the logic in the think list.
    fOnPause(0);
}

void tUberBreakableLogic::fOnDelete()
{
    mFragments.fSetCount(0);
    for (u32 i = 0; i < mGrids.fCount(); ++i)
    {
        // Emptying `mGrids` alone might not end a grid, because `fThinkST` holds its own reference
        // during an update. Destroying the pieces first makes the grid let go of the owner in any
        // case.
        mGrids[i]->fDestroyPieces();
    }
    mGrids.fSetCount(0);
    tLogic::fOnDelete();
}

void tUberBreakableLogic::fOnPause(u32 pauseMask)
{
    fRunListInsertOrRemove(cRunListThinkST, pauseMask != 0);
}

void tUberBreakableLogic::fThinkST(f32 step)
{
    fStepDebugDisplay();
    // Keeps this logic alive to the end of the loop, even if an update drops the last other
    // reference. The local grid pointer does the same for the grid, and the count is read anew
    // each round, so the loop stops if `fOnDelete` empties the array.
    const tRefCounterPtr<tLogic> keep(this);
    for (u32 i = 0; i < mGrids.fCount(); ++i)
    {
        const tUberBreakableGridPtr grid = mGrids[i];
        grid->fUpdate(step);
    }
}

void tUberBreakableLogic::fStepDebugDisplay()
{
    // The index test also covers a breakable without grids.
    if (!gUberBreakableRenderPieces.mValue || mDebugGrid >= mGrids.fCount())
    {
        return;
    }
    // With timing off the elapsed seconds are not refreshed, so after a step has set them to 0 the
    // display stays on its piece.
    if (mDebugTiming != 0)
    {
        mDebugSeconds = Time::fStampDeltaSeconds(mDebugStamp, Time::fGetStamp());
    }
    if (mDebugSeconds > cDebugPieceSeconds)
    {
        // True means the grid's cursor wrapped, so the display moves to the next grid, and from
        // the last one back to the first.
        if (mGrids[mDebugGrid]->fStepDebugPiece())
        {
            mDebugGrid = mDebugGrid + 1 < mGrids.fCount() ? mDebugGrid + 1 : 0;
        }
        mDebugStamp = Time::fGetStamp();
        mDebugSeconds = 0.f;
    }
    mGrids[mDebugGrid]->fDrawDebugPiece();
}

void tUberBreakableLogic::fShow(tGrowableArray<tEntityWeakPtr>& meshes, bool show)
{
    for (u32 i = 0; i < meshes.fCount(); ++i)
    {
        fSetMeshShown(meshes[i].fGetEntity(), show);
    }
}

void tUberBreakableLogic::fShowFragments(bool show)
{
    for (u32 i = 0; i < mFragments.fCount(); ++i)
    {
        fSetMeshShown(mFragments[i]->fMesh(), show);
    }
}

void tUberBreakableLogic::fEnterBrokenState()
{
    if (mBroken != 0)
    {
        return;
    }
    // Nothing here sets this back, so the switch happens once. Permanent meshes keep their state.
    mBroken = 1;
    fShow(mIntactOnly, false);
    fShowFragments(true);
    fShow(mBrokenOnly, true);
}

f32 tUberBreakableLogic::fBrokenFraction(bool countUnsupported) const
{
    u32 broken = 0;
    u32 total = 0;
    for (u32 i = 0; i < mGrids.fCount(); ++i)
    {
        mGrids[i]->fCountBrokenPieces(broken, total, countUnsupported);
    }
    // Cells are summed over the grids before dividing, so larger grids weigh more: 1 of 1 and 0 of
    // 3 give 0.25, not 0.5. The zero test avoids a division by zero.
    return total == 0 ? 0.f : static_cast<f32>(broken) / static_cast<f32>(total);
}

Math::tObbf tUberBreakableLogic::fWorldBox() const
{
    // Starting from a point at zero keeps the owner's origin inside: bounds from 2 to 4 on x give
    // a box from 0 to 4.
    Math::tAabbf box(Math::tVec3f(0.f), Math::tVec3f(0.f));
    for (u32 i = 0; i < mGrids.fCount(); ++i)
    {
        box.fGrow(mGrids[i]->fBounds().mMin);
        box.fGrow(mGrids[i]->fBounds().mMax);
    }
    const Math::tMat3f w = fOwnerEntity() != nullptr ? fOwnerEntity()->fGetMatrix() : Math::tMat3f::cIdentity;
    Math::tObbf result;
    result.mCenter = w.fXformPoint(box.fComputeCenter());
    const Math::tVec3f size = box.fComputeDiagonal();
    for (int i = 0; i < 3; ++i)
    {
        const Math::tVec3f column = w.fColumn(i);
        const f32 length = column.fLength();
        // The column's length is the owner's scale on that axis. It is taken out of the axis and
        // put into the extent: size 4 at scale 3 gives a half extent of 6. A nearly zero column is
        // kept as it is, to avoid dividing by almost nothing.
        result.mAxes[i] = length > 0.000001f ? column / length : column;
        result.mExtents[i] = 0.5f * size[i] * length;
    }
    return result;
}

// Appends to `out` without clearing it, so a caller can gather several breakables in one array.
void tUberBreakableLogic::fCollectGonePieces(const Math::tSpheref& sphere,
                                             tGrowableArray<tUberBreakablePiece*>& out) const
{
    for (u32 i = 0; i < mGrids.fCount(); ++i)
    {
        mGrids[i]->fCollectBrokenPieces(sphere, out);
    }
}

void tUberBreakableLogic::fExportScriptInterface(tScriptVm& vm)
{
    vm.fRootTable().fBind(
        "UberBreakableLogic",
        tScriptDerivedClass<tUberBreakableLogic, tLogic, tScriptCountedAlloc<tUberBreakableLogic>>(vm.fVm())
            .fProp("OnDestroyEffect", &fDestroyEffectGet, &fDestroyEffectSet)
            .fProp("OnClumpDestroyEffect", &fClumpDestroyEffectGet, &fClumpDestroyEffectSet)
            .fProp("OnPieceDestroyEffect", &fPieceDestroyEffectGet, &fPieceDestroyEffectSet));
}

void tUberBreakableLogic::fRegisterScriptExporter() noexcept
{
    // Only stores the function; the class is bound when the exporter is run with a VM.
    tScriptVm::fSetEngineExporter(tScriptVm::cExportUberBreakableLogic, &fExportScriptInterface);
}
} // namespace Ekr
