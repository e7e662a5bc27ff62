// What one frame of perk evaluation costs: each of 300 units counts its modifiers down and is
// tested against every effect of the three perks of each of 4 players (team, unit-type,
// distance, count and cash triggers; modifiers that start once and are refreshed after), as the
// units' perk tick does it, against the same conditions tested on plain structs whose values a
// loop reads directly. The perk side pays for the row look-ups by interned name, the cached
// columns and the virtual calls into the unit.

#include "engine/base/asyncfiles/tAsyncFileReaderQueue.hpp"
#include "engine/resource/depot/tFolderResourceProvider.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/level/data/tPerkTables.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/unit/tUnitServices.hpp"
#include "support/BenchSupport.hpp"
#include "support/RatioMain.hpp"
#include "tablec/TableCompiler.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace
{
using namespace Ekr;

// The three perks hold 2 + 2 + 1 = 5 effects, so a frame comes to 300 * 4 * 5 = 6000 effect tests.
// The plain loop runs five conditions per unit and player to match.
constexpr u32 cUnitCount = 300;
constexpr u32 cPlayerCount = 4;
constexpr f32 cFrame = 1.0f / 60.0f;

// Cells are split by bars, lists by commas, and cells missing at a row's end are left empty. The
// names chain the tables: Guardian leads to NearHero, which needs both Ally and Near and starts
// Tough. The plain loop repeats these five effects by hand, with the same limits of 30, 5, 10 and
// 100 and the same 2-second duration, so an edit here needs the same edit there.
const char* const cPerks = "[table Perks]\n"
                           "row | PerkEffects:s\n"
                           "Guardian | NearHero,Allies\n"
                           "Hunter | Enemies,Veteran\n"
                           "Banker | Rich\n"
                           "[table PerkEffects]\n"
                           "row | ANDTriggers:s | ORTriggers:s | Modifiers:s\n"
                           "NearHero | Ally,Near | | Tough\n"
                           "Allies | | Ally | Quick\n"
                           "Enemies | Enemy,Infantry | | Sharp\n"
                           "Veteran | | Turrets,Waves | Refund\n"
                           "Rich | Ally,Cash | | Stock\n"
                           "[table Triggers]\n"
                           "row | TeamFilter:s | UnitTypesFilter:s[] | DistanceFromAllyHero:n | "
                           "NumEnemyTurretsDestroyed:n | NumEnemyWaveUnitsDestroyed:n | TotalCash:n\n"
                           "Ally | ALLY\n"
                           "Enemy | ENEMY\n"
                           "Infantry | | INFANTRY\n"
                           "Near | | | 30\n"
                           "Turrets | | | | 5\n"
                           "Waves | | | | | 10\n"
                           "Cash | | | | | | 100\n"
                           "[table Modifiers]\n"
                           "row | Duration:n | HealthScalar:n | MovementSpeedScalar:n | "
                           "PrimaryWeaponDamageScalar:n | TurretCashRefund:n | ReplenishSecondaryAmmo:n\n"
                           "Tough | 2 | 0.1\n"
                           "Quick | 2 | | 0.1\n"
                           "Sharp | 2 | | | 0.1\n"
                           "Refund | 2 | | | | 0.1\n"
                           "Stock | 2 | | | | | 1\n";

// Plain pointers to players that tPerkWorld keeps alive through its counted references. Its
// constructor fills the list and its destructor empties it.
std::vector<Gav::tPlayer*> gPlayers;

class tBenchUnitServices final : public Gav::tUnitServices
{
public:
    u32 fPlayerCount() override { return static_cast<u32>(gPlayers.size()); }
    // The sign is tested before the cast, so with four players both -1 and 4 give null.
    Gav::tPlayer* fPlayerAt(s32 index) override
    {
        return index >= 0 && static_cast<u32>(index) < gPlayers.size() ? gPlayers[static_cast<u32>(index)] : nullptr;
    }
    // A slot equals the list position because players are appended in slot order. The controlling
    // player a unit is given, i % 4, is found this way.
    Gav::tPlayer* fPlayerBySlot(s32 slot) override
    {
        return slot >= 0 && static_cast<u32>(slot) < gPlayers.size() ? gPlayers[static_cast<u32>(slot)] : nullptr;
    }
};
// Installed by reference, so it has static lifetime and outlives any tPerkWorld.
tBenchUnitServices gServices;

// The perk file loaded, 4 players of alternating teams with their heroes and perks, and 300
// units spread over both teams and three types.
struct tPerkWorld
{
    tPerkWorld()
    {
        Gav::tUnitServices::fInstall(gServices);
        fSetFileReaderLevelCount(5);
        std::vector<u8> image;
        std::string error;
        // The table is compiled in memory first. A failure ends the program, since a frame without
        // perks would give a meaningless time.
        if (!Tools::fCompileTableSource(cPerks, image, error))
        {
            std::abort();
        }
        // The folder has to exist first, because an ofstream doesn't create directories. The
        // stream is a temporary that closes at the end of its statement, so the file is complete
        // before the depot asks for it.
        std::filesystem::create_directories(mRoot.mFolder + "/data");
        std::ofstream(mRoot.mFolder + "/data/perks.tabb", std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        mProvider = new tFolderResourceProvider([](std::function<void()>) {});
        mProvider->fSetRoot(tFilePathPtr("data"));
        mDepot.fAddProvider(tResourceProviderPtr(mProvider.fGetRawPtr()));
        mFile = mDepot.fQueryLoadBlock(fResourceIdFromPath(tFilePathPtr("perks.tab")), this);
        mTables.emplace(mFile);
        // The instance points into this object's optional, which is why the destructor sets it
        // back to null.
        Gav::tPerkTables::fSetInstance(&*mTables);
        // A negative row means the name wasn't found. Looking up one known perk shows that the
        // tables really arrived before anything is measured.
        if (mTables->mPerks->fRow(tStringPtr("Guardian")) < 0)
        {
            std::abort();
        }

        // Teams run 0, 1, 0, 1 and the heroes stand at x = 0, 20, 40 and 60. The 150 in cash lies
        // above the limit of 100, so the Cash trigger has enough to pass.
        for (u32 i = 0; i < cPlayerCount; ++i)
        {
            tRefCounterPtr<Gav::tPlayer> player(new Gav::tPlayer());
            player->fSetTeam(static_cast<s32>(i % 2));
            player->fSetMoney(150);
            tRefCounterPtr<tEntity> hero(new tEntity());
            hero->fMoveTo(Math::tVec3f(static_cast<f32>(i) * 20.0f, 0.0f, 0.0f));
            player->fSetHeroUnit(hero.fGetRawPtr());
            for (const char* perk : {"Guardian", "Hunter", "Banker"})
            {
                player->fPerkManager().fAddPerk(tStringPtr(perk));
            }
            mHeroes.push_back(hero);
            mPlayers.push_back(player);
            gPlayers.push_back(player.fGetRawPtr());
        }
        // Two teams and three types cycle independently, so each of the six combinations gets 50
        // units. Unit 7 is on team 1, is a vehicle and belongs to player 3. Since i % 4 and i % 2
        // agree in parity, a unit is always on its controlling player's team.
        const s32 types[] = {Gav::UNIT_TYPE_INFANTRY, Gav::UNIT_TYPE_VEHICLE, Gav::UNIT_TYPE_TURRET};
        for (u32 i = 0; i < cUnitCount; ++i)
        {
            tRefCounterPtr<tEntity> entity(new tEntity());
            Gav::tUnitLogic* unit = new Gav::tUnitLogic();
            unit->fSetUnitType(types[i % 3]);
            unit->fSetTeam(static_cast<s32>(i % 2));
            unit->fSetControllingPlayer(static_cast<s32>(i % cPlayerCount));
            entity->fAcquireLogic(unit);
            // The units stand on a grid 80 wide: unit 85 is at x = 5, z = 1. The 300 units fill
            // three rows and 60 places of a fourth.
            entity->fMoveTo(Math::tVec3f(static_cast<f32>(i % 80), 0.0f, static_cast<f32>(i / 80)));
            // mUnits holds raw pointers for the tick loop, while the counted references are to the
            // entities that took the logic.
            mUnits.push_back(unit);
            mEntities.push_back(entity);
        }
    }
    // The globals are cleared in the body, before the members are destroyed, so neither is left
    // pointing at players or tables that are gone.
    ~tPerkWorld()
    {
        gPlayers.clear();
        Gav::tPerkTables::fSetInstance(nullptr);
    }

    // Members are destroyed in reverse order, so units and players go before the tables, the
    // tables before the file they were built from, and the folder last.
    Bench::tTempRoot mRoot;
    tRefCounterPtr<tFolderResourceProvider> mProvider;
    tResourceDepot mDepot;
    tResourcePtr mFile;
    std::optional<Gav::tPerkTables> mTables;
    std::vector<tRefCounterPtr<tEntity>> mHeroes;
    std::vector<tRefCounterPtr<Gav::tPlayer>> mPlayers;
    std::vector<Gav::tUnitLogic*> mUnits;
    std::vector<tRefCounterPtr<tEntity>> mEntities;
};

void fFrame_Perks(benchmark::State& state)
{
    tPerkWorld world;
    for (auto _ : state)
    {
        for (Gav::tUnitLogic* unit : world.mUnits)
        {
            unit->fPerkTick(cFrame);
        }
        // The reset comes after the last unit's tick, once per player and frame, so it never falls
        // between two units of the same frame.
        for (const auto& player : world.mPlayers)
        {
            player->fPerkManager().fResetActivatedTriggers();
        }
        benchmark::ClobberMemory();
    }
}

// The same tests on plain structs: each effect's triggers as resolved numbers, each unit's facts
// and its modifiers as a list of timers.
struct tPlainUnit
{
    s32 mTeam;
    s32 mType;
    f32 mX;
    f32 mZ;
    // Index into the players of the unit's controlling player, standing in for the slot look-up.
    u32 mLink;
    // One timer per effect, in table order: Tough, Quick, Sharp, Refund, Stock. All start at zero,
    // as the aggregate initialisation below leaves them out.
    f32 mTimers[5] = {};
};
struct tPlainPlayer
{
    s32 mTeam;
    // One coordinate is enough, since the heroes are placed at z = 0.
    f32 mHeroX;
    s32 mMoney;
    s32 mTurrets;
    s32 mWaves;
};

void fFrame_PlainLoop(benchmark::State& state)
{
    std::vector<tPlainUnit> units;
    std::vector<tPlainPlayer> players;
    for (u32 i = 0; i < cPlayerCount; ++i)
    {
        players.push_back({static_cast<s32>(i % 2), static_cast<f32>(i) * 20.0f, 150, 0, 0});
    }
    const s32 types[] = {Gav::UNIT_TYPE_INFANTRY, Gav::UNIT_TYPE_VEHICLE, Gav::UNIT_TYPE_TURRET};
    for (u32 i = 0; i < cUnitCount; ++i)
    {
        units.push_back({static_cast<s32>(i % 2), types[i % 3], static_cast<f32>(i % 80), static_cast<f32>(i / 80),
                         i % cPlayerCount});
    }
    for (auto _ : state)
    {
        for (tPlainUnit& unit : units)
        {
            for (f32& timer : unit.mTimers)
            {
                // A running timer may end slightly below zero: 0.01 less one frame gives about
                // -0.007. It then stays there until an effect sets it again.
                timer = timer > 0.0f ? timer - cFrame : timer;
            }
            for (const tPlainPlayer& player : players)
            {
                const bool ally = unit.mTeam == player.mTeam;
                const tPlainPlayer& linked = players[unit.mLink];
                // The distance goes to the hero of the unit's own player, not of the player in
                // this loop. Unit 45 stands at x = 45, z = 0 and belongs to player 1, whose hero
                // is at x = 20, so d is 25 and passes the limit of 30.
                const f32 d = std::hypot(unit.mX - linked.mHeroX, unit.mZ);
                if (ally && d < 30.0f)
                {
                    unit.mTimers[0] = 2.0f;
                }
                if (ally)
                {
                    unit.mTimers[1] = 2.0f;
                }
                if (!ally && unit.mType == Gav::UNIT_TYPE_INFANTRY)
                {
                    unit.mTimers[2] = 2.0f;
                }
                // Both counts stay 0 in this benchmark, so the comparisons are paid for but the
                // timer isn't set.
                if (player.mTurrets >= 5 || player.mWaves >= 10)
                {
                    unit.mTimers[3] = 2.0f;
                }
                // With 150 in cash this passes for both players on the unit's team. The second
                // write stores the same 2 seconds, so repeats don't add up.
                if (ally && player.mMoney >= 100)
                {
                    unit.mTimers[4] = 2.0f;
                }
            }
        }
        benchmark::DoNotOptimize(units.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(fFrame_Perks);
BENCHMARK(fFrame_PlainLoop);
} // namespace

int main(int argc, char** argv)
{
    // The host is declared before the scope, so it outlives the scope and both span the whole
    // benchmark run.
    Gav::tPlayerHost host;
    Gav::tPlayerHost::tScoped scope(host);
    // The two function names must match the registered benchmarks, measured side first and
    // baseline second.
    return GavBench::fRunWithRatios(argc, argv, "perk frame / plain loop, 300 units and 4 players of 3 perks",
                                    {{"perks", "fFrame_Perks", "fFrame_PlainLoop"}});
}
