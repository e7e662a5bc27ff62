/*
 * Works out where saves live and creates that folder, from one title shared by the whole process.
 * A mutex guards the title and the cached folder. fSaveFilePath fills the cache when it is empty
 * and fSetSaveTitle clears it, whereas fSaveFolder builds the path anew on each call.
 */
#include "engine/resource/save/SaveFolder.hpp"

#include "engine/base/files/FileSystem.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"
#include "platform/file/FileSystem.hpp"

#include <mutex>

namespace Ekr
{
namespace
{
// The save thread asks for paths while the game may set the title.
struct tSaveFolderState
{
    std::mutex mLock;
    tFilePathPtr mTitle;
    tFilePathPtr mFolder;
};

tSaveFolderState& fState()
{
    static tNeverDestroyed<tSaveFolderState> state;
    return state.fGet();
}

tFilePathPtr fBuildSaveFolder(const tFilePathPtr& title)
{
    const tFilePathPtr used = title.fEmpty() ? tFilePathPtr("Unknown Quorvel Title") : title;
    const tFilePathPtr folder = tFilePathPtr::fConstructPath(tFilePathPtr(Platform::cRoamingAppDataPath),
                                                             used, tFilePathPtr("saves"));
    FileSystem::fCreateDirectories(folder);
    return folder;
}
} // namespace

void fSetSaveTitle(const tFilePathPtr& title)
{
    tSaveFolderState& state = fState();
    std::lock_guard lock(state.mLock);
    state.mTitle = title;
    // Clearing the folder under the same lock as the title keeps fSaveFilePath from joining a name
    // to the old title's folder.
    state.mFolder = tFilePathPtr();
}

tFilePathPtr fSaveFolder()
{
    tSaveFolderState& state = fState();
    tFilePathPtr title;
    {
        std::lock_guard lock(state.mLock);
        // Only the copy needs the lock; the directories are then created without holding up other
        // callers.
        title = state.mTitle;
    }
    return fBuildSaveFolder(title);
}

tFilePathPtr fSaveFilePath(const tFilePathPtr& name)
{
    tSaveFolderState& state = fState();
    std::lock_guard lock(state.mLock);
    if (state.mFolder.fNull())
    {
        // A cached folder is not created again if it is deleted later;
        // tSaveGameWriteRequest::fWrite creates the parent directory itself.
        state.mFolder = fBuildSaveFolder(state.mTitle);
    }
    return tFilePathPtr::fConstructPath(state.mFolder, name);
}
} // namespace Ekr
