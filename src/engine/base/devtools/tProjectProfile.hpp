#pragma once

// A named project profile of the studio's tools: which engine and project folders, workspace,
// source-control server and deploy and pull targets belong together. Profiles are kept in the
// user's settings store under "Software\Quorvel\ProjectProfiles": its default value lists the
// names, each followed by ";", and each profile has a key of its name holding its values.
// Applying one writes the tool environment for it.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"

#include <string>

namespace Ekr
{
class tProjectProfile
{
public:
    static constexpr const char* cProfilesKey = "Software\\Quorvel\\ProjectProfiles";

    // The profiles the store lists, in its order, each loaded.
    static void fLoadAll(tGrowableArray<tProjectProfile>& profiles);
    // Writes the list of names and every profile. A profile whose name is empty or holds ";" or
    // "\" cannot be listed and is left out.
    static void fSaveAll(const tGrowableArray<tProjectProfile>& profiles);

    // Reads the profile's values by its name. A missing value reads as empty, a missing
    // "DeployTo" as the profile's name and a missing "PullFrom" as the share of its build
    // machine; the profile is active unless "ActiveProfile" reads "0".
    void fLoad();
    void fSave() const;
    // Writes the tool environment: the engine's variables, the current project and its name,
    // the deploy and pull targets, the workspace (the override, or the user's default one for
    // this profile) and the server when one is given.
    void fApply() const;
    // "*" when active, the name, then the engine and project folders.
    std::string fToString() const;

    // Whether the name can stand in the list of names and name a key.
    static bool fIsValidName(const std::string& name) noexcept;

    u32 mIsActive = 0;
    u32 mSyncChangelist = 0;
    std::string mName;
    std::string mWorkspaceOverride;
    std::string mDeployTo;
    std::string mPullFrom;
    std::string mPerforcePort;
    tFilePathPtr mEnginePath;
    tFilePathPtr mProjectPath;
};
} // namespace Ekr
