/*
 * Loads and saves project profiles in the user's settings store and applies one to the tool
 * environment. The list of names and the values of each profile are stored apart: fLoadAll reads
 * the list and then has each profile read its own key, and fSaveAll does the same in writing.
 * Folders are held as engine paths in memory and as host folders in the store, converted on the
 * way in and out. The order of calls for a single profile is to set mName first, because fLoad and
 * fSave find the key by it.
 */
#include "engine/base/devtools/tProjectProfile.hpp"

#include "engine/base/devtools/ToolEnvironment.hpp"
#include "engine/base/os/OsUtil.hpp"
#include "engine/base/text/StringUtil.hpp"
#include "platform/file/FileSystem.hpp"

namespace Ekr
{
namespace
{
// The result of the read is dropped, so a missing value comes back as an empty string; the
// defaults in fLoad build on that.
std::string fReadText(tRegKey key, const char* name)
{
    std::string text;
    OsUtil::fRegReadString(key, text, name);
    return text;
}

tFilePathPtr fReadFolder(tRegKey key, const char* name)
{
    return tFilePathPtr(Platform::fHostFolderAsEnginePath(fReadText(key, name)));
}

// The counterpart of fReadFolder, used for saving and for display.
std::string fFolderText(const tFilePathPtr& path)
{
    return Platform::fEnginePathAsHostFolder(path.fView());
}

// The share on the profile's build machine that builds are pulled from.
std::string fDefaultPullFrom(const std::string& name)
{
    // For the profile "Main" this gives "\\Main-build\Main\Project\Builds\".
    return "\\\\" + name + "-build\\" + name + "\\Project\\Builds\\";
}
} // namespace

bool tProjectProfile::fIsValidName(const std::string& name) noexcept
{
    // A ";" would split the name in two when the list is read, and a "\" would make the key a path
    // of nested keys.
    return !name.empty() && name.find_first_of(";\\") == std::string::npos;
}

void tProjectProfile::fLoadAll(tGrowableArray<tProjectProfile>& profiles)
{
    const tRegKey key = OsUtil::fRegCurrentUserKey(cProfilesKey, nullptr);
    tStringArray names;
    // The null name reads the key's default value, which holds the list, such as "Main;Demo;".
    StringUtil::fSplit(names, fReadText(key, nullptr).c_str(), ";", false, false);
    OsUtil::fRegCloseKey(key);
    profiles.fSetCount(names.fCount());
    for (u32 i = 0; i < names.fCount(); ++i)
    {
        // The caller's array may hold old profiles. Without the reset, one whose name is not valid
        // would keep their values, as fLoad returns before it reads anything.
        profiles[i] = tProjectProfile();
        profiles[i].mName = names[i];
        profiles[i].fLoad();
    }
}

void tProjectProfile::fSaveAll(const tGrowableArray<tProjectProfile>& profiles)
{
    std::string names;
    for (u32 i = 0; i < profiles.fCount(); ++i)
    {
        // fSave makes the same test, so a name left out of the list gets no key either.
        if (fIsValidName(profiles[i].mName))
        {
            names += profiles[i].mName + ";";
        }
    }
    const tRegKey key = OsUtil::fRegCurrentUserKey(cProfilesKey, nullptr);
    OsUtil::fRegWriteString(key, names, nullptr);
    OsUtil::fRegCloseKey(key);
    for (u32 i = 0; i < profiles.fCount(); ++i)
    {
        profiles[i].fSave();
    }
}

void tProjectProfile::fLoad()
{
    if (!fIsValidName(mName))
    {
        return;
    }
    const tRegKey key = OsUtil::fRegCurrentUserKey(mName.c_str(), cProfilesKey);
    mWorkspaceOverride = fReadText(key, "WorkSpaceOverride");
    mEnginePath = fReadFolder(key, "EnginePath");
    mProjectPath = fReadFolder(key, "ProjectPath");
    mDeployTo = fReadText(key, "DeployTo");
    mPullFrom = fReadText(key, "PullFrom");
    mPerforcePort = fReadText(key, "PerforcePort");
    // Empty and missing are treated alike: a profile saved with no deploy target comes back with
    // its own name as the target.
    if (mDeployTo.empty())
    {
        mDeployTo = mName;
    }
    if (mPullFrom.empty())
    {
        mPullFrom = fDefaultPullFrom(mName);
    }
    // The two switches default in opposite ways. A missing value reads as empty, which is not "0",
    // so the profile is active; it is not "1" either, so the sync is off.
    mIsActive = fReadText(key, "ActiveProfile") == "0" ? 0 : 1;
    mSyncChangelist = fReadText(key, "SyncChangelist") == "1" ? 1 : 0;
    OsUtil::fRegCloseKey(key);
}

void tProjectProfile::fSave() const
{
    if (!fIsValidName(mName))
    {
        return;
    }
    const tRegKey key = OsUtil::fRegCurrentUserKey(mName.c_str(), cProfilesKey);
    OsUtil::fRegWriteString(key, mWorkspaceOverride, "WorkSpaceOverride");
    OsUtil::fRegWriteString(key, fFolderText(mEnginePath), "EnginePath");
    OsUtil::fRegWriteString(key, fFolderText(mProjectPath), "ProjectPath");
    OsUtil::fRegWriteString(key, mDeployTo, "DeployTo");
    OsUtil::fRegWriteString(key, mPullFrom, "PullFrom");
    OsUtil::fRegWriteString(key, mPerforcePort, "PerforcePort");
    OsUtil::fRegWriteString(key, mIsActive != 0 ? "1" : "0", "ActiveProfile");
    OsUtil::fRegWriteString(key, mSyncChangelist != 0 ? "1" : "0", "SyncChangelist");
    OsUtil::fRegCloseKey(key);
}

void tProjectProfile::fApply() const
{
    ToolEnvironment::fWriteEngineEnvironment(mEnginePath);
    ToolEnvironment::fSetCurrentProject(mName.c_str(), mProjectPath);
    ToolEnvironment::fSetDeployTo(mDeployTo.c_str());
    ToolEnvironment::fSetPullFrom(mPullFrom.c_str());
    if (!mWorkspaceOverride.empty())
    {
        ToolEnvironment::fSetPerforceClient(mWorkspaceOverride.c_str());
    }
    else
    {
        // The default workspace is built from the stored Perforce user and this name; with no user
        // stored, the workspace stays as it was.
        ToolEnvironment::fSetDefaultPerforceClient(mName.c_str());
    }
    // An empty port means that the profile names no server, so the one already set is kept.
    if (!mPerforcePort.empty())
    {
        ToolEnvironment::fSetPerforcePort(mPerforcePort.c_str());
    }
}

std::string tProjectProfile::fToString() const
{
    return std::string(mIsActive != 0 ? "*" : "") + mName + "   [ Engine: " + fFolderText(mEnginePath) +
           " ] [ Project: " + fFolderText(mProjectPath) + " ]";
}
} // namespace Ekr
