#pragma once

// What a web-backend client hands to every request it sends: the user it belongs to, the
// user's Steam authentication ticket, the connection to the backend host, the signing key
// and the session id the backend issued after a Steam login. The ticket and the session id
// are secrets: they are never logged.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/web/tHttpSystem.hpp"
#include "game/webbackend/request/tSigningKey.hpp"

#include <string>

namespace Ekr
{
class tUser;
}

namespace Gav::Client
{
struct tSteamTicket
{
    static constexpr Ekr::u32 cCapacity = 2048;

    // 0: no ticket.
    Ekr::u32 mHandle = 0;
    Ekr::u8 mBytes[cCapacity] = {};
    Ekr::u32 mLength = 0;

    void fClear() noexcept { *this = tSteamTicket(); }
    bool fHeld() const noexcept { return mHandle != 0; }
};

struct tClientContext
{
    tClientContext();
    ~tClientContext();
    tClientContext(const tClientContext&) = delete;
    tClientContext& operator=(const tClientContext&) = delete;

    Ekr::tRefCounterPtr<Ekr::tUser> mUser;
    tSteamTicket mTicket;
    Ekr::tRefCounterPtr<Ekr::tHttpServer> mConnection;
    tSigningKey mSigningKey;
    std::string mSessionId;
};
} // namespace Gav::Client
