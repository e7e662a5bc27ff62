/*
 * Tests project profiles through a temporary settings store: one test saves, lists and reloads
 * them, the other applies one and reads the tool environment back. Both compare what arrives in
 * the store or the reloaded profile with the values set, including the defaults for those left
 * empty.
 */
#include "engine/base/devtools/tProjectProfile.hpp"

#include "engine/base/devtools/ToolEnvironment.hpp"
#include "engine/base/os/OsUtil.hpp"
#include "engine/base/os/tTempSettingsStore_test.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace Ekr
{
namespace
{
// An unset variable comes back as an empty string, as the result of the read is dropped.
std::string fVariable(const char* name, u32 kind)
{
    std::string value;
    OsUtil::fGetEnvironmentVariable(name, value, kind);
    return value;
}

TEST(ProjectProfile, SavedProfilesLoadBackWithTheirDefaults)
{
    tTempSettingsStore store;
    tGrowableArray<tProjectProfile> profiles;
    // Three profiles: one with nearly everything set, one with just a name, and one whose name
    // cannot be listed.
    profiles.fSetCount(3);
    profiles[0].mName = "Main";
    profiles[0].mIsActive = 1;
    // Both switches are set away from their initial 0, so a value that was not saved would show.
    profiles[0].mSyncChangelist = 1;
    profiles[0].mWorkspaceOverride = "ws_main";
    profiles[0].mPerforcePort = "ssl:perforce:1666";
    profiles[0].mPullFrom = "\\\\builds\\main";
    profiles[0].mEnginePath = tFilePathPtr("X:\\Engine");
    // A host folder takes one of a few drives for the life of the process: every run of the test
    // (a repeated run in one process) names the folder of the first.
    static const std::string sProjectFolder = store.mFolder + "/Proj Main";
    profiles[0].mProjectPath = tFilePathPtr(Platform::fHostFolderAsEnginePath(sProjectFolder));
    profiles[1].mName = "Demo";
    profiles[2].mName = "Bad;Name";
    tProjectProfile::fSaveAll(profiles);

    std::string names;
    // The list is read straight from the key's default value, so the text itself is checked and
    // not only what fLoadAll makes of it.
    const tRegKey key = OsUtil::fRegCurrentUserKey(tProjectProfile::cProfilesKey, nullptr);
    EXPECT_TRUE(OsUtil::fRegReadString(key, names, nullptr));
    OsUtil::fRegCloseKey(key);
    EXPECT_EQ(names, "Main;Demo;") << "a name that would break the list is left out";

    tGrowableArray<tProjectProfile> loaded;
    // More entries than the store lists, to show that loading shrinks the array to the two valid
    // profiles.
    loaded.fSetCount(5);
    tProjectProfile::fLoadAll(loaded);
    ASSERT_EQ(loaded.fCount(), 2u);
    const tProjectProfile& main = loaded[0];
    EXPECT_EQ(main.mName, "Main");
    EXPECT_EQ(main.mIsActive, 1u);
    EXPECT_EQ(main.mSyncChangelist, 1u);
    EXPECT_EQ(main.mWorkspaceOverride, "ws_main");
    EXPECT_EQ(main.mPerforcePort, "ssl:perforce:1666");
    EXPECT_EQ(main.mDeployTo, "Main") << "an empty deploy target is the profile's name";
    EXPECT_EQ(main.mPullFrom, "\\\\builds\\main");
    EXPECT_EQ(main.mEnginePath, tFilePathPtr("x:\\engine"));
    EXPECT_EQ(main.mProjectPath, profiles[0].mProjectPath);
    // The project folder prints as the host folder, with its capitals and blank, although the
    // profile holds it as a path on a drive.
    EXPECT_EQ(main.fToString(), "*Main   [ Engine: x:\\engine ] [ Project: " + sProjectFolder + " ]");

    const tProjectProfile& demo = loaded[1];
    // "Demo" was saved with its initial 0, written as "0". That is not the same as a missing
    // value, which would load as active.
    EXPECT_EQ(demo.mIsActive, 0u);
    EXPECT_EQ(demo.mSyncChangelist, 0u);
    EXPECT_EQ(demo.mDeployTo, "Demo");
    EXPECT_TRUE(demo.mPullFrom.ends_with("\\Project\\Builds\\")) << demo.mPullFrom;
    // With no engine folder set, the text between the label and the bracket is empty.
    EXPECT_TRUE(demo.fToString().starts_with("Demo   [ Engine:  ] [ Project:"));

    // Written by hand: a missing "ActiveProfile" is active.
    const tRegKey written = OsUtil::fRegCurrentUserKey("ByHand", tProjectProfile::cProfilesKey);
    OsUtil::fRegWriteString(written, "1", "SyncChangelist");
    OsUtil::fRegCloseKey(written);
    tProjectProfile byHand;
    // fLoad needs just the name and the key; the profile does not have to be in the list.
    byHand.mName = "ByHand";
    byHand.fLoad();
    EXPECT_EQ(byHand.mIsActive, 1u);
    EXPECT_EQ(byHand.mSyncChangelist, 1u);
}

TEST(ProjectProfile, ApplyingWritesTheToolEnvironment)
{
    tTempSettingsStore store;
    // The user is needed for the default workspace name, and the old port shows later whether it
    // was overwritten.
    ASSERT_TRUE(OsUtil::fSetEnvironmentVariable("P4USER", "JDoe", ENVIRONMENT_PERFORCE));
    ASSERT_TRUE(OsUtil::fSetEnvironmentVariable("P4PORT", "old:1666", ENVIRONMENT_PERFORCE));
    tProjectProfile profile;
    profile.mName = "Main";
    profile.mDeployTo = "Deploy";
    profile.mPullFrom = "Pull";
    profile.mEnginePath = tFilePathPtr("X:\\Engine");
    profile.mProjectPath = tFilePathPtr("X:\\Proj");
    // The first run has neither an override nor a port, so it takes the default workspace and
    // leaves the server alone.
    profile.fApply();

    EXPECT_EQ(ToolEnvironment::fEnginePath(), tFilePathPtr("x:\\engine"));
    EXPECT_EQ(ToolEnvironment::fCurrentProjectPath(), tFilePathPtr("x:\\proj"));
    EXPECT_EQ(ToolEnvironment::fCurrentProjectName(), "Main");
    EXPECT_EQ(ToolEnvironment::fDeployTo(), "Deploy");
    EXPECT_EQ(ToolEnvironment::fPullFrom(), "Pull");
    EXPECT_EQ(fVariable("P4CLIENT", ENVIRONMENT_PERFORCE), "jdoe_main");
    EXPECT_EQ(fVariable("P4PORT", ENVIRONMENT_PERFORCE), "old:1666") << "no server given, none changed";

    // Applying the same profile again takes the other branch of both choices and replaces the
    // values of the first run.
    profile.mWorkspaceOverride = "Override";
    profile.mPerforcePort = "new:1666";
    profile.fApply();
    EXPECT_EQ(fVariable("P4CLIENT", ENVIRONMENT_PERFORCE), "Override");
    EXPECT_EQ(fVariable("P4PORT", ENVIRONMENT_PERFORCE), "new:1666");
}
} // namespace
} // namespace Ekr
