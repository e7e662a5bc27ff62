#pragma once

// The Steam client's applications interface: the language the user chose for the game in the
// client and the game's downloadable content. The interface exists only while the client is
// started (`fInit`).

#include "platform/steam/SteamClient.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace Platform::Steam
{
// Whether the applications interface is there.
bool fHasApps() noexcept;
// The client's language name for the game ("german"); empty without the interface.
std::string fCurrentGameLanguage();

// One downloadable content the user owns: its number and the folder text its package lies
// under (the letter of a drive, as the client installs content on a drive of its own).
struct tDlcItem
{
    std::uint32_t mNumber = 0;
    std::string mFolder;
};

// The query of the game's downloadable content. The client answers it at a later poll, never
// at the call itself; a call made while the client is not started fails at once
// (`cInvalidApiCall`).
enum class eCallState
{
    cPending,
    cSucceeded,
    cFailed,
    // A call the client does not know (or whose answer was already taken).
    cUnknown,
};
tApiCall fRequestDlcList();
// The first poll of a call answers pending; a later one the outcome, with the items of a query
// that succeeded. The answer is taken: a call is answered once.
eCallState fPollDlcList(tApiCall call, std::vector<tDlcItem>& items);

namespace Test
{
// The language the stand-in client reports ("english" until set).
void fSetGameLanguage(const std::string& language);
// The content the client reports (none until set), and whether its queries fail.
void fSetDlcItems(const std::vector<tDlcItem>& items);
void fFailDlcQueries(bool fail);
// No content, no failing queries, no calls waiting.
void fResetApps();
} // namespace Test
} // namespace Platform::Steam
