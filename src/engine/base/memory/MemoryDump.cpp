#include "engine/base/memory/MemoryDump.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/files/FileSystem.hpp"
#include "engine/base/files/tBinaryStream.hpp"
#include "engine/base/memory/tMemoryDump.hpp"
#include "engine/base/memory/tMemoryProviders.hpp"

#include <memory>

namespace Ekr
{
namespace
{
void fRunHeapDump(void*, tDevVarCallbackArgs&)
{
    fMemoryDump({"DevMenu", false, nullptr});
}

void fRunHeapDumpJustLog(void*, tDevVarCallbackArgs&)
{
    fMemoryDump({"DevMenu", true, nullptr});
}

tDevVarCallback gHeapDumpCommand("Debug_Memory_HeapDump", "0", {nullptr, &fRunHeapDump});
tDevVarCallback gHeapDumpJustLogCommand("Debug_Memory_HeapDumpJustLog", "0", {nullptr, &fRunHeapDumpJustLog});
} // namespace

bool fMemoryDump(const tMemoryDumpRequest& request)
{
    if (request.mJustLog)
    {
        tMainMemoryProvider::fInstance().fLogSummary();
        tResourceMemoryProvider::fInstance().fLogSummary();
        return true;
    }
    const std::unique_ptr<tMemoryDump> dump = std::make_unique<tMemoryDump>();
    tMainMemoryProvider::fInstance().fLogStats({0, dump.get()});
    tResourceMemoryProvider::fInstance().fLogStats({0, dump.get()});

    if (request.mOutput != nullptr)
    {
        tBinaryStream stream;
        dump->fWrite(stream);
        const tGrowableArray<u8>& bytes = stream.fBuffer();
        request.mOutput->fInsert(request.mOutput->fCount(), bytes.fBegin(), bytes.fEnd());
        return !stream.fFailed();
    }

    const tFilePathPtr folder("c:\\memoryDump");
    FileSystem::fCreateDirectories(folder);
    tPathArray files;
    FileSystem::fFindFiles(files, folder, false, false, nullptr);
    // The first dump is kept; every later one replaces the second.
    return dump->fSave(
        tFilePathPtr(files.fCount() == 0 ? "c:\\memoryDump\\1.Dmpml" : "c:\\memoryDump\\2.Dmpml"));
}
} // namespace Ekr
