#include "game/profile/tUserProfile.hpp"

#include "game/uidata/tHeroTable.hpp"

#include <cstdio>
#include <string>

namespace Gav
{
std::string tVersionText::fText() const
{
    std::string text;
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
    if (count > 1 && read[0] >= 0 && read[1] >= 0)
    {
        for (Ekr::u32 i = 0; i < 4; ++i)
        {
            version.mParts[i] = static_cast<Ekr::s32>(read[i]);
        }
    }
    return version;
}

tUserProfile::tUserProfile(const std::vector<Ekr::tStringPtr>& weeklyWars,
                           const tWeeklyWarTablePtr& weeklyWarTable, const tLevelTablePtr& warLevels)
{
    for (const Ekr::tStringPtr& war : weeklyWars)
    {
        if (tLevelProgressPtr tracker = tWeeklyWarProgress::fCreate(war, weeklyWarTable, warLevels))
        {
            mWeeklyWarProgress.emplace(war, std::move(tracker));
        }
    }
}

tLevelProgressPtr tUserProfile::fWeeklyWarProgress(const Ekr::tStringPtr& war) const
{
    const auto found = mWeeklyWarProgress.find(war);
    return found != mWeeklyWarProgress.end() ? found->second : tLevelProgressPtr();
}

void tUserProfile::fSetSetting(eSetting bit, bool on) noexcept
{
    const Ekr::u32 mask = 1u << bit;
    mCommittedSettings.mFlags = on ? (mCommittedSettings.mFlags | mask) : (mCommittedSettings.mFlags & ~mask);
    mSettings.mFlags = mCommittedSettings.mFlags;
}

void tUserProfile::fAddTokens(Ekr::s32 amount) noexcept
{
    const Ekr::s64 sum = static_cast<Ekr::s64>(mSilverTokens) + amount;
    mSilverTokens = sum < 0 ? 0u : sum > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<Ekr::u32>(sum);
}

bool tUserProfile::fSpendTokens(Ekr::u32 cost) noexcept
{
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
    return record != nullptr ? record->fStatTotal(id) : 0.0f;
}

bool tUserProfile::fHeroHasStat(const Ekr::tStringPtr& id) const
{
    const tHeroRecord* const record = fSelectedHeroRecord();
    return record != nullptr && record->fStat(id) != nullptr;
}

tHeroRecord& tUserProfile::fAddHeroRecord(const Ekr::tStringPtr& key)
{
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
        }
    }
    for (const auto& [key, record] : mHeroRecords)
    {
        if (record)
        {
            record->fConfig().fRefreshRow();
        }
    }
    if (mSelectedHeroKey.fEmpty() && table.fRowCount() != 0)
    {
        mSelectedHeroKey = table.fRowName(0);
    }
}
} // namespace Gav
