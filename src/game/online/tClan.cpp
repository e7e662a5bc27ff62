#include "game/online/tClan.hpp"

namespace Gav::Client
{
bool tClan::fRequestMyClan()
{
    mQueued.push_back({"GET", "/v1/game/clans/me?includemembers=true"});
    return true;
}

bool tClan::fRequestLeave()
{
    mQueued.push_back({"DELETE", "/v1/game/clans/members/me"});
    return true;
}
} // namespace Gav::Client
