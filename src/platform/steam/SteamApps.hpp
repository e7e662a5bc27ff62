#pragma once

// The Steam client's applications interface: the language the user chose for the game in the
// client. The interface exists only while the client is started (`fInit`).

#include <string>

namespace Platform::Steam
{
// Whether the applications interface is there.
bool fHasApps() noexcept;
// The client's language name for the game ("german"); empty without the interface.
std::string fCurrentGameLanguage();

namespace Test
{
// The language the stand-in client reports ("english" until set).
void fSetGameLanguage(const std::string& language);
} // namespace Test
} // namespace Platform::Steam
