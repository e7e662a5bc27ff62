#pragma once

// A signed HTTP request to the game's web backend: a method, a path (with any fixed query), an
// optional JSON body, query parameters and extra headers, made on the client's connection.
// Each send adds the client's "Session-Id" (while it has one), signs the request line and the
// body into "Signing-Key" and "Checksum", and starts a transfer of the engine HTTP system,
// which the engine's HTTP thread carries out; the request reads the transfer only through its
// accessors, and its body only once it has finished.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/web/tHttpSystem.hpp"
#include "game/webbackend/request/tHttpFieldMap.hpp"
#include "game/webbackend/request/tRequestBase.hpp"

#include <string>
#include <string_view>

namespace Gav::Client
{
// A request as its maker describes it; `tRequest::fCreate` copies what it needs.
struct tRequestDesc
{
    tRequestDesc(const Ekr::tRefCounterPtr<Ekr::tHttpServer>& connection, const char* method,
                 const char* path, const char* body = nullptr)
        : mConnection(connection), mMethod(method), mPath(path), mBody(body)
    {
    }

    Ekr::tRefCounterPtr<Ekr::tHttpServer> mConnection;
    const char* mMethod;
    const char* mPath;
    const char* mBody;
    tHttpFieldMap mParameters;
    tHttpFieldMap mHeaders;
};

// The reply body of a finished transfer; the bytes belong to the transfer.
struct tResponseBody
{
    const char* mData = nullptr;
    Ekr::u32 mSize = 0;

    std::string_view fView() const noexcept { return {mData != nullptr ? mData : "", mSize}; }
};

class tRequest : public tRequestBase
{
public:
    static const tRequestClass cClass;

    // Null without a connection, a method or a path.
    static Ekr::tRefCounterPtr<tRequest> fCreate(const tRequestDesc& description);

    tRequestBase* fQueryDerived(const tRequestClass* requestClass) override;
    Ekr::s32 fHttpStatus() const override;
    // No transfer: idle; a transfer that failed or is done finishes the send (unless a retry
    // takes the request back to idle); otherwise running.
    ePoll fPoll() override;
    void fReleaseTransfer() override;
    bool fSend(tClientContext& context) override { return fSendHttp(context); }
    // Signs and starts the transfer; true when the engine made one.
    bool fSendHttp(tClientContext& context);

    // The body of a finished transfer: all of it once done, and after a failure the body of an
    // error reply that arrived whole; empty before and otherwise.
    virtual tResponseBody fResponseBody() const;
    // A reply header of the finished transfer; false without one.
    bool fReplyHeader(const char* name, std::string& value) const;

    const Ekr::tStringPtr& fMethod() const noexcept { return mMethod; }
    const Ekr::tStringPtr& fPath() const noexcept { return mPath; }
    const std::string& fBody() const noexcept { return mBody; }
    // The path as it was last sent, with the query.
    const std::string& fRequestLine() const noexcept { return mRequestLine; }
    const tHttpFieldMap& fHeaders() const noexcept { return mHeaders; }
    const tHttpFieldMap& fParameters() const noexcept { return mParameters; }

protected:
    explicit tRequest(const tRequestDesc& description);

    Ekr::tStringPtr mMethod;
    Ekr::tStringPtr mPath;
    std::string mBody;
    tHttpFieldMap mParameters;
    tHttpFieldMap mHeaders;
    Ekr::tRefCounterPtr<Ekr::tHttpServer> mConnection;
    Ekr::tRefCounterPtr<Ekr::tHttpRequest> mTransfer;
    std::string mRequestLine;
};
using tHttpRequestPtr = Ekr::tRefCounterPtr<tRequest>;
} // namespace Gav::Client
