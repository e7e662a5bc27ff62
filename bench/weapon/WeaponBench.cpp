// The weapon's costs: building every descriptor of a 500-row weapons table (all 146 columns),
// and one frame update of 1,000 continuous-fire weapons against a plain loop that does the same
// arithmetic on bare structs (fire-time accumulation, the pitch approach, heat decay). The
// ratio says what the weapon's bookkeeping costs over the bare work.

#include "LoadedTable.hpp"
#include "game/weapon/desc/WeaponTableFixture_test.hpp"
#include "game/weapon/tWeapon.hpp"
#include "game/weapon/desc/tWeaponDescTable.hpp"

#include "support/RatioMain.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace Ekr;
using namespace Gav;

constexpr u32 cWeapons = 1000;
constexpr f32 cFrame = 1.0f / 60.0f;

std::vector<Gav::Testing::tFixtureRow> fRows(u32 count)
{
    std::vector<Gav::Testing::tFixtureRow> rows;
    for (u32 i = 0; i < count; ++i)
    {
        rows.push_back({"w" + std::to_string(i),
                        {{0, "Gun " + std::to_string(i)},
                         {21, std::to_string(i % 2)},
                         {26, "5"},
                         {27, "80"},
                         {32, "-10"},
                         {33, "40"},
                         {34, "60"},
                         {45, "30"},
                         {46, "300"},
                         {57, "1"},
                         {64, "0.1"},
                         {99, "TURRET,VEHICLE,AIR"},
                         {133, "60,80,360,240,200"},
                         {134, "2,4,1"},
                         {3, "shots/bullet.ekrml"},
                         {87, "1.5"},
                         {112, "3"},
                         {113, "0.1"}}});
    }
    return rows;
}

void fBuildDescriptors(benchmark::State& state)
{
    Ekr::Testing::tLoadedTable loaded(Gav::Testing::fWeaponsSource(fRows(500)));
    if (!loaded.fOk())
    {
        state.SkipWithError(loaded.fError().c_str());
        return;
    }
    for (auto _ : state)
    {
        tWeaponDescTable table;
        table.fLoadTable(loaded.fFile().fTable(0));
        benchmark::DoNotOptimize(table.fCacheSize());
    }
}
BENCHMARK(fBuildDescriptors)->Unit(benchmark::kMillisecond);

void fUpdateWeapons(benchmark::State& state)
{
    Ekr::Testing::tLoadedTable loaded(Gav::Testing::fWeaponsSource(fRows(1)));
    tWeaponDescTable table;
    table.fLoadTable(loaded.fFile().fTable(0));
    tWeaponDesc* desc = table.fDesc(tStringPtr("w0"));
    if (desc == nullptr)
    {
        state.SkipWithError("no descriptor");
        return;
    }
    std::vector<tWeaponPtr> weapons;
    for (u32 i = 0; i < cWeapons; ++i)
    {
        weapons.emplace_back(new tWeapon(*desc, {}));
        weapons.back()->fSetTargetPitch(static_cast<f32>(i % 40));
        weapons.back()->fBeginFire(nullptr, false);
    }
    for (auto _ : state)
    {
        for (const tWeaponPtr& weapon : weapons)
        {
            weapon->fUpdate(cFrame);
            // Keep the clips from running dry so that every frame does the same work.
            weapon->fSetAmmoCount(30);
        }
    }
}
BENCHMARK(fUpdateWeapons)->Unit(benchmark::kMicrosecond);

// The same arithmetic on bare structs.
struct tPlainWeapon
{
    f32 mFireTime = 0.1f;
    f32 mPitch = -10.0f;
    f32 mTargetPitch = 0.0f;
    f32 mHeat = 0.0f;
    u32 mAmmo = 30;
};

void fUpdatePlain(benchmark::State& state)
{
    std::vector<tPlainWeapon> weapons(cWeapons);
    for (u32 i = 0; i < cWeapons; ++i)
    {
        weapons[i].mTargetPitch = static_cast<f32>(i % 40);
    }
    for (auto _ : state)
    {
        for (tPlainWeapon& w : weapons)
        {
            const f32 d = w.mTargetPitch - w.mPitch;
            const f32 step =
                std::fabs(d) > 0.5f ? std::clamp(d * cFrame * 5.0f, -std::fabs(d), std::fabs(d)) : d;
            w.mPitch = std::clamp(w.mPitch + step, -10.0f, 40.0f);
            w.mFireTime += cFrame;
            if (w.mAmmo != 0 && w.mFireTime >= 0.1f)
            {
                w.mFireTime = std::max(w.mFireTime - 0.1f, 0.0f);
                --w.mAmmo;
                w.mHeat = 1.0f;
            }
            w.mAmmo = 30;
        }
        benchmark::DoNotOptimize(weapons.data());
    }
}
BENCHMARK(fUpdatePlain)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return GavBench::fRunWithRatios(argc, argv, "weapon update / plain loop, 1,000 weapons",
                                    {{"one frame of 1,000 weapons", "fUpdateWeapons", "fUpdatePlain"}});
}
