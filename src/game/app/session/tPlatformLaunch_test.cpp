#include "game/app/session/tPlatformLaunch.hpp"

#include "platform/file/FileSystem.hpp"
#include "platform/steam/SteamApps.hpp"
#include "platform/steam/SteamClient.hpp"
#include "support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace Gav
{
namespace
{
// The content roots "dlca" to "dlce" and "dlc1", the drive d: and the device "update:", each a folder
// of its own; the Steam stand-in lists the items a test gives it.
class PlatformLaunch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::Steam::Test::fReset();
        Platform::Steam::Test::fResetApps();
        // A fatal failure here skips the test body, while TearDown still runs and clears the
        // devices.
        ASSERT_TRUE(Platform::Steam::fInit());
        for (const char* root : cRoots)
        {
            Platform::fSetDeviceFolder(root, mTemp.fPathOf(root));
        }
        Platform::fSetDeviceFolder("update", mTemp.fPathOf("update"));
        Platform::fSetDriveFolder('d', mTemp.fPathOf("drive-d"));
    }
    void TearDown() override
    {
        // Device folders are set outside the fixture object, so they are emptied here rather than
        // left pointing into this test's temporary folder.
        for (const char* root : cRoots)
        {
            Platform::fSetDeviceFolder(root, "");
        }
        Platform::fSetDeviceFolder("update", "");
        Platform::fSetDriveFolder('d', "");
        Platform::Steam::Test::fResetApps();
        Platform::Steam::Test::fReset();
    }

    struct tFound
    {
        std::string mRoot;
        tPlatformLaunch::eKind mKind;
        Ekr::s32 mIndex;
        bool operator==(const tFound&) const = default;
        // GoogleTest finds this through argument-dependent lookup and prints readable entries when
        // two lists differ.
        friend void PrintTo(const tFound& found, std::ostream* out)
        {
            *out << found.mRoot << " kind " << found.mKind << " index " << found.mIndex;
        }
    };
    // Reduces the items to the compared fields; the paths are checked separately in the test.
    static std::vector<tFound> fFound(const tPlatformLaunch& launch)
    {
        std::vector<tFound> found;
        for (const tPlatformLaunch::tContentItem& item : launch.fItems())
        {
            found.push_back({item.mRoot.fCStr(), item.mKind, item.mIndex});
        }
        return found;
    }

    static constexpr const char* cRoots[] = {"dlca", "dlcb", "dlcc", "dlc1", "dlce"};
    TestSupport::tTempFolder mTemp{"gavrolt-launch"};
};

// Each item takes the first N from 0 to 4 with a package (the plain name before the
// compatibility name); an item without one is dropped, the last item taking its place; the
// first title update goes in front.
TEST_F(PlatformLaunch, ContentItemsTakeTheirPackagesAndATitleUpdateLeads)
{
    using K = tPlatformLaunch;
    struct tCase
    {
        const char* mName;
        std::vector<Platform::Steam::tDlcItem> mItems;
        std::vector<std::string> mFiles;
        std::vector<tFound> mExpected;
        bool mChanged;
    };
    // Some rows need tracing. In "N stops at 4" the item's own number is 1, not above 4, so
    // tu_dlc5 is never tried. On the drive, 0 to 4 find nothing and 7 is above 4, so tu_dlc7 is.
    // With four items, dlcb at place 1 is dropped and dlce moves there from the end, giving dlca,
    // dlce, dlcc. The rows with bad roots do have packages in dlca and dlcb, so a root that got
    // through could show up as an item.
    const tCase cases[] = {
        {"a lower N wins before the plain name",
         {{1, "dlc1"}},
         {"dlc1/tu_dlc1.sacb", "dlc1/tu_dlc_compat0.sacb"},
         {{"dlc1", K::cCompatibilityPackage, 0}},
         false},
        {"the plain name before the compatibility one",
         {{1, "dlc1"}},
         {"dlc1/tu_dlc_compat2.sacb", "dlc1/tu_dlc2.sacb"},
         {{"dlc1", K::cContentPackage, 2}},
         false},
        {"N stops at 4", {{1, "dlc1"}}, {"dlc1/tu_dlc5.sacb"}, {}, true},
        {"the first title update",
         {},
         {"update/tu3.sacb", "update/tu2.sacb"},
         {{"update", K::cTitleUpdate, 2}},
         false},
        {"the last takes the dropped one's place",
         {{1, "dlca"}, {2, "dlcb"}, {3, "dlcc"}, {4, "dlce"}},
         {"dlca/tu_dlc0.sacb", "dlcc/tu_dlc3.sacb", "dlce/tu_dlc1.sacb"},
         {{"dlca", K::cContentPackage, 0}, {"dlce", K::cContentPackage, 1}, {"dlcc", K::cContentPackage, 3}},
         true},
        {"a title update in front of the rest",
         {{1, "dlca"}, {2, "dlcb"}, {3, "dlcc"}},
         {"dlca/tu_dlc0.sacb", "dlcc/tu_dlc3.sacb", "update/tu0.sacb"},
         {{"update", K::cTitleUpdate, 0}, {"dlca", K::cContentPackage, 0}, {"dlcc", K::cContentPackage, 3}},
         true},
        {"a drive keeps the package of the content's own number",
         {{7, "d"}},
         {"drive-d/tu_dlc7.sacb"},
         {{"d", K::cContentPackage, 7}},
         false},
        {"a root that is no plain name reaches nothing",
         {{0, "..\\dlca"}, {0, "dlca\\..\\dlcb"}, {0, "dlca:\\x"}},
         {"dlca/tu_dlc0.sacb", "dlcb/tu_dlc0.sacb"},
         {},
         true},
    };
    for (const tCase& c : cases)
    {
        // A folder for each case, with the devices pointed at it again, keeps one case's packages
        // from being found by the next.
        const TestSupport::tTempFolder files{"gavrolt-launch-files", mTemp.fPath()};
        for (const char* root : cRoots)
        {
            Platform::fSetDeviceFolder(root, files.fPathOf(root));
        }
        Platform::fSetDeviceFolder("update", files.fPathOf("update"));
        Platform::fSetDriveFolder('d', files.fPathOf("drive-d"));
        for (const std::string& file : c.mFiles)
        {
            files.fWrite(file, "package");
        }
        Platform::Steam::Test::fSetDlcItems(c.mItems);
        tPlatformLaunch launch;
        launch.fStartContentQuery();
        // The start merely sends the request, so the state must still be querying before the wait.
        // A failed ASSERT ends the whole test, not just this case, hence the case name in the
        // message.
        ASSERT_EQ(launch.fState(), tPlatformLaunch::cQuerying) << c.mName;
        launch.fWaitUntilDone();
        EXPECT_EQ(launch.fState(), tPlatformLaunch::cDone) << c.mName;
        EXPECT_EQ(fFound(launch), c.mExpected) << c.mName;
        // True only when an item was dropped; the row with nothing but a title update expects
        // false although the list grew.
        EXPECT_EQ(launch.fChanged(), c.mChanged) << c.mName;
        for (const tPlatformLaunch::tContentItem& item : launch.fItems())
        {
            // Holds for title updates too, as drive, file name and full path are stored together
            // on every hit.
            EXPECT_TRUE(Ekr::tFilePathPtr::fConstructPath(item.mDrive, item.mFileName) == item.mPackage)
                << c.mName;
        }
    }
}

TEST_F(PlatformLaunch, AFailedListingFindsNothing)
{
    // Both files exist, so the empty list at the end comes from the failed listing and not from
    // absent packages.
    mTemp.fWrite("dlca/tu_dlc0.sacb", "package");
    mTemp.fWrite("update/tu0.sacb", "package");
    Platform::Steam::Test::fSetDlcItems({{1, "dlca"}});
    Platform::Steam::Test::fFailDlcQueries(true);
    tPlatformLaunch launch;
    launch.fStartContentQuery();
    // The wait ends on failure as well, because cFailed is no longer cQuerying.
    launch.fWaitUntilDone();
    EXPECT_EQ(launch.fState(), tPlatformLaunch::cFailed);
    EXPECT_EQ(launch.fItems().fCount(), 0u) << "no title update either";
}
} // namespace
} // namespace Gav
