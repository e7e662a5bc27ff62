#pragma once

// Settings of the user's environment, such as the project folder the tools work on, and what a
// development program takes from it that the shipped program does not.

#include <cstdint>
#include <string>

namespace Platform
{
// The value of a variable of the process environment; false (and the value left empty) when it
// is not set.
bool fEnvironmentVariable(const char* name, std::string& value);
// Sets a variable of the process environment, or removes it when the value is null; false for
// a name that is empty or holds "=". Children started later see the change. Not safe while
// another thread reads the environment.
bool fSetEnvironmentVariable(const char* name, const char* value);

// Whether this is a development program: its cheats, debug switches and test hooks act (pads,
// files and folders that environment variables name). The answer is fixed when the program is
// linked: the platform library brings the development units (platform/development), which answer
// true and read each hook's variable, into every program (the development game, the tools, the
// tests and benchmarks); the shipped game links the units of platform/shipped in their place,
// which answer false and read nothing, so that it holds neither the hooks' readers nor the names
// of their variables.
bool fDevelopmentBuild() noexcept;

// The test hooks of a development program, each read from its environment variable whenever it
// is asked for; in the shipped program each gives nothing (false, the values left as they were).
namespace Development
{
// The folder of the settings store in place of the user's (a variable set and not empty).
bool fRegistryFolder(std::string& folder);
// Whether the Steam stand-in starts as it does when no client runs (a variable set and not empty).
bool fSteamUnavailable();
// The logged-on Steam user in place of the stand-in's own: a decimal id of at most 20 digits,
// not 0.
bool fSteamUser(std::uint64_t& user);
// The folder the Steam stand-in shares its lobbies in (a variable set, possibly to "": none).
bool fSteamLobbyFolder(std::string& folder);
// The account the Orvia stand-in runs for (a variable set and not empty), and its ticket ("" when
// its variable is not set).
bool fOrviaAccount(std::string& account, std::string& ticket);
// After how many frames a window closes (a variable holding 0 to 4294967295; 0 is never).
bool fHeadlessCloseFrames(std::uint32_t& frames);
} // namespace Development
} // namespace Platform
