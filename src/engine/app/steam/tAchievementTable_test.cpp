/*
 * Runs the award path from table text to the test counters of the Steam layer. The fixture
 * compiles a small table, writes it to a temporary folder and loads it through a depot; the test
 * then feeds statistic changes to a listener and compares unlocks, stores and requests. The
 * counters grow through the case list, so the cases depend on their order.
 */
#include "engine/app/steam/tAchievementTable.hpp"

#include "engine/base/asyncfiles/tAsyncFileReaderQueue.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/resource/depot/tFolderResourceProvider.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "platform/steam/SteamClient.hpp"
#include "platform/steam/SteamUserStats.hpp"
#include "tablec/TableCompiler.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace Ekr
{
namespace
{
namespace Steam = Platform::Steam;

// PLAIN leaves its id cell empty, which makes it a known row with nothing to unlock.
const char* const cStatsSource = "[table SessionStat]\n"
                                 "row | AwardAggregation:s | AwardThreshold:n | SteamAchievementID:s\n"
                                 "KILLS | Total | 10 | ACH_KILLS\n"
                                 "WAVES | Max | 5 | ACH_WAVES\n"
                                 "PLAIN | Total | 1 |\n";

class AchievementAwards : public ::testing::Test, public tTempFolder
{
protected:
    AchievementAwards()
    {
        ::unsetenv(Steam::cUnavailableVariable);
        // The Steam test state lives outside the fixture, so it is cleared here and again in the
        // destructor to keep tests apart.
        Steam::Test::fReset();
        Steam::Test::fResetUserStats();
        fSetFileReaderLevelCount(5);
        mProvider = new tFolderResourceProvider([](std::function<void()>) {});
        mProvider->fSetRoot(tFilePathPtr("data"));
        mDepot.fAddProvider(tResourceProviderPtr(mProvider.fGetRawPtr()));
        std::vector<u8> image;
        std::string error;
        EXPECT_TRUE(Tools::fCompileTableSource(cStatsSource, image, error)) << error;
        // The file on disk carries the extension .tabb, while the query below asks for the same
        // name with .tab.
        fWriteRaw("data/sessionstats.tabb", std::string(image.begin(), image.end()));
        mFile = mDepot.fQueryLoadBlock(fResourceIdFromPath(tFilePathPtr("sessionstats.tab")), this);
    }
    ~AchievementAwards() override
    {
        Steam::Test::fResetUserStats();
        Steam::Test::fReset();
    }

    tRefCounterPtr<tFolderResourceProvider> mProvider;
    tResourceDepot mDepot;
    tResourcePtr mFile;
};
} // namespace

TEST_F(AchievementAwards, ThresholdsUnlockAndEveryKnownRowStores)
{
    ASSERT_TRUE(Steam::fInit());
    ASSERT_TRUE(mFile && mFile->fIsLoaded());
    tRefCounterPtr<tAchievementTableSteam> table(new tAchievementTableSteam(mFile, tStringPtr("SessionStat")));
    EXPECT_EQ(Steam::Test::fStatsRequestCount(), 1u) << "the view asks for the current statistics";
    EXPECT_EQ(table->fAwardThreshold(tStringPtr("KILLS")), 10.0f);
    EXPECT_EQ(table->fAwardAggregation(tStringPtr("WAVES")).fView(), "Max");

    f32 kills = 0.0f;
    std::vector<std::string> asked;
    // The lambda holds kills and asked by reference, so each case can change the statistic without
    // a new listener. Rows other than KILLS would report 100, more than any threshold in the
    // table, so a missing unlock cannot come from a low value.
    tAchievementListener listener(
        [&](const tStringPtr& row, const tStringPtr& aggregation)
        {
            asked.push_back(std::string(row.fView()) + "/" + std::string(aggregation.fView()));
            return row.fView() == "KILLS" ? kills : 100.0f;
        },
        table);

    struct tCase
    {
        const char* mName;
        const char* mRow;
        f32 mKills;
        std::vector<std::string> mUnlocked;
        u32 mStores;
    };
    // The store counts are running totals: 1 after the first case, 2 after PLAIN, still 2 after
    // MISSING and 3 at the end. Together with the request made by the view's constructor, the
    // three stores bring the requests to 4.
    const tCase cases[] = {
        {"below the threshold", "KILLS", 9.99f, {}, 1},
        {"an empty id stores without unlocking", "PLAIN", 0.0f, {}, 2},
        {"a row the table lacks does nothing", "MISSING", 0.0f, {}, 2},
        {"equal to the threshold unlocks", "KILLS", 10.0f, {"ACH_KILLS"}, 3},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        kills = c.mKills;
        listener.fOnStatChanged(tStringPtr(c.mRow));
        EXPECT_EQ(Steam::Test::fUnlockedAchievements(), c.mUnlocked);
        EXPECT_EQ(Steam::Test::fStatsStoreCount(), c.mStores);
    }
    // Each store that worked asked for the statistics again.
    EXPECT_EQ(Steam::Test::fStatsRequestCount(), 4u);
    // Only the two KILLS cases get as far as the value function; PLAIN returns at its empty id and
    // MISSING at its row index.
    EXPECT_EQ(asked, (std::vector<std::string>{"KILLS/Total", "KILLS/Total"}));

    fResetSteamStats();
    EXPECT_TRUE(Steam::Test::fUnlockedAchievements().empty());
}
} // namespace Ekr
