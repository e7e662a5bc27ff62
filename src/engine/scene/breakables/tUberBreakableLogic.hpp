#pragma once

// The logic that makes an entity tree a breakable object. When it spawns it sorts the meshes
// below its owner by their state masks (state 0 fragments, 1 broken-only, 2 intact-only, 3
// permanent), cuts the object into one grid per grid volume below the owner (or one single-cell
// grid over the owner's geometry), builds and links the grids, and sets the intact look. Every
// frame in the think list it lets each grid update its pieces; the first broken piece switches
// the object to its broken look (entity flag 0x10 hides a mesh). A breakable below another one
// keeps its meshes to itself.
//
// Main thread only: the think list is serial and the spawn and delete passes run there.

#include "engine/base/core/Time.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tObb.hpp"
#include "engine/scene/breakables/tUberBreakableEffects.hpp"
#include "engine/scene/breakables/tUberBreakableGrid.hpp"

#include <memory>

namespace Ekr
{
class tScriptVm;

// Shows each grid's pieces in turn with their links.
extern tDevVarBool gUberBreakableRenderPieces;

class tUberBreakableLogic : public tLogic
{
public:
    static const tLogicClassToken cClassToken;

    tUberBreakableLogic();
    ~tUberBreakableLogic() override;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    void fOnSpawn() override;
    // Lets go of the fragments, clears the grids' pieces and the grids, leaves the run lists.
    void fOnDelete() override;
    // Leaves the think list while paused.
    void fOnPause(u32 pauseMask) override;
    // The debug display, then each grid's update in order.
    void fThinkST(f32 step) override;

    // Once: hides the intact-only meshes and shows the fragments and the broken-only meshes.
    void fEnterBrokenState();
    // The share of cells whose piece is broken or gone (or, when asked, unsupported); 0 for a
    // breakable without cells.
    f32 fBrokenFraction(bool countUnsupported) const;
    // The grids' boxes with the owner's origin, placed in the world by the owner's matrix.
    Math::tObbf fWorldBox() const;
    // The broken or gone pieces the sphere meets, grid by grid.
    void fCollectGonePieces(const Math::tSpheref& sphere, tGrowableArray<tUberBreakablePiece*>& out) const;

    tUberBreakableEffects* fEffectsObject() const noexcept { return mEffects.get(); }
    bool fIsBroken() const noexcept { return mBroken != 0; }
    u32 fGridCount() const noexcept { return mGrids.fCount(); }
    tUberBreakableGrid* fGrid(u32 i) const noexcept { return mGrids[i].fGetRawPtr(); }
    u32 fFragmentCount() const noexcept { return mFragments.fCount(); }
    u32 fBrokenOnlyCount() const noexcept { return mBrokenOnly.fCount(); }
    u32 fIntactOnlyCount() const noexcept { return mIntactOnly.fCount(); }
    u32 fPermanentCount() const noexcept { return mPermanent.fCount(); }

    // The effects' names; empty names play nothing.
    const tStringPtr& fDestroyEffect() const noexcept { return mDestroyEffect; }
    const tStringPtr& fClumpDestroyEffect() const noexcept { return mClumpDestroyEffect; }
    const tStringPtr& fPieceDestroyEffect() const noexcept { return mPieceDestroyEffect; }
    void fSetDestroyEffect(const tStringPtr& name) { mDestroyEffect = name; }
    void fSetClumpDestroyEffect(const tStringPtr& name) { mClumpDestroyEffect = name; }
    void fSetPieceDestroyEffect(const tStringPtr& name) { mPieceDestroyEffect = name; }

    // The script class "UberBreakableLogic", derived from "Logic".
    static void fExportScriptInterface(tScriptVm& vm);
    // Fills the script VM's registration row of the class; start-up, before the VM registers.
    static void fRegisterScriptExporter() noexcept;
    // The class of the drawn meshes scene files make (a renderable entity): below a breakable
    // they are sorted by their state masks as the static geometry's meshes are. Null for none.
    static void fSetDrawnMeshClass(const tLogicClassToken* token) noexcept;

private:
    void fGather(tEntity& entity, tGrowableArray<tEntity*>& markers);
    void fShow(tGrowableArray<tEntityWeakPtr>& meshes, bool show);
    void fShowFragments(bool show);
    void fStepDebugDisplay();

    u32 mDebugGrid = 0;
    Time::tStamp mDebugStamp;
    f32 mDebugSeconds = 1e10f;
    s32 mDebugTiming = 1;
    tGrowableArray<tUberBreakableGridPtr> mGrids;
    tGrowableArray<tBreakableFragmentPtr> mFragments;
    tGrowableArray<tEntityWeakPtr> mBrokenOnly;
    tGrowableArray<tEntityWeakPtr> mIntactOnly;
    tGrowableArray<tEntityWeakPtr> mPermanent;
    std::unique_ptr<tUberBreakableEffects> mEffects;
    s32 mBroken = 0;
    tStringPtr mDestroyEffect;
    tStringPtr mClumpDestroyEffect;
    tStringPtr mPieceDestroyEffect;
};
} // namespace Ekr
