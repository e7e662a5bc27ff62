#include "game/player/tPlayer.hpp"

#include <algorithm>

namespace Gav
{
tPlayer::tPlayer(Ekr::tRefCounterPtr<Ekr::tUser> user)
    : mUser(std::move(user)), mAudioListener(new Ekr::tSoundListener)
{
    if (mUser)
    {
        mAudioListener->fRegisterAudioListener();
    }
}

tPlayer::~tPlayer()
{
    Ekr::fDetachScriptInstance(mScriptInstance);
    mAudioListener->fUnregisterAudioListener();
}

void tPlayer::fOnTick(Ekr::f32)
{
    ++mTicks;
    if (fIsLocalUser())
    {
        const Ekr::s32 viewport = mUser->fViewportIndex();
        mAudioListener->fSetAudioListener(mCamera.fCameraToWorld(),
                                          static_cast<Ekr::u32>(std::max(viewport, 0)));
    }
}

void tPlayer::fResetForLevel()
{
    mAudioListener->fClearAudioZones();
}
} // namespace Gav
