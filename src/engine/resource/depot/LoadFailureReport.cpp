#include "engine/resource/depot/LoadFailureReport.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/resource/depot/tResourceProvider.hpp"
#include "platform/file/FileSystem.hpp"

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
} // namespace Ekr
