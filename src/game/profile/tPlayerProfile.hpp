#pragma once

// A local player's hold on its user profile: loading it from the user's stored blob, resetting
// it, saving it through the game's save queue, the hero selection and the statistics copied into
// the selected hero's record. The profile object is replaced, never edited in place, by a reset
// or a load; a save never blocks, it queues a task; a refused save is not retried (every save
// writes the whole profile, so the next allowed save carries every change).

#include "engine/resource/save/tSaveTask.hpp"
#include "engine/user/tUser.hpp"
#include "game/profile/tUserProfile.hpp"

#include <functional>
#include <utility>
#include <vector>

namespace Gav
{
class tPlayerProfile
{
public:
    // Saves go to the save queue of the profile services (tProfileServices); without one a save
    // is refused.
    // The application's saving switch.
    static void fSetSavingEnabled(bool enabled) noexcept;

    tPlayerProfile();
    // The held profile is left without an applier.
    ~tPlayerProfile();
    tPlayerProfile(const tPlayerProfile&) = delete;
    tPlayerProfile& operator=(const tPlayerProfile&) = delete;
    // Whatever profile is held applies its settings through the applier (the owner's); the
    // profile it replaces gets none.
    void fSetSettingsApplier(std::function<void()> applier);
    // The owner hears when the hero records of the held profile change: the held profile
    // reports it, and a profile replacing the held one (reset, load) brings records of its own.
    void fSetHeroRecordsListener(std::function<void()> listener);
    // Whatever profile is held has the owner (null: none); the profile it replaces loses it.
    void fSetOwner(tUserProfileOwner* owner);

    tUserProfile& fProfile() const noexcept { return *mProfile; }
    const tUserProfilePtr& fProfilePtr() const noexcept { return mProfile; }
    void fSetProfile(tUserProfilePtr profile);

    // A new default profile replaces the held one.
    void fResetProfile();
    // A new default profile, then the user's stored blob read into it. False, with the new
    // default kept, without a user, without stored bytes, or when the blob is refused (why
    // goes to `refusal` when given, as in `fLoadProfileBlob`).
    bool fLoadProfile(Ekr::tUser* user, const char** refusal = nullptr);

    // How a load from what the user's read found in storage ended.
    enum class eStored
    {
        // The user's read has not ended (or there is no user): a new default is held, and
        // saving stays as it was.
        cUnread,
        cLoaded,
        // No stored file: a new default is held, and may be saved.
        cNone,
        // The stored file did not load and was kept aside in the user's storage: a new
        // default is held, and may be saved.
        cKeptAside,
        // The stored file did not load and could not be kept aside: a new default is held,
        // and nothing is saved over the file while this profile is held.
        cLeftInPlace,
    };
    // Saves are refused until a load from storage (`fLoadStoredProfile`) has ended: the owner
    // calls this when it binds a user whose stored profile is still to be read, so that the
    // profile held meanwhile is never saved over the stored one.
    void fAwaitStoredProfile() noexcept { mSaving = eSaving::cAwaitingLoad; }
    // Loads the profile that the user's read found; a file that does not load is kept aside.
    // Each outcome but the unread one is logged.
    eStored fLoadStoredProfile(Ekr::tUser* user);
    // Loads from storage; when that finds no profile, or one that does not load, the new
    // default is saved at once (when it may be). False when no stored profile was loaded.
    bool fLoadOrResetProfile(Ekr::tUser* user);

    // Saving is on, the user is a local user who is signed in and no guest, no rewards are
    // being granted, and no load from storage is awaited or keeps the stored file in place.
    bool fCanSaveProfile(const Ekr::tUser* user, bool grantingRewards = false) const;
    // A local user signed in to an account of its own (no guest, not signed out).
    static bool fIsSignedInLocalUser(const Ekr::tUser* user) noexcept;
    // Queues a save of the whole profile; `completion` (optional) hears when it has ended.
    // False, and nothing queued, when saving is not allowed.
    bool fSaveProfile(Ekr::tUser* user, Ekr::tSaveTask::tObserver* completion = nullptr,
                      bool grantingRewards = false);

    // What the game applies of the working settings: volumes and brightness as fractions.
    struct tAppliedSettings
    {
        Ekr::f32 mMusicVolume = 1.0f;
        Ekr::f32 mSfxVolume = 1.0f;
        Ekr::f32 mBrightness = 0.3f;
        Ekr::u8 mListeningMode = 1;
        Ekr::u8 mStorageDeviceId = 0;
    };
    tAppliedSettings fAppliedSettings() const noexcept;

    // Grants the blind box of every pending level-up (`grantBlindBox` once each, while no save
    // may start), clears the count and saves. Nothing without pending level-ups.
    void fGrantPendingLevelUpRewards(Ekr::tUser* user, const std::function<void()>& grantBlindBox);
    bool fGrantingRewards() const noexcept { return mGrantingRewards; }

    // Heroes ----------------------------------------------------------------------------------
    // A change of hero: the session's statistics go into the old hero's record first (through
    // `storeStats`), then the new key is selected. The current key changes nothing. False when
    // nothing changed.
    bool fSelectHero(const Ekr::tStringPtr& key, const std::function<void()>& storeStats = {});
    // The selected hero's record and configuration; null without one.
    tHeroRecord* fCurrentHeroRecord() const { return mProfile->fSelectedHeroRecord(); }
    tHeroConfigInfo* fCurrentHeroConfig() const;
    // A session's value of a statistic, and how much of it an earlier store took already.
    struct tSessionStatValue
    {
        Ekr::tStringPtr mId;
        Ekr::f32 mValue = 0.0f;
        Ekr::f32 mStored = 0.0f;
    };
    // Each session value into the current hero's record: its total grows by the value (less what
    // was stored of it before), its best becomes the larger, its time is now.
    void fStoreStatsInHeroRecord(const std::vector<tSessionStatValue>& sessionValues);

private:
    void fHold(tUserProfilePtr profile);

    enum class eSaving
    {
        cAllowed,
        cAwaitingLoad,
        cKeepingStoredFile,
    };

    tUserProfilePtr mProfile;
    eSaving mSaving = eSaving::cAllowed;
    std::function<void()> mSettingsApplier;
    std::function<void()> mHeroRecordsListener;
    tUserProfileOwner* mOwner = nullptr;
    bool mGrantingRewards = false;
};
} // namespace Gav
