#include "game/player/tPlayerNodeLink.hpp"

#include "LoadedTable.hpp"
#include "game/level/net/tNetSyncHub_test.hpp"
#include "game/level/tLevelLogicTestVm_test.hpp"
#include "game/level/tWaveDesc.hpp"
#include "game/level/tWaveList.hpp"
#include "game/level/tWaveManager.hpp"
#include "game/player/tPlayerHost.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::tStringPtr;
using Ekr::u32;

// The player's wave lists, one per sheet row, named by the row; each first wave has two units.
class tNamedWavesHost : public tPlayerHost
{
public:
    bool fLevelLoaded() const override { return true; }
    const Ekr::lip::tDataTable* fHeroWaveSheet(const tPlayer&) const override { return mSheet; }
    tWaveListPtr fMakeWaveList(tPlayer&, Ekr::s32 row) const override
    {
        tWaveListPtr list(new tWaveList(0));
        list->fSetName(mSheet->fRowName(static_cast<u32>(row)));
        tWaveDescPtr wave(new tWaveDesc(list.fGetRawPtr(), 2));
        wave->mUnits.resize(2);
        list->fAddWave(wave);
        return list;
    }
    bool fWaveUnlocked(const tPlayer&, const tStringPtr&) const override { return true; }
    const Ekr::lip::tDataTable* mSheet = nullptr;
};

// Slot 0 plays on machine 0; slots 1 (team 1) and 2 (team 0, slot 0's team mate) on machine 1,
// which holds a copy of player 0 as a real player over its root, in a round-based versus level
// in round 2 with one generator standing at (12.7, -3.2).
class PlayerNodeLink : public tLevelLogicTestVm
{
protected:
    void SetUp() override
    {
        tLevelLogicTestVm::SetUp();
        ASSERT_TRUE(mSheet.fOk()) << mSheet.fError();
        mPlayerHost.mSheet = mSheet.fFile().fTable(0);
        mPlayerHostScope.emplace(mPlayerHost);
        mUser->fSetViewport(nullptr, mViewport.fGetRawPtr());

        mMode.mFlags = tGameMode::cVersus | tGameMode::cRoundBased;
        mPlayerCount = 3;
        tFakeLevelServices& host = mLevelHost;
        host.mPlayerTeam = [](u32 index) { return index == 1 ? 1 : 0; };
        host.mLocalPlayers = [] { return std::vector<u32>{1, 2}; };
        host.mPlayerIndexOf = [this](const tPlayer& player)
        { return &player == mCopy.fGetRawPtr() ? 0 : -1; };
        host.mOffensiveWaveEntry = [this](u32 index, const tWaveList* list, Ekr::f32(&increments)[3])
        {
            increments[0] = 0.5f, increments[1] = 0.25f, increments[2] = 1.5f;
            for (const tPlayer::tWaveListEntry& entry : mCopy->fWaveLists())
            {
                if (index == 0 && entry.mList.fGetRawPtr() == list)
                {
                    return true;
                }
            }
            return false;
        };
        host.mAttemptPurchase = [this](u32, Ekr::s32) { return ++mPayments, true; };
        host.mGeneratorAcceptsWave = [this](Ekr::tEntity& generator, const tWaveDesc& wave, u32 index)
        {
            mAccepted.push_back({&generator, &wave, index});
            return true;
        };
        mLevel = fSpawnLevel("level", "DevLevel()");
        ASSERT_NE(mLevel, nullptr);
        ASSERT_TRUE(mLevel->mVersusWaveManager);
        mLevel->fPresentation().mRound.mRoundsPlayed = 2;
        mGenerator = fMakeEntity("generator", {}, {12.7f, 0.0f, -3.2f});
        ASSERT_TRUE(mLevel->fRegisterGenerator(mGenerator.fGetRawPtr()));

        mHub.fAddMachine();
        mHub.fAddMachine();
        mHub.fBuildPlayerRoots(9u, {{0, 0}, {1, 1}, {2, 1}});
        mCopy = new tPlayer(mUser);
        mCopy->fSetActionNode(tPlayerActionNodePtr(mHub.fMachine(1).fRoot(0)));
        mCopy->fOnLevelSpawned();
        ASSERT_EQ(mCopy->fWaveLists().size(), 2u);
    }
    void TearDown() override
    {
        mCopy->fSetActionNode({});
        mCopy.fRelease();
        mPlayerHostScope.reset();
        tLevelLogicTestVm::TearDown();
    }

    // The first wave of the copy's list of that row.
    tWaveDesc& fFirstWave(u32 row) const { return *mCopy->fWaveLists()[row].mList->fWave(0); }

    // The owner's actions travel to the copy, whose player carries them out.
    void fSendToTheCopy(const std::vector<tNetActionRecordPtr>& records)
    {
        tPlayerActionNode& owner = *mHub.fMachine(0).fRoot(0);
        for (const tNetActionRecordPtr& record : records)
        {
            owner.fQueue(record);
        }
        ASSERT_EQ(mHub.fRound(), 1u);
        tPlayerActionNode& copy = *mHub.fMachine(1).fRoot(0);
        mHub.fOn(mHub.fMachine(1), [&] { EXPECT_EQ(copy.fCarryOutReceived(), records.size()); });
        EXPECT_TRUE(copy.fReceived().empty());
        EXPECT_TRUE(copy.fOutgoing().empty()) << "nothing is queued again";
        EXPECT_EQ(mHub.fRound(), 0u);
    }

    struct tAccepted
    {
        const Ekr::tEntity* mGenerator;
        const tWaveDesc* mWave;
        u32 mPlayer;
        bool operator==(const tAccepted&) const = default;
    };

    const Ekr::Testing::tLoadedTable mSheet{R"(
[table Waves]
row    | A:s | B:s | C:s | Icon:s   | D:s | E:s | F:s | Step:n | S0:n | S1:n | S2:n
Tanks  |     |     |     | tank.png |     |     |     | 0      | 0    | 0    | 0
Planes |     |     |     | jet.png  |     |     |     | 0      | 0    | 0    | 0
)"};
    tNamedWavesHost mPlayerHost;
    std::optional<tPlayerHost::tScoped> mPlayerHostScope;
    Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> mViewport{new Ekr::Gfx::tViewport(0, nullptr)};
    Ekr::tRefCounterPtr<Ekr::tUser> mUser{new Ekr::tUser(false)};
    tLevelLogic* mLevel = nullptr;
    Ekr::tRefCounterPtr<Ekr::tEntity> mGenerator;
    tNetSyncHub mHub;
    tPlayerPtr mCopy;
    std::vector<tAccepted> mAccepted;
    u32 mPayments = 0;
};

template <typename tRecord>
Ekr::tRefCounterPtr<tRecord> fNamed(const char* wave)
{
    Ekr::tRefCounterPtr<tRecord> record(new tRecord());
    record->mWaveName = tStringPtr(wave);
    return record;
}

tNetActionRecordPtr fLaunchAt(Ekr::s32 x, Ekr::s32 z, const char* wave)
{
    const auto record = fNamed<tOffensiveWaveLaunchAction>(wave);
    record->mGenerator = tGeneratorKey{x, z};
    return tNetActionRecordPtr(record.fGetRawPtr());
}

// A wave started at a generator on the owner's machine goes, on the copy, to the generator at
// the key for the player: the first wave of the list of that name. A cell with no generator or
// a name of none of the player's lists starts nothing.
TEST_F(PlayerNodeLink, AGeneratorWaveStartsAtTheGeneratorOfTheKeyForThePlayer)
{
    fSendToTheCopy({fLaunchAt(12, -3, "Planes"), fLaunchAt(12, 3, "Planes"), fLaunchAt(12, -3, "Boats"),
                    fLaunchAt(12, -3, "")});
    EXPECT_EQ(mAccepted, (std::vector<tAccepted>{{mGenerator.fGetRawPtr(), &fFirstWave(1), 0}}));
    EXPECT_EQ(mPayments, 0u);
}

// A wave bought on the owner's machine: on the copy the first wave of the list of that name is
// scaled for round 2 (health 2 x 0.5 + 1, time min(3, 2 x 1.5 + 1), third 2 x 0.25 + 1) and
// reaches the versus manager in slot 0 (player 0 is its team's first player); player 2, the
// buyer's team mate here, sees it, player 1 of the other team does not. Nothing is paid or
// counted; a name of none of the lists does nothing.
TEST_F(PlayerNodeLink, AWaveBoughtOnTheOwnersMachineReachesTheVersusSlotAndTheTeamMates)
{
    mHud.mCalls.clear();
    fSendToTheCopy({tNetActionRecordPtr(fNamed<tOffensiveWavePurchaseAction>("Tanks").fGetRawPtr()),
                    tNetActionRecordPtr(fNamed<tOffensiveWavePurchaseAction>("Boats").fGetRawPtr())});
    const tWaveDesc& wave = fFirstWave(0);
    for (const tWaveUnitEntry& unit : wave.mUnits)
    {
        EXPECT_FLOAT_EQ(unit.mHealthModifier, 2.0f);
        EXPECT_FLOAT_EQ(unit.mTimeModifier, 3.0f);
        EXPECT_FLOAT_EQ(unit.mThirdModifier, 1.5f);
    }
    const auto* versus = static_cast<const tVersusWaveManager*>(mLevel->mVersusWaveManager.fGetRawPtr());
    EXPECT_EQ(versus->fSlotWaveCount(0), 1u);
    for (const u32 slot : {1u, 2u, 3u})
    {
        EXPECT_EQ(versus->fSlotWaveCount(slot), 0u) << slot;
    }
    ASSERT_EQ(mHud.mCalls.size(), 1u);
    EXPECT_EQ(mHud.mCalls[0].mPlayer, 2);
    EXPECT_EQ(mHud.mCalls[0].mPath, "tInGameRoot.fWaveSelectionAddTeamUnit");
    EXPECT_EQ(mPayments, 0u);
    EXPECT_EQ(mLevel->fPurchasedWaveCount(0), 0);
    EXPECT_EQ(fFirstWave(1).mUnits[0].mHealthModifier, 1.0f) << "the other list is left alone";
}
} // namespace
} // namespace Gav
