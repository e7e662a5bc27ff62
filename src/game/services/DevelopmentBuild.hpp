#pragma once

namespace Gav
{
// True in development builds, whose cheats and debug switches act; the shipped program is built
// without them (GAV_DEVELOPMENT_BUILD off), so option files cannot turn them on there.
#ifdef GAV_DEVELOPMENT_BUILD
inline constexpr bool cDevelopmentBuild = true;
#else
inline constexpr bool cDevelopmentBuild = false;
#endif
} // namespace Gav
