/*
 * Runs the flash as a small state machine that fMoveST advances: expanding, collapsing, then off
 * or deleted. mElapsed counts the time within the current phase, and mOn halts the whole process
 * while it is 0. fSpawn joins a new logic to a new light entity and gives the caller a handle,
 * through which the flash can later be changed or restarted. The setters mostly change only the
 * stored state, which reaches the light at the next fMoveST.
 */
#include "game/weapon/tLightEffectLogic.hpp"

#include "engine/gfxscene/tLightEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav
{
using namespace Ekr;

namespace
{
constexpr u32 cRunListMoveST = 4;
} // namespace

const tLogicClassToken tLightEffectLogic::cClassToken{"tLightEffectLogic"};

void tLightEffectHandle::fSet(tLightEffectLogic* logic)
{
    if (logic != nullptr && logic == fLogic())
    {
        return;
    }
    mLogic.fReset(logic);
    // The entity is taken from the logic's owner, so the logic must already sit on its entity when
    // it is passed in.
    mEntity = tRefCounterPtr<tEntity>(logic != nullptr ? logic->fOwnerEntity() : nullptr);
}

tLightEffectLogic* tLightEffectHandle::fLogic() const noexcept
{
    // The cast holds because fSet is the only writer of mLogic and accepts nothing but this type.
    return static_cast<tLightEffectLogic*>(mLogic.fGet());
}

tLightEffectLogic::tLightEffectLogic(f32 size, f32 expandTime, f32 collapseTime, bool persistent) noexcept
    : mSize(size), mExpandTime(expandTime), mCollapseTime(collapseTime), mExpanding(expandTime > 0.0f ? 1 : 0),
      mPersistent(persistent ? 1 : 0)
{
}

void tLightEffectLogic::fSpawn(tLightEffectHandle& out, const Math::tMat3f& transform, tEntity& parent,
                               const Math::tVec4f& color, f32 size, f32 expandTime, f32 collapseTime,
                               bool persistent)
{
    tRefCounterPtr<tLightEffectLogic> logic(new tLightEffectLogic(size, expandTime, collapseTime, persistent));
    tRefCounterPtr<Gfx::tLightEntity> light(new Gfx::tLightEntity(transform, Gfx::tLight(), nullptr));
    light->fSetColor(Gfx::tLight::cColorTypeFront, color);
    light->fAcquireLogic(logic.fGetRawPtr());
    light->fReparentDeferred(&parent);
    // Has to follow fAcquireLogic, or the handle would find no owner entity to refer to.
    out.fSet(logic.fGetRawPtr());
}

Gfx::tLightEntity* tLightEffectLogic::fLight() const noexcept
{
    tEntity* owner = fOwnerEntity();
    return owner != nullptr ? fLogicCast<Gfx::tLightEntity>(owner) : nullptr;
}

void tLightEffectLogic::fOnSpawn()
{
    fOnPause(0);
    if (tEntity* owner = fOwnerEntity())
    {
        owner->fAddGameTagsRecursive(0x4);
    }
    // Without an expand phase the light starts at its full radius, because the collapse begins
    // there.
    fApplyRadius(mExpanding != 0 ? 0.0f : 1.0f);
}

void tLightEffectLogic::fOnPause(u32 pauseMask)
{
    fRunListInsertOrRemove(cRunListMoveST, pauseMask != 0);
}

void tLightEffectLogic::fApplyRadius(f32 scale)
{
    if (Gfx::tLightEntity* light = fLight())
    {
        Gfx::tLight desc = light->fLightDesc();
        // A size of 2 at scale 0.25 gives radii of 0.5 and 1.
        desc.fSetTypePoint(Math::tVec2f(mSize * scale, 2.0f * mSize * scale), Math::tVec2f(180.0f, 0.0f));
        light->fSetLightDesc(desc);
    }
}

void tLightEffectLogic::fMoveST(f32 frameTime)
{
    Gfx::tLightEntity* light = fLight();
    // Returning before mElapsed advances freezes the phase while the light is off.
    if (mOn == 0)
    {
        if (light != nullptr)
        {
            light->fSetOn(false);
        }
        return;
    }
    mElapsed += frameTime;
    f32 c = 0.0f;
    if (mExpanding != 0)
    {
        c = mExpandTime > 0.0f ? mElapsed / mExpandTime : 1.0f;
        if (mElapsed > mExpandTime)
        {
            // The collapse counts from 0 at the next call; time beyond the expand time is not
            // carried over.
            mElapsed = 0.0f;
            mExpanding = 0;
        }
    }
    else
    {
        // Without a collapse time c stays exactly 0: the light sits at radius 0, neither
        // deleted nor off.
        const f32 e = mCollapseTime > 0.0f ? mElapsed / mCollapseTime : 1.0f;
        c = 1.0f - e;
        if (c < 0.0f)
        {
            if (mPersistent != 0)
            {
                mOn = 0;
            }
            else
            {
                if (tEntity* owner = fOwnerEntity())
                {
                    owner->fDelete();
                }
                // The entity has just been deleted, so the radius and on state below are left
                // alone.
                return;
            }
        }
    }
    if (light != nullptr)
    {
        // Halfway through either phase c is 0.5, which gives a quarter of the full radius.
        fApplyRadius(c * c);
        light->fSetOn(true);
    }
}

void tLightEffectLogic::fSetParams(f32 size, f32 expandTime, f32 collapseTime) noexcept
{
    // Elapsed time is kept, so new times shift the progress: 0.5 s into a collapse raised from 1 s
    // to 2 s, c goes from 0.5 to 0.75.
    mSize = size;
    mExpandTime = expandTime;
    mCollapseTime = collapseTime;
}

void tLightEffectLogic::fSetColor(const Math::tVec4f& color)
{
    if (Gfx::tLightEntity* light = fLight())
    {
        light->fSetColor(Gfx::tLight::cColorTypeFront, color);
    }
}

void tLightEffectLogic::fRestart() noexcept
{
    mElapsed = 0.0f;
    mOn = 1;
    mExpanding = mExpandTime > 0.0f ? 1 : 0;
}

void tLightEffectLogic::fSetOn(bool on)
{
    // Phase and elapsed time stay as they are; fRestart is the call that begins a new flash.
    mOn = on ? 1 : 0;
    if (!on)
    {
        if (Gfx::tLightEntity* light = fLight())
        {
            light->fSetOn(false);
        }
    }
}

void tLightEffectLogic::fSetPersistent(bool persistent)
{
    mPersistent = persistent ? 1 : 0;
    // fMoveST returns early for a light that is off and would never reach its own delete, so the
    // entity is removed here.
    if (!persistent && mOn == 0)
    {
        if (tEntity* owner = fOwnerEntity())
        {
            owner->fDelete();
        }
    }
}

void tLightEffectLogic::fExportScriptInterface(tScriptVm& vm)
{
    vm.fRootTable().fBind(
        "LightEffectLogic",
        tScriptDerivedClass<tLightEffectLogic, tLogic, tScriptCountedAlloc<tLightEffectLogic>>(vm.fVm()));
}
} // namespace Gav
