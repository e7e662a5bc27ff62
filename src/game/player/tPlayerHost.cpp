#include "game/player/tPlayerHost.hpp"

#include "engine/user/tUser.hpp"

namespace Gav
{
namespace
{
tPlayerHost* gHost = nullptr;

class tDefaultHost final : public tPlayerHost
{
};
const tDefaultHost gDefaultHost;
} // namespace

void tPlayerHost::fSet(tPlayerHost* host) noexcept
{
    gHost = host;
}

tPlayerHost* tPlayerHost::fGet() noexcept
{
    return gHost;
}

Ekr::s32 tPlayerHost::fLocalUserIndex(const Ekr::tUser* user) const
{
    const Ekr::tGrowableArray<Ekr::tRefCounterPtr<Ekr::tUser>>& users = Ekr::tUser::fLocalUsers();
    for (Ekr::u32 i = 0; i < users.fCount(); ++i)
    {
        if (user != nullptr && users[i].fGetRawPtr() == user)
        {
            return static_cast<Ekr::s32>(i);
        }
    }
    return 0;
}

const tPlayerHost& fPlayerHost() noexcept
{
    if (gHost != nullptr)
    {
        return *gHost;
    }
    return gDefaultHost;
}
} // namespace Gav
