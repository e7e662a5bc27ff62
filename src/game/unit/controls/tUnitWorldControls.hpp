#pragma once

// The controls that float above a unit for every local user: the enemy health bar and the
// strategy camera's icon marker. The game's interface builds them for the unit (through the
// unit's host) as world-space controls hanging below the unit's entity, which place themselves
// in each user's view every frame; the unit tells them what to show.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/math/tVector.hpp"

namespace Gav
{
class tUnitHealthBar : public Ekr::tRefCounter
{
public:
    ~tUnitHealthBar() override = default;
    virtual void fSetSize(Ekr::f32 width, Ekr::f32 height) = 0;
    // Above the unit's entity by the offset (in the entity's own space).
    virtual void fSetOffset(const Ekr::Math::tVec3f& offset) = 0;
    // 0..1.
    virtual void fSetPercent(Ekr::f32 fraction) = 0;
    virtual void fSetColour(const Ekr::Math::tVec4f& colour) = 0;
};

class tUnitIconMarker : public Ekr::tRefCounter
{
public:
    ~tUnitIconMarker() override = default;
    virtual void fSetHealthBarVisible(Ekr::s32 visible) = 0;
    virtual void fSetHealth(Ekr::f32 fraction) = 0;
    virtual void fSetIcon(const Ekr::tFilePathPtr& path) = 0;
    virtual void fSetIconBackground(const Ekr::tFilePathPtr& path) = 0;
    // The player's user may see the marker (its script still decides whether it shows).
    virtual void fEnableForPlayer(Ekr::s32 player) = 0;
};
} // namespace Gav
