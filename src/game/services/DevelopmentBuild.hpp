#pragma once

#include "platform/kernel/Environment.hpp"

namespace Gav
{
// True in development programs, whose cheats and debug switches act; the shipped program turns
// it off in its main (Platform::fSetDevelopmentBuild), so option files cannot turn them on there.
inline bool fDevelopmentBuild() noexcept
{
    return Platform::fDevelopmentBuild();
}
} // namespace Gav
