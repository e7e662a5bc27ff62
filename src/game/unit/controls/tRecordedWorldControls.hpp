#pragma once

// The least form of the controls above a unit: one entry for each player whose user sees them
// (a local user whose viewport is not virtual, in the application's player order), keeping what
// that user's control shows. Nothing draws them yet; an entry holds the values its control
// script would be handed ("SetSize", "SetHealthBarPercent" and "SetColor" for the health
// bar; "Setup", "HealthBarVisible", "SetHealth", "SetIcon", "SetIconBg" and the canvas's
// "Invisible" and "Disabled" flags for the icon marker).

#include "game/unit/controls/tUnitPlayerLooks.hpp"
#include "game/unit/controls/tUnitWorldControls.hpp"

#include "engine/base/text/tStringPtr.hpp"

#include <vector>

namespace Gav
{
class tRecordedHealthBar : public tUnitHealthBar
{
public:
    struct tEntry
    {
        Ekr::s32 mPlayer = -1;
        Ekr::Math::tVec2f mSize{0.0f, 0.0f};
        Ekr::f32 mPercent = 1.0f;
        Ekr::Math::tVec4f mColour{1.0f, 1.0f, 1.0f, 1.0f};
    };

    explicit tRecordedHealthBar(const std::vector<Ekr::s32>& players);
    void fSetSize(Ekr::f32 width, Ekr::f32 height) override;
    // The unit places the control itself; the offset is read back from it.
    void fSetOffset(const Ekr::Math::tVec3f&) override {}
    void fSetPercent(Ekr::f32 fraction) override;
    void fSetColour(const Ekr::Math::tVec4f& colour) override;

    const std::vector<tEntry>& fEntries() const noexcept { return mEntries; }
    const Ekr::Math::tVec3f& fOffset() const noexcept { return fControl().fOffset(); }

private:
    std::vector<tEntry> mEntries;
};

class tRecordedIconMarker : public tUnitIconMarker
{
public:
    struct tEntry
    {
        Ekr::s32 mPlayer = -1;
        // Set up for the unit and the entry's player, then hidden and disabled.
        bool mSetUp = true;
        bool mInvisible = true;
        bool mDisabled = true;
        Ekr::s32 mHealthBarVisible = 0;
        Ekr::f32 mHealth = 1.0f;
        Ekr::tFilePathPtr mIcon;
        Ekr::tFilePathPtr mIconBackground;
    };

    explicit tRecordedIconMarker(const std::vector<Ekr::s32>& players);
    void fSetHealthBarVisible(Ekr::s32 visible) override;
    void fSetHealth(Ekr::f32 fraction) override;
    void fSetIcon(const Ekr::tFilePathPtr& path) override;
    void fSetIconBackground(const Ekr::tFilePathPtr& path) override;
    // Clears "Disabled" of the player's entry ("Invisible" is the control script's).
    void fEnableForPlayer(Ekr::s32 player) override;

    const std::vector<tEntry>& fEntries() const noexcept { return mEntries; }

private:
    std::vector<tEntry> mEntries;
};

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
