/*
 * Builds each frame body in memory and, while a file is open, writes it behind its length.
 * fAddThread grows the body and its leading count together, and fEndFrame writes the body and
 * starts a fresh one. A failed write drops the file, after which frames are still built and
 * discarded.
 */
#include "engine/sync/tSyncFileWriter.hpp"

#include "engine/base/files/tPlatformInfo.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/sync/tSyncThreadBuffer.hpp"

#include <cstring>

namespace Ekr
{
tSyncFileWriter::tSyncFileWriter()
{
    fStartFrame();
}

void tSyncFileWriter::fStartFrame()
{
    mFrame.clear();
    // Reserves the count's place, so the body never has fewer than 4 bytes and fThreadBlockCount
    // can read it unchecked.
    fAppendSyncU32(mFrame, 0);
}

u32 tSyncFileWriter::fThreadBlockCount() const noexcept
{
    u32 count = 0;
    std::memcpy(&count, mFrame.data(), 4);
    return count;
}

bool tSyncFileWriter::fOpen(const tFilePathPtr& path, std::string_view title, s32 tag)
{
    if (!mFile)
    {
        mFile = std::make_unique<tFileWriter>();
    }
    if (!mFile->fOpen(path, false))
    {
        mFile.reset();
        return false;
    }
    std::vector<u8> header;
    fAppendSyncU32(header, cPlatformPcDx11);
    fAppendSyncU32(header, static_cast<u32>(title.size()));
    header.insert(header.end(), title.begin(), title.end());
    fAppendSyncU32(header, static_cast<u32>(tag));
    if (!mFile->fWrite(header.data(), static_cast<u32>(header.size())))
    {
        mFile.reset();
        return false;
    }
    return true;
}

void tSyncFileWriter::fAddThread(const tSyncThreadBuffer& buffer)
{
    const std::size_t before = mFrame.size();
    buffer.fSerialize(mFrame);
    // Growth of the body is the sign that the thread had events, which keeps the count equal to
    // the blocks behind it.
    if (mFrame.size() != before)
    {
        const u32 count = fThreadBlockCount() + 1;
        std::memcpy(mFrame.data(), &count, 4);
    }
}

void tSyncFileWriter::fEndFrame()
{
    if (mFile)
    {
        // A body without blocks still holds its 4-byte count, yet goes out as length 0.
        const u32 length = fThreadBlockCount() == 0 ? 0 : static_cast<u32>(mFrame.size());
        std::vector<u8> record;
        fAppendSyncU32(record, length);
        bool written = mFile->fWrite(record.data(), 4);
        written = written && mFile->fWrite(mFrame.data(), length);
        if (!written)
        {
            // A record cut short ends the file for its readers: nothing more goes after it.
            fLogRaw(LOG_GROUP_NONE,
                    "Warning: the sync file could not be written; the recording goes on without it\n");
            mFile.reset();
        }
    }
    fStartFrame();
}

void tSyncFileWriter::fClose()
{
    // With nothing added since the last frame, this still writes one record of length 0.
    fEndFrame();
    if (mFile)
    {
        mFile->fClose();
        mFile.reset();
    }
}
} // namespace Ekr
