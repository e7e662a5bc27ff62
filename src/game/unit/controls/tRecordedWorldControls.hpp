#pragma once

// The least form of a unit's name plate: what the player's HUD would be asked to show.

#include "game/unit/controls/tUnitPlayerLooks.hpp"

#include "engine/base/text/tStringPtr.hpp"

namespace Gav
{
// A name plate as the player's HUD would be asked to show it: for the player, with the name it
// carries (a player's character's owner's, else none) and whether the unit is of its team.
class tRecordedNamePlate : public tUnitNamePlate
{
public:
    tRecordedNamePlate(Ekr::s32 player, const Ekr::tStringPtr& name, bool ownTeam)
        : mPlayer(player), mName(name), mOwnTeam(ownTeam)
    {
    }
    void fMoveTo(const Ekr::Math::tVec2f& point, Ekr::f32 alpha) override
    {
        mPoint = point;
        mAlpha = alpha;
    }
    void fRemove() override { mRemoved = true; }

    Ekr::s32 mPlayer;
    Ekr::tStringPtr mName;
    bool mOwnTeam;
    Ekr::Math::tVec2f mPoint{0.0f, 0.0f};
    Ekr::f32 mAlpha = 0.0f;
    bool mRemoved = false;
};
} // namespace Gav
