/*
 * Fetches files over https as a chain of ranged requests driven by polling. An idle poll asks the
 * owner for a send; fSend requests the first chunk, and from then on fPoll checks each finished
 * chunk, appends it and requests the next. The write position of mFile ties these steps together:
 * it is the resume point, the start of the next range and the progress count. A poll has to come
 * before a send, because a part file that is already full is finished by the poll. A batch polls
 * its downloads and folds their results into one.
 */
#include "game/webbackend/content/tFileDownload.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/files/FileSystem.hpp"
#include "engine/base/text/StringUtil.hpp"
#include "engine/web/UrlUtil.hpp"
#include "game/webbackend/request/ClientSettings.hpp"
#include "game/webbackend/request/tHttpFieldMap.hpp"

#include <cstring>
#include <string_view>

namespace Gav::Client
{
namespace
{
// The connection part of an https URL ("https://host[:port]", a host in brackets allowed) and
// its path ("/" when it has none); false for any other URL.
bool fSplitAssetUrl(std::string_view url, std::string& base, std::string& path)
{
    constexpr std::string_view cScheme = "https://";
    // A URL that is nothing but the scheme is refused here too, so url[end] below is a valid read.
    if (url.size() <= cScheme.size() || !Ekr::StringUtil::fStartsWithNoCase(url, cScheme))
    {
        return false;
    }
    std::size_t end = cScheme.size();
    if (url[end] == '[')
    {
        end = url.find(']', end);
        if (end == std::string_view::npos)
        {
            return false;
        }
        ++end;
    }
    end = url.find_first_of("/?#", end);
    if (end == std::string_view::npos)
    {
        end = url.size();
    }
    base.assign(url.substr(0, end));
    path.assign(url.substr(end));
    if (path.empty() || path[0] != '/')
    {
        path.insert(path.begin(), '/');
    }
    // The engine splits the base again: host, port and scheme must all be usable.
    Ekr::tUrlHost host;
    // Line breaks and spaces delimit the parts of an HTTP request line, so a path holding one is
    // refused.
    return path.find_first_of("\r\n ") == std::string::npos && Ekr::fParseUrl(Ekr::tStringPtr(base), host) &&
           host.mSecure == 1 && !host.mHost.fEmpty();
}

// "bytes <first>-" at the start of a "Content-Range" value.
bool fRangeStartsAt(const std::string& value, Ekr::u64 first)
{
    // The closing dash is part of the match: for 3 the text is "bytes 3-", which fits "bytes
    // 3-6/10" but not "bytes 30-33/40".
    const std::string expected = "bytes " + std::to_string(first) + "-";
    return value.compare(0, expected.size(), expected) == 0;
}
} // namespace

const tRequestClass tFileDownload::cClass = {"Client::tFileDownload"};

tFileDownloadPtr tFileDownload::fCreate(const Ekr::tFilePathPtr& partPath, const Ekr::tFilePathPtr& newPath,
                                        const Ekr::tStringPtr& url, Ekr::u64 size,
                                        std::optional<Ekr::tMd5Digest> md5)
{
    return tFileDownloadPtr(new tFileDownload(partPath, newPath, url, size, md5));
}

tFileDownload::tFileDownload(const Ekr::tFilePathPtr& partPath, const Ekr::tFilePathPtr& newPath,
                             const Ekr::tStringPtr& url, Ekr::u64 size, std::optional<Ekr::tMd5Digest> md5)
    : mPartPath(partPath), mNewPath(newPath), mUrl(url), mSize(size), mMd5(md5)
{
    if (mFile.fOpen(mPartPath, true))
    {
        // From here on the position equals the file's length, which fBytesDone, fRequestChunk and
        // fComplete read with fTell.
        mFile.fSeekFromEnd(0);
        const Ekr::s64 length = mFile.fTell();
        if (length < 0 || static_cast<Ekr::u64>(length) > mSize)
        {
            mFile.fClose();
            mFile.fOpen(mPartPath, false);
        }
    }
}

tFileDownload::~tFileDownload() = default;

tRequestBase* tFileDownload::fQueryDerived(const tRequestClass* requestClass)
{
    return requestClass == &cClass ? this : tRequestBase::fQueryDerived(requestClass);
}

Ekr::u64 tFileDownload::fBytesDone() const noexcept
{
    if (mStatus == 200)
    {
        return mSize;
    }
    if (mFile.fIsOpen())
    {
        const Ekr::s64 length = mFile.fTell();
        return length > 0 ? static_cast<Ekr::u64>(length) : 0;
    }
    return 0;
}

bool tFileDownload::fSend(tClientContext&)
{
    // A chunk that cannot be asked for ends the download: polls report the failure.
    if (!fRequestChunk())
    {
        mStatus = 500;
        return false;
    }
    return true;
}

bool tFileDownload::fRequestChunk()
{
    std::string base;
    std::string path;
    if (!mFile.fIsOpen() || !fSplitAssetUrl(mUrl.fView(), base, path))
    {
        return false;
    }
    mConnection = Ekr::tHttpSystem::fInstance().fFindOrAddServer(Ekr::tStringPtr(base));
    if (!mConnection)
    {
        return false;
    }
    const Ekr::s64 length = mFile.fTell();
    // mAskedFirst does not exceed mSize, because the constructor empties longer files and
    // fChunkFits refuses oversized chunks; so the subtraction below cannot wrap.
    mAskedFirst = length > 0 ? static_cast<Ekr::u64>(length) : 0;
    const Ekr::u32 chunk = Settings::fDownloadChunkSize();
    // Never more than the rest of the file.
    mAskedLength = mSize - mAskedFirst < chunk ? mSize - mAskedFirst : chunk;
    if (mAskedLength == 0)
    {
        return false;
    }
    tHttpFieldMap headers;
    // The end of the range is inclusive and may lie past the end of the file, where HTTP servers
    // cut it short. With 10 bytes expected, 7 present and a chunk of 4 the text is "bytes=7-10",
    // while mAskedLength is 3, the most that fChunkFits accepts.
    mLastRange = "bytes=" + std::to_string(mAskedFirst) + "-" + std::to_string(mAskedFirst + chunk - 1);
    headers.fSetHeader(Ekr::tStringPtr("Range"), mLastRange);
    mTransfer = mConnection->fCreateRequest(Ekr::tStringPtr("GET"), Ekr::tStringPtr(path),
                                            headers.fHeaderText().c_str(), nullptr, 0, 0);
    return static_cast<bool>(mTransfer);
}

bool tFileDownload::fChunkFits() const
{
    // A plain 200 carries the whole file, which would land behind the bytes already present, so
    // 206 is required.
    if (mTransfer->mStatus != 206)
    {
        return false;
    }
    std::string range;
    if (!mTransfer->fQueryHeader("Content-Range", range) || !fRangeStartsAt(range, mAskedFirst))
    {
        return false;
    }
    const Ekr::u32 received = mTransfer->fBodySize();
    // An empty chunk is refused because the next request would ask for the same range again,
    // without end. A chunk shorter than asked is accepted: the next one starts at the new length.
    return received != 0 && received <= mAskedLength;
}

tFileDownload::eCheck tFileDownload::fComplete()
{
    // The position must be read before the close. The close comes before the MD5 and the move,
    // which work on the path, and its result counts because buffered bytes may fail to be written
    // only then.
    const Ekr::s64 length = mFile.fTell();
    const bool closed = mFile.fClose();
    if (!closed || length < 0 || static_cast<Ekr::u64>(length) != mSize)
    {
        Ekr::fLogPrint(cLogGroupClient, "download %s: the part file is not as long as expected\n",
                       mPartPath.fCStr());
        return eCheck::cFailed;
    }
    if (mMd5)
    {
        Ekr::tMd5Digest digest;
        // A file that cannot be read keeps the all-zero digest, which no package has.
        std::memset(digest.mBytes, 0, sizeof(digest.mBytes));
        Ekr::fMd5File(mPartPath, digest);
        if (!(digest == *mMd5))
        {
            // Going on from its length would ask for nothing: the file is as long as it gets.
            Ekr::FileSystem::fDeleteFile(mPartPath);
            Ekr::fLogPrint(cLogGroupClient, "download %s: MD5 does not match; the part file is deleted\n",
                           mPartPath.fCStr());
            return eCheck::cWrongBytes;
        }
    }
    return Ekr::FileSystem::fMoveFile(mPartPath, mNewPath) ? eCheck::cMoved : eCheck::cFailed;
}

ePoll tFileDownload::fFinishFile()
{
    const eCheck check = fComplete();
    // The open recreates the deleted file and therefore stands last: once mRefetches has reached
    // cMaxRefetches it is not run, and no empty part file is left behind. A wrong length or a
    // failed move ends the download without another fetch.
    if (check != eCheck::cWrongBytes || mRefetches >= cMaxRefetches || !mFile.fOpen(mPartPath, false))
    {
        return fEnd(check == eCheck::cMoved);
    }
    ++mRefetches;
    Ekr::fLogPrint(cLogGroupClient, "download %s: fetched again from the start (%u of %u)\n",
                   mPartPath.fCStr(), mRefetches, cMaxRefetches);
    // A file found complete before any request waits for its send; one just fetched goes on.
    if (!mTransfer)
    {
        return cPollIdle;
    }
    // The emptied file puts the position back to 0, so the chain starts over without a new send.
    return fRequestChunk() ? cPollRunning : fEnd(false);
}

ePoll tFileDownload::fEnd(bool succeeded)
{
    if (!succeeded)
    {
        mFile.fClose();
    }
    mTransfer.fRelease();
    // The status is in place before fFinish, so whatever that call runs can read the outcome.
    mStatus = succeeded ? 200 : 500;
    fFinish(true);
    return succeeded ? cPollDone : cPollFailed;
}

ePoll tFileDownload::fPoll()
{
    if (mStatus != 0)
    {
        return mStatus == 200 ? cPollDone : cPollFailed;
    }
    if (!mTransfer)
    {
        // Before the first request, a part file short of its size needs a send. One of full size,
        // 0 of 0 bytes included, goes straight to its checks.
        if (mFile.fIsOpen() && fBytesDone() < mSize)
        {
            return cPollIdle;
        }
        return mFile.fIsOpen() ? fFinishFile() : fEnd(false);
    }
    if (mTransfer->fFailed())
    {
        Ekr::fLogPrint(cLogGroupClient, "download %s failed with status %u\n", mPartPath.fCStr(),
                       mTransfer->mStatus);
        return fEnd(false);
    }
    if (!mTransfer->fSucceeded())
    {
        return cPollRunning;
    }
    if (!mFile.fIsOpen() || !fChunkFits())
    {
        if (mFile.fIsOpen())
        {
            Ekr::fLogPrint(cLogGroupClient, "download %s: the reply is not the range asked for\n",
                           mPartPath.fCStr());
        }
        return fEnd(false);
    }
    // The chunk is written only after it passed as a whole, so a refused reply leaves the part
    // file as it was.
    if (!mFile.fWrite(mTransfer->fBuffer(), mTransfer->fBodySize()) || !mFile.fFlush())
    {
        return fEnd(false);
    }
    if (fBytesDone() >= mSize)
    {
        return fFinishFile();
    }
    return fRequestChunk() ? cPollRunning : fEnd(false);
}

void tFileDownload::fReleaseTransfer()
{
    mTransfer.fRelease();
    mStatus = 0;
}

const tRequestClass tDownloadBatch::cClass = {"Client::tDownloadBatch"};

tDownloadBatch::tDownloadBatch(bool selfFinishing) : mSelfFinishing(selfFinishing)
{
    fSetMaxSends(1);
}

tDownloadBatch::~tDownloadBatch() = default;

tRequestBase* tDownloadBatch::fQueryDerived(const tRequestClass* requestClass)
{
    return requestClass == &cClass ? this : tRequestBase::fQueryDerived(requestClass);
}

void tDownloadBatch::fAdd(const tFileDownloadPtr& download)
{
    if (!download)
    {
        return;
    }
    const Ekr::s32 status = download->fHttpStatus();
    Ekr::tGrowableArray<tFileDownloadPtr>& list = status == 0 ? mActive : status == 200 ? mFinished : mFailed;
    if (list.fCount() != 0 && list.fBack() == download)
    {
        return;
    }
    list.fPushBack(download);
}

Ekr::u32 tDownloadBatch::fPercent() const noexcept
{
    // Sizes come from the manifest: sums and their hundredfold are kept in 128 bits, so that
    // sizes near 2^64 neither wrap the sum nor the percent.
    unsigned __int128 done = 0;
    unsigned __int128 total = 0;
    // A failed download drops out of both sums, so the percent can jump: 5 of 10 and 0 of 30 bytes
    // give 500 / 40 = 12, and 50 once the second has failed.
    for (const Ekr::tGrowableArray<tFileDownloadPtr>* list : {&mActive, &mFinished})
    {
        for (const tFileDownloadPtr& download : *list)
        {
            done += download->fBytesDone();
            total += download->fSize();
        }
    }
    if (total == 0)
    {
        return 100;
    }
    const unsigned __int128 percent = done * 100 / total;
    return static_cast<Ekr::u32>(percent < 100 ? percent : 100);
}

ePoll tDownloadBatch::fPoll()
{
    bool running = false;
    bool waiting = false;
    // Counting down lets fEraseOrdered close the gap among entries already polled, so none is
    // skipped.
    for (Ekr::u32 index = mActive.fCount(); index-- > 0;)
    {
        const tFileDownloadPtr download = mActive[index];
        const ePoll poll = download->fPoll();
        if (poll == cPollDone || poll == cPollFailed)
        {
            mActive.fEraseOrdered(index);
            (poll == cPollDone ? mFinished : mFailed).fPushBack(download);
        }
        else if (poll == cPollRunning)
        {
            running = true;
        }
        else
        {
            waiting = true;
        }
    }
    // A running download outranks a waiting one, so the batch turns idle, and asks for a send,
    // only when no transfer is under way.
    if (running)
    {
        return cPollRunning;
    }
    if (waiting || (mFinished.fCount() == 0 && mFailed.fCount() == 0))
    {
        return cPollIdle;
    }
    // One failure fails the batch, even when other downloads have reached their new names.
    const bool failed = mFailed.fCount() != 0;
    mStatus = failed ? 500 : 200;
    if (mSelfFinishing)
    {
        fFinish(true);
    }
    return failed ? cPollFailed : cPollDone;
}

bool tDownloadBatch::fSend(tClientContext& context)
{
    for (const tFileDownloadPtr& download : mActive)
    {
        if (!download->fTrySend(context))
        {
            return false;
        }
    }
    return true;
}

void tDownloadBatch::fReleaseTransfer()
{
    // Failed downloads are moved over first, so that the loop below resets them too.
    for (const tFileDownloadPtr& download : mFailed)
    {
        mActive.fPushBack(download);
    }
    mFailed.fSetCount(0);
    for (const tFileDownloadPtr& download : mActive)
    {
        download->fReleaseTransfer();
    }
    mStatus = 0;
}
} // namespace Gav::Client
