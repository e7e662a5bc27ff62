#pragma once

// The level fixtures (uidata/fixtures: the level tables, the goals, the scoring, the combos and
// the weekly wars), compiled by tablec at build time and loaded through the resource depot as the
// game loads them. Expected cells are the ones written in the fixture sources.

#include "game/uidata/tUidataFixtureDepot_test.hpp"
#include "game/flags/GameFlags.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace Gav::Testing
{
class tLevelFixtures : public tUidataFixtureDepot
{
protected:
    void SetUp() override
    {
        GameFlags::fInstallEngineHooks();
        for (const char* fixture :
             {"LevelResources.tabb", "Decorations.tabb", "Scoring.tabb", "Combos.tabb", "WeeklyWar.tabb"})
        {
            fWriteFixture(fixture);
        }
        mLevels = fLoaded("DataTables/LevelResources.tab");
    }
    void TearDown() override { Ekr::fSetGameEnumConverters(nullptr, nullptr); }


    Ekr::tResourcePtr mLevels;
};

inline Ekr::tStringPtr fLevelKey(const char* text)
{
    return Ekr::tStringPtr(text);
}
} // namespace Gav::Testing
