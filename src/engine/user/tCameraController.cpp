/*
 * A controller keeps counted references to its users and to its running shakes. Each update lets
 * the shakes add to one shared offset, drops those that have run out and moves the camera once by
 * the scaled sum. Class ids handed out at run time let callers ask for a derived type without
 * RTTI.
 */
#include "engine/user/tCameraController.hpp"

#include "engine/math/Math.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/user/tUser.hpp"

#include <atomic>
#include <cmath>

namespace Ekr
{
bool tCameraShake::fStep(f32 dt, Math::tVec3f& offset) noexcept
{
    // Tested before stepping: with 0.02 s left and a dt of 0.016, the shake moves twice and
    // returns false on the third call.
    if (mTimeLeft <= 0.0f)
    {
        return false;
    }
    tRandom& random = tRandom::fObjectiveRand();
    if (mTimeToChange < 0.0f)
    {
        // A direction is kept for 0.01 to 0.05 seconds, while its strength is redrawn on each
        // step.
        mTimeToChange = 0.01f + 0.04f * random.fFloatZeroToOne();
        f32 x = 0.0f;
        f32 y = 0.0f;
        // x is drawn before y, again while both are at rest.
        do
        {
            x = random.fFloatMinusOneToOne();
            y = random.fFloatMinusOneToOne();
        } while (Math::fAbs(x) <= 0.00001f && Math::fAbs(y) <= 0.00001f);
        // The loop above rules out a zero length. A draw of (0.3, 0.4) has length 0.5 and becomes
        // (0.6, 0.8) before the amplitude scales each axis.
        const f32 length = std::sqrt(x * x + y * y);
        mDirection = Math::tVec2f(x / length * mAmplitude.x, y / length * mAmplitude.y);
    }
    const f32 m = 0.5f + random.fFloatZeroToOne();
    offset.x += m * mDirection.x;
    offset.y += m * mDirection.y;
    mTimeLeft -= dt;
    mTimeToChange -= dt;
    return true;
}

u32 tCameraController::fNewClassId() noexcept
{
    static std::atomic<u32> gNext{1};
    return gNext.fetch_add(1, std::memory_order_relaxed);
}

u32 tCameraController::fClassId() noexcept
{
    // Drawn once, on the first call; numbering starts at 1.
    static const u32 id = fNewClassId();
    return id;
}

tCameraController::tCameraController(Gfx::tViewport* viewport) : mViewport(viewport) {}

tCameraController::~tCameraController()
{
    mShakes.fDeleteArray();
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
            // Stopping at the first match is enough, since fAddUser refuses duplicates.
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

void tCameraController::fAddShake(const Math::tVec2f& amplitude, f32 duration)
{
    mShakes.fPushBack(tRefCounterPtr<tCameraShake>(new tCameraShake(amplitude, duration)));
}

void tCameraController::fUpdateShakes(f32 dt, Gfx::tCamera& camera)
{
    if (mShakes.fCount() == 0)
    {
        return;
    }
    Math::tVec3f offset(0.0f, 0.0f, 0.0f);
    // Runs backwards so that erasing an entry does not disturb the indices still to come.
    for (u32 i = mShakes.fCount(); i-- > 0;)
    {
        if (!mShakes[i]->fStep(dt, offset))
        {
            mShakes.fErase(i);
        }
    }
    camera.fTranslateLocal(offset * mShakeScale);
}
} // namespace Ekr
