/*
 * Runs the tool environment against a temporary settings store and a temporary folder, so nothing
 * here depends on the user's own setup. The fixture maps that folder as the drive "x:", which lets
 * a test name a file as an engine path such as "X:\Proj\Res" and look at the same file through
 * std::filesystem. Tests put variables into the store, directly or through the setters, and then
 * check the folders, path forms, variables and started programs that follow from them.
 */
#include "engine/base/devtools/ToolEnvironment.hpp"

#include "engine/base/files/FileSystem.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/base/os/OsUtil.hpp"
#include "engine/base/os/tTempSettingsStore_test.hpp"
#include "platform/kernel/Environment.hpp"
#include "support/FakePrograms.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace Ekr
{
namespace
{
// An empty store, and files below a fresh folder that is also the drive "x:".
class ToolEnvironmentTest : public ::testing::Test
{
protected:
    // The members are constructed before this body runs, so the folder exists by the time the
    // drive is mapped to it.
    ToolEnvironmentTest() { Platform::fSetDriveFolder('x', mFiles.mFolder); }
    ~ToolEnvironmentTest() override
    {
        // The drive mapping and the read switch belong to the process, not to the fixture, and
        // would leak into the next test. This body runs before mFiles is destroyed, so the drive
        // is let go while its folder still exists.
        Platform::fSetDriveFolder('x', "");
        ToolEnvironment::fSetReadProcessEnvironment(false);
    }

    // Reads back what a function under test has stored. The result of the read is dropped, so an
    // unset variable shows up as an empty string.
    static std::string fUserVariable(const char* name, u32 kind = ENVIRONMENT_USER)
    {
        std::string value;
        OsUtil::fGetEnvironmentVariable(name, value, kind);
        return value;
    }

    tTempSettingsStore mStore;
    tTempFolder mFiles;
};

TEST_F(ToolEnvironmentTest, WithoutTheEngineVariableOnlyTheDataPathIsLeft)
{
    EXPECT_TRUE(ToolEnvironment::fEnginePath().fEmpty());
    EXPECT_TRUE(ToolEnvironment::fEngineBinPath().fEmpty());
    EXPECT_TRUE(ToolEnvironment::fEngineTmpPath().fEmpty());
    EXPECT_EQ(ToolEnvironment::fEngineDataPath(), tFilePathPtr("Data"));
    // Path comparison takes no account of the case given: "Fonts.xml" joined to "Data" equals a
    // path written in lower case.
    EXPECT_EQ(ToolEnvironment::fEngineDataFile("Fonts.xml"), tFilePathPtr("data\\fonts.xml"));
    // With no engine path this must do nothing, and the folder behind "x:" shows that it stayed
    // empty.
    ToolEnvironment::fCreateEngineFolders();
    EXPECT_TRUE(std::filesystem::is_empty(mFiles.mFolder));
    EXPECT_EQ(ToolEnvironment::fGameDataRoot("/d/proj", '/'), "/d/proj/game/pcdx11");
    // The path overload copes with a root that already ends in a separator: "X:\Proj\" gets no
    // second one before "game".
    EXPECT_EQ(ToolEnvironment::fGameDataRoot(tFilePathPtr("X:\\Proj\\")),
              tFilePathPtr("x:\\proj\\game\\pcdx11"));
}

TEST_F(ToolEnvironmentTest, HostFoldersFromTheStoreBecomeDrivesAndGoBackUnchanged)
{
    // A folder in the host's own form, with forward slashes and capitals, which does not exist
    // yet.
    const std::string engine = mFiles.mFolder + "/Studio/Engine";
    ASSERT_TRUE(OsUtil::fSetEnvironmentVariable("DidOvezed", engine.c_str(), ENVIRONMENT_USER));
    const tFilePathPtr enginePath = ToolEnvironment::fEnginePath();
    // The whole host folder becomes the root of a drive, so the path is just a letter and a colon.
    // This must be an ASSERT, because the next line indexes the second character.
    ASSERT_EQ(enginePath.fLength(), 2u) << enginePath.fView();
    EXPECT_EQ(enginePath.fView()[1], ':');

    ToolEnvironment::fCreateEngineFolders();
    // The engine path joins the names in lower case, so the folders appear on disk as "bin" and
    // "tmp".
    EXPECT_TRUE(std::filesystem::is_directory(engine + "/bin"));
    EXPECT_TRUE(std::filesystem::is_directory(engine + "/tmp"));

    // Written back, the folder keeps the case it has on disk.
    Platform::fClearSettingChanges();
    ToolEnvironment::fWriteEngineEnvironment(enginePath);
    EXPECT_EQ(fUserVariable("DidOvezed"), engine);
    EXPECT_EQ(fUserVariable("MAYA_PLUG_IN_PATH"), engine + "/bin");
    EXPECT_EQ(fUserVariable("XBMLANGPATH"), engine + "/bin/mayascripts/icons");
    // The reference to the engine variable is stored and read back as text, not expanded to the
    // folder.
    EXPECT_EQ(fUserVariable("XEDK"), "%DidOvezed%\\Src\\External\\Microsoft Xbox 360 SDK");
    EXPECT_EQ(fUserVariable("EkrPath"), engine + "/bin;" + engine + "/bin/external/maya;");
    // Several variables were written since the changes were cleared, yet a single announcement is
    // expected.
    EXPECT_EQ(Platform::fSettingChanges(), std::vector<std::string>{"Environment"}) << "one broadcast";

    // The switch reads the process's own environment.
    ::setenv("DidOvezed", "X:\\Elsewhere", 1);
    // The process variable differs from the stored one, so the result shows which of the two was
    // read. The fixture's destructor turns the switch off again.
    ToolEnvironment::fSetReadProcessEnvironment(true);
    EXPECT_EQ(ToolEnvironment::fEnginePath(), tFilePathPtr("x:\\elsewhere"));
    ::unsetenv("DidOvezed");
}

// Two writes in a row show that the second finds the reference already in "Path" and adds no
// other.
TEST_F(ToolEnvironmentTest, ThePathGetsTheEngineReferenceOnce)
{
    ASSERT_TRUE(OsUtil::fSetEnvironmentVariable("Path", "C:\\Tools;%SystemRoot%", ENVIRONMENT_USER));
    ToolEnvironment::fWriteEngineEnvironment(tFilePathPtr("X:\\Engine"));
    ToolEnvironment::fWriteEngineEnvironment(tFilePathPtr("X:\\Engine"));
    // The new reference goes to the front, and the entry "%SystemRoot%" that was there before
    // stays unexpanded.
    EXPECT_EQ(fUserVariable("Path"), "%EkrPath%;C:\\Tools;%SystemRoot%");
    // Unlike a drive made for a host folder, "x:" was mapped by the fixture, and its paths go into
    // the store as engine paths in lower case.
    EXPECT_EQ(fUserVariable("DidOvezed"), "x:\\engine");
    EXPECT_EQ(fUserVariable("EkrPath"), "x:\\engine\\bin;x:\\engine\\bin\\external\\maya;");
    std::string real;
    EXPECT_FALSE(Platform::fEnvironmentVariable("EkrPath", real)) << "the real environment is untouched";
}

TEST_F(ToolEnvironmentTest, PathsRelativeToResAndGameAndTheirChecks)
{
    // The project lies on "x:", so the two files written below through mFiles are the ones the
    // checks look for. They have capitals on disk while the paths are lower case, and are still
    // found.
    ToolEnvironment::fSetCurrentProject("Proj", tFilePathPtr("X:\\Proj"));
    EXPECT_EQ(ToolEnvironment::fCurrentProjectName(), "Proj");
    EXPECT_EQ(ToolEnvironment::fProjectResPath(), tFilePathPtr("x:\\proj\\res"));
    EXPECT_EQ(ToolEnvironment::fProjectFilePath(), tFilePathPtr("x:\\proj\\res\\project.xml"));
    EXPECT_EQ(ToolEnvironment::fProjectPlatformPath(cPlatformIos), tFilePathPtr("x:\\proj\\game\\ios"));
    mFiles.fWriteRaw("Proj/Res/Levels/a.lvl", "level");
    mFiles.fWriteRaw("Proj/Game/pcdx11/a.lvlb", "compiled");

    // One path with the results expected from both forms of fResRelativePath and from the check
    // that wants the relative form.
    struct tCase
    {
        const char* mPath;
        const char* mRelative;       // emptyWhenOutside off
        const char* mRelativeInside; // emptyWhenOutside on
        const char* mChecked;        // fCheckResPath, wantRelative on
        const char* mError;
    };
    // The cases cover a file that exists, the res folder itself, a path outside it, a file that is
    // missing, a folder whose name merely starts with "res", and no path at all. The missing
    // "b.lvl" still has a relative form, since converting a path does not look at the disk; only
    // the check does.
    const tCase cases[] = {
        {"X:\\Proj\\Res\\Levels\\a.lvl", "levels\\a.lvl", "levels\\a.lvl", "levels\\a.lvl", ""},
        {"X:\\Proj\\res", "", "", "", "File is not relative to res folder"},
        {"X:\\Proj\\Other\\a.lvl", "x:\\proj\\other\\a.lvl", "", "", "File is not relative to res folder"},
        {"X:\\Proj\\Res\\Levels\\b.lvl", "levels\\b.lvl", "levels\\b.lvl", "",
         "File does not exist or isn't under current project"},
        {"X:\\Proj\\Resources\\a.lvl", "x:\\proj\\resources\\a.lvl", "", "",
         "File is not relative to res folder"},
        {"", "", "", "", "File not specified"},
    };
    for (const tCase& c : cases)
    {
        const tFilePathPtr path(c.mPath);
        EXPECT_EQ(ToolEnvironment::fResRelativePath(path, false).fView(), c.mRelative) << c.mPath;
        EXPECT_EQ(ToolEnvironment::fResRelativePath(path, true).fView(), c.mRelativeInside) << c.mPath;
        std::string error;
        EXPECT_EQ(ToolEnvironment::fCheckResPath(path, &error, true).fView(), c.mChecked) << c.mPath;
        EXPECT_EQ(error, c.mError) << c.mPath;
    }
    std::string error;
    EXPECT_EQ(ToolEnvironment::fCheckResPath(tFilePathPtr("X:\\Proj\\Res\\Levels\\a.lvl"), &error, false),
              tFilePathPtr("x:\\proj\\res\\levels\\a.lvl"));
    // The part after the first res folder counts, not the root before it: "levels\a.lvl" is taken
    // from another drive and put below the current project.
    EXPECT_EQ(ToolEnvironment::fResAbsolutePath(tFilePathPtr("Y:\\Old\\Res\\Levels\\a.lvl")),
              tFilePathPtr("x:\\proj\\res\\levels\\a.lvl"));
    // The platform sets the separator of the result, hence the forward slash for iOS.
    EXPECT_EQ(
        ToolEnvironment::fResRelativePath(tFilePathPtr("x:\\proj\\res\\levels\\a.lvl"), true, cPlatformIos)
            .fView(),
        "levels/a.lvl");

    EXPECT_EQ(ToolEnvironment::fCheckGamePath(tFilePathPtr("X:\\Proj\\Game\\PCDX11\\a.lvlb"), cPlatformPcDx11,
                                              &error, true),
              tFilePathPtr("a.lvlb"));
    // The path lies in a game folder, but in that of iOS while the PC's is asked for, so it counts
    // as outside.
    EXPECT_TRUE(ToolEnvironment::fCheckGamePath(tFilePathPtr("X:\\Proj\\Game\\ios\\a.lvlb"), cPlatformPcDx11,
                                                &error, true)
                    .fEmpty());
    EXPECT_EQ(error, "File is not relative to game folder");
    // Just the PC's folder holds this file; the folders without it must not make the call fail.
    ToolEnvironment::fDeleteFromAllPlatforms(tFilePathPtr("a.lvlb"));
    EXPECT_FALSE(std::filesystem::exists(mFiles.mFolder + "/Proj/Game/pcdx11/a.lvlb"));

    // The mark counts at the start of a part, whether in the middle of the path (".svn") or at its
    // end ("~tmp"). The full stop inside "b.c" hides nothing.
    for (const auto& [path, hidden, underscore] : {std::tuple{"a\\.svn\\b", true, false},
                                                   {"a\\~tmp", true, false},
                                                   {"a\\_old\\b", false, true},
                                                   {"a\\b.c", false, false}})
    {
        EXPECT_EQ(ToolEnvironment::fIsHiddenPath(tFilePathPtr(path)), hidden) << path;
        EXPECT_EQ(ToolEnvironment::fIsUnderscorePath(tFilePathPtr(path)), underscore) << path;
    }
}

TEST_F(ToolEnvironmentTest, TemporaryFilesAndTheDefaultWorkspace)
{
    ASSERT_TRUE(OsUtil::fSetEnvironmentVariable("DidOvezed", "X:\\Engine", ENVIRONMENT_USER));
    // The extension with and without its full stop must give the same path, so one result is
    // compared with the other.
    const tFilePathPtr withDot = ToolEnvironment::fMakeTempFilePath(".txt", tFilePathPtr("Sub"), "Name");
    EXPECT_EQ(ToolEnvironment::fMakeTempFilePath("txt", tFilePathPtr("Sub"), "Name"), withDot);
    EXPECT_EQ(withDot, tFilePathPtr("x:\\engine\\tmp\\sub\\name.txt"));
    EXPECT_TRUE(std::filesystem::is_directory(mFiles.mFolder + "/engine/tmp/sub"));
    const std::string generated(ToolEnvironment::fMakeTempFilePath(nullptr, tFilePathPtr(), nullptr).fView());
    EXPECT_TRUE(generated.starts_with("x:\\engine\\tmp\\")) << generated;
    // Two underscores join the three generated parts; the folder names before them contain none.
    EXPECT_EQ(std::count(generated.begin(), generated.end(), '_'), 2) << generated;

    Platform::fClearSettingChanges();
    // The workspace name needs the user, and the fresh store has no "P4USER" yet.
    ToolEnvironment::fSetDefaultPerforceClient("Main");
    EXPECT_EQ(fUserVariable("P4CLIENT", ENVIRONMENT_PERFORCE), "") << "no user, no workspace";
    ASSERT_TRUE(OsUtil::fSetEnvironmentVariable("P4USER", "JDoe", ENVIRONMENT_PERFORCE));
    ToolEnvironment::fSetDefaultPerforceClient("Main");
    EXPECT_EQ(fUserVariable("P4CLIENT", ENVIRONMENT_PERFORCE), "jdoe_main");
    // The source-control settings are not environment variables, so writing them announces no
    // change.
    EXPECT_TRUE(Platform::fSettingChanges().empty());
}

TEST_F(ToolEnvironmentTest, ToolsGetEachArgumentWhole)
{
    TestSupport::tFakePrograms programs;
    std::filesystem::create_directory(programs.mFolder + "/Bin");
    programs.fAddLogging("Bin/GameLauncher.exe");
    programs.fAddLogging("Bin/EkrScript.exe");
    ASSERT_TRUE(OsUtil::fSetEnvironmentVariable("DidOvezed", programs.mFolder.c_str(), ENVIRONMENT_USER));

    // The options hold quotes, a blank and a semicolon. They must arrive as a single argument,
    // neither split nor run by a shell.
    EXPECT_TRUE(ToolEnvironment::fLaunchGame(cPlatformPcDx11, "-level \"a b\"; rm x"));
    // The launcher does not wait for the tool, so the test has to wait until the five arguments
    // are in the log.
    EXPECT_EQ(programs.fAwaitLog("Bin/GameLauncher.exe", 5),
              "[-min]\n[-platform]\n[pcdx11]\n[-options]\n[-level \"a b\"; rm x]\n");
    const std::string arguments[] = {"my script.nut"};
    EXPECT_TRUE(ToolEnvironment::fLaunchScriptTool(arguments));
    // The first logged argument is the tool's own path, given in host form.
    EXPECT_EQ(programs.fAwaitLog("Bin/EkrScript.exe", 2),
              "[" + programs.mFolder + "/Bin/EkrScript.exe]\n[my script.nut]\n");
    EXPECT_FALSE(ToolEnvironment::fLaunchEditor(arguments)) << "no editor there";
}
} // namespace
} // namespace Ekr
