#pragma once

// Downloads of content packages straight from their asset URLs (no signing, no session), in
// ranged chunks of "GameClient_Downloads_ChunkSize" bytes appended to a ".part" file that
// outlives the run, so a stopped download goes on from the file's length next time. A
// complete part file becomes its ".new" name only when its size, and its MD5 when one is
// known, match; an existing ".new" file is never replaced. A complete part file whose bytes
// fail their MD5 can never become right by going on: it is deleted and fetched again from the
// start, at most cMaxRefetches times in one run, and a download that still fails leaves no
// part file behind.
//
// Only https URLs are fetched (the engine checks the certificate), on a connection to the
// URL's own scheme, host and port. Every chunk must come back as 206 for exactly the range
// asked (its "Content-Range" starting there) and no longer than asked; anything else fails
// the download and leaves the part file for the next run. A batch runs the downloads of one
// content update side by side. Main thread only; the engine's HTTP thread does the transfers.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/files/tFileWriter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/web/Digest.hpp"
#include "engine/web/tHttpSystem.hpp"
#include "game/webbackend/request/tRequestBase.hpp"

#include <optional>
#include <string>

namespace Gav::Client
{
class tFileDownload : public tRequestBase
{
public:
    static const tRequestClass cClass;
    // How often one run fetches a file again whose bytes failed their MD5.
    static constexpr Ekr::u32 cMaxRefetches = 2;

    // Opens the part file for appending (making its folders); one longer than `size` is
    // emptied. Without `md5` the complete file is checked by its size only.
    static Ekr::tRefCounterPtr<tFileDownload> fCreate(const Ekr::tFilePathPtr& partPath,
                                                      const Ekr::tFilePathPtr& newPath,
                                                      const Ekr::tStringPtr& url, Ekr::u64 size,
                                                      std::optional<Ekr::tMd5Digest> md5 = std::nullopt);
    ~tFileDownload() override;

    tRequestBase* fQueryDerived(const tRequestClass* requestClass) override;
    // 0 running, 200 complete, 500 failed.
    Ekr::s32 fHttpStatus() const override { return mStatus; }
    ePoll fPoll() override;
    void fReleaseTransfer() override;
    // Asks for the next chunk.
    bool fSend(tClientContext& context) override;

    // The expected size once complete, the part file's length while it is open, else 0.
    Ekr::u64 fBytesDone() const noexcept;
    Ekr::u64 fSize() const noexcept { return mSize; }
    const Ekr::tFilePathPtr& fPartPath() const noexcept { return mPartPath; }
    const Ekr::tFilePathPtr& fNewPath() const noexcept { return mNewPath; }
    // The "Range" value of the last chunk asked for; empty before one.
    const std::string& fLastRange() const noexcept { return mLastRange; }

private:
    tFileDownload(const Ekr::tFilePathPtr& partPath, const Ekr::tFilePathPtr& newPath, const Ekr::tStringPtr& url,
                  Ekr::u64 size, std::optional<Ekr::tMd5Digest> md5);

    bool fRequestChunk();
    // Whether the finished transfer answered the chunk asked for.
    bool fChunkFits() const;
    enum class eCheck
    {
        cMoved,
        cWrongBytes,
        cFailed,
    };
    // Closes the part file and gives it its new name when it checks out; a file whose bytes
    // fail their MD5 is deleted.
    eCheck fComplete();
    // Ends the download with its complete part file, or fetches it again after wrong bytes.
    ePoll fFinishFile();
    ePoll fEnd(bool succeeded);

    Ekr::tRefCounterPtr<Ekr::tHttpServer> mConnection;
    Ekr::tFilePathPtr mPartPath;
    Ekr::tFilePathPtr mNewPath;
    Ekr::tFileWriter mFile;
    Ekr::tStringPtr mUrl;
    Ekr::tRefCounterPtr<Ekr::tHttpRequest> mTransfer;
    Ekr::s32 mStatus = 0;
    Ekr::u64 mSize = 0;
    std::optional<Ekr::tMd5Digest> mMd5;
    Ekr::u64 mAskedFirst = 0;
    Ekr::u64 mAskedLength = 0;
    Ekr::u32 mRefetches = 0;
    std::string mLastRange;
};
using tFileDownloadPtr = Ekr::tRefCounterPtr<tFileDownload>;

class tDownloadBatch : public tRequestBase
{
public:
    static const tRequestClass cClass;

    // With `selfFinishing` the batch finishes itself once every download has ended.
    explicit tDownloadBatch(bool selfFinishing);
    ~tDownloadBatch() override;

    // Files the download by its status (0 active, 200 finished, else failed), once.
    void fAdd(const tFileDownloadPtr& download);
    // Bytes done x 100 / expected bytes over the active and finished downloads, rounded
    // down; 100 when nothing is expected.
    Ekr::u32 fPercent() const noexcept;

    tRequestBase* fQueryDerived(const tRequestClass* requestClass) override;
    Ekr::s32 fHttpStatus() const override { return mStatus; }
    ePoll fPoll() override;
    // Failed downloads become active again and every active one is reset.
    void fReleaseTransfer() override;
    bool fSend(tClientContext& context) override;

    const Ekr::tGrowableArray<tFileDownloadPtr>& fActive() const noexcept { return mActive; }
    const Ekr::tGrowableArray<tFileDownloadPtr>& fFinished() const noexcept { return mFinished; }
    const Ekr::tGrowableArray<tFileDownloadPtr>& fFailed() const noexcept { return mFailed; }

private:
    Ekr::tGrowableArray<tFileDownloadPtr> mActive;
    Ekr::tGrowableArray<tFileDownloadPtr> mFinished;
    Ekr::tGrowableArray<tFileDownloadPtr> mFailed;
    Ekr::s32 mStatus = 0;
    bool mSelfFinishing = false;
};
using tDownloadBatchPtr = Ekr::tRefCounterPtr<tDownloadBatch>;
} // namespace Gav::Client
