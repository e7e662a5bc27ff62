#pragma once

// A local player's long-term progress: settings, heroes with their records, tokens, rewards,
// offers seen, the content manifest and named game variables. It is kept as a versioned archive
// (see ProfileArchiveIO.hpp): every field is visited by one list, `fArchive`, in stored order,
// each gated by the archive's version, so that the writer and the reader cannot disagree.

#include "engine/base/core/tRefCounter.hpp"
#include "game/uidata/ProfileArchive.hpp"
#include "game/uidata/tHeroRecord.hpp"
#include "game/uidata/tLevelProgress.hpp"

#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace Gav
{
// Up to four numbers, "3.1" or "1.2.0.7"; -1 for a part that is absent.
struct tVersionText
{
    std::array<Ekr::s32, 4> mParts{-1, -1, -1, -1};

    // The first number when it is not negative, then "." and each further part that is not.
    std::string fText() const;
    // A text whose first two numbers parse and are not negative gives the numbers read; any
    // other text gives -1 for every part.
    static tVersionText fParse(std::string_view text);

    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        if constexpr (tArchive::cReading)
        {
            Ekr::tStringPtr text;
            archive.fText(text);
            if (archive.fOk())
            {
                *this = fParse(text.fView());
            }
        }
        else
        {
            archive.fTextView(fText());
        }
    }
    bool operator==(const tVersionText&) const = default;
};

struct tContentFile
{
    Ekr::tFilePathPtr mPath;
    std::array<Ekr::u8, 16> mDigest{};
};

// The content packages last received from the web backend.
struct tContentManifest
{
    tVersionText mVersion;
    std::vector<tContentFile> mFiles;
    tVersionText mManifestVersion;

    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        mVersion.fArchive(archive);
        fArchiveList(archive, mFiles,
                     [&](tContentFile& file)
                     {
                         archive.fPath(file.mPath);
                         archive.fBytes(file.mDigest.data(), 16);
                     });
        if (archive.fVersion() > 11)
        {
            mManifestVersion.fArchive(archive);
        }
    }
};

struct tPlatformReward
{
    Ekr::u32 mRedeemed = 0;
    Ekr::tStringPtr mId;
};

// Platform actions and rewards already taken into the game, and the account they belong to:
// a list of keys, each once, in the order taken (the actions completed), a count per key (the
// times a reward was redeemed) and the platform account id, empty until stored.
struct tPlatformRewardRecord
{
    std::vector<Ekr::tStringPtr> mCompletedActions;
    std::vector<tPlatformReward> mRewards;
    Ekr::tStringPtr mAccountId;

    // The key list: whether it holds the key; each key not yet held appended (an empty key
    // never is); the keys as the platform client takes them.
    bool fHasReward(const Ekr::tStringPtr& key) const;
    void fAddReward(const Ekr::tStringPtr& key);
    void fAddReward(const Ekr::tStringPtr* keys, Ekr::u32 count);
    const std::vector<Ekr::tStringPtr>& fRewardKeys() const noexcept { return mCompletedActions; }
    // The counts: a key not yet counted is appended at 0, then its count grows by 1 (up to
    // 4294967295); the count of a key, 0 when absent.
    void fIncrementActionCount(const Ekr::tStringPtr& key);
    Ekr::u32 fActionCount(const Ekr::tStringPtr& key) const;
    const Ekr::tStringPtr& fPlatformAccountId() const noexcept { return mAccountId; }
    void fSetPlatformAccountId(const char* accountId) { mAccountId = Ekr::tStringPtr(accountId); }

    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        fArchiveList(archive, mCompletedActions, [&](Ekr::tStringPtr& id) { archive.fText(id); });
        if (archive.fVersion() > 7)
        {
            fArchiveList(archive, mRewards,
                         [&](tPlatformReward& reward)
                         {
                             archive.fU32(reward.mRedeemed);
                             archive.fText(reward.mId);
                         });
        }
        if (archive.fVersion() > 22)
        {
            archive.fText(mAccountId);
        }
    }
};

// The block the settings screen edits; the profile keeps a committed copy and a working copy.
struct tProfileSettings
{
    Ekr::u32 mFlags = 0;
    Ekr::u8 mMusicVolume = 100;
    Ekr::u8 mSfxVolume = 100;
    Ekr::u8 mHudVolume = 100;
    Ekr::u8 mBrightness = 30;
    Ekr::u8 mListeningMode = 1;

    bool operator==(const tProfileSettings&) const = default;
};

// What a profile asks of the player that owns it.
class tUserProfileOwner
{
public:
    virtual ~tUserProfileOwner() = default;
    // A session statistic grows by the amount.
    virtual void fIncStat(const char* /*id*/, Ekr::f32 /*amount*/) {}
    // The soft-currency amount of the owner's last pending wallet transaction grows by the
    // amount (nothing when none is pending).
    virtual void fAddSoftCurrency(Ekr::s32 /*amount*/) {}
    // Saves the owner's profile.
    virtual void fSaveProfile() {}
};

class tUserProfile : public Ekr::tRefCounter
{
public:
    // Bits of the settings flags.
    enum eSetting : Ekr::u32
    {
        SETTINGS_CAMERAINVERSION = 0,
        SETTINGS_CAMERASOUTHPAW = 1,
        SETTINGS_TURRETSINVERSION = 2,
        SETTINGS_TURRETSSOUTHPAW = 3,
        SETTINGS_SHELLCAMINVERSION = 4,
        SETTINGS_SHELLCAMSOUTHPAW = 5,
        SETTINGS_PLANESINVERSION = 6,
        SETTINGS_PLANESSOUTHPAW = 7,
        SETTINGS_VEHICLESINVERSION = 8,
        SETTINGS_VEHICLESSOUTHPAW = 9,
        SETTINGS_CHARACTERINVERSION = 10,
        SETTINGS_CHARACTERSOUTHPAW = 11,
        SETTINGS_DISABLE_CONTROLLER_VIBE = 12,
    };

    // A new profile holds one weekly-war tracker per war key given (rows of the weekly-war
    // table), over the war's missions in the WAR level table; without the tables a tracker
    // keeps every entry.
    explicit tUserProfile(const std::vector<Ekr::tStringPtr>& weeklyWars = {},
                          const tWeeklyWarTablePtr& weeklyWarTable = tWeeklyWarTablePtr(),
                          const tLevelTablePtr& warLevels = tLevelTablePtr());
    // The profile's item of the key: the weekly-war tracker of that war (one more reference);
    // null when the profile follows no such war.
    tLevelProgressPtr fItem(const Ekr::tStringPtr& war) const;

    // Settings ---------------------------------------------------------------------------------
    // Bit 16 stands for no setting (the UI profile's inversion and south paw): it always reads
    // false. Bit 13 is what a control profile outside the table maps to.
    static constexpr Ekr::u32 cNoSetting = 16;
    static constexpr Ekr::u32 cUnknownProfileSetting = 13;
    // The control profiles, numbered as the key bindings store them.
    static constexpr Ekr::u32 cControlProfileCount = 7;

    const tProfileSettings& fCommittedSettings() const noexcept { return mCommittedSettings; }
    tProfileSettings& fSettings() noexcept { return mSettings; }
    const tProfileSettings& fSettings() const noexcept { return mSettings; }
    // A bit of the working flags; false for bit 16 and for a bit beyond the flags.
    bool fGetSetting(Ekr::u32 bit) const noexcept;
    // Sets or clears the bit of the working flags, then applies them (a bit beyond the flags
    // changes nothing).
    void fSetSetting(Ekr::u32 bit, bool on);
    // The bit of the control profile's inversion and south paw: 16 for the UI profile, 13 for
    // a profile outside the table.
    static Ekr::u32 fInversionSetting(Ekr::u32 controlProfile) noexcept;
    static Ekr::u32 fSouthPawSetting(Ekr::u32 controlProfile) noexcept;
    // The name the key bindings store the control profile under; empty for 7 and above.
    static const Ekr::tStringPtr& fControlProfileName(Ekr::u32 controlProfile);
    // The control profile of the name (compared as interned strings); 7 when none.
    static Ekr::u32 fControlProfileFromName(const Ekr::tStringPtr& name);
    // Every control profile's inversion (or south paw) bit, in the order characters, camera,
    // turrets, planes, vehicles, shell camera; each applied as it is set.
    void fSetAllInversion(bool on);
    void fSetAllSouthPaw(bool on);
    // A fraction of the screens (volumes, brightness) as the byte kept: clamped to 0..1, times
    // 100 truncated toward zero.
    static Ekr::u8 fPercentByte(Ekr::f32 fraction) noexcept;
    // Both blocks to the defaults, then applied; nothing is saved.
    void fResetSettings();
    // The working block goes back to the committed one, then is applied.
    void fCancelSettings();
    // The working block becomes the committed one, is applied, and the owner saves the profile
    // (without an owner nothing is saved).
    void fCommitSettings();
    // The profile's owner hands the working block to the game; a profile without an owner
    // applies nothing. The owner takes its applier back before it goes.
    void fSetSettingsApplier(std::function<void()> applier) { mApplySettings.mFunction = std::move(applier); }
    void fApplySettings() const
    {
        if (mApplySettings.mFunction)
        {
            mApplySettings.mFunction();
        }
    }
    // The owner hears when the hero records change (the profile that replaces another brings
    // records of its own); a profile without an owner tells no one. The owner takes its
    // listener back before it goes.
    void fSetHeroRecordsListener(std::function<void()> listener)
    {
        mHeroRecordsChanged.mFunction = std::move(listener);
    }
    void fReportHeroRecordsChanged() const
    {
        if (mHeroRecordsChanged.mFunction)
        {
            mHeroRecordsChanged.mFunction();
        }
    }
    // The player that owns the profile: it counts the token statistics, tells its wallet
    // telemetry and saves the profile. Null for a profile no player owns; the owner takes
    // itself back before it goes, and a copy of the profile has none.
    void fSetOwner(tUserProfileOwner* owner) noexcept { mOwner.mOwner = owner; }
    tUserProfileOwner* fOwner() const noexcept { return mOwner.mOwner; }

    // The UI class of the profile (its settings and token counts), registered once.
    static void fExportFuiInterface();

    // Tokens -----------------------------------------------------------------------------------
    Ekr::u32 fTokens() const noexcept { return mSilverTokens; }
    Ekr::u32 fOriginalTokens() const noexcept { return mOriginalSilverTokens; }
    // The balance alone (saturating at 0 and 4294967295); a negative amount takes tokens
    // away. Callers that count statistics and telemetry themselves use it.
    void fAddTokens(Ekr::s32 amount) noexcept;
    // Spends the cost when the profile holds it; false (nothing spent) otherwise. The balance
    // alone, as `fAddTokens`.
    bool fSpendTokens(Ekr::u32 cost) noexcept;
    // Tokens the player gains: the balance grows (saturating at 4294967295), the count the
    // front end counts from stays; the owner counts them as purchased or earned and adds them
    // to its pending wallet transaction.
    void fAddSilverTokens(Ekr::u32 amount, bool purchased);
    // False, and nothing changes, when fewer tokens are held; else the balance shrinks, the
    // count counted from follows it and the owner's pending wallet transaction is told.
    bool fSpendSilverTokens(Ekr::u32 amount);
    // The count the front end counts from becomes the balance.
    void fUpdateSilverTokens() noexcept { mOriginalSilverTokens = mSilverTokens; }

    // Game variables ---------------------------------------------------------------------------
    // The fallback (0 unless given) for a variable never set.
    Ekr::s32 fGameVar(const Ekr::tStringPtr& name, Ekr::s32 fallback = 0) const;
    void fSetGameVar(const Ekr::tStringPtr& name, Ekr::s32 value) { mGameVars[name] = value; }

    // Heroes -----------------------------------------------------------------------------------
    // Null for a hero without a record.
    tHeroRecord* fHeroRecord(const Ekr::tStringPtr& key) const;
    // The record of the hero, made when absent.
    tHeroRecord& fAddHeroRecord(const Ekr::tStringPtr& key);
    tTextMap<tHeroRecordPtr>& fHeroRecords() noexcept { return mHeroRecords; }
    const Ekr::tStringPtr& fSelectedHeroKey() const noexcept { return mSelectedHeroKey; }
    void fSetSelectedHeroKey(const Ekr::tStringPtr& key) noexcept { mSelectedHeroKey = key; }
    tHeroRecord* fSelectedHeroRecord() const { return fHeroRecord(mSelectedHeroKey); }
    // Selects the hero only when it has a record.
    void fSelectHero(const Ekr::tStringPtr& key);
    // When the selected hero has no record or is locked, the first unlocked hero in map order
    // is selected (true); false when the selection stands or every hero is locked.
    bool fEnsureUnlockedHeroSelected();
    // Calls the predicate with each record in map order until it answers false.
    void fForEachHeroRecord(const std::function<bool(tHeroRecord&)>& predicate) const;
    // After a reset or a load: every hero of the hero table gets a record (a new one on its
    // row), every record finds its row again, and with no hero selected the table's first
    // hero is. Without a hero table nothing is added.
    void fRefreshHeroRecords();

    // Long-term statistics: the total of a statistic over every hero's record, and the selected
    // hero's total and whether its record holds the statistic at all.
    Ekr::f32 fStatSum(const Ekr::tStringPtr& id) const;
    Ekr::f32 fHeroStat(const Ekr::tStringPtr& id) const;
    bool fHeroHasStat(const Ekr::tStringPtr& id) const;

    // The stored fields, in stored order, for the archive's version.
    template <typename tArchive>
    void fArchive(tArchive& archive);

    // The level and wave of the last rewind point played; wave 0 means none.
    void fSetLastPlayedRewind(Ekr::u8 level, Ekr::u8 wave) noexcept
    {
        mLastPlayedRewindLevel = level;
        mLastPlayedRewindWave = wave;
    }

    Ekr::u8 mLastPlayedRewindLevel = 0;
    Ekr::u8 mLastPlayedRewindWave = 0;
    Ekr::u8 mStorageDeviceId = 0;
    Ekr::u32 mOriginalSilverTokens = 0;
    Ekr::u32 mSilverTokens = 0;
    std::array<Ekr::u32, 2> mReserved{};
    Ekr::u32 mPendingLevelUpRewards = 0;
    Ekr::tStringPtr mBackendServer;
    Ekr::tStringPtr mSelectedHeroKey;
    tTextMap<tHeroRecordPtr> mHeroRecords;
    tTextMap<tLevelProgressPtr> mWeeklyWarProgress;
    std::vector<Ekr::u64> mStoreTransactions;
    tContentManifest mContentManifest;
    tPlatformRewardRecord mPlatformRewards;
    std::vector<Ekr::tStringPtr> mSeenOffers;
    tTextMap<Ekr::s32> mGameVars;

private:
    tProfileSettings mCommittedSettings;
    tProfileSettings mSettings;
    struct tOwnerLink
    {
        tOwnerLink() = default;
        tOwnerLink(const tOwnerLink&) noexcept {}
        tOwnerLink& operator=(const tOwnerLink&) noexcept { return *this; }
        tUserProfileOwner* mOwner = nullptr;
    };
    tOwnerLink mOwner;
    // A copy of the profile has no owner: the owner's hooks are not copied.
    struct tOwnerHook
    {
        tOwnerHook() = default;
        tOwnerHook(const tOwnerHook&) noexcept {}
        tOwnerHook& operator=(const tOwnerHook&) noexcept { return *this; }
        std::function<void()> mFunction;
    };
    tOwnerHook mApplySettings;
    tOwnerHook mHeroRecordsChanged;
};
using tUserProfilePtr = Ekr::tRefCounterPtr<tUserProfile>;

template <typename tArchive>
void tUserProfile::fArchive(tArchive& archive)
{
    const Ekr::u8 version = archive.fVersion();
    tProfileSettings& settings = mCommittedSettings;
    archive.fU32(settings.mFlags);
    archive.fU8(settings.mMusicVolume);
    archive.fU8(settings.mSfxVolume);
    if (version > 9)
    {
        archive.fU8(settings.mHudVolume);
    }
    archive.fU8(settings.mBrightness);
    if (version > 8)
    {
        archive.fU8(settings.mListeningMode);
    }
    if constexpr (tArchive::cReading)
    {
        mSettings = mCommittedSettings;
    }
    if (version > 21)
    {
        archive.fText(mBackendServer);
    }
    archive.fU8(mLastPlayedRewindLevel);
    archive.fU8(mLastPlayedRewindWave);
    if (version <= 8)
    {
        Ekr::u8 dropped = 0;
        archive.fU8(dropped);
    }
    archive.fU8(mStorageDeviceId);
    archive.fU32(mOriginalSilverTokens);
    archive.fU32(mSilverTokens);
    archive.fU32(mReserved[0]);
    archive.fU32(mReserved[1]);
    if (version >= 20)
    {
        archive.fU32(mPendingLevelUpRewards);
    }
    if (version > 15)
    {
        archive.fText(mSelectedHeroKey);
    }
    fArchiveMap(archive, mHeroRecords,
                [&](const Ekr::tStringPtr&, tHeroRecordPtr& record)
                {
                    Ekr::u32 present = record ? 1 : 0;
                    archive.fU32(present);
                    if constexpr (tArchive::cReading)
                    {
                        if (!archive.fOk())
                        {
                            return;
                        }
                        record = present != 0 ? tHeroRecordPtr(new tHeroRecord) : tHeroRecordPtr();
                    }
                    if (record)
                    {
                        record->fArchive(archive);
                    }
                });
    if constexpr (tArchive::cReading)
    {
        // A hero stored without a record has none.
        std::erase_if(mHeroRecords, [](const auto& entry) { return !entry.second; });
    }
    if (version > 18)
    {
        if constexpr (tArchive::cReading)
        {
            // Missions the profile does not follow are read into a record that is dropped; the
            // count is not checked, every entry fails on its own when the bytes run out.
            Ekr::u32 count = 0;
            archive.fUncheckedCount(count);
            for (Ekr::u32 i = 0; i < count && archive.fOk(); ++i)
            {
                Ekr::tStringPtr key;
                archive.fText(key);
                if (!archive.fOk())
                {
                    break;
                }
                const auto found = mWeeklyWarProgress.find(key);
                if (found != mWeeklyWarProgress.end())
                {
                    found->second->fArchive(archive);
                }
                else
                {
                    const tLevelProgressPtr dropped = tCampaignProgress::fCreateDetached();
                    dropped->fArchive(archive);
                }
            }
        }
        else
        {
            fArchiveMap(archive, mWeeklyWarProgress,
                        [&](const Ekr::tStringPtr&, tLevelProgressPtr& progress)
                        { progress->fArchive(archive); });
        }
    }
    if (version > 1)
    {
        fArchiveList(archive, mStoreTransactions, [&](Ekr::u64& id) { archive.fU64(id); });
    }
    if (version > 3)
    {
        mContentManifest.fArchive(archive);
    }
    if (version > 6)
    {
        mPlatformRewards.fArchive(archive);
    }
    if (version > 10)
    {
        fArchiveList(archive, mSeenOffers, [&](Ekr::tStringPtr& offer) { archive.fText(offer); });
    }
    if (version > 13)
    {
        fArchiveMap(archive, mGameVars,
                    [&](const Ekr::tStringPtr&, Ekr::s32& value) { archive.fS32(value); });
    }
}
} // namespace Gav
