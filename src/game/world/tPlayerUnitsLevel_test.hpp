#pragma once

// A level with a units table (a soldier and a tank of 100 hit points), units spawned in it and
// the game's players, each with a team, a current unit and a hero that the test chooses.

#include "game/flags/GameFlags.hpp"
#include "game/level/tLevelLogicTestVm_test.hpp"
#include "game/level/tTestUnitTables_test.hpp"
#include "game/player/tPlayer.hpp"
#include "game/unit/tFakeUnitServices_test.hpp"
#include "game/unit/tUnitLogic.hpp"

#include <string>
#include <vector>

namespace Gav
{
class tPlayerUnitsLevel : public tLevelLogicTestVm, public tTestUnitTables
{
protected:
    void SetUp() override
    {
        tLevelLogicTestVm::SetUp();
        std::string header = "row";
        std::string soldier = "SOLDIER";
        std::string tank = "TANK";
        for (int c = 0; c <= 19; ++c)
        {
            header += " | c" + std::to_string(c) + (c == 5 ? ":s" : ":n");
            soldier += c == 5 ? " | INFANTRY" : c == 18 ? " | 100" : " |";
            tank += c == 5 ? " | VEHICLE" : c == 18 ? " | 100" : " |";
        }
        ASSERT_TRUE(fLoad(("[table USA]\n" + header + "\n" + soldier + "\n" + tank + "\n").c_str()));
        mUnitHost.mUnitTables = [this] { return &mTables; };
        mUnitHost.mPlayerCount = [this] { return static_cast<Ekr::u32>(mPlayers.size()); };
        mUnitHost.mPlayerAt = [this](Ekr::u32 index)
        { return index < mPlayers.size() ? mPlayers[index].fGetRawPtr() : nullptr; };
        ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    }
    void TearDown() override
    {
        mPlayers.clear();
        mEntities.clear();
        fUnload();
        tLevelLogicTestVm::TearDown();
    }

    // A unit of the row spawned at the point below the root.
    tUnitLogic* fUnit(const char* row, const Ekr::Math::tVec3f& at)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        tUnitLogic* unit = new tUnitLogic();
        unit->fSetUnitID(Ekr::tStringPtr(row));
        unit->fSetCountry(Ekr::tStringPtr("USA"));
        entity->fAcquireLogic(unit);
        entity->fMoveTo(at);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mEntities.push_back(entity);
        return unit;
    }
    // A player of the team steering the current unit (null for none), with the hero (null for
    // none).
    tPlayer* fPlayer(Ekr::s32 team, tUnitLogic* current, tUnitLogic* hero = nullptr)
    {
        mPlayers.emplace_back(new tPlayer());
        tPlayer* player = mPlayers.back().fGetRawPtr();
        player->fSetTeam(team);
        player->fSetCurrentUnitLogic(current);
        player->fSetHeroUnit(hero != nullptr ? hero->fOwnerEntity() : nullptr);
        return player;
    }
    // A soldier at the point who is its own player's hero.
    tPlayer* fSoldierPlayer(Ekr::s32 team, const Ekr::Math::tVec3f& at)
    {
        tUnitLogic* soldier = fUnit("SOLDIER", at);
        return fPlayer(team, soldier, soldier);
    }

    tFakeUnitServices mUnitHost{tFakeUnitServices::cOverInstalled};
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mEntities;
    std::vector<Ekr::tRefCounterPtr<tPlayer>> mPlayers;
};
} // namespace Gav
