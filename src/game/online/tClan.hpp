#pragma once

// The clan record of a user on the game's web backend: the name of the user's current clan
// (none: empty) and the requests the record makes about it. Until the web-backend client
// exists a request is only queued here, in order, and nothing is sent; a finished request
// comes back to its asker as a `tClanReply`. Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"

#include <string>
#include <vector>

namespace Gav::Client
{
// A finished clan request: its HTTP status, whether the backend flagged an error, and the clan
// name its reply carries.
struct tClanReply
{
    Ekr::s32 mHttpStatus = 0;
    bool mError = false;
    std::string mClanName;
};

class tClan : public Ekr::tRefCounter
{
public:
    struct tRequest
    {
        std::string mMethod;
        std::string mPath;
        bool operator==(const tRequest&) const = default;
    };

    const std::string& fName() const noexcept { return mName; }
    void fSetName(std::string name) { mName = std::move(name); }
    // Whether the user is in a clan.
    bool fHasCurrentClan() const noexcept { return !mName.empty(); }
    // Asks for the user's clan with its members ("GET" "/v1/game/clans/me?includemembers=true");
    // true when queued.
    bool fRequestMyClan();
    // Leaves the current clan ("DELETE" "/v1/game/clans/members/me"); true when queued.
    bool fRequestLeave();
    const std::vector<tRequest>& fQueuedRequests() const noexcept { return mQueued; }

private:
    std::string mName;
    std::vector<tRequest> mQueued;
};
using tClanPtr = Ekr::tRefCounterPtr<tClan>;
} // namespace Gav::Client
