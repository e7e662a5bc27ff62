#pragma once

// The members the Flash UI calls on a player by name: its team, id and name, its user, profile
// and controller, the scores of the level from its session statistics, its offensive waves and
// the profile's game variables. The store, clan, purchases, rewards and content updates come
// with their parts.

namespace Ekr
{
class tDataStoreClass;
}

namespace Gav::PlayerFui
{
// The UI class names the player's objects are handed out under.
inline constexpr const char* cUserProfileClass = "class Gav::tUserProfile";
inline constexpr const char* cUserClass = "class Ekr::tUser";
inline constexpr const char* cGameControllerClass = "class Gav::tGameController";

void fAddMembers(Ekr::tDataStoreClass& player);
} // namespace Gav::PlayerFui
