#pragma once

#include "platform/kernel/Environment.hpp"

namespace Gav
{
// True in development programs, whose cheats and debug switches act. The answer is fixed when the
// program is linked (Platform::fDevelopmentBuild): the shipped program's is false, so option files
// cannot turn them on there.
inline bool fDevelopmentBuild() noexcept
{
    return Platform::fDevelopmentBuild();
}
} // namespace Gav
