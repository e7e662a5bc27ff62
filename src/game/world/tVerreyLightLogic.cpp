/*
 * Launches a flare entity into the current level and flies it as a simple projectile until it has
 * fallen far enough to be deleted. fLaunch spawns the scene, hands it this logic and fills in the
 * motion state. From then on fMoveST advances that state and writes it to the owner entity, while
 * fActST reads the entity's height back and ends the flight. fOnPause decides whether the logic is
 * on the run lists for these two steps.
 */
#include "game/world/tVerreyLightLogic.hpp"

#include "game/level/tLevelLogic.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <cmath>

namespace Gav
{
const Ekr::tLogicClassToken tVerreyLightLogic::cClassToken{"tVerreyLightLogic"};

namespace
{
Ekr::tDevVarFloat gFlareGravity("Gameplay_Generators_VerreyLights_Gravity", -11.0f, -20.0f, 20.0f);
Ekr::tDevVarFloat gFlareHeight("Gameplay_Generators_VerreyLights_Height", 20.0f);
Ekr::tDevVarFloat gFlareHorizontalSpeed("Gameplay_Generators_VerreyLights_HorzVel", 2.0f);

bool fNearZero(Ekr::f32 value) noexcept
{
    return std::fabs(value) <= 0.00001f;
}
} // namespace

const Ekr::tFilePathPtr& tVerreyLightLogic::fScenePath()
{
    static const Ekr::tFilePathPtr sPath("Effects/Entities/Projectiles/verrey_light.ekrml");
    return sPath;
}

tVerreyLightLogic::tVerreyLightLogic() = default;
tVerreyLightLogic::~tVerreyLightLogic() = default;

tVerreyLightLogic* tVerreyLightLogic::fLaunch(const Ekr::Math::tVec3f& point)
{
    const Ekr::f32 gravity = gFlareGravity.mValue;
    // Refusing before anything is spawned leaves no stray child in the level, and it keeps the
    // divisor a below above zero.
    if (gravity >= 0.0f)
    {
        Ekr::fLogRaw(0, "Warning: a flare gravity of %.2f never brings a flare down; no flare launched\n",
                     static_cast<double>(gravity));
        return nullptr;
    }
    tLevelLogic* level = tLevelLogic::fCurrent();
    Ekr::tEntity* levelEntity = level != nullptr ? level->fOwnerEntity() : nullptr;
    Ekr::tEntity* flare = levelEntity != nullptr ? levelEntity->fSpawnChild(fScenePath()) : nullptr;
    if (flare == nullptr)
    {
        return nullptr;
    }
    flare->fMoveTo(point);
    tVerreyLightLogic* logic = new tVerreyLightLogic();
    flare->fAcquireLogic(logic);

    // The climb time t of a rise to the height under the gravity; the launch speed a t^2 is the
    // height itself.
    const Ekr::f32 a = -0.5f * gravity;
    // With the default values a is 5.5, t is sqrt(20 / 5.5), about 1.907, and climb comes back as
    // 20.
    const Ekr::f32 t = std::sqrt(gFlareHeight.mValue / a);
    const Ekr::f32 climb = a * t * t;

    Ekr::tRandom& random = Ekr::tRandom::fObjectiveRand();
    Ekr::f32 x = 0.0f;
    Ekr::f32 y = 0.0f;
    Ekr::f32 z = 0.0f;
    // A redraw happens only when all three are near zero, which would leave next to no length to
    // divide by.
    do
    {
        x = random.fFloatMinusOneToOne();
        y = random.fFloatMinusOneToOne();
        z = random.fFloatMinusOneToOne();
    } while (fNearZero(x) && fNearZero(y) && fNearZero(z));
    const Ekr::f32 length = std::sqrt(x * x + y * y + z * z);
    const Ekr::f32 speed = gFlareHorizontalSpeed.mValue;

    logic->mAcceleration = Ekr::Math::tVec3f(0.0f, gravity, 0.0f);
    logic->mPosition = point;
    // y counts in length although its direction is dropped, so the drift is at most speed: a draw
    // of (1, 1, 1) at speed 2 gives about 1.155 along x and along z, 1.63 in all.
    logic->mVelocity = Ekr::Math::tVec3f(x / length * speed, climb, z / length * speed);
    logic->mEndHeight = point.y - cSinkDepth;
    return logic;
}

void tVerreyLightLogic::fOnSpawn()
{
    // A mask of 0 means not paused, so this joins both lists, even when there is no owner to carry
    // a sound.
    fOnPause(0);
    Ekr::tEntity* owner = fOwnerEntity();
    if (owner == nullptr)
    {
        return;
    }
    mSound = new Ekr::tAudioSource("VerryLight");
    mSound->fAttachAndSpawn(owner);
    mSound->fUpdatePosition();
    mSound->fPostEvent(cLaunchSound);
}

void tVerreyLightLogic::fOnDelete()
{
    mSound.fRelease();
    fRunListRemoveAll();
}

void tVerreyLightLogic::fOnPause(Ekr::u32 pauseMask)
{
    fRunListInsertOrRemove(Ekr::cRunListActST, pauseMask != 0);
    fRunListInsertOrRemove(Ekr::cRunListMoveST, pauseMask != 0);
}

void tVerreyLightLogic::fActST(Ekr::f32)
{
    Ekr::tEntity* owner = fOwnerEntity();
    if (owner != nullptr && mEndHeight >= owner->fGetPosition().y)
    {
        owner->fDelete();
    }
}

void tVerreyLightLogic::fMoveST(Ekr::f32 dt)
{
    // The position step uses the velocity already advanced: at the default values and 1/60 s, the
    // first step lowers the climb from 20 to about 19.817 and raises the flare by about 0.330.
    mVelocity += mAcceleration * dt;
    mPosition += mVelocity * dt;
    if (Ekr::tEntity* owner = fOwnerEntity())
    {
        owner->fMoveTo(mPosition);
    }
}

void tVerreyLightLogic::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fRootTable().fBind("VerreyLightLogic",
                          Ekr::tScriptDerivedClass<tVerreyLightLogic, Ekr::tLogic,
                                                   Ekr::tScriptCountedAlloc<tVerreyLightLogic>>(vm.fVm()));
}
} // namespace Gav
