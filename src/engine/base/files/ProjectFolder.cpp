#include "engine/base/files/ProjectFolder.hpp"

#include "platform/kernel/Environment.hpp"

#include <string>

namespace Ekr
{
tFilePathPtr fProjectResourceFolder()
{
    std::string project;
    Platform::fEnvironmentVariable("EkrCurrentProject", project);
    return tFilePathPtr::fConstructPath(tFilePathPtr(project), tFilePathPtr("Res"));
}
} // namespace Ekr
