#include "engine/base/os/OsUtil.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/base/os/tPipeToString.hpp"
#include "engine/base/os/tRecentFileList.hpp"
#include "engine/base/os/tTempSettingsStore_test.hpp"
#include "platform/file/FileSystem.hpp"
#include "platform/kernel/Environment.hpp"
#include "platform/shell/Shell.hpp"
#include "platform/window/Cursor.hpp"
#include "platform/window/Tooltip.hpp"
#include "support/FakePrograms.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace Ekr
{
namespace
{
class OsUtilStore : public ::testing::Test
{
protected:
    void SetUp() override { mKey = OsUtil::fRegCurrentUserKey("Test", "Software\\Quorvel"); }
    void TearDown() override { OsUtil::fRegCloseKey(mKey); }

    u32 fType(const char* name) const
    {
        u32 type = 0, size = 0;
        Platform::fRegQueryValue(mKey, name, type, nullptr, size);
        return type;
    }

    tTempSettingsStore mStore;
    tRegKey mKey = nullptr;
};

TEST_F(OsUtilStore, TextsKeepTheirTypeAndReadBackWhole)
{
    ASSERT_NE(mKey, nullptr);
    ASSERT_TRUE(OsUtil::fRegWriteString(mKey, "%PATH%", "Expand"));
    ASSERT_TRUE(OsUtil::fRegWriteString(mKey, "100%", "Plain"));
    EXPECT_EQ(fType("Expand"), Platform::cRegExpandString);
    EXPECT_EQ(fType("Plain"), Platform::cRegString);

    const std::string long2000(2000, 'v');
    ASSERT_TRUE(OsUtil::fRegWriteString(mKey, long2000, "Long"));
    const std::string multi("first\0second\0\0", 14);
    ASSERT_TRUE(Platform::fRegSetValue(mKey, "Multi", Platform::cRegMultiString, multi.data(), 14));
    const u32 number = 20;
    ASSERT_TRUE(Platform::fRegSetValue(mKey, "Number", Platform::cRegNumber, &number, 4));
    const std::string huge(0x100000, 'h');
    ASSERT_TRUE(Platform::fRegSetValue(mKey, "Huge", Platform::cRegString, huge.data(), 0x100000));

    struct tCase
    {
        const char* mName;
        bool mRead;
        std::string mText;
    };
    const tCase cases[] = {
        {"Expand", true, "%PATH%"}, {"plain", true, "100%"},
        {"Long", true, long2000},   {"Multi", true, std::string("first\0second", 12)},
        {"Number", false, ""},      {"Huge", false, ""},
        {"Missing", false, ""},
    };
    for (const tCase& c : cases)
    {
        std::string text = "old";
        EXPECT_EQ(OsUtil::fRegReadString(mKey, text, c.mName), c.mRead) << c.mName;
        EXPECT_EQ(text, c.mText) << c.mName;
    }

    u32 value = 9;
    ASSERT_TRUE(OsUtil::fRegWriteUnsigned(mKey, 4000000000u, "Count"));
    EXPECT_TRUE(OsUtil::fRegReadUnsigned(mKey, value, "Count"));
    EXPECT_EQ(value, 4000000000u);
    EXPECT_FALSE(OsUtil::fRegReadUnsigned(mKey, value, "Missing"));
    EXPECT_EQ(value, 0u);
    std::string scratch;
    EXPECT_FALSE(OsUtil::fRegReadString(nullptr, scratch, "x"));
}

TEST_F(OsUtilStore, EnvironmentKindsLiveInTheStoreAndOnlyTheProcessKindIsReal)
{
    std::string value;
    ASSERT_TRUE(OsUtil::fSetEnvironmentVariable("GavroltStoreOnly", "user", ENVIRONMENT_USER));
    EXPECT_EQ(Platform::fSettingChanges(), std::vector<std::string>{"Environment"});
    ASSERT_TRUE(OsUtil::fSetEnvironmentVariable("GavroltStoreOnly", "perforce", ENVIRONMENT_PERFORCE));
    EXPECT_EQ(Platform::fSettingChanges().size(), 1u) << "the source-control settings are not broadcast";
    ASSERT_TRUE(OsUtil::fSetEnvironmentVariable("GavroltStoreOnly", "machine", ENVIRONMENT_SYSTEM));
    EXPECT_EQ(Platform::fSettingChanges().size(), 2u);
    EXPECT_FALSE(Platform::fEnvironmentVariable("GavroltStoreOnly", value))
        << "the real environment is untouched";

    for (const auto& [kind, expected] : {std::pair<u32, const char*>{ENVIRONMENT_USER, "user"},
                                         {ENVIRONMENT_PERFORCE, "perforce"},
                                         {ENVIRONMENT_SYSTEM, "machine"}})
    {
        EXPECT_TRUE(OsUtil::fGetEnvironmentVariable("gavroltstoreonly", value, kind));
        EXPECT_EQ(value, expected);
    }
    EXPECT_FALSE(OsUtil::fGetEnvironmentVariable("GavroltStoreOnly", value, ENVIRONMENT_PROCESS));

    ASSERT_TRUE(OsUtil::fSetEnvironmentVariable("GavroltProcess", std::string(254, 'p').c_str(),
                                                ENVIRONMENT_PROCESS));
    EXPECT_TRUE(OsUtil::fGetEnvironmentVariable("GavroltProcess", value, 7));
    EXPECT_EQ(value, std::string(254, 'p'));
    ASSERT_TRUE(OsUtil::fSetEnvironmentVariable("GavroltProcess", std::string(255, 'p').c_str(),
                                                ENVIRONMENT_PROCESS));
    EXPECT_FALSE(OsUtil::fGetEnvironmentVariable("GavroltProcess", value, ENVIRONMENT_PROCESS));
    EXPECT_EQ(value, "");
    EXPECT_TRUE(OsUtil::fSetEnvironmentVariable("GavroltProcess", nullptr, ENVIRONMENT_PROCESS));
    EXPECT_FALSE(Platform::fEnvironmentVariable("GavroltProcess", value));
    EXPECT_EQ(Platform::fSettingChanges().size(), 2u);
}

TEST_F(OsUtilStore, RecentFilesComeFirstAndTheNewestTwentyAreSaved)
{
    tRecentFileList list("Software\\Quorvel\\Recent");
    list.fAdd(tFilePathPtr("A"));
    list.fAdd(tFilePathPtr("B"));
    list.fAdd(tFilePathPtr("A"));
    ASSERT_EQ(list.fFiles().fCount(), 2u);
    EXPECT_EQ(list.fFiles()[0], tFilePathPtr("a"));
    EXPECT_EQ(list.fFiles()[1], tFilePathPtr("b"));

    tRecentFileList many("Software\\Quorvel\\Recent");
    for (int i = 0; i < 25; ++i)
    {
        many.fAdd(tFilePathPtr("levels\\" + std::to_string(i) + ".lvl"));
    }
    ASSERT_TRUE(many.fSave());
    const tRegKey key = OsUtil::fRegCurrentUserKey("Software\\Quorvel\\Recent", nullptr);
    std::string text;
    EXPECT_TRUE(OsUtil::fRegReadString(key, text, "count"));
    EXPECT_EQ(text, "20");
    EXPECT_TRUE(OsUtil::fRegReadString(key, text, "File0"));
    EXPECT_EQ(text, "levels\\24.lvl");
    EXPECT_TRUE(OsUtil::fRegReadString(key, text, "File19"));
    EXPECT_EQ(text, "levels\\5.lvl");
    EXPECT_FALSE(OsUtil::fRegReadString(key, text, "File20"));

    tRecentFileList loaded("Software\\Quorvel\\Recent");
    ASSERT_TRUE(loaded.fLoad());
    ASSERT_EQ(loaded.fFiles().fCount(), 20u);
    EXPECT_EQ(loaded.fFiles()[19], tFilePathPtr("levels\\5.lvl"));

    // A count no list could have saved is not believed; none leaves the list alone.
    OsUtil::fRegWriteUnsigned(key, 1000000000, "count");
    ASSERT_TRUE(loaded.fLoad());
    EXPECT_EQ(loaded.fFiles().fCount(), 20u);
    OsUtil::fRegCloseKey(key);
    tRecentFileList untouched("Software\\Quorvel\\Nothing");
    untouched.fAdd(tFilePathPtr("kept"));
    ASSERT_TRUE(untouched.fLoad());
    ASSERT_EQ(untouched.fFiles().fCount(), 1u);
    EXPECT_EQ(untouched.fFiles()[0], tFilePathPtr("kept"));
}

TEST(OsUtil, OnlyWebAddressesAreOpenedEachAsOneArgument)
{
    tLogCapture log;
    Platform::fClearShellRequests();
    for (const char* refused :
         {"file:///etc/passwd", "/bin/sh", "-x", "javascript:alert(1)", "httpx://a", ""})
    {
        EXPECT_FALSE(OsUtil::fOpenUrl(refused)) << refused;
    }
    EXPECT_FALSE(OsUtil::fOpenUrl(nullptr));
    EXPECT_TRUE(Platform::fShellRequests().empty());
    EXPECT_NE(log.fText().find("WARNING: OsUtil.OpenUrl opens only http: and https: addresses, not "
                               "\"file:///etc/passwd\"\n"),
              std::string::npos);

    EXPECT_TRUE(OsUtil::fOpenUrl("HTTP://example.org/"));
    EXPECT_EQ(Platform::fShellRequests(), std::vector<std::string>{"HTTP://example.org/"});

    TestSupport::tFakePrograms programs;
    programs.fAddLogging("xdg-open");
    Platform::fSetShellHeadless(false);
    EXPECT_TRUE(OsUtil::fOpenUrl("https://example.org/a b"));
    Platform::fSetDriveFolder('x', programs.mFolder);
    EXPECT_TRUE(OsUtil::fOpenInExplorer(tFilePathPtr("x:\\levels\\a.lvl")));
    Platform::fSetDriveFolder('x', "");
    Platform::fSetShellHeadless(true);
    // The two openers run at once: their lines come in either order.
    const std::string opened = programs.fAwaitLog("xdg-open", 2);
    EXPECT_NE(opened.find("[https://example.org/a b]\n"), std::string::npos) << opened;
    EXPECT_NE(opened.find("[" + programs.mFolder + "/levels]\n"), std::string::npos) << opened;
    Platform::fClearShellRequests();
}

TEST(OsUtil, PipesCollectOutputTogetherOrApart)
{
    TestSupport::tFakePrograms programs;
    programs.fAdd("both", "echo \"out $1\"; echo err >&2\n");
    const std::string arguments[] = {"one two"};
    std::string out, err;
    ASSERT_TRUE(tPipeToString::fRun("both", arguments, out, err));
    EXPECT_EQ(out, "out one two\n");
    EXPECT_EQ(err, "err\n");
    ASSERT_TRUE(tPipeToString::fRun("both", arguments, out, out));
    EXPECT_EQ(out, "out one two\nerr\n");
    ASSERT_TRUE(tPipeToString::fRun("both", arguments, out));
    EXPECT_EQ(out, "out one two\n");
    out = "old";
    EXPECT_FALSE(tPipeToString::fRun("gavrolt-unknown-program", {}, out, err));
    EXPECT_EQ(out, "");
}

TEST(OsUtil, ProcessesPathsTooltipsAndErrorTexts)
{
    EXPECT_TRUE(OsUtil::fIsProcessRunning("ENGINE_BASE_TESTS"));
    EXPECT_FALSE(OsUtil::fIsProcessRunning("gavrolt-no-such-process"));
    EXPECT_EQ(OsUtil::fProcessName(0), "<unknown>");
    EXPECT_EQ(OsUtil::fProcessName(static_cast<u32>(::getpid())), "engine_base_tests");
    EXPECT_TRUE(OsUtil::fExecutablePath().ends_with("/engine_base_tests"));

    EXPECT_EQ(OsUtil::fLocalAppDataContentPath("Quorvel", "Gavrolt").fView(),
              "l:\\quorvel\\gavrolt\\content");
    EXPECT_EQ(OsUtil::fLocalAppDataContentPath(std::string(300, 'f').c_str(), "Sub").fView(),
              "l:\\" + std::string(256, 'f'));

    const std::string before = OsUtil::fCurrentDirectory();
    {
        tScopedCurrentDirectory scoped("/");
        EXPECT_EQ(OsUtil::fCurrentDirectory(), "/");
    }
    EXPECT_EQ(OsUtil::fCurrentDirectory(), before);

    // Each thread has a text of its own.
    const char* mine = OsUtil::fSystemErrorText(ENOENT);
    std::string theirs;
    const char* theirBuffer = nullptr;
    std::thread(
        [&]
        {
            theirBuffer = OsUtil::fSystemErrorText(EACCES);
            theirs = theirBuffer;
        })
        .join();
    EXPECT_STREQ(mine, std::strerror(ENOENT));
    EXPECT_EQ(theirs, std::strerror(EACCES));
    EXPECT_NE(mine, theirBuffer);

    Platform::tWindowClass windowClass;
    windowClass.mName = "OsUtilTooltipTest";
    windowClass.mProcedure = &Platform::fDefWindowProc;
    ASSERT_TRUE(Platform::fRegisterWindowClass(windowClass));
    const Platform::tWindow window = Platform::fCreateWindow("OsUtilTooltipTest", "", Platform::cWsPopup, 0);
    Platform::fMoveWindow(window, 100, 100, 200, 100);
    Platform::fClearTooltipRequests();
    EXPECT_EQ(OsUtil::fShowTooltip(nullptr, window, std::string(300, 't').c_str(), false), 0);
    Platform::fSetCursorPos(101, 150);
    EXPECT_EQ(OsUtil::fShowTooltip(nullptr, window, "at", true), 0);
    const std::vector<Platform::tTooltipRequest> requests = Platform::fTooltipRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].mText, std::string(255, 't'));
    EXPECT_EQ(requests[0].mArea.mRight, 200);
    EXPECT_EQ(requests[0].mArea.mBottom, 100);
    // Two pixels around the cursor at (1, 50) of the client area, not left of it.
    EXPECT_EQ(requests[1].mArea.mLeft, 0);
    EXPECT_EQ(requests[1].mArea.mTop, 48);
    EXPECT_EQ(requests[1].mArea.mRight, 3);
    EXPECT_EQ(requests[1].mArea.mBottom, 52);
    Platform::fDestroyWindow(window);
    Platform::fUnregisterWindowClass("OsUtilTooltipTest");
}
} // namespace
} // namespace Ekr
