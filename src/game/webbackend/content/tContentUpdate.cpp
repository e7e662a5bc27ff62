/*
 * Runs one content update as a state machine over successive HTTP exchanges: manifest, download
 * URLs, then a batch of file downloads. fPoll drives it: while the current request is unfinished
 * its result is passed on, and once it is done fStep consumes the reply and either moves to the
 * next stage or halts where the gate forbids going on. fCheckPackages turns the manifest into both
 * the record and the download list, which the URL reply then completes. The client is held weakly,
 * so it is looked up again before each request for the manifest or URLs.
 */
#include "game/webbackend/content/tContentUpdate.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/files/FileSystem.hpp"
#include "engine/base/json/tJsonObject.hpp"
#include "engine/base/text/StringUtil.hpp"
#include "game/webbackend/request/ClientSettings.hpp"
#include "game/webbackend/request/WebJson.hpp"
#include "game/webbackend/request/tRequest.hpp"

#include <algorithm>
#include <cstring>

namespace Gav::Client
{
namespace
{
// Read once, in the constructor, so a change affects only jobs created afterwards. The three
// switches below are instead read while stepping, after the matching request or batch has
// completed.
Ekr::tDevVarFloat gWaitToSend("Network_RequestUpdateContent_WaitToSend", 0.0f, 0.0f, 10.0f, 2);
Ekr::tDevVarBool gFailGetInfo("Network_RequestUpdateContent_ForceFail_GetInfo", false);
Ekr::tDevVarBool gFailGetUrls("Network_RequestUpdateContent_ForceFail_GetUrls", false);
Ekr::tDevVarBool gFailGetContent("Network_RequestUpdateContent_ForceFail_GetContent", false);

int fHexValue(char c) noexcept
{
    if (c >= '0' && c <= '9')
    {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f')
    {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F')
    {
        return c - 'A' + 10;
    }
    return -1;
}

// Empty (the all-zero digest) or 32 hex digits; false for anything else.
bool fReadMd5Text(const std::string& text, Ekr::tMd5Digest& out)
{
    std::memset(out.mBytes, 0, sizeof(out.mBytes));
    if (text.empty())
    {
        return true;
    }
    if (text.size() != 32)
    {
        return false;
    }
    for (std::size_t i = 0; i < 16; ++i)
    {
        const int high = fHexValue(text[2 * i]);
        const int low = fHexValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
        {
            return false;
        }
        out.mBytes[i] = static_cast<Ekr::u8>(high * 16 + low);
    }
    return true;
}

// A null result from fJsonString becomes a default tStringPtr, so an absent text field does not
// reject the asset.
Ekr::tStringPtr fJsonInterned(const Ekr::tJsonObject& object, std::string_view name)
{
    const std::string* const text = fJsonString(object, name);
    return text != nullptr ? Ekr::tStringPtr(*text) : Ekr::tStringPtr();
}

Ekr::tMd5Digest fFileMd5(const Ekr::tFilePathPtr& path)
{
    Ekr::tMd5Digest digest;
    Ekr::fMd5File(path, digest);
    return digest;
}
} // namespace

// The order of the files does not matter: with equal counts, each file here is searched for in the
// whole other list.
bool tContentRecord::fEquals(const tContentRecord& other) const
{
    if (!(mClientVersion == other.mClientVersion) || mFiles.size() != other.mFiles.size())
    {
        return false;
    }
    for (const tFile& file : mFiles)
    {
        const bool found = std::any_of(other.mFiles.begin(), other.mFiles.end(), [&](const tFile& candidate)
                                       { return candidate.mName == file.mName && candidate.mMd5 == file.mMd5; });
        if (!found)
        {
            return false;
        }
    }
    return true;
}

tContentManifest tContentManifest::fRead(std::string_view text)
{
    tContentManifest manifest;
    Ekr::tJsonObject object;
    if (!fReadJsonObject(text, object))
    {
        return manifest;
    }
    // The parse result is not checked. An absent or unreadable version leaves the number at its
    // default and the assets are still read.
    if (const std::string* const version = fJsonString(object, "contentVersion"))
    {
        Ekr::tVersionNumber::fParse(version->c_str(), manifest.mContentVersion);
    }
    Ekr::tJsonMember* const assets = object.fFind("assets");
    const Ekr::tJsonArray* const list = assets != nullptr ? assets->mValue.fGet<Ekr::tJsonArray>() : nullptr;
    if (list == nullptr)
    {
        return manifest;
    }
    for (Ekr::u32 i = 0; i < list->fCount(); ++i)
    {
        const Ekr::tJsonObject* const element = (*list)[i].fGet<Ekr::tJsonObject>();
        // One malformed element drops the assets already collected too, so callers get a complete
        // list or none. The content version read above is kept.
        if (element == nullptr)
        {
            manifest.mAssets.clear();
            return manifest;
        }
        tContentAsset asset;
        asset.mId = static_cast<Ekr::u64>(fJsonDecimalId(*element, "id").value_or(0));
        asset.mName = fJsonInterned(*element, "name");
        asset.mUrl = fJsonInterned(*element, "url");
        asset.mCrc32 = fJsonInterned(*element, "crc32");
        // The text is kept beside the digest because an empty text and a text of zeros give the
        // same digest; fCheckPackages uses the text to tell whether there is anything to check
        // against.
        if (const std::string* const md5 = fJsonString(*element, "md5"))
        {
            asset.mMd5Text = *md5;
        }
        if (!fReadMd5Text(asset.mMd5Text, asset.mMd5))
        {
            manifest.mAssets.clear();
            return manifest;
        }
        // Negative sizes become 0. The later casts to an unsigned type rely on this: -1 would
        // otherwise turn into 2^64 - 1 in the total and in the download.
        asset.mSize = std::max<Ekr::s64>(fJsonDecimalId(*element, "sizeInBytes").value_or(0), 0);
        Ekr::tJsonMember* const dependencies = const_cast<Ekr::tJsonObject*>(element)->fFind("dependencies");
        const Ekr::tJsonArray* const names =
            dependencies != nullptr ? dependencies->mValue.fGet<Ekr::tJsonArray>() : nullptr;
        // The null test in the loop condition covers a missing or non-array "dependencies".
        // Entries that are not strings are passed over without rejecting the asset.
        for (Ekr::u32 d = 0; names != nullptr && d < names->fCount(); ++d)
        {
            if (const std::string* const name = (*names)[d].fGet<std::string>())
            {
                asset.mDependencies.emplace_back(*name);
            }
        }
        manifest.mAssets.push_back(std::move(asset));
    }
    return manifest;
}

std::string fContentPackageName(std::string_view url)
{
    const std::size_t slash = url.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? url : url.substr(slash + 1);
    constexpr std::string_view cExtension = ".sacb";
    // The length test comes first because it keeps the subtraction after it from wrapping; it also
    // refuses a bare ".sacb".
    if (name.size() <= cExtension.size() || name.substr(name.size() - cExtension.size()) != cExtension ||
        name.find("..") != std::string_view::npos)
    {
        return {};
    }
    for (const char c : name)
    {
        // Where char is signed, bytes from 0x80 up are negative and would count as control
        // characters; the cast lets non-ASCII names through.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '\\' || c == ':' || c == '?' || c == '*' || c == '"' ||
            c == '<' || c == '>' || c == '|' || c == '%')
        {
            return {};
        }
    }
    return std::string(name);
}

const tRequestClass tContentUpdate::cClass = {"Client::tContentUpdate"};

// An empty folder is refused up front because fCheckPackages searches and deletes files in it.
Ekr::tRefCounterPtr<tContentUpdate> tContentUpdate::fCreate(tClient* client, Ekr::s32 gate,
                                                            const Ekr::tFilePathPtr& contentFolder)
{
    if (client == nullptr || !client->fConnection() || contentFolder.fEmpty())
    {
        return {};
    }
    return Ekr::tRefCounterPtr<tContentUpdate>(new tContentUpdate(client, gate, contentFolder));
}

// With a gate of 1 or more, fReset already creates the manifest request here, so the job is in
// state 1 before its owner queues it. The wait and creation time are set beforehand and survive
// later resets.
tContentUpdate::tContentUpdate(tClient* client, Ekr::s32 gate, const Ekr::tFilePathPtr& contentFolder)
    : mClient(client), mGate(gate), mContentFolder(contentFolder)
{
    fSetMaxSends(1);
    mInitialWait = gWaitToSend.mValue > 0.0f ? gWaitToSend.mValue : 0.0f;
    mCreated = fNow();
    fReset();
}

tContentUpdate::~tContentUpdate() = default;

// Classes are told apart by the address of their cClass object, not by the name in it.
tRequestBase* tContentUpdate::fQueryDerived(const tRequestClass* requestClass)
{
    return requestClass == &cClass ? this : tRequestBase::fQueryDerived(requestClass);
}

// A plain 200 from the manifest or URL request must not look like the end of the whole job, hence
// the 0. Forced failure and cancelling release the current request, which is what makes them read
// as 500.
Ekr::s32 tContentUpdate::fHttpStatus() const
{
    if (!mCurrent)
    {
        return 500;
    }
    const Ekr::s32 status = mCurrent->fHttpStatus();
    return status == 200 && mState != cStateFinished ? 0 : status;
}

void tContentUpdate::fReset()
{
    mCurrent.fRelease();
    mState = cStateNone;
    mDownloads.clear();
    // A new record is allocated rather than the old one cleared, so whoever still holds the record
    // of an earlier run keeps it unchanged. The gate also stays as it was.
    mRecord = tContentRecordPtr(new tContentRecord());
    mRecord->mClientVersion = fClientVersion();
    mDownloadedCount = 0;
    if (mGate >= cStateManifestAsked)
    {
        fAsk(false);
    }
}

ePoll tContentUpdate::fAsk(bool urls)
{
    tClient* const client = mClient.fGet();
    mCurrent.fRelease();
    if (client == nullptr || !client->fConnection())
    {
        return cPollFailed;
    }
    const std::string path =
        urls ? std::string("/v1/game/content/urls") : "/v2/game/content?clientversion=" + fClientVersion().fToString();
    tRequestDesc description(client->fConnection(), "GET", path.c_str());
    if (urls)
    {
        std::string ids;
        for (const tContentDownload& download : mDownloads)
        {
            // Ids are joined without a trailing comma: downloads 2 and 4 give "2,4".
            ids += (ids.empty() ? "" : ",") + std::to_string(download.mId);
        }
        description.mParameters.fSet(Ekr::tStringPtr("ids"), ids);
    }
    const tHttpRequestPtr request = tRequest::fCreate(description);
    if (!request)
    {
        return cPollFailed;
    }
    // The job allows one send, set in the constructor, so the count starts again for each new
    // current request. The state changes only once the request exists; a failure above leaves it
    // as it was.
    fResetSendCount();
    mCurrent = tRequestPtr(request.fGetRawPtr());
    mState = urls ? cStateUrlsAsked : cStateManifestAsked;
    return mCurrent->fPoll();
}

bool tContentUpdate::fSend(tClientContext& context)
{
    // The wait runs from the job's creation, not from queueing. Until it is over, true is returned
    // without anything being sent; then it is zeroed, so later stages are not delayed again.
    if (mInitialWait > 0.0f)
    {
        if (Ekr::Time::fStampDeltaSeconds(mCreated, fNow()) < mInitialWait)
        {
            return true;
        }
        mInitialWait = 0.0f;
    }
    return !mCurrent || mCurrent->fTrySend(context);
}

// The ".part" and ".new" lists start as everything found in the folder, and the loop strikes out
// the files still of use. What remains is deleted at the end, so an early exit added to the loop
// must consider which files it leaves listed.
void tContentUpdate::fCheckPackages(const tContentManifest& manifest)
{
    Ekr::tPathArray parts;
    Ekr::tPathArray news;
    Ekr::tPathArray packages;
    Ekr::FileSystem::fFindFiles(parts, mContentFolder, true, false, ".part");
    Ekr::FileSystem::fFindFiles(news, mContentFolder, true, false, ".new");
    Ekr::FileSystem::fFindFiles(packages, mContentFolder, true, false, ".sacb");
    for (const tContentAsset& asset : manifest.mAssets)
    {
        const std::string name = fContentPackageName(asset.mUrl.fView());
        if (name.empty())
        {
            Ekr::fLogPrint(cLogGroupClient, "content asset %llu skipped: its URL names no package file\n",
                           static_cast<unsigned long long>(asset.mId));
            continue;
        }
        const Ekr::tFilePathPtr path = Ekr::tFilePathPtr::fConstructPath(mContentFolder, Ekr::tFilePathPtr(name));
        // Recorded before any check, so the record names packages already installed as well as
        // those still to fetch, and also a second asset of the same file name.
        mRecord->mFiles.push_back({Ekr::tFilePathPtr(name), asset.mMd5});
        const bool checkable = !asset.mMd5Text.empty();
        // Hashing reads the file, so it comes last, after the digest and listing tests. A good
        // installed package skips the strikes below, and so its ".new" and ".part" files get
        // deleted.
        if (checkable && packages.fFind(path) != nullptr && fFileMd5(path) == asset.mMd5)
        {
            continue;
        }
        const Ekr::tFilePathPtr newPath = Ekr::tFilePathPtr::fAppend(path, ".new");
        if (checkable && news.fFind(newPath) != nullptr && fFileMd5(newPath) == asset.mMd5)
        {
            news.fFindAndErase(newPath);
            continue;
        }
        // The digest is part of the name, as in "a.sacb<md5>.part", so a part begun for another
        // version of the package does not match and is deleted. The matching one is struck from
        // the list and left for the download. A ".new" that failed its check stays listed and
        // goes.
        const Ekr::tFilePathPtr partPath =
            Ekr::tFilePathPtr::fAppend(path, (asset.mMd5Text + ".part").c_str());
        parts.fFindAndErase(partPath);
        // Two assets of one file name share the path: the first one is fetched.
        const bool known = std::any_of(mDownloads.begin(), mDownloads.end(),
                                       [&](const tContentDownload& download) { return download.mNewPath == newPath; });
        if (!known)
        {
            mDownloads.push_back({asset.mId, newPath, partPath, Ekr::tStringPtr(), asset.mSize, asset.mMd5, checkable});
        }
    }
    for (const Ekr::tPathArray* leftovers : {&parts, &news})
    {
        for (const Ekr::tFilePathPtr& file : *leftovers)
        {
            Ekr::FileSystem::fDeleteFile(file);
        }
    }
}

void fReadContentUrls(std::string_view body, std::vector<tContentDownload>& downloads)
{
    Ekr::tJsonArray urls;
    if (!fReadJsonObjectArray(body, urls))
    {
        return;
    }
    for (Ekr::u32 i = 0; i < urls.fCount(); ++i)
    {
        const Ekr::tJsonObject& entry = *urls[i].fGet<Ekr::tJsonObject>();
        const std::optional<Ekr::s64> id = fJsonDecimalId(entry, "id");
        const std::string* const url = fJsonString(entry, "url");
        if (!id || url == nullptr)
        {
            continue;
        }
        // The search does not stop at the first match: the manifest may give several downloads the
        // same id, and each of them gets the URL.
        for (tContentDownload& download : downloads)
        {
            if (download.mId == static_cast<Ekr::u64>(*id))
            {
                download.mUrl = Ekr::tStringPtr(*url);
            }
        }
    }
}

ePoll tContentUpdate::fForcedFailure()
{
    mState = cStateFinished;
    mCurrent.fRelease();
    return cPollFailed;
}

// Called when there is no current request or it has completed. The gate is tested in states 0, 2
// and 4 only, so gates 1 and 2 both stop in state 2, gate 3 stops in state 4, and 4 to 6 run to
// the end.
ePoll tContentUpdate::fStep()
{
    switch (mState)
    {
        case cStateNone:
            return mGate >= cStateManifestAsked ? fAsk(false) : cPollRunning;
        case cStateManifestAsked:
        {
            if (gFailGetInfo.mValue)
            {
                return fForcedFailure();
            }
            const tRequest* const request = mCurrent ? mCurrent->fCast<tRequest>() : nullptr;
            const tContentManifest manifest =
                tContentManifest::fRead(request != nullptr ? request->fResponseBody().fView() : std::string_view());
            mRecord->mContentVersion = manifest.mContentVersion;
            fCheckPackages(manifest);
            // With nothing to fetch the job is done whatever the gate. A manifest that could not
            // be read also ends here, as it lists no assets.
            if (mDownloads.empty())
            {
                mState = cStateFinished;
                return cPollDone;
            }
            mState = cStateManifestRead;
            // Steps again at once, so an open gate sends the next request within the same poll,
            // while a closed one returns from the state just set.
            return fStep();
        }
        case cStateManifestRead:
            return mGate >= cStateUrlsAsked ? fAsk(true) : cPollRunning;
        case cStateUrlsAsked:
        {
            if (gFailGetUrls.mValue)
            {
                return fForcedFailure();
            }
            const tRequest* const request = mCurrent ? mCurrent->fCast<tRequest>() : nullptr;
            if (request != nullptr)
            {
                fReadContentUrls(request->fResponseBody().fView(), mDownloads);
            }
            mState = cStateUrlsRead;
            return fStep();
        }
        case cStateUrlsRead:
        {
            if (mGate < cStateUrlsRead)
            {
                return cPollRunning;
            }
            const tDownloadBatchPtr batch(new tDownloadBatch(false));
            for (const tContentDownload& download : mDownloads)
            {
                // Without a digest in the manifest no expected MD5 is passed, rather than the zero
                // digest, which would be taken for a real one.
                batch->fAdd(tFileDownload::fCreate(download.mPartPath, download.mNewPath, download.mUrl,
                                                   static_cast<Ekr::u64>(download.mSize),
                                                   download.mHasMd5 ? std::optional(download.mMd5) : std::nullopt));
            }
            fResetSendCount();
            mCurrent = tRequestPtr(batch.fGetRawPtr());
            mState = cStateDownloading;
            return batch->fPoll();
        }
        case cStateDownloading:
            if (gFailGetContent.mValue)
            {
                return fForcedFailure();
            }
            mState = cStateFinished;
            mDownloadedCount = static_cast<Ekr::u32>(mDownloads.size());
            return cPollDone;
        default:
            return cPollFailed;
    }
}

ePoll tContentUpdate::fPoll()
{
    // A completed request stays current while the gate holds the job, so each later poll falls
    // through to fStep, which tests the gate again.
    if (mCurrent)
    {
        const ePoll current = mCurrent->fPoll();
        if (current == cPollIdle || current == cPollRunning)
        {
            return current;
        }
        if (current == cPollFailed)
        {
            fFinish(true);
            return cPollFailed;
        }
    }
    const ePoll result = fStep();
    if (mState == cStateNone || mState == cStateManifestRead || mState == cStateUrlsRead)
    {
        // Held by the gate: the owner hears of the stop and the job stays queued.
        fFinish(true);
        return cPollRunning;
    }
    if (result == cPollDone || result == cPollFailed)
    {
        fFinish(true);
    }
    return result;
}

Ekr::u64 tContentUpdate::fTotalBytes() const noexcept
{
    // Sizes come from the manifest: the sum stops at the largest value rather than wrap.
    Ekr::u64 total = 0;
    for (const tContentDownload& download : mDownloads)
    {
        const Ekr::u64 size = static_cast<Ekr::u64>(download.mSize);
        // ~total is the room left below the maximum. With three sizes of 2^63 - 1, two add up to
        // 2^64 - 2, leaving room for 1, so the third sets the maximum. From then on the room is 0
        // and the total stays put.
        total = size > ~total ? ~Ekr::u64(0) : total + size;
    }
    return total;
}

Ekr::s32 tContentUpdate::fProgressPercent() const noexcept
{
    switch (mState)
    {
        case cStateNone:
        case cStateManifestAsked:
        case cStateManifestRead:
            return -1;
        case cStateUrlsAsked:
            return 0;
        case cStateDownloading:
        {
            const tDownloadBatch* const batch =
                mCurrent ? const_cast<tRequestBase*>(mCurrent.fGetRawPtr())->fCast<tDownloadBatch>() : nullptr;
            return batch != nullptr ? static_cast<Ekr::s32>(batch->fPercent()) : 0;
        }
        default:
            return 100;
    }
}

void tContentUpdate::fSetMinState(Ekr::s32 value) noexcept
{
    // The value replaces the gate, so it can lower it too: in state 1 with gate 6, a value of 2
    // makes the job stop in state 2. Values below the state are ignored. Nothing is sent here; the
    // next fPoll acts on the new gate.
    if (value >= mState)
    {
        mGate = value;
    }
}

void tContentUpdate::fCancel()
{
    // A job already finished keeps its request and thereby its status. Otherwise the owner is not
    // told here: the next fPoll finds state 6 without a request, finishes the job and returns
    // failure.
    if (mState != cStateFinished)
    {
        mState = cStateFinished;
        mCurrent.fRelease();
    }
}
} // namespace Gav::Client
