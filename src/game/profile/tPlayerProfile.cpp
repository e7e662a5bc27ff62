#include "game/profile/tPlayerProfile.hpp"

#include "game/profile/ProfileStorage.hpp"
#include "game/profile/tProfileSaveTask.hpp"

#include <atomic>

namespace Gav
{
namespace
{
tPlayerProfile::tSaveQueue& fQueue()
{
    static tPlayerProfile::tSaveQueue queue;
    return queue;
}

std::atomic<bool> gSavingEnabled{true};
} // namespace

void tPlayerProfile::fSetSaveQueue(tSaveQueue queue)
{
    fQueue() = std::move(queue);
}

void tPlayerProfile::fSetSavingEnabled(bool enabled) noexcept
{
    gSavingEnabled.store(enabled);
}

tPlayerProfile::tPlayerProfile() : mProfile(new tUserProfile) {}

tPlayerProfile::~tPlayerProfile()
{
    mProfile->fSetSettingsApplier({});
    mProfile->fSetHeroRecordsListener({});
}

void tPlayerProfile::fSetSettingsApplier(std::function<void()> applier)
{
    mSettingsApplier = std::move(applier);
    mProfile->fSetSettingsApplier(mSettingsApplier);
}

void tPlayerProfile::fSetHeroRecordsListener(std::function<void()> listener)
{
    mHeroRecordsListener = std::move(listener);
    mProfile->fSetHeroRecordsListener(mHeroRecordsListener);
}

void tPlayerProfile::fHold(tUserProfilePtr profile)
{
    if (profile == mProfile)
    {
        return;
    }
    mProfile->fSetSettingsApplier({});
    mProfile->fSetHeroRecordsListener({});
    mProfile = std::move(profile);
    mProfile->fRefreshHeroRecords();
    mProfile->fSetSettingsApplier(mSettingsApplier);
    mProfile->fSetHeroRecordsListener(mHeroRecordsListener);
    mProfile->fReportHeroRecordsChanged();
}

void tPlayerProfile::fSetProfile(tUserProfilePtr profile)
{
    fHold(profile ? std::move(profile) : tUserProfilePtr(new tUserProfile));
}

void tPlayerProfile::fResetProfile()
{
    fHold(tUserProfilePtr(new tUserProfile));
}

bool tPlayerProfile::fLoadProfile(Ekr::tUser* user)
{
    // Read into a profile of its own, so that a refused blob leaves nothing half read behind;
    // the held profile is replaced once, by the loaded one or a new default.
    tUserProfilePtr loaded(new tUserProfile);
    std::vector<Ekr::u8> blob;
    const bool read = user != nullptr && user->fCopyProfileData(blob) != 0 &&
                      fLoadProfileBlob(blob.data(), static_cast<Ekr::u32>(blob.size()), *loaded);
    fHold(read ? std::move(loaded) : tUserProfilePtr(new tUserProfile));
    return read;
}

bool tPlayerProfile::fLoadOrResetProfile(Ekr::tUser* user)
{
    if (fLoadProfile(user))
    {
        return true;
    }
    // The failed load left a new default held.
    fSaveProfile(user);
    return false;
}

bool tPlayerProfile::fIsSignedInLocalUser(const Ekr::tUser* user) noexcept
{
    if (user == nullptr || !user->fIsLocal())
    {
        return false;
    }
    const Ekr::s32 state = user->fSignInState();
    return state != Ekr::SIGN_IN_NONE && state != Ekr::SIGN_IN_GUEST_OFFLINE &&
           state != Ekr::SIGN_IN_GUEST_ONLINE;
}

bool tPlayerProfile::fCanSaveProfile(const Ekr::tUser* user, bool grantingRewards) const
{
    return gSavingEnabled.load() && !grantingRewards && fIsSignedInLocalUser(user);
}

bool tPlayerProfile::fSaveProfile(Ekr::tUser* user, Ekr::tSaveTask::tObserver* completion,
                                  bool grantingRewards)
{
    if (!fCanSaveProfile(user, grantingRewards || mGrantingRewards) || !fQueue())
    {
        return false;
    }
    Ekr::tByteArray sealed;
    fSealedProfile(*mProfile, sealed);
    const Ekr::tRefCounterPtr<tProfileSaveTask> task(new tProfileSaveTask(user, sealed));
    if (completion != nullptr)
    {
        task->mOnFinished.fConnect(completion);
    }
    fQueue()(task.fGetRawPtr());
    return true;
}

tPlayerProfile::tAppliedSettings tPlayerProfile::fAppliedSettings() const noexcept
{
    const tProfileSettings& settings = mProfile->fSettings();
    tAppliedSettings applied;
    applied.mMusicVolume = settings.mMusicVolume * 0.01f;
    applied.mSfxVolume = settings.mSfxVolume * 0.01f;
    applied.mBrightness = settings.mBrightness * 0.01f;
    applied.mListeningMode = settings.mListeningMode;
    applied.mStorageDeviceId = mProfile->mStorageDeviceId;
    return applied;
}

void tPlayerProfile::fGrantPendingLevelUpRewards(Ekr::tUser* user, const std::function<void()>& grantBlindBox)
{
    const Ekr::u32 pending = mProfile->mPendingLevelUpRewards;
    if (pending == 0)
    {
        return;
    }
    // Each box saves the profile on its own; those saves would be overtaken by the one below.
    mGrantingRewards = true;
    for (Ekr::u32 i = 0; i < pending && grantBlindBox; ++i)
    {
        grantBlindBox();
    }
    mGrantingRewards = false;
    mProfile->mPendingLevelUpRewards = 0;
    fSaveProfile(user);
}

bool tPlayerProfile::fSelectHero(const Ekr::tStringPtr& key, const std::function<void()>& storeStats)
{
    if (key.fView() == mProfile->fSelectedHeroKey().fView())
    {
        return false;
    }
    if (storeStats)
    {
        storeStats();
    }
    mProfile->fSetSelectedHeroKey(key);
    return true;
}

tHeroConfigInfo* tPlayerProfile::fCurrentHeroConfig() const
{
    tHeroRecord* const record = fCurrentHeroRecord();
    return record != nullptr ? &record->fConfig() : nullptr;
}

void tPlayerProfile::fStoreStatsInHeroRecord(const std::vector<tSessionStatValue>& sessionValues)
{
    tHeroRecord* const record = fCurrentHeroRecord();
    if (record == nullptr)
    {
        return;
    }
    for (const tSessionStatValue& stat : sessionValues)
    {
        record->fAddStat(stat.mId, stat.mValue, stat.mStored);
    }
}
} // namespace Gav
