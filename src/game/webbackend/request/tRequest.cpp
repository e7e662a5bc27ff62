/*
 * Builds, signs and starts one HTTP transfer per send, then reports its progress through polling.
 * The tick's fTrySend leads to fSendHttp, which puts the transfer in mTransfer; fPoll watches it
 * and calls fFinish when it ends. fFinish then either fires the completion event or releases the
 * transfer for a retry, so mTransfer may be null after that call.
 */
#include "game/webbackend/request/tRequest.hpp"

#include "engine/base/debug/Log.hpp"
#include "game/webbackend/request/tClientContext.hpp"

namespace Gav::Client
{
const tRequestClass tRequest::cClass = {"Client::tRequest"};

tRequest::tRequest(const tRequestDesc& description)
    : mMethod(description.mMethod), mPath(description.mPath),
      mBody(description.mBody != nullptr ? description.mBody : ""), mParameters(description.mParameters),
      mHeaders(description.mHeaders), mConnection(description.mConnection)
{
}

Ekr::tRefCounterPtr<tRequest> tRequest::fCreate(const tRequestDesc& description)
{
    if (!description.mConnection || description.mMethod == nullptr || description.mPath == nullptr)
    {
        return {};
    }
    return Ekr::tRefCounterPtr<tRequest>(new tRequest(description));
}

tRequestBase* tRequest::fQueryDerived(const tRequestClass* requestClass)
{
    // Classes are compared by the address of their tag, and a tag unknown here is passed up to the
    // base class.
    return requestClass == &cClass ? this : tRequestBase::fQueryDerived(requestClass);
}

Ekr::s32 tRequest::fHttpStatus() const
{
    // The 0 given without a transfer counts as "no reply" in the retry rule.
    return mTransfer ? static_cast<Ekr::s32>(mTransfer->mStatus) : 0;
}

ePoll tRequest::fPoll()
{
    if (!mTransfer)
    {
        return cPollIdle;
    }
    if (mTransfer->fFailed())
    {
        // Polling a failed transfer again is harmless: once the send is finished, fFinish returns
        // at once and the listeners are not called twice.
        fFinish(false);
        // A retry (this request's, or that of a job that drives it) released the transfer.
        return mTransfer ? cPollFailed : cPollIdle;
    }
    if (mTransfer->fSucceeded())
    {
        fFinish(false);
        return cPollDone;
    }
    return cPollRunning;
}

void tRequest::fReleaseTransfer()
{
    mTransfer.fRelease();
}

bool tRequest::fSendHttp(tClientContext& context)
{
    if (!mConnection)
    {
        return false;
    }
    // A session id of an earlier send never goes out with a later one.
    mHeaders.fRemove(fSessionIdName());
    if (!context.mSessionId.empty())
    {
        mHeaders.fSetHeader(fSessionIdName(), context.mSessionId);
    }
    // The request line must be complete before signing, since the signature covers the query too:
    // path /items with parameter id=7 is signed and sent as /items?id=7.
    mRequestLine.assign(mPath.fView());
    const std::string query = mParameters.fQueryText();
    if (!query.empty())
    {
        mRequestLine.append("?").append(query);
    }
    mHeaders.fSign(context.mSigningKey, mMethod.fView(), mRequestLine, mBody.data(),
                   static_cast<Ekr::u32>(mBody.size()));
    // Rendered only after fSign, so that the block carries the signature of this send.
    const std::string headers = mHeaders.fHeaderText();
    mTransfer = mConnection->fCreateRequest(mMethod, Ekr::tStringPtr(mRequestLine), headers.c_str(),
                                            mBody.data(), static_cast<Ekr::u32>(mBody.size()), 0);
    Ekr::fLogPrint(cLogGroupClient, "web request %s %s%s\n", mMethod.fCStr(), mRequestLine.c_str(),
                   mTransfer ? "" : ": not started");
    return static_cast<bool>(mTransfer);
}

tResponseBody tRequest::fResponseBody() const
{
    if (!mTransfer || !mTransfer->fIsFinished())
    {
        return {};
    }
    const Ekr::u32 size = mTransfer->fBodySize();
    // A failed transfer may have stopped midway: 120 bytes received of an announced 500 give an
    // empty body, not a cut one.
    if (mTransfer->fFailed() && size != mTransfer->fContentLength())
    {
        return {};
    }
    return {reinterpret_cast<const char*>(mTransfer->fBuffer()), size};
}

bool tRequest::fReplyHeader(const char* name, std::string& value) const
{
    return mTransfer && mTransfer->fQueryHeader(name, value);
}
} // namespace Gav::Client
