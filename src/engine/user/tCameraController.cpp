#include "engine/user/tCameraController.hpp"

#include "engine/user/tUser.hpp"

#include <atomic>

namespace Ekr
{
u32 tCameraController::fNewClassId() noexcept
{
    static std::atomic<u32> gNext{1};
    return gNext.fetch_add(1, std::memory_order_relaxed);
}

u32 tCameraController::fClassId() noexcept
{
    static const u32 id = fNewClassId();
    return id;
}

tCameraController::tCameraController(Gfx::tViewport* viewport) : mViewport(viewport) {}

tCameraController::~tCameraController()
{
    fClearUsers();
    mViewport.fRelease();
}

tCameraController* tCameraController::fQueryDerived(u32 classId) noexcept
{
    return classId == fClassId() ? this : nullptr;
}

void tCameraController::fAddUser(tUser* user)
{
    if (user != nullptr && !fHasUser(user))
    {
        mUsers.fPushBack(tRefCounterPtr<tUser>(user));
    }
}

bool tCameraController::fRemoveUser(tUser* user)
{
    for (u32 i = 0; i < mUsers.fCount(); ++i)
    {
        if (mUsers[i].fGetRawPtr() == user)
        {
            mUsers.fErase(i);
            return true;
        }
    }
    return false;
}

void tCameraController::fClearUsers()
{
    mUsers.fDeleteArray();
}

bool tCameraController::fHasUser(const tUser* user) const noexcept
{
    for (const tRefCounterPtr<tUser>& held : mUsers)
    {
        if (held.fGetRawPtr() == user)
        {
            return true;
        }
    }
    return false;
}
} // namespace Ekr
