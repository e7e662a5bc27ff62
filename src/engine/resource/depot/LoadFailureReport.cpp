#include "engine/resource/depot/LoadFailureReport.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/resource/depot/tResourceProvider.hpp"
#include "platform/file/FileSystem.hpp"

#include <mutex>
#include <string_view>
#include <unordered_map>

namespace Ekr
{
namespace
{
// What the file system says of a loose file that could not be read.
std::string fUnreadableReason(const tResource& resource)
{
    const tResourceProvider* provider = resource.fProvider();
    Platform::tFileInfo info;
    if (provider == nullptr || provider->fRoot().fEmpty() ||
        !Platform::fQueryFile(resource.fGetPath().fView(), info))
    {
        return "cannot be read";
    }
    if (!info.mIsRegular)
    {
        return "not a regular file";
    }
    return info.mSize == 0 ? "empty file" : "cannot be read";
}

// The files already named as refused, by full path, with the write time they had then.
struct tRefusedFiles
{
    std::mutex mLock;
    std::unordered_map<std::string, u64> mWriteTimes;
};

tRefusedFiles& fRefusedFiles()
{
    static tRefusedFiles files;
    return files;
}

// True the first time a file is refused in its present form.
bool fFirstRefusal(std::string_view path, u64 writeTime)
{
    tRefusedFiles& files = fRefusedFiles();
    const std::lock_guard<std::mutex> hold(files.mLock);
    const auto [entry, added] = files.mWriteTimes.try_emplace(std::string(path), writeTime);
    if (added)
    {
        return true;
    }
    if (entry->second == writeTime)
    {
        return false;
    }
    entry->second = writeTime;
    return true;
}
} // namespace

std::string fLoadFailureReason(const tResource* resource)
{
    if (resource == nullptr)
    {
        return "not found";
    }
    if (resource->fIsLoaded())
    {
        return {};
    }
    if (resource->fIsLoading())
    {
        return "still loading when the program was asked to stop";
    }
    switch (resource->fLoadFailure())
    {
        case tResource::eLoadFailure::cReadFailed:
            return fUnreadableReason(*resource);
        case tResource::eLoadFailure::cRefused:
            return "damaged or of another version (refused by its loader)";
        case tResource::eLoadFailure::cSubResourceFailed:
            return "a file it refers to did not load";
        case tResource::eLoadFailure::cNone:
            break;
    }
    return "not loaded";
}

bool fWarnUnlessLoaded(const tResource* resource, const tFilePathPtr& path, const char* consequence)
{
    if (resource != nullptr && resource->fIsLoaded())
    {
        return true;
    }
    const std::string reason = fLoadFailureReason(resource);
    fLogRaw(LOG_GROUP_RESOURCE, "WARNING: cannot load %s: %s%s%s\n", path.fCStr(), reason.c_str(),
            consequence != nullptr ? "; " : "", consequence != nullptr ? consequence : "");
    return false;
}

void fWarnRefusedFile(const tResource* resource, const char* kind, const char* why)
{
    const tFilePathPtr path = resource != nullptr ? resource->fGetPath() : tFilePathPtr();
    if (resource != nullptr && !fFirstRefusal(path.fView(), resource->fTimeStamp()))
    {
        return;
    }
    // Said whatever the log groups: the file's load fails, and with it whatever holds it.
    fLogRaw(LOG_GROUP_RESOURCE, "WARNING: %s file %s refused: %s\n", kind,
            resource != nullptr ? path.fCStr() : "(image)", why != nullptr ? why : "");
}
} // namespace Ekr
