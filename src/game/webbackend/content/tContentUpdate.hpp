#pragma once

// The update of the downloadable content packages (".sacb" files in the user's content
// folder): a job on the user's web-backend client that asks the backend which packages this
// game version should have ("GET" "/v2/game/content?clientversion=<version>"), checks the
// installed ones by MD5, asks for the download URLs of those missing or damaged ("GET"
// "/v1/game/content/urls?ids=<id>,<id>"), downloads them next to the packages as "<name>.new"
// (installed at the next start) and leaves a record of what this version should hold.
//
// The job moves through states 0 (nothing asked) to 6 (finished); its gate says how far it may
// go, so its owner can stop it once the size is known (state 2) and let it go on later. A
// package name from the backend must be a plain file name ending ".sacb"; any other asset is
// skipped with a log line. Leftover ".part" and ".new" files of packages no longer wanted are
// deleted; installed ".sacb" files never are. Main thread only.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/base/text/tVersionNumber.hpp"
#include "engine/web/Digest.hpp"
#include "game/webbackend/client/tClient.hpp"
#include "game/webbackend/content/tFileDownload.hpp"
#include "game/webbackend/request/tRequestBase.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace Gav::Client
{
// What a content update found this version should hold.
class tContentRecord : public Ekr::tRefCounter
{
public:
    struct tFile
    {
        Ekr::tFilePathPtr mName;
        Ekr::tMd5Digest mMd5;
    };

    // Equal client versions and the same (name, digest) pairs; the content version is not
    // compared.
    bool fEquals(const tContentRecord& other) const;

    Ekr::tVersionNumber mClientVersion;
    Ekr::tVersionNumber mContentVersion;
    std::vector<tFile> mFiles;
};
using tContentRecordPtr = Ekr::tRefCounterPtr<tContentRecord>;

struct tContentAsset
{
    Ekr::u64 mId = 0;
    Ekr::tStringPtr mName;
    Ekr::tStringPtr mUrl;
    std::vector<Ekr::tStringPtr> mDependencies;
    Ekr::tStringPtr mCrc32;
    Ekr::tMd5Digest mMd5;
    std::string mMd5Text;
    Ekr::s64 mSize = 0;
};

struct tContentManifest
{
    // A reply that is not an object gives the empty manifest; an element of "assets" that is
    // not an object, or an "md5" that is neither empty nor 32 hex digits, empties the assets.
    static tContentManifest fRead(std::string_view text);

    Ekr::tVersionNumber mContentVersion;
    std::vector<tContentAsset> mAssets;
};

// The package file name of an asset URL (its text after the last "/"); empty when that is not
// a plain file name ending ".sacb".
std::string fContentPackageName(std::string_view url);

struct tContentDownload
{
    Ekr::u64 mId = 0;
    Ekr::tFilePathPtr mNewPath;
    Ekr::tFilePathPtr mPartPath;
    Ekr::tStringPtr mUrl;
    Ekr::s64 mSize = 0;
    Ekr::tMd5Digest mMd5;
    bool mHasMd5 = false;
};

// Sets the URL of every download whose id a URL reply (an array of {"id", "url"}) names;
// unknown ids and other replies change nothing.
void fReadContentUrls(std::string_view body, std::vector<tContentDownload>& downloads);

class tContentUpdate : public tRequestBase
{
public:
    static const tRequestClass cClass;

    enum eState : Ekr::s32
    {
        cStateNone = 0,
        cStateManifestAsked = 1,
        cStateManifestRead = 2,
        cStateUrlsAsked = 3,
        cStateUrlsRead = 4,
        cStateDownloading = 5,
        cStateFinished = 6,
    };

    // Null without a server connection or a content folder. The owner queues it.
    static Ekr::tRefCounterPtr<tContentUpdate> fCreate(tClient* client, Ekr::s32 gate,
                                                       const Ekr::tFilePathPtr& contentFolder);
    ~tContentUpdate() override;

    tRequestBase* fQueryDerived(const tRequestClass* requestClass) override;
    // The current request's status (200 reads as 0 before state 6); 500 without one.
    Ekr::s32 fHttpStatus() const override;
    ePoll fPoll() override;
    // Starts a new run.
    void fReleaseTransfer() override { fReset(); }
    bool fSend(tClientContext& context) override;

    Ekr::u64 fTotalBytes() const noexcept;
    // -1 in states 0 to 2, 0 in state 3, the downloads' percentage in state 5, else 100.
    Ekr::s32 fProgressPercent() const noexcept;
    // Raises the gate to the value when it is at least the state.
    void fSetMinState(Ekr::s32 value) noexcept;
    void fCancel();
    // Skips the wait before the first send.
    void fSkipInitialWait() noexcept { mInitialWait = 0.0f; }

    Ekr::s32 fState() const noexcept { return mState; }
    Ekr::s32 fGate() const noexcept { return mGate; }
    const std::vector<tContentDownload>& fDownloads() const noexcept { return mDownloads; }
    const tContentRecordPtr& fRecord() const noexcept { return mRecord; }
    Ekr::u32 fDownloadedCount() const noexcept { return mDownloadedCount; }
    const tRequestBase* fCurrentRequest() const noexcept { return mCurrent.fGetRawPtr(); }

private:
    tContentUpdate(tClient* client, Ekr::s32 gate, const Ekr::tFilePathPtr& contentFolder);

    void fReset();
    // Asks for the manifest or the URLs: the request becomes current and its poll value is
    // given; failure without a client or connection.
    ePoll fAsk(bool urls);
    void fCheckPackages(const tContentManifest& manifest);
    ePoll fStep();
    ePoll fForcedFailure();

    tClientWeakPtr mClient;
    tRequestPtr mCurrent;
    Ekr::s32 mState = cStateNone;
    Ekr::s32 mGate = 0;
    std::vector<tContentDownload> mDownloads;
    Ekr::tFilePathPtr mContentFolder;
    tContentRecordPtr mRecord;
    Ekr::u32 mDownloadedCount = 0;
    Ekr::f32 mInitialWait = 0.0f;
    Ekr::Time::tStamp mCreated = 0;
};
using tContentUpdatePtr = Ekr::tRefCounterPtr<tContentUpdate>;
} // namespace Gav::Client
