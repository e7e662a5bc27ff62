#pragma once

// The logic a path point may carry (script class "WaypointLogic"): whether units may choose the
// point ("Accessible") and what kind of path starts there ("PathType"). Closing a point closes
// the single-track run of points that leads to it, back to the nearest fork. A named waypoint
// is known to the current level by its name.

#include "engine/scene/world/tLogic.hpp"
#include "game/level/units/tDerivedLogic.hpp"

namespace Ekr
{
class tPathEntity;
class tScriptVm;
} // namespace Ekr

namespace Gav
{
class tWaypointLogic : public tDerivedLogic<tWaypointLogic, Ekr::tLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;

    enum tPathType : Ekr::s32
    {
        PATH_TYPE_GOAL = 0,
        PATH_TYPE_TRENCH_PATH = 1,
        PATH_TYPE_CAPTAIN_TRENCH_PATH = 2,
        PATH_TYPE_EXIT_GENERATOR_PATH = 3,
        PATH_TYPE_FLYING_PATH = 4,
        PATH_TYPE_CONTEXT_PATH = 5,
        // No type.
        PATH_TYPE_NONE = 6,
    };

    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    // Joins the act list; a named path point is added to the current level's named points.
    void fOnSpawn() override;
    // A goal path start leaves the current level's path starts.
    void fOnDelete() override;
    void fOnPause(Ekr::u32 pauseMask) override;

    Ekr::s32 fAccessible() const noexcept { return mAccessible; }
    // Stores the value and hands it back along the owner point's single-track run.
    void fSetAccessible(Ekr::s32 accessible);
    Ekr::s32 fPathType() const noexcept { return mPathType; }
    void fSetPathType(Ekr::s32 type) noexcept { mPathType = type; }

    // Every previous point of the point that has exactly one next point takes the value, and
    // so on back along the run; the walk stops at a point without a waypoint logic and at a
    // point it already visited (a closed ring ends).
    static void fPropagateAccessible(Ekr::tPathEntity& point, Ekr::s32 accessible);

private:
    Ekr::s32 mAccessible = 1;
    Ekr::s32 mPathType = PATH_TYPE_NONE;
};
} // namespace Gav
