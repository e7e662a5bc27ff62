/*
 * Lets a test replace single answers of the wave-list services and leave the rest to other code.
 * Most overrides hand fAnswer their tFakeAnswer member, a call to the wrapped fBase() and a call
 * to the tWaveListServices body, followed by the arguments. The member's state picks between the
 * three: a set function answers, an unset member goes to the base, and one assigned nullptr goes
 * to the interface's own body. The two clearing methods put groups of members into that last
 * state.
 */
#pragma once

// The wave-list services a test gives the answers it sets; the players keep offensive-wave queues
// once mQueueOffensiveWave is set.

#include "game/level/tWaveListServices.hpp"
#include "game/services/tFakeService_test.hpp"

namespace Gav
{
class tFakeWaveListServices : public tFakeService<tWaveListServices>
{
public:
    using tFakeService::tFakeService;

    // Each signature repeats the parameters of its method, because the override passes them on in
    // the same order. A test's function for mSaveRewindPoint, for instance, takes the wave,
    // onlyIfNew and dueAt.
    tFakeAnswer<Ekr::u32()> mPlayerCount;
    tFakeAnswer<Ekr::s32(Ekr::u32)> mPlayerTeam;
    tFakeAnswer<bool(Ekr::u32)> mPlayerIsLocal;
    tFakeAnswer<bool(Ekr::u32)> mSkipPressed;
    tFakeAnswer<void(Ekr::u32, const char*, Ekr::f32)> mIncStat;
    tFakeAnswer<void(Ekr::u32, const char*, Ekr::f32)> mMaxStat;
    tFakeAnswer<Ekr::s32()> mChallengeMode;
    tFakeAnswer<void(Ekr::u32, Ekr::f32)> mAddTimeSaved;
    tFakeAnswer<void(Ekr::u32, Ekr::u32)> mPostEvent;
    // Setting this one also makes fQueuesOffensiveWaves() true, so a test that merely wants to
    // record queued waves changes that answer as well.
    tFakeAnswer<void(Ekr::s32, tWaveList&)> mQueueOffensiveWave;
    tFakeAnswer<bool(Ekr::s32)> mOffensiveWavesFull;
    tFakeAnswer<void(Ekr::s32, tWaveSpawnRecord&)> mAddActiveOffensiveWave;
    tFakeAnswer<void(Ekr::s32, bool, Ekr::f32)> mSaveRewindPoint;
    tFakeAnswer<void(const Ekr::tStringPtr&)> mGiveBarrage;
    tFakeAnswer<void(const Ekr::tStringPtr&)> mPostMasterSound;
    tFakeAnswer<const tUnitTables*()> mUnitTables;
    tFakeAnswer<const Ekr::lip::tDataTableFile*()> mLevelTableFile;
    tFakeAnswer<Ekr::tStringPtr()> mAllyHeroRow;
    tFakeAnswer<Ekr::tStringPtr()> mEnemyHeroName;
    tFakeAnswer<bool()> mLobbySlotsSet;
    tFakeAnswer<tPlayerActionNodePtr()> mHostActionNode;

    Ekr::u32 fPlayerCount() override
    {
        // Both fallbacks are lambdas, so writing the call runs neither of them yet. The qualified
        // name in the second one bypasses virtual dispatch; a plain fPlayerCount() there would
        // come back to this override and recurse without end.
        return fAnswer(
            mPlayerCount, [&] { return fBase().fPlayerCount(); },
            [&] { return tWaveListServices::fPlayerCount(); });
    }
    Ekr::s32 fPlayerTeam(Ekr::u32 player) override
    {
        // The argument appears in two roles: the lambdas capture it for the fallbacks, and the
        // trailing one feeds the test's function. A changed parameter has to be changed in both
        // places and in the member's signature.
        return fAnswer(
            mPlayerTeam, [&] { return fBase().fPlayerTeam(player); },
            [&] { return tWaveListServices::fPlayerTeam(player); }, player);
    }
    bool fPlayerIsLocal(Ekr::u32 player) override
    {
        return fAnswer(
            mPlayerIsLocal, [&] { return fBase().fPlayerIsLocal(player); },
            [&] { return tWaveListServices::fPlayerIsLocal(player); }, player);
    }
    bool fSkipPressed(Ekr::u32 player) override
    {
        return fAnswer(
            mSkipPressed, [&] { return fBase().fSkipPressed(player); },
            [&] { return tWaveListServices::fSkipPressed(player); }, player);
    }
    void fIncStat(Ekr::u32 player, const char* stat, Ekr::f32 value) override
    {
        // Returning the call is legal in a void method because fAnswer yields void here too, so
        // void and value services can share one form.
        return fAnswer(
            mIncStat, [&] { return fBase().fIncStat(player, stat, value); },
            [&] { return tWaveListServices::fIncStat(player, stat, value); }, player, stat, value);
    }
    void fMaxStat(Ekr::u32 player, const char* stat, Ekr::f32 value) override
    {
        return fAnswer(
            mMaxStat, [&] { return fBase().fMaxStat(player, stat, value); },
            [&] { return tWaveListServices::fMaxStat(player, stat, value); }, player, stat, value);
    }
    Ekr::s32 fChallengeMode() override
    {
        return fAnswer(
            mChallengeMode, [&] { return fBase().fChallengeMode(); },
            [&] { return tWaveListServices::fChallengeMode(); });
    }
    void fAddTimeSaved(Ekr::u32 player, Ekr::f32 seconds) override
    {
        return fAnswer(
            mAddTimeSaved, [&] { return fBase().fAddTimeSaved(player, seconds); },
            [&] { return tWaveListServices::fAddTimeSaved(player, seconds); }, player, seconds);
    }
    void fPostEvent(Ekr::u32 player, Ekr::u32 eventId) override
    {
        return fAnswer(
            mPostEvent, [&] { return fBase().fPostEvent(player, eventId); },
            [&] { return tWaveListServices::fPostEvent(player, eventId); }, player, eventId);
    }
    bool fQueuesOffensiveWaves() const override
    {
        // This query has no member of its own and is derived from mQueueOffensiveWave, so it
        // agrees with where fQueueOffensiveWave would go. With a function set it is true, with the
        // member unset it is the base's answer, and after fClearListAnswers() it is the
        // interface's own, whatever the base says.
        return mQueueOffensiveWave            ? true
               : mQueueOffensiveWave.fUnset() ? fBase().fQueuesOffensiveWaves()
                                              : tWaveListServices::fQueuesOffensiveWaves();
    }
    void fQueueOffensiveWave(Ekr::s32 player, tWaveList& list) override
    {
        return fAnswer(
            mQueueOffensiveWave, [&] { return fBase().fQueueOffensiveWave(player, list); },
            [&] { return tWaveListServices::fQueueOffensiveWave(player, list); }, player, list);
    }
    bool fOffensiveWavesFull(Ekr::s32 player) override
    {
        // Independent of mQueueOffensiveWave: a test that turns queues on still gets this answer
        // from the base or the interface until it sets mOffensiveWavesFull.
        return fAnswer(
            mOffensiveWavesFull, [&] { return fBase().fOffensiveWavesFull(player); },
            [&] { return tWaveListServices::fOffensiveWavesFull(player); }, player);
    }
    void fAddActiveOffensiveWave(Ekr::s32 player, tWaveSpawnRecord& spawn) override
    {
        return fAnswer(
            mAddActiveOffensiveWave, [&] { return fBase().fAddActiveOffensiveWave(player, spawn); },
            [&] { return tWaveListServices::fAddActiveOffensiveWave(player, spawn); }, player, spawn);
    }
    void fSaveRewindPoint(Ekr::s32 wave, bool onlyIfNew, Ekr::f32 dueAt) override
    {
        return fAnswer(
            mSaveRewindPoint, [&] { return fBase().fSaveRewindPoint(wave, onlyIfNew, dueAt); },
            [&] { return tWaveListServices::fSaveRewindPoint(wave, onlyIfNew, dueAt); }, wave, onlyIfNew,
            dueAt);
    }
    void fGiveBarrage(const Ekr::tStringPtr& country) override
    {
        return fAnswer(
            mGiveBarrage, [&] { return fBase().fGiveBarrage(country); },
            [&] { return tWaveListServices::fGiveBarrage(country); }, country);
    }
    void fPostMasterSound(const Ekr::tStringPtr& name) override
    {
        return fAnswer(
            mPostMasterSound, [&] { return fBase().fPostMasterSound(name); },
            [&] { return tWaveListServices::fPostMasterSound(name); }, name);
    }
    const tUnitTables* fUnitTables() override
    {
        return fAnswer(
            mUnitTables, [&] { return fBase().fUnitTables(); },
            [&] { return tWaveListServices::fUnitTables(); });
    }
    const Ekr::lip::tDataTableFile* fLevelTableFile() override
    {
        return fAnswer(
            mLevelTableFile, [&] { return fBase().fLevelTableFile(); },
            [&] { return tWaveListServices::fLevelTableFile(); });
    }
    Ekr::tStringPtr fAllyHeroRow() override
    {
        return fAnswer(
            mAllyHeroRow, [&] { return fBase().fAllyHeroRow(); },
            [&] { return tWaveListServices::fAllyHeroRow(); });
    }
    Ekr::tStringPtr fEnemyHeroName() override
    {
        return fAnswer(
            mEnemyHeroName, [&] { return fBase().fEnemyHeroName(); },
            [&] { return tWaveListServices::fEnemyHeroName(); });
    }
    bool fLobbySlotsSet() override
    {
        return fAnswer(
            mLobbySlotsSet, [&] { return fBase().fLobbySlotsSet(); },
            [&] { return tWaveListServices::fLobbySlotsSet(); });
    }
    tPlayerActionNodePtr fHostActionNode() override
    {
        return fAnswer(
            mHostActionNode, [&] { return fBase().fHostActionNode(); },
            [&] { return tWaveListServices::fHostActionNode(); });
    }
    // Every answer of the lists (the players'), or of the managers, the interface's own: a fake
    // made over another that stands for a fresh set of either.
    void fClearListAnswers()
    {
        // Assigning nullptr is not the same as leaving a member untouched: it stops the
        // fall-through to fBase(). In a fake made over another, the answers set on the inner one
        // no longer show through for these members.
        mPlayerCount = nullptr;
        mPlayerTeam = nullptr;
        mPlayerIsLocal = nullptr;
        mSkipPressed = nullptr;
        mIncStat = nullptr;
        mAddTimeSaved = nullptr;
        mPostEvent = nullptr;
        mQueueOffensiveWave = nullptr;
        mOffensiveWavesFull = nullptr;
        mAddActiveOffensiveWave = nullptr;
        mSaveRewindPoint = nullptr;
        mGiveBarrage = nullptr;
        mPostMasterSound = nullptr;
    }
    void fClearManagerAnswers()
    {
        // Kept apart from the list answers so that one side can be renewed while the other stays
        // as set; a function in mPlayerCount, for instance, survives this call.
        mLevelTableFile = nullptr;
        mAllyHeroRow = nullptr;
        mEnemyHeroName = nullptr;
        mLobbySlotsSet = nullptr;
        mHostActionNode = nullptr;
    }
};
} // namespace Gav
