#pragma once

// The development command that records every live allocation of the two memory providers:
// into a dump file numbered in "c:\memoryDump", into a caller's byte buffer, or, when only
// logging, into the log as each provider's summary.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"

namespace Ekr
{
struct tMemoryDumpRequest
{
    const char* mLabel = "";
    bool mJustLog = false;
    // When set, the dump's bytes are appended here and no file is written.
    tGrowableArray<u8>* mOutput = nullptr;
};

// False when a dump file could not be written.
bool fMemoryDump(const tMemoryDumpRequest& request);
} // namespace Ekr
