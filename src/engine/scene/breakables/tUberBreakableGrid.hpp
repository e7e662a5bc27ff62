#pragma once

// One grid of a breakable object: a box in the owner entity's frame cut into equal cells, one
// `tUberBreakablePiece` per cell hung below the owner. The grid links each piece to the cells
// beside, above and below it, hands each piece the fragments whose boxes overlap its cell and
// removes the pieces that got none; pieces at the top and bottom of different grids of one
// object are linked by short vertical probes. Each frame it reports the broken pieces to the
// owner's breakable logic, ticks the pieces and removes the spent ones.
//
// A slot keeps its cell index for the grid's life; it reads empty once its piece is removed.
// Everything runs on the main thread.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tAabb.hpp"
#include "engine/math/tSphere.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/breakables/tUberBreakablePiece.hpp"
#include "engine/scene/world/tLogic.hpp"

namespace Ekr
{
// The bits breakables hand out, set by the game once at start-up (all clear by default).
struct tUberBreakableSettings
{
    // Game tags the owner gains when its breakable logic spawns.
    u32 mOwnerSpawnTags = 0;
    // The owner's game tags passed on to its pieces.
    u32 mOwnerTagMask = 0;
    // Game tags every piece gets.
    u32 mPieceTags = 0;
    // Gives every piece a `tUberBreakablePieceLogic`.
    bool mAttachPieceLogic = false;
    // New pieces, and fragments handed to them, take the tags and enum values of their ancestors.
    bool mInheritTags = false;

    static tUberBreakableSettings& fInstance() noexcept;
};

// The empty logic a piece may carry, so that every piece has one.
class tUberBreakablePieceLogic : public tLogic
{
public:
    static const tLogicClassToken cClassToken;
    tLogic* fQueryDerived(const tLogicClassToken& token) override;
};

class tUberBreakableGrid;
using tUberBreakableGridPtr = tRefCounterPtr<tUberBreakableGrid>;

class tUberBreakableGrid : public tRefCounter
{
public:
    // A grid of more cells than this (counted in 64 bits) makes no pieces: the counts come from
    // scene files.
    static constexpr u64 cMaxCells = 4096;

    // Makes no pieces yet.
    tUberBreakableGrid(tEntity* owner, const Math::tAabbf& ownerBox, const Math::tVec3u& cellCounts);
    ~tUberBreakableGrid() override;

    // Makes the cells, links them, hands out the fragments and removes the empty pieces.
    void fBuild(const tGrowableArray<tBreakableFragmentPtr>& fragments);
    // Links this grid's top and bottom pieces to the pieces of the other grids they probe.
    void fLinkAcrossGrids(const tGrowableArray<tUberBreakableGridPtr>& grids);
    // Reports broken pieces to the owner's breakable logic, ticks every piece and removes those
    // left without fragments.
    void fUpdate(f32 step);
    // Clears every piece's links and fragments, forgets the pieces and lets go of the owner.
    // The pieces stay below the owner.
    void fDestroyPieces();

    // Adds the cells that got a piece to the total, and those whose piece is broken or gone
    // (or, when asked, unsupported) to the broken count.
    void fCountBrokenPieces(u32& broken, u32& total, bool countUnsupported) const;
    // Appends the broken or gone pieces that the sphere meets, in visiting order.
    void fCollectBrokenPieces(const Math::tSpheref& sphere, tGrowableArray<tUberBreakablePiece*>& out) const;

    // The piece of a cell index; null past the slots or when it is gone.
    tUberBreakablePiece* fPiece(u32 index) const noexcept;
    u32 fCellIndex(u32 x, u32 y, u32 z) const noexcept { return z + mCellCounts.z * (y + mCellCounts.y * x); }
    u32 fSlotCount() const noexcept { return mPieces.fCount(); }
    // Each present piece, from the last slot down to the first.
    template <class tFunction>
    void fForEachPiece(tFunction&& function) const
    {
        fForEachSlot([&](u32, tUberBreakablePiece& piece) { function(piece); });
    }

    // Debug display: the step tints the fragments of the piece under the cursor and moves the
    // cursor on (true when it wrapped to 0); the draw shows that piece and its links.
    bool fStepDebugPiece();
    void fDrawDebugPiece() const;

    tEntity* fOwner() const noexcept { return mOwner.fGetRawPtr(); }
    const Math::tAabbf& fBounds() const noexcept { return mBounds; }
    const Math::tVec3u& fCellCounts() const noexcept { return mCellCounts; }
    bool fHasBroken() const noexcept { return mHasBroken; }
    u32 fDebugCursor() const noexcept { return mDebugCursor; }

private:
    template <class tFunction>
    void fForEachSlot(tFunction&& function) const
    {
        for (u32 i = mPieces.fCount(); i-- > 0;)
        {
            if (tUberBreakablePiece* piece = fPiece(i))
            {
                function(i, *piece);
            }
        }
    }
    void fMakeCells();
    void fLinkNeighbours();
    void fDistributeFragments(const tGrowableArray<tBreakableFragmentPtr>& fragments);
    void fRemoveEmptyPieces();
    void fLinkPieceAcross(tUberBreakablePiece& piece, bool upward,
                          const tGrowableArray<tUberBreakableGridPtr>& grids);
    // Removes the slot's piece when it holds no fragment; true then.
    bool fTryRemove(u32 slot, tUberBreakablePiece& piece);

    tRefCounterPtr<tEntity> mOwner;
    Math::tAabbf mBounds;
    Math::tVec3u mCellCounts;
    tGrowableArray<tEntityWeakPtr> mPieces;
    // Cells whose piece got no fragment and was removed while the grid was built.
    u32 mEmptyCells = 0;
    u32 mDebugCursor = 0;
    bool mHasBroken = false;
};
} // namespace Ekr
