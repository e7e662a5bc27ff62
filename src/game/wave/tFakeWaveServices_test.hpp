/*
 * Lets a test stand in for the wave services one method at a time, so code under test can run
 * against chosen replies. Each override hands the shared fAnswer helper its own answer field, two
 * deferred calls and the call's arguments. One deferred call goes to the service this fake was
 * made over, the other to the interface's own body. The fields hold the state that decides a
 * reply, and two clearing methods reset them in groups, one for generators and one for spawns.
 */
#pragma once

// The wave services a test gives the answers it sets.

#include "game/wave/tWaveServices.hpp"
#include "game/services/tFakeService_test.hpp"

namespace Gav
{
// Inheriting from the interface through tFakeService is what lets the overrides name
// tWaveServices:: directly and reach its bodies on this same object.
class tFakeWaveServices : public tFakeService<tWaveServices>
{
public:
    using tFakeService::tFakeService;

    // The signature in each answer mirrors its override's return type and parameters, so the two
    // must change together. References stay references here: an answer given a tPlayer& works on
    // the caller's player.
    tFakeAnswer<const Ekr::lip::tDataTable*()> mGeneratorTable;
    tFakeAnswer<void(tGeneratorLogic&, const Ekr::Math::tVec3f&)> mFireFlare;
    tFakeAnswer<std::vector<tOwnerWaveEntry>(Ekr::s32)> mPlayerWaveEntries;
    tFakeAnswer<std::vector<tOwnerWaveEntry>(const tPlayer&)> mWaveEntriesOf;
    // The index is signed here but unsigned in the team and locality answers. A caller's -1
    // reaches this answer as -1, whereas the same value passed to mPlayerTeam arrives as
    // 4294967295.
    tFakeAnswer<tPlayer*(Ekr::s32)> mPlayer;
    tFakeAnswer<Ekr::tResourcePtr()> mRadialMenuScript;
    tFakeAnswer<Ekr::tEntity*(Ekr::tEntity&, const Ekr::tFilePathPtr&)> mSpawnScene;
    tFakeAnswer<Ekr::u32()> mPlayerCount;
    tFakeAnswer<Ekr::s32(Ekr::u32)> mPlayerTeam;
    tFakeAnswer<Ekr::s32(Ekr::u32)> mPlayerEnemyTeam;
    tFakeAnswer<bool(Ekr::u32)> mPlayerIsLocal;
    tFakeAnswer<std::vector<tPlayer*>()> mSeats;
    tFakeAnswer<void(tPlayer&, Ekr::tEntity&, Ekr::f32)> mAwardWaveBonus;
    tFakeAnswer<void(tPlayer&)> mResetWaveChain;
    tFakeAnswer<void(Ekr::u32, Ekr::tEntity&, Ekr::f32)> mAttachLaunchArrow;
    tFakeAnswer<void(Ekr::tEntity&, const Ekr::tStringPtr&)> mFocusTarget;

    const Ekr::lip::tDataTable* fGeneratorTable() override
    {
        // Both fallbacks are lambdas, so building them runs neither service. The tWaveServices::
        // qualifier turns off virtual dispatch; without it the second lambda would call this
        // override again and recurse without end.
        return fAnswer(
            mGeneratorTable, [&] { return fBase().fGeneratorTable(); },
            [&] { return tWaveServices::fGeneratorTable(); });
    }
    void fFireFlare(tGeneratorLogic& generator, const Ekr::Math::tVec3f& position) override
    {
        // The arguments appear twice: captured by reference for the two fallbacks, and listed at
        // the end for the answer itself. Returning the result is valid in a void method because
        // the returned expression is void too.
        return fAnswer(
            mFireFlare, [&] { return fBase().fFireFlare(generator, position); },
            [&] { return tWaveServices::fFireFlare(generator, position); }, generator, position);
    }
    std::vector<tOwnerWaveEntry> fPlayerWaveEntries(Ekr::s32 player) override
    {
        return fAnswer(
            mPlayerWaveEntries, [&] { return fBase().fPlayerWaveEntries(player); },
            [&] { return tWaveServices::fPlayerWaveEntries(player); }, player);
    }
    // Answered separately from fPlayerWaveEntries, so a test whose code looks entries up both by
    // number and by player has two fields to consider.
    std::vector<tOwnerWaveEntry> fWaveEntriesOf(const tPlayer& player) override
    {
        return fAnswer(
            mWaveEntriesOf, [&] { return fBase().fWaveEntriesOf(player); },
            [&] { return tWaveServices::fWaveEntriesOf(player); }, player);
    }
    tPlayer* fPlayer(Ekr::s32 index) override
    {
        return fAnswer(
            mPlayer, [&] { return fBase().fPlayer(index); }, [&] { return tWaveServices::fPlayer(index); },
            index);
    }
    Ekr::tResourcePtr fRadialMenuScript() override
    {
        return fAnswer(
            mRadialMenuScript, [&] { return fBase().fRadialMenuScript(); },
            [&] { return tWaveServices::fRadialMenuScript(); });
    }
    Ekr::tEntity* fSpawnScene(Ekr::tEntity& level, const Ekr::tFilePathPtr& path) override
    {
        return fAnswer(
            mSpawnScene, [&] { return fBase().fSpawnScene(level, path); },
            [&] { return tWaveServices::fSpawnScene(level, path); }, level, path);
    }
    Ekr::u32 fPlayerCount() override
    {
        return fAnswer(
            mPlayerCount, [&] { return fBase().fPlayerCount(); },
            [&] { return tWaveServices::fPlayerCount(); });
    }
    Ekr::s32 fPlayerTeam(Ekr::u32 player) override
    {
        return fAnswer(
            mPlayerTeam, [&] { return fBase().fPlayerTeam(player); },
            [&] { return tWaveServices::fPlayerTeam(player); }, player);
    }
    // Nothing in this class ties this to fPlayerTeam: answering 1 there does not make this 2.
    Ekr::s32 fPlayerEnemyTeam(Ekr::u32 player) override
    {
        return fAnswer(
            mPlayerEnemyTeam, [&] { return fBase().fPlayerEnemyTeam(player); },
            [&] { return tWaveServices::fPlayerEnemyTeam(player); }, player);
    }
    bool fPlayerIsLocal(Ekr::u32 player) override
    {
        return fAnswer(
            mPlayerIsLocal, [&] { return fBase().fPlayerIsLocal(player); },
            [&] { return tWaveServices::fPlayerIsLocal(player); }, player);
    }
    std::vector<tPlayer*> fSeats() override
    {
        // The count from fPlayerCount is a separate answer, so a test setting both must keep the
        // list's size and that number in step itself.
        return fAnswer(
            mSeats, [&] { return fBase().fSeats(); }, [&] { return tWaveServices::fSeats(); });
    }
    void fAwardWaveBonus(tPlayer& player, Ekr::tEntity& unit, Ekr::f32 destroyValue) override
    {
        // The trailing arguments follow the order of the mAwardWaveBonus signature: player, unit,
        // then value.
        return fAnswer(
            mAwardWaveBonus, [&] { return fBase().fAwardWaveBonus(player, unit, destroyValue); },
            [&] { return tWaveServices::fAwardWaveBonus(player, unit, destroyValue); }, player, unit,
            destroyValue);
    }
    void fResetWaveChain(tPlayer& player) override
    {
        return fAnswer(
            mResetWaveChain, [&] { return fBase().fResetWaveChain(player); },
            [&] { return tWaveServices::fResetWaveChain(player); }, player);
    }
    void fAttachLaunchArrow(Ekr::u32 player, Ekr::tEntity& unit, Ekr::f32 seconds) override
    {
        return fAnswer(
            mAttachLaunchArrow, [&] { return fBase().fAttachLaunchArrow(player, unit, seconds); },
            [&] { return tWaveServices::fAttachLaunchArrow(player, unit, seconds); }, player, unit, seconds);
    }
    void fFocusTarget(Ekr::tEntity& unit, const Ekr::tStringPtr& item) override
    {
        return fAnswer(
            mFocusTarget, [&] { return fBase().fFocusTarget(unit, item); },
            [&] { return tWaveServices::fFocusTarget(unit, item); }, unit, item);
    }
    // Every answer of the generators, or of the spawns, the interface's own: a fake made over
    // another that stands for a fresh set of either.
    void fClearGeneratorAnswers()
    {
        // Null selects the interface's own body, even when this fake was made over another
        // service.
        mGeneratorTable = nullptr;
        mFireFlare = nullptr;
        mPlayerWaveEntries = nullptr;
        mWaveEntriesOf = nullptr;
        mPlayer = nullptr;
        mRadialMenuScript = nullptr;
    }
    // Together with fClearGeneratorAnswers this covers every answer field, with no overlap. A new
    // field belongs in one of the two, or its old answer survives both calls.
    void fClearSpawnAnswers()
    {
        mSpawnScene = nullptr;
        mPlayerCount = nullptr;
        mPlayerTeam = nullptr;
        mPlayerEnemyTeam = nullptr;
        mPlayerIsLocal = nullptr;
        mSeats = nullptr;
        mAwardWaveBonus = nullptr;
        mResetWaveChain = nullptr;
        mAttachLaunchArrow = nullptr;
        mFocusTarget = nullptr;
    }
};
} // namespace Gav
