/*
 * Gives wave tests a level in which every unit scene is built in memory and every answer of the
 * spawn host is under the test's control. SetUp loads the unit table and fills the callbacks of
 * mSpawnHost; a spawn that asks the host for a scene reaches fSpawnScene, which builds the entity
 * and logs it in mUnits and mProduced. fEntry and fWave make the wave to run, and the remaining
 * callbacks append to vectors that a test reads afterwards. The clock mTime is moved by the test,
 * not by the code here.
 */
#pragma once

// A road test level with unit tables and a wave spawn host: a unit scene is an entity with a
// walking unit (tRoadWalker) of the unit id its file is named after; the ids V (vehicle), AIR,
// BOSS and I (infantry) give their unit types, the ghost's scene gives no unit. Two players: 0 of
// team 0 (fighting team 1), 1 of team 1; both local. Kills' bonuses, chain resets and launch
// arrows are recorded.

#include "game/level/tTestUnitTables_test.hpp"
#include "game/world/path/tRoadTestLevel_test.hpp"
#include "game/wave/tFakeWaveServices_test.hpp"
#include "game/wave/tWaveSpawn.hpp"
#include "game/player/tPlayer.hpp"

#include "engine/math/tRandom.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Gav
{
class tWaveTestLevel : public tRoadTestLevel, public tTestUnitTables
{
protected:
    // Each scene file is named after its row id in lower case, because fSpawnScene gets the id
    // back from the file name alone.
    static constexpr const char* cUnitsSource = "[table USA]\n"
                                                "row | Entity:f | Wave:f\n"
                                                "A | units/a.ekrb | gui/a_wave.png\n"
                                                "B | units/b.ekrb | gui/b_wave.png\n"
                                                "D | units/d.ekrb | gui/d_wave.png\n"
                                                "V | units/v.ekrb | gui/v_wave.png\n"
                                                "I | units/i.ekrb | gui/i_wave.png\n"
                                                "AIR | units/air.ekrb | gui/air_wave.png\n"
                                                "BOSS | units/boss.ekrb | gui/boss_wave.png\n"
                                                "SMOKE | fx/smoke.ekrb | gui/none.png\n"
                                                "GHOST | units/ghost.ekrb | gui/ghost_wave.png\n";

    void SetUp() override
    {
        tRoadTestLevel::SetUp();
        // A failed assertion returns from this SetUp only, so the callbacks below stay unset and a
        // derived SetUp still carries on unless it checks for the failure.
        ASSERT_TRUE(fLoad(cUnitsSource));
        // A fixed seed makes the objective random draws repeat from run to run.
        Ekr::tRandom::fSeedObjectiveRand(7);
        mSpawnHost.mSpawnScene = [this](Ekr::tEntity& level, const Ekr::tFilePathPtr& path) -> Ekr::tEntity*
        { return fSpawnScene(level, path); };
        mSpawnHost.mPlayerCount = [] { return 2u; };
        mSpawnHost.mPlayerTeam = [](Ekr::u32 player) { return player == 0 ? 0 : 1; };
        mSpawnHost.mPlayerEnemyTeam = [](Ekr::u32 player) { return player == 0 ? 1 : 0; };
        mSpawnHost.mPlayerIsLocal = [](Ekr::u32) { return true; };
        // The seats: the two players of the indices (teams 0 and 1).
        for (Ekr::s32 seat = 0; seat < 2; ++seat)
        {
            mSeats.push_back(tPlayerPtr(new tPlayer));
            mSeats.back()->fSetTeam(seat);
        }
        // The list is rebuilt from mSeats on each call, so a seat that a test pushes later is
        // included, while mPlayerCount still answers 2. The pointers are borrowed; mSeats keeps
        // the references.
        mSpawnHost.mSeats = [this]
        {
            std::vector<tPlayer*> seats;
            for (const tPlayerPtr& seat : mSeats)
            {
                seats.push_back(seat.fGetRawPtr());
            }
            return seats;
        };
        mSpawnHost.mAwardWaveBonus = [this](tPlayer& player, Ekr::tEntity&, Ekr::f32 value) {
            mBonuses.push_back({&player, value});
        };
        mSpawnHost.mResetWaveChain = [this](tPlayer& player) { mChainResets.push_back(&player); };
        mSpawnHost.mAttachLaunchArrow = [this](Ekr::u32 player, Ekr::tEntity& unit, Ekr::f32 seconds) {
            mArrows.push_back({player, &unit, seconds});
        };
    }
    void TearDown() override
    {
        // The fixture's references to the entities go first, while the tables and the level are
        // still up.
        mUnits.clear();
        mSmokes.clear();
        fUnload();
        tRoadTestLevel::TearDown();
    }

    Ekr::tEntity* fSpawnScene(Ekr::tEntity& level, const Ekr::tFilePathPtr& path)
    {
        const std::string text = path.fCStr();
        const std::size_t slash = text.find_last_of("\\/");
        // For "units/air.ekrb" the slash is at 5 and the dot at 9, so 3 characters from 6 give
        // "air". The first dot of the whole path ends the id, so a folder name must not contain
        // one.
        std::string id = text.substr(slash + 1, text.find('.') - slash - 1);
        // Subtracting 32 turns only a-z into capitals; a digit or a capital in a file name would
        // come out as another character.
        std::transform(id.begin(), id.end(), id.begin(), [](char c) { return static_cast<char>(c - 32); });
        Ekr::tEntity* entity = new Ekr::tEntity();
        if (id == "SMOKE")
        {
            // Smoke is kept out of mUnits and mProduced, so it does not shift the unit indices
            // that tests use.
            mSmokes.emplace_back(entity);
            entity->fAttachAndSpawn(&level);
            return entity;
        }
        mUnits.emplace_back(entity);
        if (id != "GHOST")
        {
            tRoadWalker* unit = new tRoadWalker();
            unit->fSetUnitID(Ekr::tStringPtr(id.c_str()));
            unit->fSetCountry(Ekr::tStringPtr("USA"));
            unit->fSetUnitType(id == "V" ? UNIT_TYPE_VEHICLE
                               : id == "AIR" ? UNIT_TYPE_AIR
                               : id == "BOSS" ? UNIT_TYPE_BOSS
                                              : UNIT_TYPE_INFANTRY);
            if (id == "V")
            {
                entity->fSetEnumValue(tLevelLogic::cEnumUnitType, UNIT_TYPE_VEHICLE);
            }
            // The logic is in place before the entity is attached and spawned.
            entity->fAcquireLogic(unit);
        }
        entity->fAttachAndSpawn(&level);
        // No unit row gives hit points here.
        if (tUnitLogic* unit = tUnitLogic::fFromEntity(entity))
        {
            unit->fSetHitPoints(10.0f);
        }
        // A test that adds the step to mTime before ticking gets the end of the tick here: 0.5 for
        // the first tick of 0.5 s. A ghost is logged too.
        mProduced.push_back({mTime, id});
        return entity;
    }

    // The extra time counts after this entry, and the wave's interval is added after the last one:
    // A with 1 s and B with 2 s at an interval of 3 s give pauses of 1, 5, 1, 5.
    static tWaveUnitEntry fEntry(const char* unit, Ekr::f32 extra)
    {
        return tWaveUnitEntry(Ekr::tStringPtr(unit), Ekr::tStringPtr(unit), Ekr::tStringPtr("USA"), extra,
                              Ekr::tStringPtr("list"));
    }
    // A wave of the entries for team 1 with the unit interval, in a list of its own.
    tWaveDescPtr fWave(std::vector<tWaveUnitEntry> entries, Ekr::u32 count, Ekr::f32 interval)
    {
        // The list is made on the first call and gathers the waves of later calls until a test
        // releases mList.
        if (!mList)
        {
            mList = new tWaveList();
            mList->fSetTeam(1);
        }
        tWaveDescPtr wave(
            new tWaveDesc(mList.fGetRawPtr(), static_cast<Ekr::s32>(count), 5.0f, 1.0f, interval, 2.0f, 1, 0.0f));
        wave->mUnits = std::move(entries);
        mList->fAddWave(wave);
        return wave;
    }
    // The cast is unchecked and a ghost has no logic to dereference, so the index must be that of
    // a unit with a walker.
    tRoadWalker& fWalker(Ekr::u32 index) { return *static_cast<tRoadWalker*>(tUnitLogic::fFromEntity(mUnits[index].fGetRawPtr())); }
    tUnitLogic& fUnit(Ekr::u32 index) { return *tUnitLogic::fFromEntity(mUnits[index].fGetRawPtr()); }

    struct tProduced
    {
        Ekr::f32 mTime;
        std::string mId;
    };
    struct tArrow
    {
        Ekr::u32 mPlayer;
        Ekr::tEntity* mUnit;
        Ekr::f32 mSeconds;
    };
    tWaveListPtr mList;
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mUnits;
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mSmokes;
    std::vector<tProduced> mProduced;
    std::vector<tPlayerPtr> mSeats;
    std::vector<std::pair<const tPlayer*, Ekr::f32>> mBonuses;
    std::vector<const tPlayer*> mChainResets;
    std::vector<tArrow> mArrows;
    // The spawns' answers, over what answered before.
    tFakeWaveServices mSpawnHost{tFakeWaveServices::cOverInstalled};
    Ekr::f32 mTime = 0.0f;
};
} // namespace Gav
