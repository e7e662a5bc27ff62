/*
 * Stands in for the level's services in tests: a call is either answered by a function the test
 * has set or passed on to a fallback. The answer member has the call's name under another prefix,
 * and the override hands it to fAnswer with two fallbacks and the arguments. Calls that return an
 * optional go through fOptional, and the outlet getters choose between a plain pointer and the
 * outlet of the service behind the fake. The answers share no state, so a test that sets one of a
 * related group must make the others agree with it.
 */
#pragma once

// The level services a test gives the answers it sets; the outlets it points at record the
// level's sound, HUD, post-effect, profile and match-end calls.

#include "game/level/presentation/tVersusRoundState.hpp"
#include "game/level/services/tLevelServices.hpp"
#include "game/services/tFakeService_test.hpp"

namespace Gav
{
// A new virtual function of tLevelServices needs both an answer member and an override here.
// Without the override a call on the fake runs the function tLevelServices itself has, and neither
// the test nor the service the fake was made over gets to see it.
class tFakeLevelServices : public tFakeService<tLevelServices>
{
public:
    using tFakeService::tFakeService;

    // An answer gives its results by assigning the two references, as it returns nothing. One that
    // forgets a reference leaves that number as it was, which can pass for a result if the caller
    // had set it beforehand.
    tFakeAnswer<void(Ekr::s32&, Ekr::s32&)> mLevelIdentity;
    tFakeAnswer<bool()> mHasLevelDescription;
    tFakeAnswer<void(Ekr::f32&, Ekr::f32&)> mVersusTimes;
    tFakeAnswer<void(tLevelLogic&)> mLevelSpawned;
    // A plain tBossHealthBars does nothing with the bosses and values it is given, so a test that
    // wants to see them returns a subclass that records the calls.
    tFakeAnswer<tBossHealthBarsPtr()> mMakeBossHealthBars;
    tFakeAnswer<Ekr::tEntity*(Ekr::tEntity&)> mLoadEnvironmentScene;
    tFakeAnswer<void(Ekr::f32)> mTickTimedCallbacks;
    tFakeAnswer<bool()> mIsPaused;
    tFakeAnswer<Ekr::f64()> mClockMs;
    // An answer that returns a fixed number, or numbers from a list, makes whatever is drawn
    // through this call the same in every run.
    tFakeAnswer<Ekr::f32()> mRandom;
    tFakeAnswer<Ekr::s64()> mUtcClock;
    tFakeAnswer<bool()> mIsSessionHost;
    tFakeAnswer<std::string()> mSessionId;
    tFakeAnswer<Ekr::f32()> mSessionTime;
    tFakeAnswer<bool()> mReplicaActive;
    tFakeAnswer<void(Ekr::tEntity&)> mReplicaRegister;
    tFakeAnswer<void(Ekr::tEntity&)> mSyncBreakableUnit;
    // One answer serves both directions; the flag tells them apart, so an answer that only counts
    // its calls cannot tell a generator that joins from one that does not.
    tFakeAnswer<void(Ekr::tEntity&, bool)> mOnlineGenerator;
    tFakeAnswer<void(Ekr::s32, Ekr::tEntity&, bool)> mTrackControllableUnit;
    tFakeAnswer<void(Ekr::tEntity&)> mTrackParkedVehicle;
    tFakeAnswer<void(Ekr::s32, Ekr::s32)> mSetVoiceRelations;
    tFakeAnswer<void(Ekr::s32, Ekr::s32)> mEndMatch;
    // Answered apart from mLocalPlayers: a count of 2 does not put the indices 0 and 1 in that
    // list. A test with two local players sets both answers.
    tFakeAnswer<Ekr::u32()> mPlayerCount;
    tFakeAnswer<Ekr::s32()> mPrimaryPlayerTeam;
    // There is no balance behind the money answers. After mSetPlayerMoney has received 500,
    // mAttemptPurchase still returns what the test told it to, whatever the cost. A test that
    // needs a running balance keeps it in a variable its answers share.
    tFakeAnswer<Ekr::s32()> mStartingMoney;
    tFakeAnswer<void(Ekr::u32)> mResetPlayerForLevel;
    tFakeAnswer<void(Ekr::u32, Ekr::s32)> mSetPlayerMoney;
    tFakeAnswer<std::vector<Ekr::u32>()> mLocalPlayers;
    tFakeAnswer<Ekr::s32(Ekr::u32)> mPlayerTeam;
    tFakeAnswer<Ekr::s32(Ekr::u32)> mNetworkSlot;
    // A number rather than a bool, and not fed by mSetVictorious: a value written through that
    // answer is read back here only if the test stores it and returns it.
    tFakeAnswer<Ekr::s32(Ekr::u32)> mVictorious;
    tFakeAnswer<void(Ekr::u32, Ekr::s32)> mSetVictorious;
    // The result is signed although players are otherwise passed as unsigned indices, so an answer
    // can return a negative number, which no valid index equals.
    tFakeAnswer<Ekr::s32(const tPlayer&)> mPlayerIndexOf;
    tFakeAnswer<Ekr::s32(const Ekr::tUser&)> mPlayerIndexOfUser;
    tFakeAnswer<void(Ekr::u32)> mSetHudPlayer;
    tFakeAnswer<void(bool)> mRefillLevelPlayers;
    tFakeAnswer<void(bool)> mSetCinematic;
    tFakeAnswer<void(bool)> mTiltShiftCameras;
    // The list arrives by reference and holds plain entity pointers. An answer that looks at it
    // after the call has to copy the vector, and the copy still does not keep the entities alive.
    tFakeAnswer<void(const std::vector<Ekr::tEntity*>&)> mPushStandardCameras;
    tFakeAnswer<void(Ekr::tEntity&, const Ekr::tStringPtr&)> mFocusTarget;
    tFakeAnswer<Ekr::tEntity*(Ekr::u32, const tLevelText&)> mSpawnPlayerText;
    tFakeAnswer<Ekr::tEntity*()> mSelectedUnit;
    tFakeAnswer<Ekr::tEntity*(Ekr::u32)> mPlayerSelectedUnit;
    // The answer has two results: the bool it returns and the position it writes. One that returns
    // true without writing leaves the caller with whatever the vector held before.
    tFakeAnswer<bool(Ekr::Math::tVec3f&)> mRadialMenuPosition;
    tFakeAnswer<Ekr::tFilePathPtr(Ekr::s32)> mToyBoxIconForTeam;
    tFakeAnswer<bool(Ekr::u32)> mMaySaveStats;
    // A raw pointer passes no ownership by its type, so an answer returns an object the test keeps
    // for as long as the level may use it, not the address of a local variable of the answer.
    tFakeAnswer<tLevelGoalScores*(Ekr::u32)> mLevelScores;
    tFakeAnswer<tLevelProgressPtr(const tLevelLoadInfo&)> mLevelProgress;
    tFakeAnswer<void()> mSaveProfiles;
    tFakeAnswer<void(const char*, bool)> mRewardsScreen;
    tFakeAnswer<bool(Ekr::u32, const tWaveList*, tIncrements&)> mOffensiveWaveEntry;
    tFakeAnswer<bool(Ekr::u32, Ekr::s32)> mAttemptPurchase;
    tFakeAnswer<tPlayerActionNode*(Ekr::u32)> mActionNode;
    tFakeAnswer<bool(Ekr::tEntity&, const tWaveDesc&, Ekr::u32)> mGeneratorAcceptsWave;
    // An answer should give the same address for the same index each time. tVersusSelectionTable
    // keys its entries by the player's address, so a second object for player 0 would start with
    // no entry and read as 0 waves.
    tFakeAnswer<tPlayer*(Ekr::u32)> mPlayer;
    // The level presentation's selection table takes its local players from the level services and
    // runs its test at each read and write, not just at the reset. If the answer changes in
    // between, the entry stays in the map, where fHasEntry finds it, but fSelectionStart and
    // fWavesSelected read 0.
    tFakeAnswer<bool(const tPlayer&)> mIsLocalPlayer;
    tFakeAnswer<bool()> mIsRoundAuthority;
    // The state comes by reference and its owner goes on changing it. To compare several sends, an
    // answer stores copies; a copy takes the private lateness along, so its fLate() is that of the
    // moment of the send.
    tFakeAnswer<void(const tVersusRoundState&)> mSendRoundState;
    tFakeAnswer<void(Ekr::u32, Ekr::s32)> mGiveMoney;
    tFakeAnswer<void(Ekr::u32, Ekr::u32)> mSetUpWavePurchases;
    // The pointer can be null, which lets a test play a player with no wave to buy; a wave it does
    // return must outlive its use, as nothing here holds on to it.
    tFakeAnswer<tWaveDesc*(Ekr::u32)> mFirstPurchasableWave;
    tFakeAnswer<void(Ekr::u32)> mEndWavePurchases;
    tFakeAnswer<bool(Ekr::u32)> mHasActiveInput;
    tFakeAnswer<void(Ekr::u32)> mLeaveSelectionView;
    tFakeAnswer<void(Ekr::u32)> mSpawnHero;
    tFakeAnswer<void(Ekr::u32)> mTakeHeroAfterUpdate;
    tFakeAnswer<void(Ekr::u32, Ekr::tEntity*)> mEndTurnView;
    tFakeAnswer<void(Ekr::tEntity&, Ekr::u32, bool)> mOpenBuildSite;
    tFakeAnswer<std::string(const char*)> mLocalizedText;
    // This answer and the two after it return the bare value while their overrides return an
    // optional. A test therefore writes the value directly, and the empty optional has a case of
    // its own in fOptional.
    tFakeAnswer<tGameMode()> mGameMode;
    tFakeAnswer<tLevelLoadInfo()> mLevelLoadInfo;
    tFakeAnswer<Ekr::s32()> mMapType;
    // The outlets; those not given are what the fake was made over.
    tLevelSound* mSound = nullptr;
    // Not owned: the test keeps the outlet alive for as long as the level may call it. The pointer
    // is read anew at each fHud() call, so a change takes effect at the next one, but a reference
    // handed out earlier still leads to the old outlet.
    tLevelHud* mHud = nullptr;
    tLevelPostEffects* mPostEffects = nullptr;
    tLevelProfile* mProfile = nullptr;
    tLevelMatchOutlets* mMatch = nullptr;

    void fLevelIdentity(Ekr::s32& levelNumber, Ekr::s32& subIndex) override
    {
        // The order is fixed: the answer, the call into the service the fake was made over, the
        // call of the function tLevelServices has itself, then the arguments. Both lambdas return
        // the same type, so swapping them would compile and change the fallback. The
        // tLevelServices:: prefix switches off virtual dispatch; without it the call would come
        // back to this override and never end.
        return fAnswer(
            mLevelIdentity, [&] { return fBase().fLevelIdentity(levelNumber, subIndex); },
            [&] { return tLevelServices::fLevelIdentity(levelNumber, subIndex); }, levelNumber, subIndex);
    }
    bool fHasLevelDescription() override
    {
        return fAnswer(
            mHasLevelDescription, [&] { return fBase().fHasLevelDescription(); },
            [&] { return tLevelServices::fHasLevelDescription(); });
    }
    void fVersusTimes(Ekr::f32& matchTime, Ekr::f32& overtime) override
    {
        // Both times are references to the same type, so the compiler cannot catch a swap. They
        // have to stand in the same order in the two fallbacks and in the argument list, or a test
        // would see the match time as the overtime.
        return fAnswer(
            mVersusTimes, [&] { return fBase().fVersusTimes(matchTime, overtime); },
            [&] { return tLevelServices::fVersusTimes(matchTime, overtime); }, matchTime, overtime);
    }
    void fLevelSpawned(tLevelLogic& level) override
    {
        // Returning the result of a void call is allowed in a void function, which lets these
        // overrides keep the same form as those with a result.
        return fAnswer(
            mLevelSpawned, [&] { return fBase().fLevelSpawned(level); },
            [&] { return tLevelServices::fLevelSpawned(level); }, level);
    }
    tBossHealthBarsPtr fMakeBossHealthBars() override
    {
        return fAnswer(
            mMakeBossHealthBars, [&] { return fBase().fMakeBossHealthBars(); },
            [&] { return tLevelServices::fMakeBossHealthBars(); });
    }
    Ekr::tEntity* fLoadEnvironmentScene(Ekr::tEntity& owner) override
    {
        return fAnswer(
            mLoadEnvironmentScene, [&] { return fBase().fLoadEnvironmentScene(owner); },
            [&] { return tLevelServices::fLoadEnvironmentScene(owner); }, owner);
    }
    void fTickTimedCallbacks(Ekr::f32 frameTime) override
    {
        return fAnswer(
            mTickTimedCallbacks, [&] { return fBase().fTickTimedCallbacks(frameTime); },
            [&] { return tLevelServices::fTickTimedCallbacks(frameTime); }, frameTime);
    }
    bool fIsPaused() override
    {
        return fAnswer(
            mIsPaused, [&] { return fBase().fIsPaused(); }, [&] { return tLevelServices::fIsPaused(); });
    }
    Ekr::f64 fClockMs() override
    {
        // Time comes from three separate answers, this one, mUtcClock and mSessionTime. Moving one
        // forward leaves the others where they are, so a test that steps time sets each one its
        // code reads.
        return fAnswer(
            mClockMs, [&] { return fBase().fClockMs(); }, [&] { return tLevelServices::fClockMs(); });
    }
    Ekr::f32 fRandom() override
    {
        return fAnswer(
            mRandom, [&] { return fBase().fRandom(); }, [&] { return tLevelServices::fRandom(); });
    }
    Ekr::s64 fUtcClock() override
    {
        return fAnswer(
            mUtcClock, [&] { return fBase().fUtcClock(); }, [&] { return tLevelServices::fUtcClock(); });
    }
    bool fIsSessionHost() override
    {
        return fAnswer(
            mIsSessionHost, [&] { return fBase().fIsSessionHost(); },
            [&] { return tLevelServices::fIsSessionHost(); });
    }
    std::string fSessionId() override
    {
        return fAnswer(
            mSessionId, [&] { return fBase().fSessionId(); }, [&] { return tLevelServices::fSessionId(); });
    }
    Ekr::f32 fSessionTime() override
    {
        return fAnswer(
            mSessionTime, [&] { return fBase().fSessionTime(); },
            [&] { return tLevelServices::fSessionTime(); });
    }
    bool fReplicaActive() override
    {
        return fAnswer(
            mReplicaActive, [&] { return fBase().fReplicaActive(); },
            [&] { return tLevelServices::fReplicaActive(); });
    }
    void fReplicaRegister(Ekr::tEntity& entity) override
    {
        return fAnswer(
            mReplicaRegister, [&] { return fBase().fReplicaRegister(entity); },
            [&] { return tLevelServices::fReplicaRegister(entity); }, entity);
    }
    void fSyncBreakableUnit(Ekr::tEntity& unit) override
    {
        return fAnswer(
            mSyncBreakableUnit, [&] { return fBase().fSyncBreakableUnit(unit); },
            [&] { return tLevelServices::fSyncBreakableUnit(unit); }, unit);
    }
    void fOnlineGenerator(Ekr::tEntity& generator, bool joins) override
    {
        return fAnswer(
            mOnlineGenerator, [&] { return fBase().fOnlineGenerator(generator, joins); },
            [&] { return tLevelServices::fOnlineGenerator(generator, joins); }, generator, joins);
    }
    void fTrackControllableUnit(Ekr::s32 slot, Ekr::tEntity& unit, bool turret) override
    {
        // The slot is signed here, while the player calls take unsigned indices, so an answer that
        // compares the two needs a cast and has to allow for a negative slot.
        return fAnswer(
            mTrackControllableUnit, [&] { return fBase().fTrackControllableUnit(slot, unit, turret); },
            [&] { return tLevelServices::fTrackControllableUnit(slot, unit, turret); }, slot, unit, turret);
    }
    void fTrackParkedVehicle(Ekr::tEntity& vehicle) override
    {
        return fAnswer(
            mTrackParkedVehicle, [&] { return fBase().fTrackParkedVehicle(vehicle); },
            [&] { return tLevelServices::fTrackParkedVehicle(vehicle); }, vehicle);
    }
    void fSetVoiceRelations(Ekr::s32 a, Ekr::s32 b) override
    {
        return fAnswer(
            mSetVoiceRelations, [&] { return fBase().fSetVoiceRelations(a, b); },
            [&] { return tLevelServices::fSetVoiceRelations(a, b); }, a, b);
    }
    void fEndMatch(Ekr::s32 reason, Ekr::s32 outcome) override
    {
        // Reason and outcome are both s32, so only their order tells them apart. For fEndMatch(2,
        // 0) the answer receives 2, then 0; a test that uses two different numbers notices a swap,
        // one that uses equal numbers does not.
        return fAnswer(
            mEndMatch, [&] { return fBase().fEndMatch(reason, outcome); },
            [&] { return tLevelServices::fEndMatch(reason, outcome); }, reason, outcome);
    }
    Ekr::u32 fPlayerCount() override
    {
        return fAnswer(
            mPlayerCount, [&] { return fBase().fPlayerCount(); },
            [&] { return tLevelServices::fPlayerCount(); });
    }
    Ekr::s32 fPrimaryPlayerTeam() override
    {
        return fAnswer(
            mPrimaryPlayerTeam, [&] { return fBase().fPrimaryPlayerTeam(); },
            [&] { return tLevelServices::fPrimaryPlayerTeam(); });
    }
    Ekr::s32 fStartingMoney() override
    {
        return fAnswer(
            mStartingMoney, [&] { return fBase().fStartingMoney(); },
            [&] { return tLevelServices::fStartingMoney(); });
    }
    void fResetPlayerForLevel(Ekr::u32 player) override
    {
        return fAnswer(
            mResetPlayerForLevel, [&] { return fBase().fResetPlayerForLevel(player); },
            [&] { return tLevelServices::fResetPlayerForLevel(player); }, player);
    }
    void fSetPlayerMoney(Ekr::u32 player, Ekr::s32 money) override
    {
        return fAnswer(
            mSetPlayerMoney, [&] { return fBase().fSetPlayerMoney(player, money); },
            [&] { return tLevelServices::fSetPlayerMoney(player, money); }, player, money);
    }
    std::vector<Ekr::u32> fLocalPlayers() override
    {
        // The vector is returned by value, so the caller may change its list, or loop over it
        // while the test alters its own, without either affecting the other.
        return fAnswer(
            mLocalPlayers, [&] { return fBase().fLocalPlayers(); },
            [&] { return tLevelServices::fLocalPlayers(); });
    }
    Ekr::s32 fPlayerTeam(Ekr::u32 player) override
    {
        return fAnswer(
            mPlayerTeam, [&] { return fBase().fPlayerTeam(player); },
            [&] { return tLevelServices::fPlayerTeam(player); }, player);
    }
    Ekr::s32 fNetworkSlot(Ekr::u32 player) override
    {
        return fAnswer(
            mNetworkSlot, [&] { return fBase().fNetworkSlot(player); },
            [&] { return tLevelServices::fNetworkSlot(player); }, player);
    }
    Ekr::s32 fVictorious(Ekr::u32 player) override
    {
        return fAnswer(
            mVictorious, [&] { return fBase().fVictorious(player); },
            [&] { return tLevelServices::fVictorious(player); }, player);
    }
    void fSetVictorious(Ekr::u32 player, Ekr::s32 victorious) override
    {
        return fAnswer(
            mSetVictorious, [&] { return fBase().fSetVictorious(player, victorious); },
            [&] { return tLevelServices::fSetVictorious(player, victorious); }, player, victorious);
    }
    Ekr::s32 fPlayerIndexOf(const tPlayer& player) override
    {
        return fAnswer(
            mPlayerIndexOf, [&] { return fBase().fPlayerIndexOf(player); },
            [&] { return tLevelServices::fPlayerIndexOf(player); }, player);
    }
    Ekr::s32 fPlayerIndexOfUser(const Ekr::tUser& user) override
    {
        // Players and users have separate answers, as the two parameter types are unrelated here.
        // Setting mPlayerIndexOf does nothing for a lookup by user; a test whose level uses both
        // sets both, with the same index for the same person.
        return fAnswer(
            mPlayerIndexOfUser, [&] { return fBase().fPlayerIndexOfUser(user); },
            [&] { return tLevelServices::fPlayerIndexOfUser(user); }, user);
    }
    void fSetHudPlayer(Ekr::u32 player) override
    {
        return fAnswer(
            mSetHudPlayer, [&] { return fBase().fSetHudPlayer(player); },
            [&] { return tLevelServices::fSetHudPlayer(player); }, player);
    }
    void fRefillLevelPlayers(bool inLevel) override
    {
        return fAnswer(
            mRefillLevelPlayers, [&] { return fBase().fRefillLevelPlayers(inLevel); },
            [&] { return tLevelServices::fRefillLevelPlayers(inLevel); }, inLevel);
    }
    void fSetCinematic(bool on) override
    {
        return fAnswer(
            mSetCinematic, [&] { return fBase().fSetCinematic(on); },
            [&] { return tLevelServices::fSetCinematic(on); }, on);
    }
    void fTiltShiftCameras(bool push) override
    {
        return fAnswer(
            mTiltShiftCameras, [&] { return fBase().fTiltShiftCameras(push); },
            [&] { return tLevelServices::fTiltShiftCameras(push); }, push);
    }
    void fPushStandardCameras(const std::vector<Ekr::tEntity*>& cameraPoints) override
    {
        return fAnswer(
            mPushStandardCameras, [&] { return fBase().fPushStandardCameras(cameraPoints); },
            [&] { return tLevelServices::fPushStandardCameras(cameraPoints); }, cameraPoints);
    }
    void fFocusTarget(Ekr::tEntity& entity, const Ekr::tStringPtr& item) override
    {
        return fAnswer(
            mFocusTarget, [&] { return fBase().fFocusTarget(entity, item); },
            [&] { return tLevelServices::fFocusTarget(entity, item); }, entity, item);
    }
    Ekr::tEntity* fSpawnPlayerText(Ekr::u32 player, const tLevelText& text) override
    {
        return fAnswer(
            mSpawnPlayerText, [&] { return fBase().fSpawnPlayerText(player, text); },
            [&] { return tLevelServices::fSpawnPlayerText(player, text); }, player, text);
    }
    Ekr::tEntity* fSelectedUnit() override
    {
        return fAnswer(
            mSelectedUnit, [&] { return fBase().fSelectedUnit(); },
            [&] { return tLevelServices::fSelectedUnit(); });
    }
    Ekr::tEntity* fPlayerSelectedUnit(Ekr::u32 player) override
    {
        return fAnswer(
            mPlayerSelectedUnit, [&] { return fBase().fPlayerSelectedUnit(player); },
            [&] { return tLevelServices::fPlayerSelectedUnit(player); }, player);
    }
    bool fRadialMenuPosition(Ekr::Math::tVec3f& position) override
    {
        // The lambdas capture the parameter by reference, so a fallback that writes the position
        // writes the caller's vector. Captured by copy, the result would be lost with the lambda.
        return fAnswer(
            mRadialMenuPosition, [&] { return fBase().fRadialMenuPosition(position); },
            [&] { return tLevelServices::fRadialMenuPosition(position); }, position);
    }
    Ekr::tFilePathPtr fToyBoxIconForTeam(Ekr::s32 team) override
    {
        return fAnswer(
            mToyBoxIconForTeam, [&] { return fBase().fToyBoxIconForTeam(team); },
            [&] { return tLevelServices::fToyBoxIconForTeam(team); }, team);
    }
    bool fMaySaveStats(Ekr::u32 player) override
    {
        return fAnswer(
            mMaySaveStats, [&] { return fBase().fMaySaveStats(player); },
            [&] { return tLevelServices::fMaySaveStats(player); }, player);
    }
    tLevelGoalScores* fLevelScores(Ekr::u32 player) override
    {
        return fAnswer(
            mLevelScores, [&] { return fBase().fLevelScores(player); },
            [&] { return tLevelServices::fLevelScores(player); }, player);
    }
    tLevelProgressPtr fLevelProgress(const tLevelLoadInfo& record) override
    {
        return fAnswer(
            mLevelProgress, [&] { return fBase().fLevelProgress(record); },
            [&] { return tLevelServices::fLevelProgress(record); }, record);
    }
    void fSaveProfiles() override
    {
        return fAnswer(
            mSaveProfiles, [&] { return fBase().fSaveProfiles(); },
            [&] { return tLevelServices::fSaveProfiles(); });
    }
    void fRewardsScreen(const char* function, bool inMatch) override
    {
        // The function's name is a C string. An answer that records it stores a std::string: a
        // kept pointer may outlive the text, and comparing two pointers with == compares
        // addresses, not letters.
        return fAnswer(
            mRewardsScreen, [&] { return fBase().fRewardsScreen(function, inMatch); },
            [&] { return tLevelServices::fRewardsScreen(function, inMatch); }, function, inMatch);
    }
    bool fOffensiveWaveEntry(Ekr::u32 player, const tWaveList* list, tIncrements& increments) override
    {
        // The increments are passed as a reference that can be changed, so the fallbacks and the
        // answer must work on the caller's object. The list is a pointer, and an answer should
        // check it for null before reading it.
        return fAnswer(
            mOffensiveWaveEntry, [&] { return fBase().fOffensiveWaveEntry(player, list, increments); },
            [&] { return tLevelServices::fOffensiveWaveEntry(player, list, increments); }, player, list,
            increments);
    }
    bool fAttemptPurchase(Ekr::u32 player, Ekr::s32 cost) override
    {
        // The fake itself takes no money and does not look at the cost. An answer that returns
        // true for a cost of 100 when the test's player has 50 is accepted as it stands.
        return fAnswer(
            mAttemptPurchase, [&] { return fBase().fAttemptPurchase(player, cost); },
            [&] { return tLevelServices::fAttemptPurchase(player, cost); }, player, cost);
    }
    tPlayerActionNode* fActionNode(Ekr::u32 player) override
    {
        return fAnswer(
            mActionNode, [&] { return fBase().fActionNode(player); },
            [&] { return tLevelServices::fActionNode(player); }, player);
    }
    bool fGeneratorAcceptsWave(Ekr::tEntity& generator, const tWaveDesc& wave, Ekr::u32 player) override
    {
        return fAnswer(
            mGeneratorAcceptsWave, [&] { return fBase().fGeneratorAcceptsWave(generator, wave, player); },
            [&] { return tLevelServices::fGeneratorAcceptsWave(generator, wave, player); }, generator, wave,
            player);
    }
    tPlayer* fPlayer(Ekr::u32 player) override
    {
        return fAnswer(
            mPlayer, [&] { return fBase().fPlayer(player); }, [&] { return tLevelServices::fPlayer(player); }, player);
    }
    bool fIsLocalPlayer(const tPlayer& player) override
    {
        return fAnswer(
            mIsLocalPlayer, [&] { return fBase().fIsLocalPlayer(player); }, [&] { return tLevelServices::fIsLocalPlayer(player); }, player);
    }
    bool fIsRoundAuthority() override
    {
        // Answered apart from mIsSessionHost: setting that one does not set this one, so a test of
        // versus rounds states its choice here too.
        return fAnswer(
            mIsRoundAuthority, [&] { return fBase().fIsRoundAuthority(); }, [&] { return tLevelServices::fIsRoundAuthority(); });
    }
    void fSendRoundState(const tVersusRoundState& state) override
    {
        return fAnswer(
            mSendRoundState, [&] { return fBase().fSendRoundState(state); }, [&] { return tLevelServices::fSendRoundState(state); }, state);
    }
    void fGiveMoney(Ekr::u32 player, Ekr::s32 money) override
    {
        return fAnswer(
            mGiveMoney, [&] { return fBase().fGiveMoney(player, money); }, [&] { return tLevelServices::fGiveMoney(player, money); }, player, money);
    }
    void fSetUpWavePurchases(Ekr::u32 player, Ekr::u32 limit) override
    {
        // Player and limit have the same type, so fSetUpWavePurchases(0, 3) has to reach the
        // answer as 0, then 3; exchanged, it would set up player 3 with a limit of 0 and still
        // compile.
        return fAnswer(
            mSetUpWavePurchases, [&] { return fBase().fSetUpWavePurchases(player, limit); }, [&] { return tLevelServices::fSetUpWavePurchases(player, limit); }, player, limit);
    }
    tWaveDesc* fFirstPurchasableWave(Ekr::u32 player) override
    {
        return fAnswer(
            mFirstPurchasableWave, [&] { return fBase().fFirstPurchasableWave(player); }, [&] { return tLevelServices::fFirstPurchasableWave(player); }, player);
    }
    void fEndWavePurchases(Ekr::u32 player) override
    {
        return fAnswer(
            mEndWavePurchases, [&] { return fBase().fEndWavePurchases(player); }, [&] { return tLevelServices::fEndWavePurchases(player); }, player);
    }
    bool fHasActiveInput(Ekr::u32 player) override
    {
        return fAnswer(
            mHasActiveInput, [&] { return fBase().fHasActiveInput(player); }, [&] { return tLevelServices::fHasActiveInput(player); }, player);
    }
    void fLeaveSelectionView(Ekr::u32 player) override
    {
        return fAnswer(
            mLeaveSelectionView, [&] { return fBase().fLeaveSelectionView(player); }, [&] { return tLevelServices::fLeaveSelectionView(player); }, player);
    }
    void fSpawnHero(Ekr::u32 player) override
    {
        return fAnswer(
            mSpawnHero, [&] { return fBase().fSpawnHero(player); }, [&] { return tLevelServices::fSpawnHero(player); }, player);
    }
    void fTakeHeroAfterUpdate(Ekr::u32 player) override
    {
        return fAnswer(
            mTakeHeroAfterUpdate, [&] { return fBase().fTakeHeroAfterUpdate(player); }, [&] { return tLevelServices::fTakeHeroAfterUpdate(player); }, player);
    }
    void fEndTurnView(Ekr::u32 player, Ekr::tEntity* overviewCamera) override
    {
        // The camera is a pointer, unlike the entities other calls take by reference, so null can
        // be passed and an answer has to check before it uses it.
        return fAnswer(
            mEndTurnView, [&] { return fBase().fEndTurnView(player, overviewCamera); }, [&] { return tLevelServices::fEndTurnView(player, overviewCamera); }, player, overviewCamera);
    }
    void fOpenBuildSite(Ekr::tEntity& platform, Ekr::u32 player, bool open) override
    {
        return fAnswer(
            mOpenBuildSite, [&] { return fBase().fOpenBuildSite(platform, player, open); }, [&] { return tLevelServices::fOpenBuildSite(platform, player, open); }, platform, player, open);
    }
    std::string fLocalizedText(const char* id) override
    {
        // The text is returned as a string of its own, so it does not depend on how long the id
        // lives. Returning the id itself is a simple answer that lets a test check which text was
        // asked for.
        return fAnswer(
            mLocalizedText, [&] { return fBase().fLocalizedText(id); }, [&] { return tLevelServices::fLocalizedText(id); }, id);
    }
    std::optional<tGameMode> fGameMode() override
    {
        // No tLevelServices call is passed here as it is to fAnswer. What remains when the answer
        // is neither set nor unset is an empty optional, which fOptional makes itself.
        return fOptional(mGameMode, [&] { return fBase().fGameMode(); });
    }
    std::optional<tLevelLoadInfo> fLevelLoadInfo() override
    {
        // The lambda's result is already an optional, so an empty one from the service behind the
        // fake reaches the caller as empty and is not wrapped a second time.
        return fOptional(mLevelLoadInfo, [&] { return fBase().fLevelLoadInfo(); });
    }
    std::optional<Ekr::s32> fMapType() override
    {
        return fOptional(mMapType, [&] { return fBase().fMapType(); });
    }
    // Only the chosen side is evaluated: with an outlet given, the service behind the fake is not
    // asked for its own.
    tLevelSound& fSound() override { return mSound != nullptr ? *mSound : fBase().fSound(); }
    tLevelHud& fHud() override { return mHud != nullptr ? *mHud : fBase().fHud(); }
    tLevelPostEffects& fPostEffects() override
    {
        return mPostEffects != nullptr ? *mPostEffects : fBase().fPostEffects();
    }
    tLevelProfile& fProfile() override { return mProfile != nullptr ? *mProfile : fBase().fProfile(); }
    tLevelMatchOutlets& fMatchOutlets() override
    {
        // The result is a reference, so null is never dereferenced here: the pointer is tested
        // first, and the service behind the fake supplies the outlet when the test has given none.
        return mMatch != nullptr ? *mMatch : fBase().fMatchOutlets();
    }

private:
    // T is deduced from the answer's signature: a tFakeAnswer<Ekr::s32()> gives
    // std::optional<Ekr::s32>. The base call comes as a callable rather than a value, so it runs
    // only when it is needed. The function is static, as it works from its two parameters alone.
    template <class T, class tBaseCall>
    static std::optional<T> fOptional(const tFakeAnswer<T()>& answer, tBaseCall&& base)
    {
        // A function set by the test wins over everything else. Its plain value turns into a
        // filled optional on return, so for the map type an answer of 0 gives an optional that
        // holds 0, not an empty one.
        if (answer)
        {
            return answer();
        }
        // Two cases are left once there is no function to call. An answer the test never touched
        // passes the call on; one that is no longer unset yet has no function stands for a value
        // that is absent. Without the fUnset() check a test could not ask for the empty result
        // while the service behind the fake has a value.
        return answer.fUnset() ? base() : std::nullopt;
    }
};
} // namespace Gav
