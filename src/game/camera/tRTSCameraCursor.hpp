#pragma once

// The RTS build cursor as the strategy camera that drives it sees it. The camera makes its
// cursor through tRTSCameraCursorServices (the cursor lives in a layer above the cameras), holds
// it while it lives, tells it when the camera becomes active or inactive, clears its hover as
// the camera pans and moves to its point on request. Without the services a camera has no
// cursor.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tVector.hpp"
#include "game/services/tService.hpp"

namespace Ekr
{
class tEntity;
class tLogic;
} // namespace Ekr

namespace Gav
{
class tPlayer;
class tRTSCamera;

class tRTSCameraCursor
{
public:
    virtual ~tRTSCameraCursor() = default;
    virtual void fSetRtsActive(bool active) = 0;
    // The entity the cursor hovers is let go.
    virtual void fClearHoveredUnit() = 0;
    // The cursor's point on the ground.
    virtual Ekr::Math::tVec3f fCursorPoint() const = 0;
    // Its menus close and its ghost goes (the player's "CloseRadialMenus").
    virtual void fCancel() = 0;
    // The player uses the build site next to it: an empty site opens its purchase menu, one
    // with the player's own selectable unit on it that unit's menu; false otherwise.
    virtual bool fUseBuildSite(Ekr::tEntity* site) = 0;
    // The turret of the player's hero loadout slot placed on the mount at the transform, owned
    // by the player (the player's purchase and its bot place through here); null when the slot
    // gives no turret.
    virtual Ekr::tRefCounterPtr<Ekr::tEntity> fSpawnTurret(Ekr::tEntity& mount, const Ekr::Math::tMat3f& transform,
                                                           Ekr::s32 slot) = 0;
};

// A cursor as the camera holds it: the entity carrying the cursor's logic in the scene, the
// logic, and the logic's face for the camera (all null for none).
struct tRTSCursorHandle
{
    Ekr::tRefCounterPtr<Ekr::tEntity> mEntity;
    Ekr::tRefCounterPtr<Ekr::tLogic> mLogic;
    tRTSCameraCursor* mCursor = nullptr;
};

class tRTSCameraCursorServices : public tService<tRTSCameraCursorServices>
{
public:
    virtual ~tRTSCameraCursorServices() = default;
    // The cursor of the player for the camera, spawned in the scene; the player holds it as its
    // cursor when asked (the normal camera's). None here.
    virtual tRTSCursorHandle fMakeCursor(tPlayer* /*player*/, tRTSCamera& /*camera*/, bool /*giveToPlayer*/)
    {
        return {};
    }
    // The camera goes: the cursor leaves the scene, and the player lets go of it when it holds it.
    virtual void fRemoveCursor(tPlayer* /*player*/, tRTSCursorHandle& /*cursor*/) {}
};
} // namespace Gav
