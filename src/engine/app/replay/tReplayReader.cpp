#include "engine/app/replay/tReplayReader.hpp"

#include "engine/app/replay/ReplayRecord.hpp"
#include "engine/app/replay/tReplayWriter.hpp"
#include "engine/app/tCmdLineOption.hpp"
#include "engine/base/files/tPlatformInfo.hpp"

#include <cstring>
#include <string>

namespace Ekr
{
bool tReplayReader::fRead(void* bytes, u64 count)
{
    if (count > mLeft || mFile.fRead(bytes, static_cast<u32>(count)) != count)
    {
        mLeft = 0;
        return false;
    }
    mLeft -= count;
    return true;
}

bool tReplayReader::fReadU32(u32& value)
{
    u8 bytes[4];
    if (!fRead(bytes, 4))
    {
        return false;
    }
    value = u32(bytes[0]) | (u32(bytes[1]) << 8) | (u32(bytes[2]) << 16) | (u32(bytes[3]) << 24);
    return true;
}

void tReplayReader::fClose()
{
    mFile.fClose();
    mLeft = 0;
    mFrameCounter = 0;
    mSyncPath = tFilePathPtr();
    mBlobs.clear();
    mStreams.clear();
}

bool tReplayReader::fOpen(const tFilePathPtr& path)
{
    fClose();
    if (!mFile.fOpen(path))
    {
        return false;
    }
    const s32 size = mFile.fSize();
    mLeft = size > 0 ? static_cast<u64>(size) : 0;
    u32 length = 0;
    if (!fReadU32(length) || u64(length) + 1 > mLeft)
    {
        fClose();
        return false;
    }
    std::string text(std::size_t(length) + 1, '\0');
    u32 blobCount = 0;
    if (!fRead(text.data(), text.size()) || !fReadU32(blobCount) || blobCount > mLeft / 4)
    {
        fClose();
        return false;
    }
    text.resize(std::strlen(text.c_str()));
    const tCmdLineOption syncFile("syncFile", text);
    if (syncFile.mFound && !syncFile.mValue.empty())
    {
        mSyncPath = tFilePathPtr(syncFile.mValue);
    }
    mBlobs.resize(blobCount);
    for (std::vector<u8>& blob : mBlobs)
    {
        u32 blobLength = 0;
        if (!fReadU32(blobLength) || blobLength > mLeft)
        {
            fClose();
            return false;
        }
        blob.resize(blobLength);
        if (!fRead(blob.data(), blobLength))
        {
            fClose();
            return false;
        }
    }
    fLoadChunk();
    return true;
}

void tReplayReader::fLoadChunk()
{
    for (std::vector<tGamepadState>& stream : mStreams)
    {
        stream.erase(stream.begin(), stream.begin() + std::min<std::size_t>(mFrameCounter, stream.size()));
    }
    mFrameCounter = 0;
    u32 players = 0;
    if (!mFile.fIsOpen() || !fReadU32(players) || players == 0 || players > mLeft / 4)
    {
        mLeft = 0;
        return;
    }
    // The whole chunk is read before any of it is handed out: a chunk cut short adds nothing.
    std::vector<std::vector<tGamepadState>> chunk(players);
    std::vector<u8> bytes;
    for (std::vector<tGamepadState>& records : chunk)
    {
        u32 count = 0;
        if (!fReadU32(count) || count > mLeft / cReplayRecordBytes)
        {
            mLeft = 0;
            return;
        }
        bytes.resize(std::size_t(count) * cReplayRecordBytes);
        if (!fRead(bytes.data(), bytes.size()))
        {
            return;
        }
        records.reserve(count);
        for (u32 i = 0; i < count; ++i)
        {
            records.push_back(fParseReplayRecord(bytes.data() + std::size_t(i) * cReplayRecordBytes));
        }
    }
    if (mStreams.empty())
    {
        mStreams.resize(players);
    }
    for (u32 i = 0; i < players && i < mStreams.size(); ++i)
    {
        mStreams[i].insert(mStreams[i].end(), chunk[i].begin(), chunk[i].end());
    }
}

void tReplayReader::fTick()
{
    if (mFrameCounter % tReplayWriter::cFramesPerChunk == 0)
    {
        fLoadChunk();
    }
    ++mFrameCounter;
}

bool tReplayReader::fHasInput() const noexcept
{
    return !mStreams.empty() && mStreams[0].size() >= mFrameCounter;
}

const tGamepadState& tReplayReader::fInput(u32 player) const noexcept
{
    static const tGamepadState cZero;
    if (player >= mStreams.size() || mFrameCounter == 0 || mStreams[player].size() < mFrameCounter)
    {
        return cZero;
    }
    return mStreams[player][mFrameCounter - 1];
}
} // namespace Ekr
