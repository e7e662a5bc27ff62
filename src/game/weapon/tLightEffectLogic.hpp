#pragma once

// A point light that flashes up and fades: the logic on a light entity that grows its radii
// over the expand time and shrinks them over the collapse time (the radius follows the square of
// a linear ramp; the outer radius is always twice the inner), then deletes its entity or, when
// persistent, switches the light off until it is restarted. Explosions make one per blast and
// weapons keep one for their muzzle flash. Main thread (MoveST).

#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "game/level/units/tDerivedLogic.hpp"

namespace Ekr
{
class tScriptVm;
namespace Gfx
{
class tLightEntity;
}
} // namespace Ekr

namespace Gav
{
class tLightEffectLogic;

// What a spawner keeps of a light effect: a weak link to the logic and a counted reference to
// its entity.
class tLightEffectHandle
{
public:
    // Assigning the logic it already refers to does nothing; null lets go of both.
    void fSet(tLightEffectLogic* logic);
    tLightEffectLogic* fLogic() const noexcept;
    Ekr::tEntity* fEntity() const noexcept { return mEntity.fGetRawPtr(); }
    void fRelease() { fSet(nullptr); }

private:
    Ekr::tEntityWeakPtr mLogic;
    Ekr::tRefCounterPtr<Ekr::tEntity> mEntity;
};

class tLightEffectLogic : public tDerivedLogic<tLightEffectLogic, Ekr::tLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;

    tLightEffectLogic(Ekr::f32 size, Ekr::f32 expandTime, Ekr::f32 collapseTime, bool persistent) noexcept;
    // The script's: size 1, no expand time, a collapse of 1 s, not persistent.
    tLightEffectLogic() noexcept : tLightEffectLogic(1.0f, 0.0f, 1.0f, false) {}
    // "LightEffectLogic", made from script, without members of its own.
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    // A light entity at the transform with a default light, below the parent (deferred), its
    // front colour set, carrying a new logic; the handle refers to it.
    static void fSpawn(tLightEffectHandle& out, const Ekr::Math::tMat3f& transform, Ekr::tEntity& parent,
                       const Ekr::Math::tVec4f& color, Ekr::f32 size, Ekr::f32 expandTime, Ekr::f32 collapseTime,
                       bool persistent);

    void fOnSpawn() override;
    void fOnPause(Ekr::u32 pauseMask) override;
    void fMoveST(Ekr::f32 frameTime) override;

    // The running phase goes on.
    void fSetParams(Ekr::f32 size, Ekr::f32 expandTime, Ekr::f32 collapseTime) noexcept;
    void fSetColor(const Ekr::Math::tVec4f& color);
    void fRestart() noexcept;
    // Off also darkens the light at once.
    void fSetOn(bool on);
    // No longer persistent and already off: the entity is deleted at once.
    void fSetPersistent(bool persistent);

    Ekr::f32 fSize() const noexcept { return mSize; }
    Ekr::f32 fElapsed() const noexcept { return mElapsed; }
    Ekr::f32 fExpandTime() const noexcept { return mExpandTime; }
    Ekr::f32 fCollapseTime() const noexcept { return mCollapseTime; }
    bool fExpanding() const noexcept { return mExpanding != 0; }
    bool fPersistent() const noexcept { return mPersistent != 0; }
    bool fIsOn() const noexcept { return mOn != 0; }

private:
    Ekr::Gfx::tLightEntity* fLight() const noexcept;
    void fApplyRadius(Ekr::f32 scale);

    Ekr::f32 mSize;
    Ekr::f32 mElapsed = 0.0f;
    Ekr::f32 mExpandTime;
    Ekr::f32 mCollapseTime;
    Ekr::u8 mExpanding;
    Ekr::u8 mPersistent;
    Ekr::u8 mOn = 1;
};
} // namespace Gav
