#pragma once

// A logic that turns its entity into a rag doll in a given world: at spawn it builds the doll
// from the shape-entity children and the skeleton of its animation, or from the bodies of its
// children's body logics joined at its marker children, puts it into the world and pins the
// bones named by marker children to where those markers stand. Each move pass it places the
// entity at the doll's root. Markers are child entities that are neither spatial nor carry a
// logic; a marker's name is matched with the bones' names.

#include "engine/physics/joints/tRagDoll.hpp"
#include "engine/scene/world/tAnimatable.hpp"
#include "engine/scene/world/tLogic.hpp"

namespace Ekr
{
class tEntity;
class tPhysicsSpace;
class tRagDollBuilder;

class tTestRagDollLogic : public tLogic, public tAnimatable
{
public:
    static const tLogicClassToken cClassToken;

    tTestRagDollLogic();
    ~tTestRagDollLogic() override;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    // Joins its lists, builds the doll, puts it into the world and pins it.
    void fOnSpawn() override;
    // The doll leaves its world and the animation cleans up before the lists are left.
    void fOnDelete() override;
    void fOnPause(u32 pauseMask) override;
    tAnimatable* fAnimatable() override { return this; }
    void fAnimateMT(f32 step) override;
    void fMoveST(f32 step) override;

    // A new, empty doll for the world; with the flag set it is built from the skeleton.
    void fSetup(tPhysicsSpace* world, s32 useSkeleton);
    tRagDoll* fRagDoll() const noexcept { return mRagDoll.fGetRawPtr(); }
    bool fUsesSkeleton() const noexcept { return mUseSkeleton != 0; }

    // Every named shape-entity child of the character carrying all bits of the mask (all
    // children for -1) becomes a bone definition, its shape in the character's space.
    static void fAddShapeBones(tRagDollBuilder& builder, tEntity& character, u32 mask);
    // Neither spatial nor with a logic.
    static bool fIsMarker(tEntity& entity);

private:
    void fBuildRagDoll();
    void fPinMarkedBones();

    tTestRagDollLogic* mSelf = nullptr;
    s32 mUseSkeleton = 0;
    // Not counted: the world outlives its logics.
    tPhysicsSpace* mWorld = nullptr;
    tRefCounterPtr<tRagDoll> mRagDoll;
};
} // namespace Ekr
