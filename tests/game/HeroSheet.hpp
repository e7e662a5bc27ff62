#pragma once

// The sample hero's data file with offensive waves on its sheet, compiled for a test's tree.

#include "tablec/TableCompiler.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace GameTests
{
// One offensive wave on a hero's sheet: its row name, its unit and how many of them (0.6 s apart).
struct tHeroWave
{
    std::string mName;
    std::string mUnit = "SOLDIER";
    int mCount = 2;
};

// The sample hero with the offensive waves given on its sheet in place of the sample tree's
// (none for a sheet that lists no wave): by default devVersusSquad, two soldiers 0.6 s apart.
// Each wave is priced 100, and its health, damage and speed multipliers grow by 0.5, 0.25 and
// 0.5 a round; all are open from the start. The tables before the sheet stay the sample's; the
// vehicles, their upgrades and the requirements are empty.
inline std::string fHeroWithWaves(const std::vector<tHeroWave>& waves)
{
    std::ifstream in(std::filesystem::path(GAV_SAMPLE_DATA_SOURCE) / "datatables" / "dev_hero.tab",
                     std::ios::binary);
    std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The sample's sheet and the tables after it give way to these.
    source = source.substr(0, source.find("[table w]"));
    source += "[table w]\n"
              "row | c0:s | c1:s | c2:s | c3:n | c4:n | c5:n | c6:s | c7:n | c8:n | c9:n | c10:n\n";
    for (const tHeroWave& wave : waves)
    {
        source += wave.mName + " | Wave_" + wave.mName + " | | | 0 | 100 | 0 | | 0 | 0.5 | 0.25 | 0.5\n";
    }
    source += "[table v]\nrow | c0:s\n[table vu]\nrow | c0:s\n[table rq]\nrow | c0:s\n";
    for (const tHeroWave& wave : waves)
    {
        source += "[table " + wave.mName + "]\nrow | c0:s | c1:n | c2:n | c3:n | c4:s\n" + wave.mUnit +
                  " | | " + std::to_string(wave.mCount) + " | 0.6 | 0 |\n";
    }
    std::vector<Ekr::u8> image;
    std::string error;
    EXPECT_TRUE(Ekr::Tools::fCompileTableSource(source, image, error)) << error;
    return std::string(image.begin(), image.end());
}

} // namespace GameTests
