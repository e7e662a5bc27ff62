/*
 * Records what a unit's health bar and icon marker are told to show, with one entry for each
 * player number in the list given at construction. The setters write the same value into every
 * entry, while enabling the marker picks entries by player. With an empty list there are no
 * entries, so the calls change nothing.
 */
#include "game/unit/controls/tRecordedWorldControls.hpp"

#include <algorithm>

namespace Gav
{
using namespace Ekr;

tRecordedHealthBar::tRecordedHealthBar(const std::vector<s32>& players)
{
    for (const s32 player : players)
    {
        mEntries.push_back(tEntry{player});
    }
}

void tRecordedHealthBar::fSetSize(f32 width, f32 height)
{
    for (tEntry& entry : mEntries)
    {
        entry.mSize = Math::tVec2f(width, height);
    }
}

void tRecordedHealthBar::fSetPercent(f32 fraction)
{
    for (tEntry& entry : mEntries)
    {
        // Out-of-range fractions are stored at the nearest end: 1.2 becomes 1 and -0.1 becomes 0.
        entry.mPercent = std::clamp(fraction, 0.0f, 1.0f);
    }
}

void tRecordedHealthBar::fSetColour(const Math::tVec4f& colour)
{
    for (tEntry& entry : mEntries)
    {
        entry.mColour = colour;
    }
}

tRecordedIconMarker::tRecordedIconMarker(const std::vector<s32>& players)
{
    for (const s32 player : players)
    {
        tEntry entry;
        entry.mPlayer = player;
        mEntries.push_back(entry);
    }
}

void tRecordedIconMarker::fSetHealthBarVisible(s32 visible)
{
    for (tEntry& entry : mEntries)
    {
        entry.mHealthBarVisible = visible;
    }
}

void tRecordedIconMarker::fSetHealth(f32 fraction)
{
    for (tEntry& entry : mEntries)
    {
        // Kept exactly as given, without the clamp that the bar's percent gets.
        entry.mHealth = fraction;
    }
}

void tRecordedIconMarker::fSetIcon(const tFilePathPtr& path)
{
    for (tEntry& entry : mEntries)
    {
        entry.mIcon = path;
    }
}

void tRecordedIconMarker::fSetIconBackground(const tFilePathPtr& path)
{
    for (tEntry& entry : mEntries)
    {
        entry.mIconBackground = path;
    }
}

void tRecordedIconMarker::fEnableForPlayer(s32 player)
{
    for (tEntry& entry : mEntries)
    {
        // An unlisted player matches nothing; one listed twice has both entries enabled.
        if (entry.mPlayer == player)
        {
            entry.mDisabled = false;
        }
    }
}
} // namespace Gav
