#include "game/projectile/tDropLogic.hpp"

#include "engine/audio/tAudioSource.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav
{
using Ekr::f32;
using Ekr::u32;

const Ekr::tLogicClassToken tDropLogic::cClassToken{"tDropLogic"};

tDropLogic::~tDropLogic() = default;

void tDropLogic::fOnPause(u32 pauseMask)
{
    for (const u32 list : cDropRunLists)
    {
        fRunListInsertOrRemove(list, pauseMask != 0);
    }
}

void tDropLogic::fOnSpawn()
{
    tProjectileLogic::fOnSpawn();
    // The projectile joins its lists only for a shot; a drop falls without one.
    fOnPause(0);
    if (const Ekr::tEntity* owner = fOwnerEntity())
    {
        mPosition = owner->fGetPosition();
    }
    mDropVelocity = mVelocity;
    mSound = new Ekr::tAudioSource("Drop smoke");
}

void tDropLogic::fOnDelete()
{
    if (mSound)
    {
        mSound->fDelete();
        mSound.fRelease();
    }
    tProjectileLogic::fOnDelete();
}

void tDropLogic::fStep(f32 dt)
{
    const f32 t = dt * mTimeMultiplier;
    mDropVelocity += mGravity * t;
    mPosition += mDropVelocity * t;
    mNextXForm.fSetTranslation(mPosition);
    fCheckLevelBounds();
}

void tDropLogic::fCoRenderMT(f32 frameTime)
{
    // A contact waiting for its act step keeps the drop at the contact point.
    if (mFalling != 0 && mHitLogicEntity.fIsNull())
    {
        tProjectileLogic::fCoRenderMT(frameTime);
    }
}

void tDropLogic::fMoveST(f32)
{
    if (mFalling == 0)
    {
        return;
    }
    if (Ekr::tEntity* owner = fOwnerEntity())
    {
        owner->fMoveToXForm(mNextXForm);
    }
    if (mSound)
    {
        mSound->fMoveToXForm(mNextXForm);
    }
}

void tDropLogic::fOnHit(Ekr::tEntity*)
{
    // Landed: it stays where it met the ground.
    mFalling = 0;
}

void tDropLogic::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fRootTable().fBind(
        "DropLogic",
        Ekr::tScriptDerivedClass<tDropLogic, tProjectileLogic, Ekr::tScriptNoConstructor<tDropLogic>>(
            vm.fVm()));
}
} // namespace Gav
