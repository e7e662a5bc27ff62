/*
 * Keeps a list of the spawned context boxes and answers whether a point lies in one of them.
 * Spawning adds a box to the list and deletion takes it out, so the raw pointers stay valid only
 * between those two calls. fContains builds the oriented box through fBox and tests the point
 * along each of its axes.
 */
#include "game/world/tContextBoxLogic.hpp"

#include "engine/scene/world/tEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using Ekr::f32;
using Ekr::Math::tVec3f;

const Ekr::tLogicClassToken tContextBoxLogic::cClassToken{"tContextBoxLogic"};

namespace
{
std::vector<tContextBoxLogic*>& fList() noexcept
{
    // Allocated once and never freed, so the list still exists while other static objects are
    // being destroyed at exit.
    static std::vector<tContextBoxLogic*>* list = new std::vector<tContextBoxLogic*>();
    return *list;
}
} // namespace

const std::vector<tContextBoxLogic*>& tContextBoxLogic::fSpawned() noexcept
{
    return fList();
}

void tContextBoxLogic::fOnSpawn()
{
    tLogic::fOnSpawn();
    // A second spawn of the same logic must not list it twice.
    if (std::find(fList().begin(), fList().end(), this) == fList().end())
    {
        fList().push_back(this);
    }
}

void tContextBoxLogic::fOnDelete()
{
    // Does nothing for a box that is not listed. Erasing shifts later entries, so no loop over
    // fSpawned may delete a box while it runs.
    fList().erase(std::remove(fList().begin(), fList().end(), this), fList().end());
    tLogic::fOnDelete();
}

// Needs an owner entity, which fContains checks before calling. Scale affects the axes only and is
// divided out: an x column of (2, 0, 0) becomes (1, 0, 0), and the half extents stay as set.
void tContextBoxLogic::fBox(tVec3f& centre, tVec3f axes[3], tVec3f& half, f32 inflate) const noexcept
{
    const Ekr::tEntity* owner = fOwnerEntity();
    const Ekr::Math::tMat3f& m = owner->fGetMatrix();
    centre = m.fTranslation();
    const tVec3f columns[3] = {m.fXAxis(), m.fYAxis(), m.fZAxis()};
    const tVec3f fallback[3] = {tVec3f(1.0f, 0.0f, 0.0f), tVec3f(0.0f, 1.0f, 0.0f), tVec3f(0.0f, 0.0f, 1.0f)};
    for (int i = 0; i < 3; ++i)
    {
        const f32 length = columns[i].fLength();
        // A column of zero length has no direction, so the world axis stands in and the division
        // by zero is avoided.
        axes[i] = length > 0.0f ? columns[i] / length : fallback[i];
    }
    half = mHalfExtents + tVec3f(inflate, inflate, inflate);
}

bool tContextBoxLogic::fContains(const tVec3f& point, f32 inflate) const noexcept
{
    if (fOwnerEntity() == nullptr)
    {
        return false;
    }
    tVec3f centre;
    tVec3f axes[3];
    tVec3f half;
    fBox(centre, axes, half, inflate);
    const tVec3f d = point - centre;
    // Each dot product is the point's distance from the centre along one axis. With a half extent
    // of 1 and an inflate of 0.5, 1.5 is still inside and 1.6 is not.
    return std::fabs(d.fDot(axes[0])) <= half.x && std::fabs(d.fDot(axes[1])) <= half.y &&
           std::fabs(d.fDot(axes[2])) <= half.z;
}

void tContextBoxLogic::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fRootTable().fBind(
        "ContextBoxLogic",
        Ekr::tScriptDerivedClass<tContextBoxLogic, Ekr::tLogic, Ekr::tScriptCountedAlloc<tContextBoxLogic>>(
            vm.fVm())
            .fVar("HalfExtents", &tContextBoxLogic::mHalfExtents)
            .fVar("Disabled", &tContextBoxLogic::mDisabled));
}
} // namespace Gav
