/*
 * Splits a breakable object's box into cells, makes a piece entity for each, shares the object's
 * fragments among them and looks after the pieces until they are removed. Building makes and links
 * all cells before handing out fragments, and removes the pieces left empty last; linking to other
 * grids is a separate step. The slots hold weak references and keep their index when a piece goes,
 * so every pass has to expect empty ones. The count of cells emptied at build lets later counts
 * tell them from pieces that broke.
 */
#include "engine/scene/breakables/tUberBreakableGrid.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/scene/breakables/tUberBreakableEffects.hpp"
#include "engine/scene/breakables/tUberBreakableLogic.hpp"
#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"

namespace Ekr
{
namespace
{
// The cell's extent along one axis: lo + d (k / n) to lo + d (1 / n + k / n), both fractions
// formed in single precision.
void fCellRange(f32 lo, f32 hi, u32 n, u32 k, f32& outMin, f32& outMax)
{
    // For 0 to 10 in 4 cells, cell 1 has both fractions at 0.25 and spans 2.5 to 5. The caller has
    // already turned away a count of zero, so the divisions are defined.
    const f32 d = hi - lo;
    const f32 step = 1.f / static_cast<f32>(n);
    const f32 at = static_cast<f32>(k) / static_cast<f32>(n);
    outMin = lo + d * at;
    outMax = lo + d * (step + at);
}
} // namespace

tUberBreakableSettings& tUberBreakableSettings::fInstance() noexcept
{
    // Made on the first call and shared by all grids. The building steps read it as they run, so a
    // change affects only grids built afterwards.
    static tUberBreakableSettings settings;
    return settings;
}

const tLogicClassToken tUberBreakablePieceLogic::cClassToken{"tUberBreakablePieceLogic"};

tLogic* tUberBreakablePieceLogic::fQueryDerived(const tLogicClassToken& token)
{
    // Tokens are compared by address, so the name in the token plays no part in the match.
    return &token == &cClassToken ? this : tLogic::fQueryDerived(token);
}

// The box is in the owner's space. No pieces exist until fBuild runs.
tUberBreakableGrid::tUberBreakableGrid(tEntity* owner, const Math::tAabbf& ownerBox,
                                       const Math::tVec3u& cellCounts)
    : mOwner(owner), mBounds(ownerBox), mCellCounts(cellCounts)
{
}

tUberBreakableGrid::~tUberBreakableGrid() = default;

tUberBreakablePiece* tUberBreakableGrid::fPiece(u32 index) const noexcept
{
    // An index out of range and a slot whose piece has gone both give null, so callers need only
    // one check.
    return index < mPieces.fCount() ? fLogicCast<tUberBreakablePiece>(mPieces[index].fGet()) : nullptr;
}

void tUberBreakableGrid::fBuild(const tGrowableArray<tBreakableFragmentPtr>& fragments)
{
    // The order matters. Links are looked up by cell index, so all cells must exist first, and a
    // piece can be judged empty only after the fragments are handed out.
    fMakeCells();
    fLinkNeighbours();
    fDistributeFragments(fragments);
    fRemoveEmptyPieces();
}

void tUberBreakableGrid::fMakeCells()
{
    // Widened before multiplying: 2048 x 2048 x 1024 is 2^32, which would wrap to 0 in 32 bits and
    // pass for an empty grid.
    const u64 cells = static_cast<u64>(mCellCounts.x) * mCellCounts.y * mCellCounts.z;
    if (cells == 0 || !mOwner)
    {
        // Leaves the slot array empty, and the later building steps and fUpdate then do nothing.
        return;
    }
    if (cells > cMaxCells)
    {
        fLogRaw(LOG_GROUP_PHYSICS,
                "Breakable grid of %u x %u x %u cells is over the limit of %llu: no pieces made",
                mCellCounts.x, mCellCounts.y, mCellCounts.z, static_cast<unsigned long long>(cMaxCells));
        return;
    }
    const tUberBreakableSettings& settings = tUberBreakableSettings::fInstance();
    // The owner passes on only the tags in the mask, while the piece tags are added regardless.
    // Owner tags 0x35 with mask 0xF0 and piece tags 0x100 give 0x130.
    const u32 tags = (mOwner->fGameTags() & settings.mOwnerTagMask) | settings.mPieceTags;
    mPieces.fReserve(static_cast<u32>(cells));
    // The nesting sets the slot order, with z running fastest, and fCellIndex must agree with it.
    // In a 2 x 3 x 4 grid, cell (1, 2, 3) lands in slot 12 + 8 + 3 = 23, the last.
    for (u32 x = 0; x < mCellCounts.x; ++x)
    {
        for (u32 y = 0; y < mCellCounts.y; ++y)
        {
            for (u32 z = 0; z < mCellCounts.z; ++z)
            {
                Math::tAabbf cell;
                fCellRange(mBounds.mMin.x, mBounds.mMax.x, mCellCounts.x, x, cell.mMin.x, cell.mMax.x);
                fCellRange(mBounds.mMin.y, mBounds.mMax.y, mCellCounts.y, y, cell.mMin.y, cell.mMax.y);
                fCellRange(mBounds.mMin.z, mBounds.mMax.z, mCellCounts.z, z, cell.mMin.z, cell.mMax.z);
                // The counted reference holds the piece until it is attached to the owner. The
                // slot array keeps only a weak one.
                const tRefCounterPtr<tUberBreakablePiece> piece(new tUberBreakablePiece(cell, tags));
                if (settings.mAttachPieceLogic)
                {
                    piece->fAcquireLogic(new tUberBreakablePieceLogic());
                }
                if (y == 0)
                {
                    piece->fSetRowFlags(tUberBreakablePiece::cRowBottom);
                }
                if (y + 1 == mCellCounts.y)
                {
                    piece->fSetRowFlags(tUberBreakablePiece::cRowTop);
                }
                piece->fAttachAndSpawn(mOwner.fGetRawPtr());
                if (settings.mInheritTags)
                {
                    piece->fInheritIdentification();
                }
                mPieces.fPushBack(tEntityWeakPtr(piece.fGetRawPtr()));
            }
        }
    }
}

void tUberBreakableGrid::fLinkNeighbours()
{
    const u32 nx = mCellCounts.x;
    const u32 ny = mCellCounts.y;
    const u32 nz = mCellCounts.z;
    if (mPieces.fCount() == 0)
    {
        return;
    }
    for (u32 x = 0; x < nx; ++x)
    {
        for (u32 y = 0; y < ny; ++y)
        {
            for (u32 z = 0; z < nz; ++z)
            {
                // Each cell records only its own side of a link, and the other side is added when
                // the loop reaches that cell. The centre of a 3 x 3 x 3 grid ends with one support
                // below, one dependent above and four neighbours beside it; diagonal cells are not
                // linked.
                tUberBreakablePiece* piece = fPiece(fCellIndex(x, y, z));
                if (piece == nullptr)
                {
                    continue;
                }
                if (ny > 1)
                {
                    if ((piece->fRowFlags() & tUberBreakablePiece::cRowBottom) == 0)
                    {
                        // A piece without the bottom flag has y of at least 1, so y - 1 cannot
                        // wrap.
                        piece->fAddSupport(fPiece(fCellIndex(x, y - 1, z)));
                    }
                    if ((piece->fRowFlags() & tUberBreakablePiece::cRowTop) == 0)
                    {
                        piece->fAddDependent(fPiece(fCellIndex(x, y + 1, z)));
                    }
                }
                if (nx > 1)
                {
                    if (x + 1 < nx)
                    {
                        piece->fAddNeighbour(fPiece(fCellIndex(x + 1, y, z)));
                    }
                    if (x > 0)
                    {
                        piece->fAddNeighbour(fPiece(fCellIndex(x - 1, y, z)));
                    }
                }
                if (nz > 1)
                {
                    if (z + 1 < nz)
                    {
                        piece->fAddNeighbour(fPiece(fCellIndex(x, y, z + 1)));
                    }
                    if (z > 0)
                    {
                        piece->fAddNeighbour(fPiece(fCellIndex(x, y, z - 1)));
                    }
                }
            }
        }
    }
}

void tUberBreakableGrid::fDistributeFragments(const tGrowableArray<tBreakableFragmentPtr>& fragments)
{
    const bool inherit = tUberBreakableSettings::fInstance().mInheritTags;
    fForEachPiece(
        [&](tUberBreakablePiece& piece)
        {
            const Math::tObbf& cell = piece.fBox();
            // The length of the half extents is the radius of a sphere around the box. It is the
            // same for every fragment, so it is worked out once per cell.
            const f32 cellRadius = cell.mExtents.fLength();
            for (u32 i = 0; i < fragments.fCount(); ++i)
            {
                tEntity* mesh = fragments[i]->fMesh();
                if (mesh == nullptr)
                {
                    continue;
                }
                const Math::tAabbf box = mesh->fCombinedWorldSpaceBox();
                // A minimum above the maximum marks a box with nothing in it, which would give
                // negative half extents below.
                if (box.mMin.x > box.mMax.x || box.mMin.y > box.mMax.y || box.mMin.z > box.mMax.z)
                {
                    continue;
                }
                Math::tObbf fragmentBox;
                // Rewrites the world box as an oriented one with the world's axes. A box from (2,
                // 0, 0) to (6, 2, 2) gets centre (4, 1, 1) and half extents (2, 1, 1).
                fragmentBox.mCenter = (box.mMin + box.mMax) * 0.5f;
                fragmentBox.mAxes[0] = Math::tVec3f(1.f, 0.f, 0.f);
                fragmentBox.mAxes[1] = Math::tVec3f(0.f, 1.f, 0.f);
                fragmentBox.mAxes[2] = Math::tVec3f(0.f, 0.f, 1.f);
                fragmentBox.mExtents = (box.mMax - box.mMin) * 0.5f;
                if (!tBoxEntity::fObbsOverlap(fragmentBox, fragmentBox.mExtents.fLength(), cell, cellRadius))
                {
                    continue;
                }
                if (inherit)
                {
                    mesh->fInheritIdentification();
                }
                // The search goes on after a match, so a fragment that reaches into several cells
                // is added to the piece of each.
                piece.fAddFragment(fragments[i].fGetRawPtr());
            }
        });
}

bool tUberBreakableGrid::fTryRemove(u32 slot, tUberBreakablePiece& piece)
{
    // The slot is only a weak reference, so this one keeps the piece alive while it removes
    // itself.
    const tRefCounterPtr<tEntity> keep(&piece);
    if (!piece.fTryRemove())
    {
        return false;
    }
    // The slot reads empty at once, so that a pass before the deferred delete lands does not
    // meet the piece again.
    mPieces[slot].fReset(nullptr);
    return true;
}

void tUberBreakableGrid::fRemoveEmptyPieces()
{
    fForEachSlot(
        [&](u32 slot, tUberBreakablePiece& piece)
        {
            if (fTryRemove(slot, piece))
            {
                // Counted so that fCountBrokenPieces does not take a cell that was empty from the
                // start for a broken one.
                ++mEmptyCells;
            }
        });
}

void tUberBreakableGrid::fLinkAcrossGrids(const tGrowableArray<tUberBreakableGridPtr>& grids)
{
    fForEachPiece(
        [&](tUberBreakablePiece& piece)
        {
            const tRefCounterPtr<tEntity> keep(&piece);
            // Only the outer rows can touch another grid. A piece carrying both flags is probed
            // both ways.
            if ((piece.fRowFlags() & tUberBreakablePiece::cRowTop) != 0)
            {
                fLinkPieceAcross(piece, true, grids);
            }
            if ((piece.fRowFlags() & tUberBreakablePiece::cRowBottom) != 0)
            {
                fLinkPieceAcross(piece, false, grids);
            }
        });
}

void tUberBreakableGrid::fLinkPieceAcross(tUberBreakablePiece& piece, bool upward,
                                          const tGrowableArray<tUberBreakableGridPtr>& grids)
{
    const Math::tRayf probe = upward ? piece.fTopProbe() : piece.fBottomProbe();
    for (u32 g = 0; g < grids.fCount(); ++g)
    {
        const tUberBreakableGrid* grid = grids[g].fGetRawPtr();
        // Links inside the grid were made from cell indices, so the grid skips itself.
        if (grid == nullptr || grid == this)
        {
            continue;
        }
        for (u32 i = 0; i < grid->mPieces.fCount(); ++i)
        {
            tUberBreakablePiece* other = grid->fPiece(i);
            if (other == nullptr)
            {
                continue;
            }
            // A new hit for each candidate, so an earlier, nearer hit cannot hide a later piece.
            // Every piece the probe reaches is linked, not just the nearest.
            tRayCastHit hit;
            other->fRayCast(probe, hit);
            if (hit.mFraction < 0.f || hit.mFraction > 1.f)
            {
                continue;
            }
            if (upward)
            {
                // Both ends of the link are written together. Looking up, the other piece rests on
                // this one; looking down, the roles are swapped.
                other->fAddSupport(&piece);
                piece.fAddDependent(other);
            }
            else
            {
                other->fAddDependent(&piece);
                piece.fAddSupport(other);
            }
        }
    }
}

void tUberBreakableGrid::fUpdate(f32 step)
{
    if (mPieces.fCount() == 0)
    {
        return;
    }
    // The logic and effect calls below may drop the last outside reference to the grid, and this
    // one keeps it alive until the loop ends.
    const tRefCounterPtr<tUberBreakableGrid> keepGrid(this);
    tUberBreakableLogic* logic = mOwner ? fLogicCast<tUberBreakableLogic>(mOwner->fLogic()) : nullptr;
    fForEachSlot(
        [&](u32 slot, tUberBreakablePiece& piece)
        {
            const tRefCounterPtr<tEntity> keep(&piece);
            // Comes before the tick and the removal, so the effects can still read the piece and
            // its box.
            if (piece.fIsBroken())
            {
                if (logic != nullptr)
                {
                    logic->fEnterBrokenState();
                    if (tUberBreakableEffects* effects = logic->fEffectsObject())
                    {
                        effects->fOnPieceDestroy(*logic, piece);
                        // The grid's effect plays for the first broken piece only. If two pieces
                        // break in one frame, the first plays both effects and the second only its
                        // own.
                        if (!mHasBroken)
                        {
                            effects->fOnClumpDestroy(*logic, *this);
                        }
                    }
                }
                mHasBroken = true;
            }
            piece.fTick(step);
            fTryRemove(slot, piece);
        });
}

void tUberBreakableGrid::fDestroyPieces()
{
    // Links are cleared while the slots can still reach the pieces. The piece entities themselves
    // are not deleted here.
    fForEachPiece([](tUberBreakablePiece& piece) { piece.fClearLinks(); });
    mPieces.fSetCount(0);
    mEmptyCells = 0;
    mOwner.fRelease();
}

void tUberBreakableGrid::fCountBrokenPieces(u32& broken, u32& total, bool countUnsupported) const
{
    const u32 cells = mPieces.fCount() - mEmptyCells;
    // Adds to the caller's totals, so several grids can be summed, and the caller has to start
    // them at zero. With 8 slots, 2 of them empty from the build, the total grows by 6. If 5
    // pieces are present and 1 of those is gone, broken grows by 1 + (6 - 5) = 2.
    total += cells;
    u32 present = 0;
    u32 gone = 0;
    fForEachPiece(
        [&](tUberBreakablePiece& piece)
        {
            ++present;
            if (piece.fIsGone() || (countUnsupported && piece.fIsUnsupported()))
            {
                ++gone;
            }
        });
    // Cells whose piece broke and was removed no longer have a piece.
    broken += gone + (cells - present);
}

void tUberBreakableGrid::fCollectBrokenPieces(const Math::tSpheref& sphere,
                                              tGrowableArray<tUberBreakablePiece*>& out) const
{
    fForEachPiece(
        [&](tUberBreakablePiece& piece)
        {
            if (piece.fIsGone() && piece.fIntersectsSphere(sphere))
            {
                // The list receives plain pointers that do not keep the pieces alive, and entries
                // already in it are left in place.
                out.fPushBack(&piece);
            }
        });
}

bool tUberBreakableGrid::fStepDebugPiece()
{
    if (mDebugCursor < mPieces.fCount())
    {
        if (tUberBreakablePiece* piece = fPiece(mDebugCursor))
        {
            for (u32 i = 0; i < piece->fFragmentCount(); ++i)
            {
                if (tEntity* mesh = piece->fFragment(i)->fMesh())
                {
                    // White takes off the colour that fDrawDebugPiece gave these fragments before
                    // the cursor moves on.
                    Gfx::tRenderableEntity::fSetTintRecursive(*mesh, Math::tVec4f(1.f, 1.f, 1.f, 1.f));
                }
            }
        }
    }
    ++mDebugCursor;
    // True means the cursor has wrapped. Three slots give false, false, true; an empty grid gives
    // true at once, so a caller stepping through grids is not held up.
    if (mDebugCursor >= mPieces.fCount())
    {
        mDebugCursor = 0;
        return true;
    }
    return false;
}

void tUberBreakableGrid::fDrawDebugPiece() const
{
    tUberBreakablePiece* piece = fPiece(mDebugCursor);
    tDebugDraw* geometry = tDebugDraw::fInstance();
    if (piece == nullptr || piece->fSceneGraph() == nullptr || geometry == nullptr)
    {
        return;
    }
    Math::tVec4f colour(0.f, 1.f, 0.f, 0.25f);
    // Bottom is tested first, so a piece with both row flags is drawn in the bottom colour.
    if ((piece->fRowFlags() & tUberBreakablePiece::cRowBottom) != 0)
    {
        colour = Math::tVec4f(0.f, 0.f, 0.f, 0.75f);
    }
    else if ((piece->fRowFlags() & tUberBreakablePiece::cRowTop) != 0)
    {
        colour = Math::tVec4f(1.f, 1.f, 1.f, 0.75f);
    }
    geometry->fAddShapeRenderable(piece->fBox(), colour);
    // Takes the accessor as a member pointer, so one routine draws all three link lists. Linked
    // pieces that have left the scene are skipped.
    const auto drawList = [&](auto entry, u32 count, const Math::tVec4f& listColour)
    {
        for (u32 i = 0; i < count; ++i)
        {
            const auto* other = fLogicCast<tUberBreakablePiece>((piece->*entry)(i));
            if (other != nullptr && other->fSceneGraph() != nullptr)
            {
                geometry->fAddShapeRenderable(other->fBox(), listColour);
            }
        }
    };
    drawList(&tUberBreakablePiece::fNeighbour, piece->fNeighbourCount(), Math::tVec4f(1.f, 0.f, 1.f, 0.25f));
    drawList(&tUberBreakablePiece::fDependent, piece->fDependentCount(), Math::tVec4f(1.f, 0.f, 0.f, 0.25f));
    drawList(&tUberBreakablePiece::fSupport, piece->fSupportCount(), Math::tVec4f(0.f, 0.f, 1.f, 0.25f));
    // The box is drawn translucent, but the fragments take the same colour at full alpha.
    colour.w = 1.f;
    for (u32 i = 0; i < piece->fFragmentCount(); ++i)
    {
        if (tEntity* mesh = piece->fFragment(i)->fMesh())
        {
            Gfx::tRenderableEntity::fSetTintRecursive(*mesh, colour);
        }
    }
}
} // namespace Ekr
