/*
 * Holds one player's profile and swaps, loads and saves it. Each replacement goes through fHold,
 * which moves the owner, the applier and the listener from the old profile to the new one. A load
 * therefore fills a separate profile first and hands it over when the outcome is known. Loading
 * from storage also sets mSaving, which fCanSaveProfile checks, so that a stored file that was
 * neither loaded nor kept aside is not overwritten. A save seals the whole profile on the caller's
 * thread and leaves the writing to a queued task.
 */
#include "game/profile/tPlayerProfile.hpp"

#include "game/profile/ProfileStorage.hpp"
#include "game/profile/tProfileServices.hpp"
#include "game/profile/tProfileSaveTask.hpp"
#include "game/uidata/tLevelProgress.hpp"
#include "game/uidata/tWeeklyWarService.hpp"

#include "engine/base/debug/Log.hpp"

#include <atomic>
#include <string>
#include <string_view>

namespace Gav
{
namespace
{
// Shared by all players, and atomic so that it may be switched on one thread while another asks.
std::atomic<bool> gSavingEnabled{true};

// A new profile with a tracker for each war of the weekly war's table (none before the table is
// held), over the weekly-war level table (MAP_TYPE_WAR).
tUserProfilePtr fNewProfile()
{
    const tWeeklyWarTablePtr& wars = tWeeklyWarService::fInstance().fWarTable();
    std::vector<Ekr::tStringPtr> keys;
    if (wars)
    {
        for (Ekr::u32 row = 0; row < wars->fRowCount(); ++row)
        {
            keys.push_back(wars->fRowName(static_cast<Ekr::s32>(row)));
        }
    }
    // A table without rows counts like no table: the profile gets no war trackers.
    if (keys.empty())
    {
        return tUserProfilePtr(new tUserProfile);
    }
    return tUserProfilePtr(
        new tUserProfile(keys, wars, tLevelTable::fFindOrCreateByIndex(tCampaignProgress::fLevelTablesFile(), 6)));
}

// A stored name as the log shows it: printable and of bounded length, whatever the file holds.
std::string fLoggedName(std::string_view name)
{
    constexpr std::size_t cShown = 40;
    std::string shown;
    for (const char c : name.substr(0, cShown))
    {
        // Bytes outside 0x20 to 0x7E become '?', so one accented letter in UTF-8 shows as two. A
        // name of 45 bytes shows its first 40 and then "...".
        shown += c >= 0x20 && c < 0x7F ? c : '?';
    }
    return name.size() > cShown ? shown + "..." : shown;
}

// One line of what a loaded profile holds: its settings, tokens, hero and game variables.
void fLogLoadedProfile(const tUserProfile& profile)
{
    constexpr std::size_t cShownVariables = 8;
    std::string variables;
    std::size_t shown = 0;
    for (const auto& [name, value] : profile.mGameVars)
    {
        // Tested before a variable is added, so exactly eight are listed without the dots and a
        // ninth brings them.
        if (shown == cShownVariables)
        {
            variables += ", ...";
            break;
        }
        variables += (shown++ == 0 ? "" : ", ") + fLoggedName(name.fView()) + " = " + std::to_string(value);
    }
    const tProfileSettings& settings = profile.fCommittedSettings();
    Ekr::fLogRaw(0,
                 "Profile read from storage: music %u %%, sound effects %u %%, brightness %u %%, "
                 "silver tokens %u (original %u), hero \"%s\", game variables {%s}\n",
                 settings.mMusicVolume, settings.mSfxVolume, settings.mBrightness, profile.fTokens(),
                 profile.fOriginalTokens(), fLoggedName(profile.fSelectedHeroKey().fView()).c_str(),
                 variables.c_str());
}
} // namespace

void tPlayerProfile::fSetSavingEnabled(bool enabled) noexcept
{
    gSavingEnabled.store(enabled);
}

tPlayerProfile::tPlayerProfile() : mProfile(fNewProfile()) {}

tPlayerProfile::~tPlayerProfile()
{
    // The profile is reference counted and can outlive this object. Its callbacks and owner are
    // taken away here, or a later report would reach something already destroyed.
    mProfile->fSetSettingsApplier({});
    mProfile->fSetHeroRecordsListener({});
    mProfile->fSetOwner(nullptr);
}

void tPlayerProfile::fSetOwner(tUserProfileOwner* owner)
{
    // Remembered here as well, because fHold hands it to the next profile.
    mOwner = owner;
    mProfile->fSetOwner(owner);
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

// Needs a non-null profile. The old one is detached before it is let go, as others may still hold
// it. The new one refreshes its hero records before the listener is attached, and the report comes
// last, when the listener can already read the new profile through fProfile.
void tPlayerProfile::fHold(tUserProfilePtr profile)
{
    // Holding the same profile again replaces nothing, so the listener is not told.
    if (profile == mProfile)
    {
        return;
    }
    mProfile->fSetSettingsApplier({});
    mProfile->fSetHeroRecordsListener({});
    mProfile->fSetOwner(nullptr);
    mProfile = std::move(profile);
    mProfile->fRefreshHeroRecords();
    mProfile->fSetOwner(mOwner);
    mProfile->fSetSettingsApplier(mSettingsApplier);
    mProfile->fSetHeroRecordsListener(mHeroRecordsListener);
    mProfile->fReportHeroRecordsChanged();
}

void tPlayerProfile::fSetProfile(tUserProfilePtr profile)
{
    // Null asks for a new default, which keeps mProfile non-null.
    fHold(profile ? std::move(profile) : fNewProfile());
}

void tPlayerProfile::fResetProfile()
{
    fHold(fNewProfile());
}

bool tPlayerProfile::fLoadProfile(Ekr::tUser* user, const char** refusal)
{
    // Read into a profile of its own, so that a refused blob leaves nothing half read behind;
    // the held profile is replaced once, by the loaded one or a new default.
    tUserProfilePtr loaded = fNewProfile();
    std::vector<Ekr::u8> blob;
    if (refusal != nullptr)
    {
        *refusal = "is empty";
    }
    // The tests run in this order: without a user or without bytes the reason stays "is empty",
    // and only the blob's reader can put another in its place.
    const bool read = user != nullptr && user->fCopyProfileData(blob) != 0 &&
                      fLoadProfileBlob(blob.data(), static_cast<Ekr::u32>(blob.size()), *loaded, refusal);
    // A refused blob may have filled part of the loaded profile, so that one is dropped and a
    // fresh default is held.
    fHold(read ? std::move(loaded) : fNewProfile());
    return read;
}

tPlayerProfile::eStored tPlayerProfile::fLoadStoredProfile(Ekr::tUser* user)
{
    if (user == nullptr || !user->fProfileLoaded())
    {
        // mSaving is left alone, so a player awaiting its load still cannot save this default over
        // the stored file.
        fHold(fNewProfile());
        return eStored::cUnread;
    }
    const Ekr::tCloudProfileStore::eRead read = user->fProfileRead();
    if (read == Ekr::tCloudProfileStore::eRead::cNone)
    {
        fHold(fNewProfile());
        mSaving = eSaving::cAllowed;
        Ekr::fLogRaw(0, "No profile is stored: a new one is used\n");
        return eStored::cNone;
    }
    // Stands for a read that found a file but not a valid one; for a valid read fLoadProfile
    // replaces it with its own reason.
    const char* refusal = "is damaged (its check byte does not match)";
    if (read == Ekr::tCloudProfileStore::eRead::cValid && fLoadProfile(user, &refusal))
    {
        mSaving = eSaving::cAllowed;
        fLogLoadedProfile(*mProfile);
        return eStored::cLoaded;
    }
    // After a valid read that was refused, fLoadProfile already holds a new default; a second one
    // would tell the listener twice.
    if (read != Ekr::tCloudProfileStore::eRead::cValid)
    {
        fHold(fNewProfile());
    }
    // The refused file is kept before anything may be saved over it.
    const Ekr::tRefCounterPtr<Ekr::tCloudProfileStore> store = user->fCloudProfileStore();
    std::string aside;
    if (store && store->fKeepAside(aside))
    {
        mSaving = eSaving::cAllowed;
        Ekr::fLogRaw(0, "Warning: the stored profile %s; it is kept as \"%s\" and a new profile is used\n",
                     refusal, aside.c_str());
        return eStored::cKeptAside;
    }
    // Lasts until a later load from storage changes it; fResetProfile does not.
    mSaving = eSaving::cKeepingStoredFile;
    Ekr::fLogRaw(0,
                 "Warning: the stored profile %s and cannot be kept aside; a new profile is used and "
                 "not saved, so the file stays as it is\n",
                 refusal);
    return eStored::cLeftInPlace;
}

bool tPlayerProfile::fLoadOrResetProfile(Ekr::tUser* user)
{
    const eStored stored = fLoadStoredProfile(user);
    if (stored == eStored::cLoaded)
    {
        return true;
    }
    // The failed load left a new default held.
    if (stored != eStored::cUnread)
    {
        // For cLeftInPlace this call is refused through mSaving, so the stored file stays.
        fSaveProfile(user);
    }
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
    return gSavingEnabled.load() && !grantingRewards && mSaving == eSaving::cAllowed &&
           fIsSignedInLocalUser(user);
}

bool tPlayerProfile::fSaveProfile(Ekr::tUser* user, Ekr::tSaveTask::tObserver* completion,
                                  bool grantingRewards)
{
    // The player's own flag joins the caller's, so a save started from inside a blind box is
    // refused even when it passes false.
    if (!fCanSaveProfile(user, grantingRewards || mGrantingRewards) || !tProfileServices::fGet().fQueuesSaves())
    {
        return false;
    }
    Ekr::tByteArray sealed;
    fSealedProfile(*mProfile, sealed);
    const Ekr::tRefCounterPtr<tProfileSaveTask> task(new tProfileSaveTask(user, sealed));
    if (completion != nullptr)
    {
        // Connected before queueing, since a queue may run the task to its end within the call.
        task->mOnFinished.fConnect(completion);
    }
    tProfileServices::fGet().fQueueSave(task.fGetRawPtr());
    return true;
}

tPlayerProfile::tAppliedSettings tPlayerProfile::fAppliedSettings() const noexcept
{
    const tProfileSettings& settings = mProfile->fSettings();
    tAppliedSettings applied;
    // Percentages become fractions, 80 giving 0.8, and come from the working settings, committed
    // or not.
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
    // Lowered before the save below, which would otherwise be refused.
    mGrantingRewards = false;
    // Cleared before the save, or the stored profile would grant the same boxes again after a
    // reload.
    mProfile->mPendingLevelUpRewards = 0;
    fSaveProfile(user);
}

bool tPlayerProfile::fSelectHero(const Ekr::tStringPtr& key, const std::function<void()>& storeStats)
{
    if (key.fView() == mProfile->fSelectedHeroKey().fView())
    {
        return false;
    }
    // Must run before the key changes, because fStoreStatsInHeroRecord writes to whichever hero is
    // selected.
    if (storeStats)
    {
        storeStats();
    }
    mProfile->fSetSelectedHeroKey(key);
    return true;
}

tHeroConfigInfo* tPlayerProfile::fCurrentHeroConfig() const
{
    // The result points into the held profile and should not be kept across a reset or load.
    tHeroRecord* const record = fCurrentHeroRecord();
    return record != nullptr ? &record->fConfig() : nullptr;
}

void tPlayerProfile::fStoreStatsInHeroRecord(const std::vector<tSessionStatValue>& sessionValues)
{
    tHeroRecord* const record = fCurrentHeroRecord();
    // Without a record for the selected hero the values are dropped.
    if (record == nullptr)
    {
        return;
    }
    for (const tSessionStatValue& stat : sessionValues)
    {
        // An id may occur twice: "kills" with 4 and then 2 gives a total of 6 and a best of 4.
        record->fAddStat(stat.mId, stat.mValue, stat.mStored);
    }
}
} // namespace Gav
