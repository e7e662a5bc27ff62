#include "engine/user/tUserPlatformService.hpp"

#include "platform/userservice/UserService.hpp"

namespace Ekr
{
namespace
{
// The process-wide reference, dropped at exit.
tUserPlatformServicePtr& fService() noexcept
{
    static tUserPlatformServicePtr service;
    return service;
}
} // namespace

bool tUserPlatformService::fCreate(u32 value)
{
    if (fService())
    {
        return true;
    }
    u32 handle = 0;
    if (!Platform::UserService::fOpen(value, handle))
    {
        return false;
    }
    fService() = new tUserPlatformService(handle);
    return true;
}

tUserPlatformService* tUserPlatformService::fInstance() noexcept
{
    return fService().fGetRawPtr();
}

void tUserPlatformService::fShutdown() noexcept
{
    fService().fRelease();
}

tUserPlatformService::tUserPlatformService(u32 handle) : mHandle(handle)
{
    mSlots.fResize(cSlotCount);
}

tUserPlatformService::~tUserPlatformService()
{
    Platform::UserService::fClose(mHandle);
    mSlots.fDeleteArray();
}
} // namespace Ekr
