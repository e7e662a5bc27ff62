/*
 * Keeps the player's profile in memory: settings, tokens, hero records and weekly war progress,
 * with the version text and platform reward record beside them. Setting changes go to a working
 * copy that is applied at once, while a committed copy allows a cancel until fCommitSettings
 * overwrites it and asks the owner to save. Token arithmetic stops at its limits instead of
 * wrapping, and some token changes are also reported to the owner. fRefreshHeroRecords fills the
 * hero records from the hero table, and selection and stat queries look them up by key. There may
 * be no owner, so its uses are guarded.
 */
#include "game/profile/tUserProfile.hpp"

#include "game/uidata/tHeroTable.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace Gav
{
std::string tVersionText::fText() const
{
    std::string text;
    // A negative first part means no version, which gives an empty text. Later negative parts are
    // left out, so {1, 2, -1, -1} gives "1.2".
    if (mParts[0] < 0)
    {
        return text;
    }
    text = std::to_string(mParts[0]);
    for (Ekr::u32 i = 1; i < 4; ++i)
    {
        if (mParts[i] >= 0)
        {
            text += '.';
            text += std::to_string(mParts[i]);
        }
    }
    return text;
}

tVersionText tVersionText::fParse(std::string_view text)
{
    // sscanf needs a terminated text; the archive's is not.
    const std::string terminated(text);
    tVersionText version;
    std::array<int, 4> read{-1, -1, -1, -1};
    const int count = std::sscanf(terminated.c_str(), "%d.%d.%d.%d", &read[0], &read[1], &read[2], &read[3]);
    // Two non-negative numbers are the minimum. "1.2" fills two parts and leaves -1 in the others,
    // while "7" or "abc" returns the version as constructed.
    if (count > 1 && read[0] >= 0 && read[1] >= 0)
    {
        for (Ekr::u32 i = 0; i < 4; ++i)
        {
            version.mParts[i] = static_cast<Ekr::s32>(read[i]);
        }
    }
    return version;
}

bool tPlatformRewardRecord::fHasReward(const Ekr::tStringPtr& key) const
{
    return std::find(mCompletedActions.begin(), mCompletedActions.end(), key) != mCompletedActions.end();
}

void tPlatformRewardRecord::fAddReward(const Ekr::tStringPtr& key)
{
    // Empty keys are dropped, and adding a key twice has no further effect; the array overload
    // relies on this for its entries.
    if (!key.fEmpty() && !fHasReward(key))
    {
        mCompletedActions.push_back(key);
    }
}

void tPlatformRewardRecord::fAddReward(const Ekr::tStringPtr* keys, Ekr::u32 count)
{
    for (Ekr::u32 i = 0; i < count; ++i)
    {
        fAddReward(keys[i]);
    }
}

void tPlatformRewardRecord::fIncrementActionCount(const Ekr::tStringPtr& key)
{
    auto found = std::find_if(mRewards.begin(), mRewards.end(),
                              [&key](const tPlatformReward& reward) { return reward.mId == key; });
    if (found == mRewards.end())
    {
        mRewards.push_back({0, key});
        // push_back may move the vector's storage, so the iterator is taken afresh. The new entry
        // starts at 0 and the step below makes it 1.
        found = mRewards.end() - 1;
    }
    // The count stays at its maximum, since one more step would wrap to 0 and read as an action
    // never done.
    if (found->mRedeemed != 0xFFFFFFFFu)
    {
        ++found->mRedeemed;
    }
}

Ekr::u32 tPlatformRewardRecord::fActionCount(const Ekr::tStringPtr& key) const
{
    const auto found = std::find_if(mRewards.begin(), mRewards.end(),
                                    [&key](const tPlatformReward& reward) { return reward.mId == key; });
    return found != mRewards.end() ? found->mRedeemed : 0u;
}

tUserProfile::tUserProfile(const std::vector<Ekr::tStringPtr>& weeklyWars,
                           const tWeeklyWarTablePtr& weeklyWarTable, const tLevelTablePtr& warLevels)
{
    for (const Ekr::tStringPtr& war : weeklyWars)
    {
        // A war for which no tracker could be made gets no entry, so fItem answers null for it
        // just as for an unknown name.
        if (tLevelProgressPtr tracker = tWeeklyWarProgress::fCreate(war, weeklyWarTable, warLevels))
        {
            mWeeklyWarProgress.emplace(war, std::move(tracker));
        }
    }
}

tLevelProgressPtr tUserProfile::fItem(const Ekr::tStringPtr& war) const
{
    const auto found = mWeeklyWarProgress.find(war);
    return found != mWeeklyWarProgress.end() ? found->second : tLevelProgressPtr();
}

bool tUserProfile::fGetSetting(Ekr::u32 bit) const noexcept
{
    // The range test must come before the shift, because shifting a 32-bit value by 32 or more is
    // undefined. cNoSetting reads as off.
    return bit < 32 && bit != cNoSetting && (mSettings.mFlags >> bit & 1u) != 0;
}

void tUserProfile::fSetSetting(Ekr::u32 bit, bool on)
{
    if (bit >= 32)
    {
        return;
    }
    const Ekr::u32 mask = 1u << bit;
    // Only the working copy changes. For bit 3 the mask is 8: flags of 5 become 13 when switched
    // on, and 13 goes back to 5 when switched off.
    mSettings.mFlags = on ? (mSettings.mFlags | mask) : (mSettings.mFlags & ~mask);
    fApplySettings();
}

namespace
{
// Pairs a control profile's name with its two setting bits. The row's position is the control
// profile's number, so reordering rows changes what the lookups below return.
struct tControlProfile
{
    const char* mName;
    Ekr::u32 mInversion;
    Ekr::u32 mSouthPaw;
};
constexpr tControlProfile cControlProfiles[tUserProfile::cControlProfileCount] = {
    {"ProfileCharacters", tUserProfile::SETTINGS_CHARACTERINVERSION, tUserProfile::SETTINGS_CHARACTERSOUTHPAW},
    {"ProfileCamera", tUserProfile::SETTINGS_CAMERAINVERSION, tUserProfile::SETTINGS_CAMERASOUTHPAW},
    {"ProfileTurrets", tUserProfile::SETTINGS_TURRETSINVERSION, tUserProfile::SETTINGS_TURRETSSOUTHPAW},
    {"ProfilePlanes", tUserProfile::SETTINGS_PLANESINVERSION, tUserProfile::SETTINGS_PLANESSOUTHPAW},
    {"ProfileVehicles", tUserProfile::SETTINGS_VEHICLESINVERSION, tUserProfile::SETTINGS_VEHICLESSOUTHPAW},
    {"ProfileShellCam", tUserProfile::SETTINGS_SHELLCAMINVERSION, tUserProfile::SETTINGS_SHELLCAMSOUTHPAW},
    {"ProfileUI", tUserProfile::cNoSetting, tUserProfile::cNoSetting},
};
} // namespace

Ekr::u32 tUserProfile::fInversionSetting(Ekr::u32 controlProfile) noexcept
{
    return controlProfile < cControlProfileCount ? cControlProfiles[controlProfile].mInversion
                                                 : cUnknownProfileSetting;
}

Ekr::u32 tUserProfile::fSouthPawSetting(Ekr::u32 controlProfile) noexcept
{
    return controlProfile < cControlProfileCount ? cControlProfiles[controlProfile].mSouthPaw
                                                 : cUnknownProfileSetting;
}

const Ekr::tStringPtr& tUserProfile::fControlProfileName(Ekr::u32 controlProfile)
{
    // Built once, on the first call, so the returned references stay valid. The extra last element
    // keeps its default value and answers for numbers out of range.
    static const std::array<Ekr::tStringPtr, cControlProfileCount + 1> names = []
    {
        std::array<Ekr::tStringPtr, cControlProfileCount + 1> made;
        for (Ekr::u32 i = 0; i < cControlProfileCount; ++i)
        {
            made[i] = Ekr::tStringPtr(cControlProfiles[i].mName);
        }
        return made;
    }();
    return names[controlProfile < cControlProfileCount ? controlProfile : cControlProfileCount];
}

Ekr::u32 tUserProfile::fControlProfileFromName(const Ekr::tStringPtr& name)
{
    for (Ekr::u32 i = 0; i < cControlProfileCount; ++i)
    {
        if (fControlProfileName(i) == name)
        {
            return i;
        }
    }
    // The count itself means "not found"; passed on to the setting lookups, it yields
    // cUnknownProfileSetting.
    return cControlProfileCount;
}

void tUserProfile::fSetAllInversion(bool on)
{
    // Going through fSetSetting applies the settings after each bit and leaves the committed copy
    // alone, so fCancelSettings can still undo the whole change.
    for (Ekr::u32 bit : {SETTINGS_CHARACTERINVERSION, SETTINGS_CAMERAINVERSION, SETTINGS_TURRETSINVERSION,
                         SETTINGS_PLANESINVERSION, SETTINGS_VEHICLESINVERSION, SETTINGS_SHELLCAMINVERSION})
    {
        fSetSetting(bit, on);
    }
}

void tUserProfile::fSetAllSouthPaw(bool on)
{
    for (Ekr::u32 bit : {SETTINGS_CHARACTERSOUTHPAW, SETTINGS_CAMERASOUTHPAW, SETTINGS_TURRETSSOUTHPAW,
                         SETTINGS_PLANESSOUTHPAW, SETTINGS_VEHICLESSOUTHPAW, SETTINGS_SHELLCAMSOUTHPAW})
    {
        fSetSetting(bit, on);
    }
}

Ekr::u8 tUserProfile::fPercentByte(Ekr::f32 fraction) noexcept
{
    // A fraction outside 0..1 would wrap in eight bits (3.0 gave 44): it is clamped first.
    if (!(fraction > 0.0f))
    {
        // The negated test also catches NaN, for which every ordered comparison is false.
        return 0;
    }
    const Ekr::f32 clamped = fraction < 1.0f ? fraction : 1.0f;
    // The fraction of a percent is cut off, not rounded: 0.756 gives 75.
    return static_cast<Ekr::u8>(std::trunc(clamped * 100.0f));
}

void tUserProfile::fResetSettings()
{
    // Both copies go back to the defaults, so a later cancel cannot bring the old settings back.
    // No save is requested here.
    mCommittedSettings = tProfileSettings();
    mSettings = mCommittedSettings;
    fApplySettings();
}

void tUserProfile::fCancelSettings()
{
    mSettings = mCommittedSettings;
    fApplySettings();
}

void tUserProfile::fCommitSettings()
{
    // The commit comes before the save request, and from here on a cancel returns to these values.
    mCommittedSettings = mSettings;
    fApplySettings();
    if (tUserProfileOwner* const owner = fOwner())
    {
        owner->fSaveProfile();
    }
}

void tUserProfile::fAddTokens(Ekr::s32 amount) noexcept
{
    // The 64-bit signed sum can go below zero or past the 32-bit limit before it is clamped: 5
    // tokens and an amount of -8 give -3, stored as 0. The owner is not told.
    const Ekr::s64 sum = static_cast<Ekr::s64>(mSilverTokens) + amount;
    mSilverTokens = sum < 0 ? 0u : sum > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<Ekr::u32>(sum);
}

namespace
{
// Caps the amount at the largest signed value, so that it stays positive when converted and
// fSpendSilverTokens can negate it without overflow.
Ekr::s32 fSoftCurrency(Ekr::u32 amount) noexcept
{
    return amount > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<Ekr::s32>(amount);
}
} // namespace

void tUserProfile::fAddSilverTokens(Ekr::u32 amount, bool purchased)
{
    // A 32-bit wrap would lose the balance: the sum stops at the largest count.
    const Ekr::u64 sum = static_cast<Ekr::u64>(mSilverTokens) + amount;
    mSilverTokens = sum > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<Ekr::u32>(sum);
    if (tUserProfileOwner* const owner = fOwner())
    {
        owner->fIncStat(purchased ? "SESSION_STATS_TOKENS_PURCHASED" : "SESSION_STATS_TOKENS_EARNED",
                        static_cast<Ekr::f32>(amount));
        owner->fAddSoftCurrency(fSoftCurrency(amount));
    }
}

bool tUserProfile::fSpendSilverTokens(Ekr::u32 amount)
{
    // Testing first keeps the unsigned subtraction from wrapping: a cost of 5 against 3 tokens is
    // refused and the balance stays 3.
    if (mSilverTokens < amount)
    {
        return false;
    }
    mSilverTokens -= amount;
    mOriginalSilverTokens = mSilverTokens;
    if (tUserProfileOwner* const owner = fOwner())
    {
        owner->fAddSoftCurrency(-fSoftCurrency(amount));
    }
    return true;
}

void tUserProfile::fSelectHero(const Ekr::tStringPtr& key)
{
    // A key without a record leaves the selection as it was. A locked hero is accepted here.
    if (fHeroRecord(key) != nullptr)
    {
        mSelectedHeroKey = key;
    }
}

// Returns true only when the selection changed. False covers two cases: the selected hero is
// already unlocked, or there is no unlocked hero to switch to.
bool tUserProfile::fEnsureUnlockedHeroSelected()
{
    const tHeroRecord* const selected = fHeroRecord(mSelectedHeroKey);
    if (selected != nullptr && !selected->fIsLocked())
    {
        return false;
    }
    for (const auto& [key, record] : mHeroRecords)
    {
        if (record && !record->fIsLocked())
        {
            mSelectedHeroKey = key;
            return true;
        }
    }
    return false;
}

void tUserProfile::fForEachHeroRecord(const std::function<bool(tHeroRecord&)>& predicate) const
{
    for (const auto& [key, record] : mHeroRecords)
    {
        // The predicate ends the walk by returning false; null entries are skipped without ending
        // it.
        if (record && !predicate(*record))
        {
            return;
        }
    }
}

bool tUserProfile::fSpendTokens(Ekr::u32 cost) noexcept
{
    // The same test as in fSpendSilverTokens, but mOriginalSilverTokens keeps its value and the
    // owner hears nothing.
    if (mSilverTokens < cost)
    {
        return false;
    }
    mSilverTokens -= cost;
    return true;
}

Ekr::s32 tUserProfile::fGameVar(const Ekr::tStringPtr& name, Ekr::s32 fallback) const
{
    const auto found = mGameVars.find(name);
    return found != mGameVars.end() ? found->second : fallback;
}

tHeroRecord* tUserProfile::fHeroRecord(const Ekr::tStringPtr& key) const
{
    const auto found = mHeroRecords.find(key);
    // The pointer is borrowed from the map's entry, so callers should not keep it past that
    // entry's life. Null means either no entry or an empty one.
    return found != mHeroRecords.end() ? found->second.fGetRawPtr() : nullptr;
}

Ekr::f32 tUserProfile::fStatSum(const Ekr::tStringPtr& id) const
{
    Ekr::f32 sum = 0.0f;
    for (const auto& [key, record] : mHeroRecords)
    {
        if (record)
        {
            sum += record->fStatTotal(id);
        }
    }
    return sum;
}

Ekr::f32 tUserProfile::fHeroStat(const Ekr::tStringPtr& id) const
{
    const tHeroRecord* const record = fSelectedHeroRecord();
    // A result of 0 may also mean that no hero record is selected; fHeroHasStat tells whether the
    // stat is there.
    return record != nullptr ? record->fStatTotal(id) : 0.0f;
}

bool tUserProfile::fHeroHasStat(const Ekr::tStringPtr& id) const
{
    const tHeroRecord* const record = fSelectedHeroRecord();
    return record != nullptr && record->fStat(id) != nullptr;
}

tHeroRecord& tUserProfile::fAddHeroRecord(const Ekr::tStringPtr& key)
{
    // Indexing inserts an empty entry for a new key, so missing and empty entries are both filled
    // below, and an existing record is returned untouched.
    tHeroRecordPtr& record = mHeroRecords[key];
    if (!record)
    {
        record = tHeroRecordPtr(new tHeroRecord);
    }
    return *record;
}

void tUserProfile::fRefreshHeroRecords()
{
    const tHeroTable& table = tHeroTable::fInstance();
    // Remembers which records this call creates, so that only they get starting items. The map
    // keeps them alive while these raw pointers are used.
    std::vector<tHeroRecord*> made;
    for (Ekr::u32 row = 0; row < table.fRowCount(); ++row)
    {
        const Ekr::tStringPtr key = table.fRowName(row);
        tHeroRecordPtr& record = mHeroRecords[key];
        if (!record)
        {
            tHeroConfigInfoPtr config(new tHeroConfigInfo);
            config->fSetRow(static_cast<Ekr::s32>(row), key);
            record = tHeroRecordPtr(new tHeroRecord(config));
            // A new record's level results follow the game's level tables as they stand now.
            record->fRefreshLevelProgress();
            made.push_back(record.fGetRawPtr());
        }
    }
    // Older records are refreshed along with the new ones, and this must finish before the
    // unlocking below reads hero data.
    for (const auto& [key, record] : mHeroRecords)
    {
        if (record)
        {
            record->fConfig().fRefreshRow();
        }
    }
    // A new record starts with its hero's level-0 items unlocked, read from the hero's data
    // file, which the refreshed row points at.
    for (tHeroRecord* record : made)
    {
        record->fUnlockItemsUpToLevel(0);
    }
    // Only an empty selection is filled, with the table's first hero; an empty table leaves it
    // empty.
    if (mSelectedHeroKey.fEmpty() && table.fRowCount() != 0)
    {
        mSelectedHeroKey = table.fRowName(0);
    }
}
} // namespace Gav
