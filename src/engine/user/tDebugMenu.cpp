#include "engine/user/tDebugMenu.hpp"

#include "engine/user/tUser.hpp"

namespace Ekr
{
void tDebugMenu::fOpen(tUser& user, const Math::tVec2f& position, f32 height)
{
    if (mOpen)
    {
        return;
    }
    mOpen = true;
    mPosition = position;
    mHeight = height;
    mFilterLevel = user.fIncInputFilterLevel();
}

void tDebugMenu::fClose(tUser& user)
{
    if (!mOpen)
    {
        return;
    }
    mOpen = false;
    user.fDecInputFilterLevel(mFilterLevel);
    mFilterLevel = 0;
}

void tDebugMenu::fTick(tUser&, f32)
{
    ++mTickCount;
}
} // namespace Ekr
