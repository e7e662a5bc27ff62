#pragma once

// The lobby's rules that its flow and the match's players share: which lobbies are ranked, and
// the team a slot names.

#include "engine/base/core/Types.hpp"
#include "game/uidata/tLevelData.hpp"
#include "game/uidata/tLobbySlot.hpp"

namespace Gav
{
// An online ranked lobby: online, neither co-operative nor customised.
inline bool fIsRanked(const tLevelData& level) noexcept
{
    return (level.mModeFlags & (tLevelData::cModeOnline | tLevelData::cModeCoop | tLevelData::cModeCustomised)) ==
           tLevelData::cModeOnline;
}

inline Ekr::s32 fTeamIndex(Ekr::s32 team) noexcept
{
    return team >= 0 && team <= 1 ? team : tLobbySlot::cTeamUnassigned;
}
} // namespace Gav
