#include "game/app/tGameApp.hpp"
#include "game/player/tPlayer.hpp"
#include "game/app/tGameAppSessionData.hpp"
#include "game/profile/tContentList.hpp"

#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/web/Digest.hpp"
#include "game/webbackend/request/ClientSettings.hpp"
#include "platform/file/FileSystem.hpp"
#include "platform/kernel/ProgramFolder.hpp"
#include "platform/steam/SteamClient.hpp"
#include "support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace Gav
{
namespace
{
namespace fs = std::filesystem;

// The content packages of the Steam user's data folder, a folder of the test program emptied for
// each test: each absolute folder the application reads takes one of the few host-folder drives
// for the rest of the process, so that a fresh folder per test would run out of them after a
// score of tests (a repeated or longer run).
class ContentPackages : public ::testing::Test
{
protected:
    ContentPackages() : mFolder(fProgramFolder())
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(mFolder.fPath()))
        {
            fs::remove_all(entry.path());
        }
        fs::create_directory(mFolder.fPath() / "user");
        Platform::Steam::Test::fSetUserDataFolder(mFolder.fPathOf("user"));
    }
    ~ContentPackages() override { Platform::Steam::Test::fReset(); }

    void fWrite(const std::string& name, const std::string& bytes) { mFolder.fWrite("user/" + name, bytes); }
    std::string fRead(const std::string& name) { return mFolder.fRead("user/" + name); }
    // The names in the folder, sorted.
    std::set<std::string> fFiles()
    {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(mFolder.fPath() / "user"))
        {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
    // A list made for another client version, asking for files of these bytes.
    static tContentListPtr fList(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        tContentListPtr list(new tContentList);
        list->mClientVersion = "0.9.0.1";
        for (Ekr::s32 i = 0; i < 4; ++i)
        {
            list->mContentValues[i] = 10 + i;
        }
        for (const auto& [name, bytes] : entries)
        {
            tContentEntry entry;
            entry.mName = Ekr::tFilePathPtr(name);
            const Ekr::tMd5Digest digest = Ekr::fMd5(bytes.data(), static_cast<Ekr::u32>(bytes.size()));
            std::copy(std::begin(digest.mBytes), std::end(digest.mBytes), entry.mDigest);
            list->mEntries.fPushBack(entry);
        }
        return list;
    }
    // One synchronisation by a fresh application; whether the content values were taken.
    bool fSync(const tContentListPtr& list)
    {
        tGameApp app;
        app.fSetPendingContentList(list);
        app.fSyncContentPackages();
        EXPECT_FALSE(app.fPendingContentList()) << "the list is dropped either way";
        return app.fSessionData().mContentValues[0] == 10;
    }

    static const TestSupport::tTempFolder& fProgramFolder()
    {
        static const TestSupport::tTempFolder folder("gavrolt-content");
        return folder;
    }

    const TestSupport::tTempFolder& mFolder;
};

TEST_F(ContentPackages, GoodFilesAreKeptAndUnlistedOnesDeleted)
{
    fWrite("a.sacb", "package a");
    fWrite("b.sacb", "package b");
    fWrite("notes.txt", "not a package");
    EXPECT_TRUE(fSync(fList({{"a.sacb", "package a"}})));
    EXPECT_EQ(fFiles(), (std::set<std::string>{"a.sacb", "notes.txt"}));
    EXPECT_EQ(fRead("a.sacb"), "package a");
}

// A wrong package with a right download: the download takes the package's name, which the
// next synchronisation keeps.
TEST_F(ContentPackages, AFinishedDownloadIsCompletedAndKeptNextTime)
{
    fWrite("a.sacb", "old a");
    fWrite("a.sacb.new", "new a");
    const tContentListPtr list = fList({{"a.sacb", "new a"}});
    EXPECT_TRUE(fSync(list));
    EXPECT_EQ(fFiles(), (std::set<std::string>{"a.sacb"}));
    EXPECT_EQ(fRead("a.sacb"), "new a");
    EXPECT_TRUE(fSync(list));
    EXPECT_EQ(fFiles(), (std::set<std::string>{"a.sacb"}));
}

TEST_F(ContentPackages, AnUnverifiedEntryDropsTheListAndTouchesNothing)
{
    fWrite("a.sacb", "package a");
    fWrite("b.sacb", "package b");
    fWrite("c.sacb.new", "half of c");
    // c's package is missing and its download is not finished (its bytes differ).
    EXPECT_FALSE(fSync(fList({{"a.sacb", "package a"}, {"c.sacb", "all of c"}})));
    EXPECT_EQ(fFiles(), (std::set<std::string>{"a.sacb", "b.sacb", "c.sacb.new"}));
}

TEST_F(ContentPackages, AnEmptyListDeletesEveryPackage)
{
    fWrite("a.sacb", "package a");
    fWrite("b.sacb", "package b");
    fWrite("c.sacb.new", "a download");
    EXPECT_TRUE(fSync(fList({})));
    EXPECT_EQ(fFiles(), (std::set<std::string>{"c.sacb.new"}));
}

// Names that are no plain file name of the folder, and a list for the running client, change
// nothing.
TEST_F(ContentPackages, ForeignNamesAndTheRunningVersionChangeNothing)
{
    fWrite("a.sacb", "package a");
    mFolder.fWrite("outside.sacb", "package a");
    for (const char* name : {"..\\outside.sacb", "../outside.sacb", "sub\\a.sacb", "c:a.sacb"})
    {
        EXPECT_FALSE(fSync(fList({{name, "package a"}}))) << name;
    }
    tContentListPtr current = fList({});
    current->mClientVersion = Client::fClientVersion().fToString();
    EXPECT_FALSE(fSync(current));
    EXPECT_EQ(fFiles(), (std::set<std::string>{"a.sacb"}));
    EXPECT_TRUE(fs::exists(mFolder.fPath() / "outside.sacb"));
}

// The delete of the debug menu and of start-up: everything below the client's folder, and
// nothing when the client names none, or no absolute one.
TEST_F(ContentPackages, TheDeleteEmptiesOnlyTheClientsFolder)
{
    fWrite("a.sacb", "package a");
    fWrite("deep/down/b.sacb", "package b");
    mFolder.fWrite("elsewhere/keep.txt", "kept");
    fs::create_directory_symlink(mFolder.fPath() / "elsewhere", mFolder.fPath() / "user" / "link");

    const std::string workingDirectory = Platform::fWorkingDirectory();
    ASSERT_TRUE(Platform::fSetWorkingDirectory(mFolder.fPathOf("elsewhere")));
    for (const std::string folder : {"", "elsewhere", "."})
    {
        Platform::Steam::Test::fSetUserDataFolder(folder);
        tGameApp app;
        app.fDeleteUserDataFiles();
    }
    EXPECT_TRUE(fs::exists(mFolder.fPath() / "elsewhere" / "keep.txt"));
    EXPECT_TRUE(fs::exists(mFolder.fPath() / "user" / "a.sacb"));

    // Folders no delete may empty, told apart without deleting anything.
    for (const char* folder : {"/", "//", "/./", "/tmp/../", "relative/folder"})
    {
        EXPECT_FALSE(tGameApp::fUserDataFolderCanBeEmptied(folder)) << folder;
    }
    EXPECT_FALSE(tGameApp::fUserDataFolderCanBeEmptied((mFolder.fPath() / "user" / "link").string()));
    EXPECT_TRUE(tGameApp::fUserDataFolderCanBeEmptied(mFolder.fPathOf("user")));

    Platform::Steam::Test::fSetUserDataFolder(mFolder.fPathOf("user"));
    {
        // The debug menu's command runs it.
        tGameApp app;
        Ekr::tDevVarBase* const command =
            Ekr::tDevMenu::fInstance().fFindVariable("Game_ContentPackages_Delete");
        ASSERT_NE(command, nullptr);
        command->fSetFromText("Delete");
    }
    Platform::fSetWorkingDirectory(workingDirectory);
    EXPECT_FALSE(fs::exists(mFolder.fPath() / "user" / "a.sacb"));
    EXPECT_FALSE(fs::exists(mFolder.fPath() / "user" / "deep" / "down" / "b.sacb"));
    EXPECT_TRUE(fs::is_directory(mFolder.fPath() / "user" / "deep")) << "folders stay";
    EXPECT_TRUE(fs::exists(mFolder.fPath() / "elsewhere" / "keep.txt")) << "a link is not followed";
    EXPECT_FALSE(fs::is_symlink(mFolder.fPath() / "user" / "link"))
        << "the link itself is a file of the folder";
}
} // namespace
} // namespace Gav
