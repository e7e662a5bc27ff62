// The player's hold on its user profile: loading it when a user is bound, applying its
// settings, saving it and granting the rewards of pending level-ups.

#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"

namespace Gav
{
void tPlayer::fResetProfile()
{
    mProfile.fResetProfile();
    mControl->mSaveDevice.mDeviceId = tPlayerControlData::cNoDevice;
    fApplyProfileSettings();
}

void tPlayer::fLoadAndApplyProfile()
{
    const Ekr::tUser* const user = fUserPtr();
    if (user == nullptr || user->fViewport() == nullptr)
    {
        return;
    }
    if (!fLoadProfile())
    {
        fResetAndSaveProfile();
    }
    fApplyProfileSettings();
}

void tPlayer::fResetAndSaveProfile()
{
    fResetProfile();
    fSaveProfile();
}

bool tPlayer::fCanSaveProfile() const
{
    return mProfile.fCanSaveProfile(fUserPtr(), mControl->mGrantingRewards != 0);
}

bool tPlayer::fSaveProfile(Ekr::tSaveTask::tObserver* completion)
{
    ++mProfileSaves;
    return mProfile.fSaveProfile(fUserPtr(), completion, mControl->mGrantingRewards != 0);
}

void tPlayer::fApplyProfileSettings()
{
    const tPlayerHost& host = fPlayerHost();
    const tPlayer* const primary = host.fPrimaryPlayer();
    const tPlayerProfile::tAppliedSettings settings = mProfile.fAppliedSettings();
    if (primary == nullptr || (fUserPtr() != nullptr && primary->fUserPtr() == fUserPtr()))
    {
        host.fApplyProfileSettings(settings.mMusicVolume, settings.mSfxVolume, settings.mBrightness,
                                   settings.mListeningMode);
        mControl->mSaveDevice.mDeviceId = settings.mStorageDeviceId;
    }
    fRefreshDisplayName();
}

void tPlayer::fGrantPendingLevelUpRewards()
{
    if (!fIsLocalUser())
    {
        return;
    }
    // The boxes' own saves are refused while they are granted; one save follows them.
    mProfile.fGrantPendingLevelUpRewards(fUserPtr(), [this] { ++mHeroHost->mBlindBoxesGranted; });
}
} // namespace Gav
