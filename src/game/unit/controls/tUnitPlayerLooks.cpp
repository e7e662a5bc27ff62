/*
 * Steps one player's view of a unit at a time: first the name plate, then the tint. Both results
 * stay in that player's entry, and the plate's fade carries over from step to step. Plates come
 * from the caller's callback and are given back through fRemove, either when the fade ends or when
 * the record is destroyed.
 */
#include "game/unit/controls/tUnitPlayerLooks.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/render/tCamera.hpp"

#include <algorithm>

namespace Gav
{
using namespace Ekr;
using Math::tVec2f;
using Math::tVec3f;
using Math::tVec4f;

namespace
{
tDevVarBool gShowNamePlates("Gameplay_Character_ShowNamePlates", false);
tDevVarBool gRedEnemies("Gameplay_UnitTint_RedEnemeies_Enable", false);
tDevVarFloat gRedEnemiesMin("Gameplay_UnitTint_RedEnemeies_MinDistance", 30.0f);
tDevVarFloat gRedEnemiesMax("Gameplay_UnitTint_RedEnemeies_MaxDistance", 2000.0f);
// The plate shows while the unit's box reaches this square round the view's centre.
constexpr f32 cPlateSquare = 200.0f;
} // namespace

tUnitPlayerLooks::tUnitPlayerLooks(u32 playerCount) : mEntries(playerCount)
{
    for (tEntry& entry : mEntries)
    {
        entry.mTint = fDefaultTint();
    }
}

tUnitPlayerLooks::~tUnitPlayerLooks()
{
    for (tEntry& entry : mEntries)
    {
        // Only entries still marked shown are asked to remove their plate; a faded-out one has
        // been removed already.
        if (entry.mShown && entry.mPlate.fGetRawPtr() != nullptr)
        {
            entry.mPlate->fRemove();
        }
    }
}

tVec4f tUnitPlayerLooks::fEnemyTint(f32 distance) noexcept
{
    const f32 minimum = gRedEnemiesMin;
    const f32 maximum = gRedEnemiesMax;
    // Equal settings leave no range to blend over: the minimum itself stands for the blend.
    const f32 t =
        maximum == minimum ? minimum : std::clamp((distance - minimum) / (maximum - minimum), 0.0f, 1.0f);
    // With the default range of 30 to 2000, a distance of 1015 gives t = 985 / 1970 = 0.5 and so a
    // red of 1.5.
    return tVec4f(3.0f * t, 0.0f, 0.0f, 0.0f);
}

void tUnitPlayerLooks::fStep(s32 player, const tView& view, const tUnit& unit, f32 dt,
                                const tAddPlate& addPlate)
{
    // Returning here leaves the entry untouched, with its last tint and plate state. The sign is
    // tested before the cast, which would turn -1 into a huge index.
    if (player < 0 || static_cast<u32>(player) >= mEntries.size() || !view.mLocalUser)
    {
        return;
    }
    tEntry& entry = mEntries[static_cast<u32>(player)];
    // The plate step has early returns of its own; being a separate method, they never skip the
    // tint below.
    fStepPlate(entry, player, view, unit, dt, addPlate);
    const bool enemy = unit.mTeam != view.mTeam;
    if (enemy && gRedEnemies && view.mCamera != nullptr)
    {
        entry.mTint = fEnemyTint(view.mCamera->fEye().fDistance(unit.mToWorld.fTranslation()));
    }
    else
    {
        entry.mTint = fDefaultTint();
    }
}

void tUnitPlayerLooks::fStepPlate(tEntry& entry, s32 player, const tView& view, const tUnit& unit, f32 dt,
                                     const tAddPlate& addPlate)
{
    if (!gShowNamePlates || unit.mOwningPlayer == player || view.mCamera == nullptr)
    {
        entry.mWanted = 0;
        return;
    }
    // The box's corners in the view: a box reaching behind the camera has no picture to place
    // a plate on.
    tVec2f low(view.mWidth, view.mHeight);
    // The bounds start inverted, so the first corner narrows them. It also means low never exceeds
    // the view's size and high never drops below 0.
    tVec2f high(0.0f, 0.0f);
    for (u32 corner = 0; corner < 8; ++corner)
    {
        // Each bit of the index picks max or min on one axis: corner 5 (binary 101) takes max x,
        // min y and max z.
        const tVec3f local((corner & 1) != 0 ? unit.mBox.mMax.x : unit.mBox.mMin.x,
                           (corner & 2) != 0 ? unit.mBox.mMax.y : unit.mBox.mMin.y,
                           (corner & 4) != 0 ? unit.mBox.mMax.z : unit.mBox.mMin.z);
        const tVec3f world = unit.mToWorld.fXformPoint(local);
        if (view.mCamera->fWorldToCamera().fXformPoint(world).z <= 0.0f)
        {
            entry.mWanted = 0;
            return;
        }
        const tVec3f at = view.mCamera->fProject(world);
        const tVec2f pixel(at.x * view.mWidth, at.y * view.mHeight);
        low = tVec2f(std::min(low.x, pixel.x), std::min(low.y, pixel.y));
        high = tVec2f(std::max(high.x, pixel.x), std::max(high.y, pixel.y));
    }
    const tVec2f centre(view.mWidth * 0.5f, view.mHeight * 0.5f);
    const f32 half = cPlateSquare * 0.5f;
    // Two ranges overlap when each begins before the other ends, touching included. In a
    // 1000-pixel-wide view the square spans 400 to 600, so a picture from 390 to 405 counts and
    // one from 610 does not.
    const bool wanted = high.x >= centre.x - half && low.x <= centre.x + half && high.y >= centre.y - half &&
                        low.y <= centre.y + half;
    entry.mWanted = wanted ? 1 : 0;
    if (!entry.mShown)
    {
        if (wanted && addPlate)
        {
            entry.mPlate = addPlate(player, unit.mTeam == view.mTeam);
            // A null plate leaves the entry unshown, so the next wanted step asks again.
            entry.mShown = entry.mPlate.fGetRawPtr() != nullptr;
        }
        return;
    }
    if (wanted)
    {
        entry.mAlpha = std::min(entry.mAlpha + dt, 1.0f);
    }
    else
    {
        // From full alpha with dt 0.25 this gives 0.5, then 0, and the plate goes on the second
        // step.
        entry.mAlpha -= 2.0f * dt;
        if (entry.mAlpha <= 0.0f)
        {
            entry.mPlate->fRemove();
            entry.mPlate.fRelease();
            entry.mShown = false;
            // The plate reference is gone by now, so the move below must not be reached.
            return;
        }
    }
    // The top centre of the box's picture (y runs down the view).
    entry.mPlate->fMoveTo(tVec2f((low.x + high.x) * 0.5f, low.y), entry.mAlpha);
}
} // namespace Gav
