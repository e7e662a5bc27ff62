#pragma once

// A unit's look in each player's game camera: one entry per player index of the game (counted
// when the unit spawns), holding the tint the special camera draws the unit with and the name
// plate shown over it. A pre-render step for a player whose user is on this machine shows the
// plate while the unit's box, projected into the player's view, overlaps the 200 x 200 pixel
// square round the view's centre (fading in over a second and out over half of one) and, with
// the red-enemies switch on, tints enemies redder the further they are from the player's camera.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tAabb.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tVector.hpp"

#include <functional>
#include <vector>

namespace Ekr::Gfx
{
class tCamera;
}

namespace Gav
{
// A name plate the player's HUD shows over a unit.
class tUnitNamePlate : public Ekr::tRefCounter
{
public:
    ~tUnitNamePlate() override = default;
    // At the point (pixels of the player's viewport, y down) with the alpha.
    virtual void fMoveTo(const Ekr::Math::tVec2f& point, Ekr::f32 alpha) = 0;
    // The HUD takes the plate away.
    virtual void fRemove() = 0;
};

class tUnitPlayerLooks
{
public:
    // A player's view as the step sees it.
    struct tView
    {
        bool mLocalUser = false;
        Ekr::s32 mTeam = -1;
        const Ekr::Gfx::tCamera* mCamera = nullptr;
        // The viewport's size in pixels.
        Ekr::f32 mWidth = 0.0f;
        Ekr::f32 mHeight = 0.0f;
    };
    // The unit as the step sees it: its box in its own space and its placement.
    struct tUnit
    {
        Ekr::s32 mTeam = -1;
        Ekr::s32 mOwningPlayer = -1;
        Ekr::Math::tAabbf mBox;
        Ekr::Math::tMat3f mToWorld;
    };
    // The player's HUD adds a plate for the unit, told whether the unit is of the player's team.
    using tAddPlate = std::function<Ekr::tRefCounterPtr<tUnitNamePlate>(Ekr::s32 player, bool ownTeam)>;

    struct tEntry
    {
        Ekr::Math::tVec4f mTint;
        Ekr::s16 mWanted = 0;
        bool mShown = false;
        Ekr::f32 mAlpha = 0.0f;
        Ekr::tRefCounterPtr<tUnitNamePlate> mPlate;
    };

    explicit tUnitPlayerLooks(Ekr::u32 playerCount);
    // Plates still shown are taken away.
    ~tUnitPlayerLooks();
    tUnitPlayerLooks(const tUnitPlayerLooks&) = delete;
    tUnitPlayerLooks& operator=(const tUnitPlayerLooks&) = delete;

    // The engine's default tint, which entries start with and return to.
    static Ekr::Math::tVec4f fDefaultTint() noexcept { return Ekr::Math::tVec4f(1.0f, 1.0f, 1.0f, 1.0f); }
    // The tint of an enemy at the distance from the camera, the red-enemies settings applying.
    static Ekr::Math::tVec4f fEnemyTint(Ekr::f32 distance) noexcept;

    // One pre-render step of the entry of the player; nothing for an index past the entries or
    // a player whose user is not on this machine.
    void fStep(Ekr::s32 player, const tView& view, const tUnit& unit, Ekr::f32 dt, const tAddPlate& addPlate);

    Ekr::u32 fCount() const noexcept { return static_cast<Ekr::u32>(mEntries.size()); }
    const tEntry& fEntry(Ekr::u32 index) const { return mEntries[index]; }

private:
    void fStepPlate(tEntry& entry, Ekr::s32 player, const tView& view, const tUnit& unit, Ekr::f32 dt,
                    const tAddPlate& addPlate);

    std::vector<tEntry> mEntries;
};
} // namespace Gav
