#pragma once

// The level fixtures (uidata/fixtures: the level tables, the goals, the scoring, the combos and
// the weekly wars), compiled by tablec at build time and loaded through the resource depot as the
// game loads them. Expected cells are the ones written in the fixture sources.

#include "ContentDepot.hpp"
#include "game/flags/GameFlags.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace Gav::Testing
{
class tLevelFixtures : public Ekr::Testing::tContentDepot
{
protected:
    void SetUp() override
    {
        GameFlags::fInstallEngineHooks();
        for (const char* fixture :
             {"LevelResources.tabb", "Decorations.tabb", "Scoring.tabb", "Combos.tabb", "WeeklyWar.tabb"})
        {
            const std::string path = std::string(GAV_UIDATA_FIXTURE_DIR) + "/DataTables/" + fixture;
            std::ifstream in(path, std::ios::binary);
            ASSERT_TRUE(in) << path;
            fWriteRaw(std::string("data/DataTables/") + fixture,
                      std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        }
        mLevels = fLoaded("DataTables/LevelResources.tab");
    }
    void TearDown() override { Ekr::fSetGameEnumConverters(nullptr, nullptr); }

    Ekr::tResourcePtr fLoaded(const char* path)
    {
        Ekr::tResourcePtr resource = fQuery(path);
        EXPECT_TRUE(resource && fLoad(resource)) << path;
        return resource;
    }
    static const Ekr::lip::tDataTableFile* fTableFile(const Ekr::tResourcePtr& resource)
    {
        return resource->fFileAs<Ekr::lip::tDataTableFile>(Ekr::Rtti::FixedId::tDataTableFile);
    }

    Ekr::tResourcePtr mLevels;
};

inline Ekr::tStringPtr fLevelKey(const char* text)
{
    return Ekr::tStringPtr(text);
}
} // namespace Gav::Testing
