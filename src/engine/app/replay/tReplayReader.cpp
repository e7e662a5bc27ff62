/*
 * Plays a replay from a budget of unread bytes, mLeft, which the read and skip helpers lower and
 * which a failed one sets to zero. fOpen reads the header and data blocks, has fCheckChunks cut
 * the budget to the whole frame chunks, and loads the first of them. After that fTick moves on by
 * one frame, asking for a chunk every ten, and the input queries answer for the frame it reached.
 * The streams work as queues: fLoadChunk drops played frames at the front and appends new ones at
 * the back.
 */
#include "engine/app/replay/tReplayReader.hpp"

#include "engine/app/replay/tReplayWriter.hpp"
#include "engine/app/tCmdLineOption.hpp"

#include <algorithm>
#include <cstring>

namespace Ekr
{
bool tReplayReader::fRead(void* bytes, u64 count)
{
    // The budget is tested first, so the narrowing to u32 only meets counts that fit in the file's
    // size, which is below 2 GB.
    if (count > mLeft || mFile.fRead(bytes, static_cast<u32>(count)) != count)
    {
        // Makes the failure stick: later reads of one byte or more fail too, so nothing is parsed
        // from the middle of a field.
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

bool tReplayReader::fSkip(u64 count)
{
    // Within what is left of a file of less than 2 GB: the offset fits.
    if (count > mLeft)
    {
        mLeft = 0;
        return false;
    }
    mFile.fSeekFromCurrent(static_cast<s32>(count));
    mLeft -= count;
    return true;
}

// mProblem is left alone, so the reset itself does not erase the reason for a failed open.
void tReplayReader::fClose()
{
    mFile.fClose();
    mLeft = 0;
    mFrameCounter = 0;
    mStreamCount = 0;
    mFrameCount = 0;
    mLayout = 0;
    mPath = tFilePathPtr();
    mSyncPath = tFilePathPtr();
    mHeaderText.clear();
    mBlobs.clear();
    mStreams.clear();
    mChunkReceived.clear();
    mNextReceived = 0;
    mFrameReceived.clear();
}

bool tReplayReader::fOpen(const tFilePathPtr& path)
{
    fClose();
    mProblem.clear();
    const auto refuse = [this](std::string why)
    {
        fClose();
        mProblem = std::move(why);
        return false;
    };
    if (!mFile.fOpen(path))
    {
        return refuse("it cannot be opened");
    }
    const s32 size = mFile.fSize();
    if (size < 0)
    {
        return refuse("it is larger than 2 GB, more than a replay holds");
    }
    mLeft = static_cast<u64>(size);
    u32 length = 0;
    if (!fReadU32(length))
    {
        return refuse("it ends inside its header");
    }
    // One more byte follows the text. Adding it in 64 bits keeps a length of 0xFFFFFFFF from
    // wrapping to 0 and passing the test.
    if (u64(length) + 1 > mLeft)
    {
        return refuse("its header claims " + std::to_string(length) +
                      " bytes of text, more than the file holds");
    }
    std::string text(std::size_t(length) + 1, '\0');
    u32 blobCount = 0;
    if (!fRead(text.data(), text.size()) || !fReadU32(blobCount))
    {
        return refuse("it ends before its table of data blocks");
    }
    // Each block takes at least its 4-byte length, so 100 bytes left allow 25 blocks at most. This
    // bounds the vector that is sized by the count further down.
    if (blobCount > mLeft / 4)
    {
        return refuse("its table claims " + std::to_string(blobCount) +
                      " data blocks, more than the file holds");
    }
    // Ends the text at its first zero byte; if there is none, all the bytes read are kept.
    text.resize(std::strlen(text.c_str()));
    mHeaderText = text;
    const tCmdLineOption layout("layout", text);
    u32 layoutNumber = 1;
    if (layout.mFound)
    {
        // Without the option the layout is 1. With it, only the exact digits of cLayoutReceived
        // pass; a value of "02" gives 0 and is refused.
        layoutNumber = layout.mValue == std::to_string(tReplayWriter::cLayoutReceived)
                           ? tReplayWriter::cLayoutReceived
                           : 0;
        if (layoutNumber == 0)
        {
            // The value comes from the file, so no more than 16 characters of it go into the
            // message.
            return refuse("it is of layout " + layout.mValue.substr(0, 16) +
                          ", which this program does not read");
        }
    }
    const tCmdLineOption syncFile("syncFile", text);
    if (syncFile.mFound && !syncFile.mValue.empty())
    {
        mSyncPath = tFilePathPtr(syncFile.mValue);
    }
    std::vector<std::vector<u8>> blobs(blobCount);
    for (u32 i = 0; i < blobCount; ++i)
    {
        u32 blobLength = 0;
        // Tested before the resize, so that a false length cannot ask for more memory than the
        // file has bytes left.
        if (!fReadU32(blobLength) || blobLength > mLeft)
        {
            return refuse("its data block " + std::to_string(i) + " claims more bytes than the file holds");
        }
        blobs[i].resize(blobLength);
        if (!fRead(blobs[i].data(), blobLength))
        {
            return refuse("its data block " + std::to_string(i) + " is cut short");
        }
    }
    mBlobs = std::move(blobs);
    mLayout = layoutNumber;
    mPath = path;
    // mLayout has to be set by now, since the walk looks for received blocks by it. Damage found
    // there does not fail the open: the result is still true, and fProblem tells of it.
    fCheckChunks();
    fLoadChunk();
    return true;
}

void tReplayReader::fCheckChunks()
{
    const s32 start = mFile.fTell();
    const u64 left = mLeft;
    u64 playable = 0;
    u32 frames = 0;
    std::string problem = mLeft == 0 ? "it ends before its first frame chunk" : "";
    for (u32 chunk = 0; mLeft != 0 && problem.empty(); ++chunk)
    {
        const std::string where = "its frame chunk " + std::to_string(chunk);
        u32 streams = 0;
        if (!fReadU32(streams))
        {
            problem = where + " is cut short";
            break;
        }
        if (chunk == 0)
        {
            mStreamCount = streams;
        }
        if (streams > mLeft / 4)
        {
            problem =
                where + " claims " + std::to_string(streams) + " input streams, more than the file holds";
            break;
        }
        if (streams != mStreamCount)
        {
            problem = where + " holds " + std::to_string(streams) + " input streams, the first one " +
                      std::to_string(mStreamCount);
            break;
        }
        u32 firstFrames = 0;
        for (u32 stream = 0; stream < streams && problem.empty(); ++stream)
        {
            u32 records = 0;
            if (!fReadU32(records))
            {
                problem = where + " is cut short";
            }
            else if (records > tReplayWriter::cFramesPerChunk)
            {
                problem = where + " holds " + std::to_string(records) + " frames of input stream " +
                          std::to_string(stream) + ", more than ten";
            }
            else if (!fSkip(u64(records) * cReplayRecordBytes))
            {
                problem = where + " is cut short in input stream " + std::to_string(stream);
            }
            // The first stream alone gives the chunk its frame count; the other streams may hold
            // different numbers.
            firstFrames = stream == 0 ? records : firstFrames;
        }
        if (problem.empty() && mLayout == tReplayWriter::cLayoutReceived)
        {
            const std::string received = fCheckReceived(firstFrames);
            problem = received.empty() ? "" : where + " " + received;
        }
        if (problem.empty())
        {
            // Moves on only after a whole chunk. With 700 bytes left and one stream in layout 1, a
            // first chunk of 4 + 4 + 10 x 40 = 408 bytes passes. The second then claims 400 bytes
            // of records with 284 left, so playable stays 408 and frames stays 10.
            playable = left - mLeft;
            frames += firstFrames;
        }
    }
    mProblem = problem;
    mFrameCount = frames;
    // The walk used up both the position and the budget; they are set again so that fLoadChunk
    // starts at the first chunk.
    mFile.fSeekFromStart(start);
    // The input ends where the damage begins.
    mLeft = playable;
}

// The texts returned are the tail of a sentence: fCheckChunks puts the chunk's name in front of
// them.
std::string tReplayReader::fCheckReceived(u32 frames)
{
    u32 count = 0;
    if (!fReadU32(count))
    {
        return "is cut short before its received blocks";
    }
    // A block takes at least its frame and its length.
    if (count > mLeft / 8)
    {
        return "claims " + std::to_string(count) + " received blocks, more than the file holds";
    }
    u32 previous = 0;
    for (u32 block = 0; block < count; ++block)
    {
        const std::string which = "received block " + std::to_string(block);
        u32 frame = 0;
        u32 length = 0;
        if (!fReadU32(frame) || !fReadU32(length))
        {
            return "is cut short in its " + which;
        }
        // Several blocks may share a frame, but the numbers may not fall, because fTick passes
        // over the blocks once with a single index. In a chunk of 10 frames, 0, 3, 3, 9 is
        // accepted and 3, 2 is not.
        if (frame >= frames || frame < previous)
        {
            return "names frame " + std::to_string(frame) + " for its " + which + ", in a chunk of " +
                   std::to_string(frames) + " frames" +
                   (frame < previous ? " after frame " + std::to_string(previous) : "");
        }
        if (!fSkip(length))
        {
            return "claims " + std::to_string(length) + " bytes for its " + which +
                   ", more than the file holds";
        }
        previous = frame;
    }
    return "";
}

void tReplayReader::fLoadChunk()
{
    for (std::vector<tReplayRecord>& stream : mStreams)
    {
        // Drops the frames played since the last load, or the whole stream if it is shorter. With
        // 20 records buffered and mFrameCounter at 10, 10 remain, and the counter restarts at 0 to
        // match the shortened stream. This comes before the reads that can fail, so records
        // already buffered still play once the file has no more.
        stream.erase(stream.begin(), stream.begin() + std::min<std::size_t>(mFrameCounter, stream.size()));
    }
    mFrameCounter = 0;
    u32 players = 0;
    // A chunk with no streams ends the input just as the end of the file does.
    if (!mFile.fIsOpen() || !fReadU32(players) || players == 0 || players > mLeft / 4)
    {
        mLeft = 0;
        return;
    }
    // The whole chunk is read before any of it is handed out: a chunk cut short adds nothing.
    std::vector<std::vector<tReplayRecord>> chunk(players);
    for (std::vector<tReplayRecord>& records : chunk)
    {
        u32 count = 0;
        if (!fReadU32(count) || count > mLeft / cReplayRecordBytes)
        {
            mLeft = 0;
            return;
        }
        records.resize(count);
        for (tReplayRecord& record : records)
        {
            if (!fRead(record.data(), cReplayRecordBytes))
            {
                // fRead has already set mLeft to zero, so no later chunk is loaded either.
                return;
            }
        }
    }
    // Checked by the open's walk: what is read here fits the file.
    std::vector<std::pair<u32, std::vector<u8>>> received;
    u32 blocks = 0;
    if (mLayout == tReplayWriter::cLayoutReceived && (!fReadU32(blocks) || blocks > mLeft / 8))
    {
        mLeft = 0;
        return;
    }
    for (u32 i = 0; i < blocks; ++i)
    {
        u32 frame = 0;
        u32 length = 0;
        if (!fReadU32(frame) || !fReadU32(length) || length > mLeft)
        {
            mLeft = 0;
            return;
        }
        std::vector<u8> bytes(length);
        if (!fRead(bytes.data(), length))
        {
            return;
        }
        received.emplace_back(frame, std::move(bytes));
    }
    mChunkReceived = std::move(received);
    mNextReceived = 0;
    // The first chunk loaded fixes the number of streams; later chunks only lengthen them.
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
    // fOpen has loaded one chunk and the first tick asks for another, so the streams are buffered
    // ahead of the frame being played. The load resets the counter, so it has to come before the
    // increment: after ten ticks the counter goes from 10 to 0 and then to 1.
    if (mFrameCounter % tReplayWriter::cFramesPerChunk == 0)
    {
        fLoadChunk();
    }
    ++mFrameCounter;
    mFrameReceived.clear();
    for (; mNextReceived < mChunkReceived.size() && mChunkReceived[mNextReceived].first < mFrameCounter;
         ++mNextReceived)
    {
        mFrameReceived.push_back(std::move(mChunkReceived[mNextReceived].second));
    }
}

bool tReplayReader::fHasInput() const noexcept
{
    // Frame n needs n buffered records. Before the first tick the counter is 0, so a loaded stream
    // is enough for true, even an empty one.
    return !mStreams.empty() && mStreams[0].size() >= mFrameCounter;
}

const tReplayRecord& tReplayReader::fRecord(u32 stream) const noexcept
{
    // One lasting zero record for every miss, so that a reference can be returned for it.
    static const tReplayRecord cZero{};
    if (stream >= mStreams.size() || mFrameCounter == 0 || mStreams[stream].size() < mFrameCounter)
    {
        return cZero;
    }
    // The counter is one past the index: after the first tick it is 1 and gives record 0. The
    // reference points into the stream's storage, so it must not be kept across an fTick that
    // loads a chunk, or across fClose.
    return mStreams[stream][mFrameCounter - 1];
}

tGamepadState tReplayReader::fInput(u32 player) const noexcept
{
    return fParseReplayRecord(fRecord(player));
}
} // namespace Ekr
