#pragma once

// Comparing two runs that should be identical. Frames compare by hash first; frames whose hashes
// differ are unpacked and walked event by event, and the first difference is described in a
// report with the last matching events and what follows. The call stack at which run A logged
// an offending event goes into a ".desync" file: the module list of this process (so that the
// addresses can be named on another machine), then the address count and the return addresses
// as native 64-bit words, most recent first. Sync files compare whole, equal or not.

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/sync/tSyncFrame.hpp"

#include <string>
#include <vector>

namespace Ekr
{
class tSyncReader;

// True when the frames are equal; otherwise the report says why. A null folder writes no
// desync file; the report is set only when the result is false.
bool fCompareSyncFrames(const tSyncFrame& a, const tSyncFrame& b, std::string& report,
                        const tFilePathPtr& desyncFolder);
// A frame closed now (its streams kept) against the body of the same frame read from a sync file
// (tSyncReader::fReadFrame): the body is packed and hashed as the recorder does its own frames,
// then compared as two frames are; the closed frame is run A.
bool fCompareWithRecordedFrame(const tSyncFrame& live, const std::vector<u8>& recordedBody,
                               std::string& report, const tFilePathPtr& desyncFolder);
// True when both files open and hold equal events in equal number.
bool fCompareSyncFiles(const tFilePathPtr& a, const tFilePathPtr& b);
// One desync file for the reader's current event, named title_stamp_index.desync; the index is
// raised past names already taken. Nothing for a null folder or a file that cannot be made.
void fWriteDesyncStack(const tFilePathPtr& folder, const tSyncReader& reader, u64 stamp, u32 index);
} // namespace Ekr
