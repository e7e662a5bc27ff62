// Debug switches of the engine's foundation that nothing reads yet: memory-dump details, log
// times, the scoped time profiler and thread timing. They are in the debug menu and take
// option-file values like any other.

#include "engine/base/devvars/tDevVar.hpp"

namespace Ekr::DebugDevVars
{
namespace
{
// The assert test command does nothing.
void fOnAssertTest(void*, tDevVarCallbackArgs&) {}

tDevVarBool gMemoryDumpTrailsRootFirst("Debug_Memory_DumpTrailsRootFirst", true);
tDevVarBool gMemoryDumpWithTrail("Debug_Memory_DumpWithTrail", false);
tDevVarBool gMemoryDumpWithCallstackSummaries("Debug_Memory_DumpWithCallstackSummaries", false);
tDevVarBool gMemoryDumpWithoutLeafs("Debug_Memory_DumpWithoutLeafs", false);
tDevVarU32 gLogShowTimes("Debug_Log_ShowTimes", 0, 0, 4294967295u, 0);
tDevVarCallback gAssertTest("Debug_Assert_Test", "Assert", {nullptr, &fOnAssertTest});
tDevVarBool gMemoryCheckForDoubleFrees("Debug_Memory_CheckForDoubleFrees", false);
tDevVarBool
    gPerformanceScopedTimeProfilerEnableMainThread("Debug_Performance_ScopedTimeProfiler_EnableMainThread",
                                                   false);
tDevVarBool
    gPerformanceScopedTimeProfilerEnableAllThreads("Debug_Performance_ScopedTimeProfiler_EnableAllThreads",
                                                   false);
tDevVarBool gPerformanceScopedTimeProfilerAll("Debug_Performance_ScopedTimeProfiler_All", false);
tDevVarFloat gPerformanceScopedTimeProfilerThreshholdMS("Debug_Performance_ScopedTimeProfiler_ThreshholdMS",
                                                        1000.0f, 0.0f, 1000.0f, 2);
tDevVarU32 gThreadsTimingLogLevel("Debug_Threads_TimingLogLevel", 0, 0, 2, 0);
} // namespace
} // namespace Ekr::DebugDevVars
