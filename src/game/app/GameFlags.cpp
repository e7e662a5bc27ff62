/*
 * Translates enumeration values to text and back through one constant table, in which a string's
 * position in its array is its value. Both directions find the enumeration by kind first, then
 * index or search its strings.
 */
#include "game/app/GameFlags.hpp"

#include <array>
#include <span>

namespace Gav
{
namespace
{
struct tGameEnum
{
    Ekr::s32 mKind;
    std::string_view mPrefix;
    std::span<const std::string_view> mValueStrings;
};

// Reordering or inserting strings changes the values: "NONE" is 2 because it stands third.
constexpr std::string_view cTeam[] = {"0", "1", "NONE"};
constexpr std::string_view cMapType[] = {"FRONTEND", "HEADTOHEAD",      "OFFENSE", "SURVIVAL",
                                         "MINIGAME", "DEVSINGLEPLAYER", "WAR",     "DEFAULTCAMPAIGN"};
constexpr tGameEnum cGameEnums[] = {
    {cEnumKindTeam, "TEAM_", cTeam},
    {cEnumKindMapType, "MAP_TYPE_", cMapType},
};

const tGameEnum* fFindEnum(Ekr::s32 kind) noexcept
{
    for (const tGameEnum& gameEnum : cGameEnums)
    {
        if (gameEnum.mKind == kind)
        {
            return &gameEnum;
        }
    }
    return nullptr;
}
} // namespace

std::string fGameEnumValueToValueString(Ekr::s32 kind, Ekr::s32 value)
{
    const tGameEnum* const gameEnum = fFindEnum(kind);
    // The negative test has to come before the cast, which would turn -1 into a huge index.
    if (gameEnum == nullptr || value < 0 || static_cast<std::size_t>(value) >= gameEnum->mValueStrings.size())
    {
        return {};
    }
    return std::string(gameEnum->mValueStrings[static_cast<std::size_t>(value)]);
}

Ekr::s32 fGameEnumValueStringToValue(Ekr::s32 kind, std::string_view text)
{
    const tGameEnum* const gameEnum = fFindEnum(kind);
    if (gameEnum == nullptr)
    {
        return -1;
    }
    // The prefix is optional, so "TEAM_NONE" and "NONE" both give 2. The match is exact and
    // case-sensitive, and a bare "TEAM_" gives -1.
    if (text.starts_with(gameEnum->mPrefix))
    {
        text.remove_prefix(gameEnum->mPrefix.size());
    }
    for (std::size_t i = 0; i < gameEnum->mValueStrings.size(); ++i)
    {
        if (gameEnum->mValueStrings[i] == text)
        {
            return static_cast<Ekr::s32>(i);
        }
    }
    return -1;
}
} // namespace Gav
