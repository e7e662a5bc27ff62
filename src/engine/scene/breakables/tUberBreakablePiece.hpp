#pragma once

// One cell of a breakable object's grid: a box entity below the object's owner that holds the
// fragment meshes lying in its cell. It knows the cells beside it, the pieces resting on it
// (dependents) and the pieces it rests on (supports). A weapon breaks it at once with `fBreak`;
// a piece whose support broke breaks a quarter of a second later, and passes the break on
// upwards in the same way. A broken piece launches its fragments as debris at its next tick and
// is then removed; a piece without fragments is removed at its first tick.
//
// Pieces are made, ticked and deleted on the main thread; the lists hold weak pointers, so a
// deleted piece simply reads null in its neighbours' lists.

#include "engine/base/memory/tPooledObject.hpp"
#include "engine/math/tRay.hpp"
#include "engine/scene/breakables/tBreakableFragment.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"

namespace Ekr
{
class tUberBreakablePiece : public tBoxEntity, public tPooledObject<tUberBreakablePiece, 256, 4, true>
{
    using tPool = tPooledObject<tUberBreakablePiece, 256, 4, true>;

public:
    static constexpr const char* cPoolName = "tUberBreakablePiece";
    static const tLogicClassToken cClassToken;
    // A dependent's break timer after its support broke, in seconds.
    static constexpr f32 cBreakDelay = 0.25f;
    // The length of the probes that link pieces of different grids.
    static constexpr f32 cProbeLength = 0.25f;

    enum : u32
    {
        // Row flags: the piece lies in the highest or the lowest layer of its grid.
        cRowTop = 1,
        cRowBottom = 2,
    };

    using tPool::operator new;
    using tPool::operator delete;

    // The cell box, corners in the frame of the entity the piece will hang below. The tags are
    // added to the piece's game tags and taken away again when it is removed.
    tUberBreakablePiece(const Math::tAabbf& cellBox, u32 extraTags);
    ~tUberBreakablePiece() override;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;

    // Entry i of a list, or null when i is out of range or that piece is gone.
    tEntity* fNeighbour(u32 i) const noexcept { return fEntry(mNeighbours, i); }
    tEntity* fDependent(u32 i) const noexcept { return fEntry(mDependents, i); }
    tEntity* fSupport(u32 i) const noexcept { return fEntry(mSupports, i); }
    u32 fNeighbourCount() const noexcept { return mNeighbours.fCount(); }
    u32 fDependentCount() const noexcept { return mDependents.fCount(); }
    u32 fSupportCount() const noexcept { return mSupports.fCount(); }
    void fAddNeighbour(tEntity* piece) { mNeighbours.fPushBack(tEntityWeakPtr(piece)); }
    void fAddDependent(tEntity* piece) { mDependents.fPushBack(tEntityWeakPtr(piece)); }
    void fAddSupport(tEntity* piece) { mSupports.fPushBack(tEntityWeakPtr(piece)); }

    u32 fFragmentCount() const noexcept { return mFragments.fCount(); }
    tBreakableFragment* fFragment(u32 i) const noexcept { return mFragments[i].fGetRawPtr(); }
    void fAddFragment(tBreakableFragment* fragment) { mFragments.fPushBack(tBreakableFragmentPtr(fragment)); }

    // Breaks the piece, its fragments to leave with the velocity; nothing when already broken.
    // Every live dependent's timer (re)starts at the break delay.
    void fBreak(const Math::tVec3f& velocity);
    // Once a frame: a broken piece launches its fragments as debris below the scene's root; an
    // intact one runs its break timer down and breaks when it expires.
    void fTick(f32 step);
    // Deletes the piece when it holds no fragment (its tags and lists go first); true then.
    bool fTryRemove();
    // Whether a support below has broken or gone, directly or further down. A broken piece, or
    // one outside a scene graph, is not unsupported.
    bool fIsUnsupported() const;
    // Broken, or no longer in a scene graph.
    bool fIsGone() const noexcept;
    // The segments from the middle of the top (bottom) face a short way straight up (down).
    Math::tRayf fTopProbe() const noexcept;
    Math::tRayf fBottomProbe() const noexcept;
    // Lets go of every fragment and empties all four lists.
    void fClearLinks();

    u32 fRowFlags() const noexcept { return mRowFlags; }
    void fSetRowFlags(u32 flags) noexcept { mRowFlags |= flags; }
    bool fIsBroken() const noexcept { return mBroken != 0; }
    f32 fBreakTimer() const noexcept { return mBreakTimer; }
    void fSetBreakTimer(f32 seconds) noexcept { mBreakTimer = seconds; }
    const Math::tVec3f& fBreakVelocity() const noexcept { return mBreakVelocity; }
    u32 fExtraTags() const noexcept { return mExtraTags; }

private:
    static tEntity* fEntry(const tGrowableArray<tEntityWeakPtr>& list, u32 i) noexcept
    {
        return i < list.fCount() ? list[i].fGetEntity() : nullptr;
    }
    void fStartDependentTimers() noexcept;

    u32 mRowFlags = 0;
    tGrowableArray<tEntityWeakPtr> mNeighbours;
    tGrowableArray<tEntityWeakPtr> mDependents;
    tGrowableArray<tEntityWeakPtr> mSupports;
    tGrowableArray<tBreakableFragmentPtr> mFragments;
    s32 mBroken = 0;
    f32 mBreakTimer = 0.f;
    Math::tVec3f mBreakVelocity{0.f};
    u32 mExtraTags;
    // Set while `fIsUnsupported` walks below this piece, so that linked pieces that support
    // each other end the walk instead of recursing without end.
    mutable bool mVisiting = false;
};
} // namespace Ekr
