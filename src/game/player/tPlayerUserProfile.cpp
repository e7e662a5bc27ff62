// The player's hold on its user profile: loading it when a user is bound, applying its
// settings, saving it and granting the rewards of pending level-ups.

#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerStore.hpp"
#include "game/player/tInGameMenu.hpp"
#include "game/player/tPlayerHeroHost.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/player/tPlayerOnline.hpp"
#include "game/player/tPlayerWeakPtr.hpp"
#include "game/profile/tHeroResourceBatch.hpp"
#include "game/uidata/tHeroTable.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/scene/files/SceneDepot.hpp"

#include <utility>
#include <vector>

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
    // A new default when nothing was loaded, saved unless the stored file has to stay in place.
    const tPlayerProfile::eStored stored = mProfile.fLoadStoredProfile(fUser());
    if (stored != tPlayerProfile::eStored::cLoaded && stored != tPlayerProfile::eStored::cUnread)
    {
        fResetAndSaveProfile();
    }
    fApplyProfileSettings();
}

bool tPlayer::fStartStoredProfileRead()
{
    Ekr::tUser* const user = fUserPtr();
    // A guest at this machine (a development aid for split-screen play) has no stored profile of
    // its own: the one store is the signed-in player's, whose read it must not take over, and
    // it plays on a default that is never saved.
    if (user == nullptr || user->fViewport() == nullptr || user->fIsGuest() || !user->fCloudProfileStore() ||
        user->fProfileLoaded())
    {
        return false;
    }
    // The player may go before the read ends, or take another user.
    Ekr::tUser::fSetProfileUser(user,
                                [player = tPlayerWeakPtr(this), user](bool)
                                {
                                    tPlayer* const waiting = player.fGet();
                                    if (waiting != nullptr && waiting->fUserPtr() == user)
                                    {
                                        waiting->fOnStoredProfileRead();
                                    }
                                });
    return true;
}

void tPlayer::fOnStoredProfileRead()
{
    fLoadAndApplyProfile();
    fOnProfileLoaded();
}

void tPlayer::fOnProfileLoaded()
{
    fGrantPendingLevelUpRewards();
    // A login that does not start chooses the web-backend host the profile stores.
    mOnline->fLogin();
}

void tPlayer::fResetAndSaveProfile()
{
    fResetProfile();
    fSaveProfile();
}

void tPlayer::fSetGameVar(const Ekr::tStringPtr& name, Ekr::s32 value)
{
    mProfile.fProfile().fSetGameVar(name, value);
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
    fPreloadHeroResources();
    fRefreshDisplayName();
}

void tPlayer::fPreloadHeroResources()
{
    const Ekr::tUser* const user = fUserPtr();
    Ekr::tResourceDepot* const depot = Ekr::fSceneDepot();
    if (user == nullptr || (!user->fCloudProfileStore() && user->fInfo().mUserId == 0) || depot == nullptr)
    {
        return;
    }
    const tHeroResourceBatchPtr batch(new tHeroResourceBatch(*depot));
    if (const tHeroConfigInfo* const config = mProfile.fCurrentHeroConfig())
    {
        for (Ekr::u32 kind = 0; kind < tHeroConfigInfo::cResourceKinds; ++kind)
        {
            config->fCollectResources(kind, [&](const Ekr::tFilePathPtr& path) { batch->fAdd(path); });
        }
    }
    // The new batch's requests hold what both batches share while the old one goes.
    mControl->mHeroResourceBatch = Ekr::tRefCounterPtr<Ekr::tRefCounter>(batch.fGetRawPtr());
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

namespace Gav
{
namespace
{
// Whether the device has room for a save of that size: the cloud store sets no quota.
bool fDeviceHasRoom(Ekr::u32 /*deviceId*/, Ekr::u32 /*bytes*/) noexcept
{
    return true;
}
} // namespace

bool tPlayer::fNeedsToChooseSaveDevice()
{
    tPlayerControlData::tSaveDeviceChooser& chooser = mControl->mSaveDevice;
    if (chooser.mDeviceId == tPlayerControlData::cNoDevice)
    {
        chooser.mDeviceId = mProfile.fProfile().mStorageDeviceId;
    }
    return chooser.mDeviceId == tPlayerControlData::cNoDevice;
}

void tPlayer::fChooseSaveDeviceId(Ekr::s32 /*argument*/)
{
    mDoesntWantRewind = 0;
    mControl->mSaveDevice.mWord = cSaveDeviceChoosing;
}

bool tPlayer::fDidChooseSaveDeviceId() const noexcept
{
    return mControl->mSaveDevice.mDeviceId != tPlayerControlData::cNoDevice;
}

void tPlayer::fTickSaveDevice()
{
    tPlayerControlData::tSaveDeviceChooser& chooser = mControl->mSaveDevice;
    if (chooser.mWord != cSaveDeviceChoosing)
    {
        return;
    }
    // The choice ends at once: the user's own storage, when it has one.
    chooser.mWord = 0;
    Ekr::tUser* const user = fUserPtr();
    const bool chosen = user != nullptr && user->fCloudProfileStore();
    chooser.mDeviceId = chosen ? 0u : tPlayerControlData::cNoDevice;
    mDeviceSelections.fPushBack(chosen ? 1u : 0u);
    fCallScriptCallback(mStorageDeviceSelectionCallback, chosen);
    if (!chosen)
    {
        mDoesntWantRewind = 1;
        return;
    }
    if (fIsLocalUser())
    {
        mProfile.fProfile().mStorageDeviceId = static_cast<Ekr::u8>(chooser.mDeviceId & 0xFFu);
        mSaveDeviceChecked = 0;
        fSaveProfile();
    }
}

void tPlayer::fCheckSaveDevice()
{
    const Ekr::tUser* const user = fUserPtr();
    tPlayerControlData::tSaveDeviceChooser& chooser = mControl->mSaveDevice;
    if (user == nullptr || !user->fSignedIn() || user->fViewport() == nullptr ||
        chooser.mDeviceId == tPlayerControlData::cNoDevice)
    {
        return;
    }
    if (!fDeviceHasRoom(chooser.mDeviceId, chooser.mSpaceRequired) && mSaveDeviceChecked == 0)
    {
        chooser.mDeviceId = tPlayerControlData::cNoDevice;
        chooser.mWord = 0;
        mSaveDeviceChecked = 1;
    }
}
} // namespace Gav

namespace Gav
{
void tPlayer::fOnSaveStorageState(Ekr::tSaveTask* task)
{
    const bool saved = task != nullptr && task->fFinished() && !task->fFailed();
    mContentUpdatesFinished.fPushBack(saved ? 1u : 0u);
    mStore->fContentUpdate().fOnSaveEnded(saved);
}

void tPlayer::fSaveProfileForContentUpdate()
{
    if (!fSaveProfile(&mSaveStorageState))
    {
        mContentUpdatesFinished.fPushBack(0u);
        mStore->fContentUpdate().fOnSaveEnded(false);
    }
}

void tPlayer::fShowBossStageNumber(const Ekr::tStringPtr& text, Ekr::s32 stage)
{
    const Ekr::tUser* const user = fUserPtr();
    if (!fIsLocalUser() || user->fInfo().mUserId == 0)
    {
        return;
    }
    mHeroHost->mMenuMessages.push_back(
        {57u, {std::string(text.fView()), "Boss_Stage_Number number=" + std::to_string(stage + 1)}});
    if (mInGameMenu)
    {
        mInGameMenu->fShowBossStage(text, stage);
    }
}
} // namespace Gav

namespace Gav
{
void tPlayer::fStoreStatsInCurrentHero()
{
    ++mStatsStores;
    const Ekr::lip::tDataTable* const table = tGameSessionStats::fSessionStatsTable();
    if (table == nullptr)
    {
        return;
    }
    // Stores repeat (the front end stores every frame its storage is idle): the record takes
    // only what this session's statistics gained since the last store into the same record.
    const tHeroRecord* const record = mProfile.fCurrentHeroRecord();
    if (record != mStoredStatsRecord)
    {
        mStoredStatsRecord = record;
        mStoredSessionStats.clear();
    }
    // Rows with a value in column 5 are kept only for the session.
    constexpr Ekr::s32 cSessionOnlyColumn = 5;
    const Ekr::tStatTable::tValues& held = mSessionStats->fStatValues();
    std::vector<tPlayerProfile::tSessionStatValue> values;
    for (Ekr::u32 row = 0; row < table->fRowCount(); ++row)
    {
        if (table->fReadFloat(static_cast<Ekr::s32>(row), cSessionOnlyColumn) != 0.0f)
        {
            continue;
        }
        const Ekr::tStringPtr id = table->fRowName(row);
        const auto found = held.find(id);
        if (found == held.end())
        {
            continue;
        }
        Ekr::f32& stored = mStoredSessionStats[id];
        if (found->second != stored)
        {
            values.push_back({id, found->second, stored});
            stored = found->second;
        }
    }
    mProfile.fStoreStatsInHeroRecord(values);
}

void tPlayer::fSelectHero(const Ekr::tStringPtr& key)
{
    const bool local = fIsLocalUser();
    if (mProfile.fSelectHero(key,
                             [&]
                             {
                                 if (local)
                                 {
                                     fStoreStatsInCurrentHero();
                                 }
                             }))
    {
        fPreloadHeroResources();
        fResetForLevel();
    }
}

void tPlayer::fOnProfileChanged()
{
    fRebuildData();
    fPreloadHeroResources();
    mHeroHost->fRecountToySets();
    const tPlayerHost& host = fPlayerHost();
    if (host.fIsFrontEnd())
    {
        host.fRefreshPlayerHero(*this, 1);
    }
}

void tPlayer::fRewardHero(const Ekr::tStringPtr& key)
{
    if (!key.fEmpty() && mData->fFindHero(key) != nullptr)
    {
        fSetHeroReward(key);
    }
}

void tPlayer::fRebuildData()
{
    const tUserProfile& profile = *fGetUserProfile();
    mData->fRebuild([&profile](const std::function<bool(tHeroRecord&)>& visit)
                    { profile.fForEachHeroRecord(visit); });
}

void tPlayer::fSetHeroReward(const Ekr::tStringPtr& key)
{
    mHeroRewards.clear();
    mHeroRewards.push_back({key});
}

void tPlayer::fShowLastHeroReward()
{
    if (!mHeroRewards.empty())
    {
        mData->fSetRewardHero(mHeroRewards.back().mHeroKey);
    }
}
} // namespace Gav
