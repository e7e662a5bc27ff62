#include "game/online/tClan.hpp"

namespace Gav::Client
{
bool tClan::fRequestLeave()
{
    mQueued.push_back({"DELETE", "/v1/game/clans/members/me"});
    return true;
}
} // namespace Gav::Client
