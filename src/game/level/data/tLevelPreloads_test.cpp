/*
 * Compiles small table sources, writes them to a data folder, loads them through a resource depot
 * and compares the units the walk reports with the expected ones. The fixture's fUnits does all of
 * this for one source text; only the null file is passed to fForEachUnit directly.
 */
#include "game/level/data/tLevelPreloads.hpp"

#include "engine/base/asyncfiles/tAsyncFileReaderQueue.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/resource/depot/tFolderResourceProvider.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "game/flags/GameFlags.hpp"
#include "tablec/TableCompiler.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::tStringPtr;

class LevelPreloads : public ::testing::Test, public Ekr::tTempFolder
{
protected:
    LevelPreloads()
    {
        Ekr::fSetFileReaderLevelCount(5);
        GameFlags::fInstallEngineHooks();
        mProvider = new Ekr::tFolderResourceProvider([](std::function<void()>) {});
        mProvider->fSetRoot(Ekr::tFilePathPtr("data"));
        mDepot.fAddProvider(Ekr::tResourceProviderPtr(mProvider.fGetRawPtr()));
    }

    // The units the table leads to, each as "unit@table".
    std::vector<std::string> fUnits(const std::string& name, const std::string& source)
    {
        std::vector<Ekr::u8> image;
        std::string error;
        EXPECT_TRUE(Ekr::Tools::fCompileTableSource(source, image, error)) << error;
        // The compiled image goes under the provider's root with a "b" added, so "levels/none.tab"
        // is written as "data/levels/none.tabb". The depot is then asked for the name without the
        // "b".
        fWriteRaw("data/" + name + "b", std::string(image.begin(), image.end()));
        const Ekr::tResourcePtr file =
            mDepot.fQueryLoadBlock(Ekr::fResourceIdFromPath(Ekr::tFilePathPtr(name.c_str())), this);
        EXPECT_TRUE(file && file->fIsLoaded()) << name;
        std::vector<std::string> units;
        // A failed load is passed on as a null file, so the test reports it and goes on with an
        // empty list.
        tLevelPreloads::fForEachUnit(
            file ? file->fFileAs<Ekr::lip::tDataTableFile>(Ekr::Rtti::FixedId::tDataTableFile) : nullptr,
            [&](const tStringPtr& unit, const tStringPtr& table)
            { units.push_back(std::string(unit.fView()) + "@" + std::string(table.fView())); });
        return units;
    }

    // Members are destroyed in reverse order, so the depot goes first, while this reference still
    // holds the provider.
    Ekr::tRefCounterPtr<Ekr::tFolderResourceProvider> mProvider;
    Ekr::tResourceDepot mDepot;
};

// Column 0 of "METADATA" read as a kind: a number or a game enumerator's value of 6 ends the
// walk, a plain text (the country of a wave list) never does.
TEST_F(LevelPreloads, AKindSixRowEndsTheWalk)
{
    struct tCase
    {
        const char* mHeader;
        const char* mStop;
        std::vector<std::string> mUnits;
    };
    // No table is called "stop", so that row adds no unit itself; it only decides whether b1 is
    // reached. In the last case the "6" is text and has no kind, so the walk goes on to "b1@USA".
    const tCase cases[] = {
        {"row | Kind:Int", "6", {"a1@"}},
        // Enumeration 6 is the map type, whose value 6 is "WAR"; its name is the unit table.
        {"row | Kind:GameEnum(6)", "WAR", {"a1@"}},
        {"row | Kind:GameEnum(6)", "DEVSINGLEPLAYER", {"a1@", "b1@"}},
        {"row | Kind:Int", "7", {"a1@", "b1@"}},
        {"row | Country:s", "6", {"a1@", "b1@USA"}},
    };
    Ekr::u32 index = 0;
    for (const tCase& c : cases)
    {
        // Each case gets a file name of its own, so it loads its own table and not that of an
        // earlier case.
        const std::string name = "levels/kinds" + std::to_string(index++) + ".tab";
        // Row "a" leaves column 0 empty, hence "a1@" with nothing after the sign. Row "b" gets a
        // country only where the column holds text.
        const std::string source =
            std::string("[table METADATA]\n") + c.mHeader + "\na |\nstop | " + c.mStop + "\nb | " +
            (std::string(c.mHeader).find("Country") != std::string::npos ? "USA" : "") +
            "\n[table a]\nrow\na1\n[table b]\nrow\nb1\n";
        EXPECT_EQ(fUnits(name, source), c.mUnits) << c.mHeader << " " << c.mStop;
    }
}

TEST_F(LevelPreloads, NothingWithoutTheTableAndListsTheFileLacksArePassedOver)
{
    // The visitor fails the test if it is called at all.
    tLevelPreloads::fForEachUnit(nullptr, [](const tStringPtr&, const tStringPtr&) { FAIL(); });
    EXPECT_TRUE(fUnits("levels/none.tab", "[table a]\nrow\na1\n").empty());
    EXPECT_EQ(fUnits("levels/gap.tab", "[table METADATA]\nrow | Country:s\nmissing | GB\nb | GB\n"
                                       "[table b]\nrow\nb1\nb2\n"),
              (std::vector<std::string>{"b1@GB", "b2@GB"}));
}
} // namespace
} // namespace Gav
