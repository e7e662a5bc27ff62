#pragma once

// The web-backend client's test fixture: one fake of the backend for the whole program
// (support/webBackend.py over HTTPS on 127.0.0.1, trusted through the test authority), the
// Steam stand-in started and reset, a client for a fresh user pointed at the fake with the
// test key, the requests' clock in the test's hands, and frames that pump Steam's callbacks
// and tick every client until a condition holds (bounded in real time).

#include "engine/base/core/Time.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/json/tJsonObject.hpp"
#include "engine/base/json/tJsonReader.hpp"
#include "engine/user/tUser.hpp"
#include "engine/web/tHttpSystem.hpp"
#include "game/webbackend/client/tClient.hpp"
#include "game/webbackend/request/tRequest.hpp"
#include "game/webbackend/request/tRequestBase.hpp"
#include "platform/inet/Inet.hpp"
#include "platform/steam/SteamClient.hpp"
#include "platform/steam/SteamUser.hpp"
#include "support/TestServer.hpp"
#include "support/WebBackendServer.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace Gav::Client
{
// The test key: its identifier and 16-character text.
inline constexpr Ekr::s64 cTestKeyId = 4242;
inline constexpr const char* cTestKeyText = "0123456789abcdef";

inline tSigningKey fTestKey()
{
    return tSigningKey::fMake(static_cast<Ekr::u32>(cTestKeyId), 0, cTestKeyText);
}

// The requests' clock: moves only when a test moves it.
inline Ekr::Time::tStamp gTestNow = 1000000;
inline Ekr::Time::tStamp fTestClock()
{
    return gTestNow;
}
inline void fAdvanceTestClock(Ekr::f32 seconds)
{
    gTestNow = Ekr::Time::fAddSeconds(gTestNow, seconds);
}

// What a request's completion event reported, one status per firing.
class tCompletionLog
{
public:
    tCompletionLog() { mSlot.fBind<&tCompletionLog::fOnCompletion>(this); }
    void fListen(tRequestBase& request) { request.fCompletion().fConnect(&mSlot); }

    std::vector<Ekr::s32> mStatuses;

private:
    void fOnCompletion(tRequestBase* request) { mStatuses.push_back(request->fHttpStatus()); }

    tRequestSlot mSlot;
};

// What a client's failure event reported.
class tFailureLog
{
public:
    tFailureLog() { mSlot.fBind<&tFailureLog::fOnFailure>(this); }
    void fListen(tClient& client) { client.fFailureEvent().fConnect(&mSlot); }

    std::vector<Ekr::s32> mCodes;

private:
    void fOnFailure(Ekr::s32 code) { mCodes.push_back(code); }

    tClient::tFailureSlot mSlot;
};

// The backend's scripted price list: offer 77 at 4,99 EUR (list price 5,99), with or without
// completed transactions to hand over.
inline std::string fOffer77Reply(bool completedTransactions)
{
    return std::string(R"([{"status": 200, "body": "[{\"offerId\": \"77\", \"costInCents\": \"499\", )"
                       R"(\"transactionFlags\": 0, \"hasCompletedTransactions\": )") +
           (completedTransactions ? "true" : "false") +
           R"(, \"currency\": \"EUR\", \"displayPrice\": \"4,99 EUR\", \"displayListPrice\": \"5,99 EUR\"}]"}])";
}

class tWebBackendTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Ekr::Time::fInit();
        if (sServer == nullptr)
        {
            sServer = new TestSupport::tWebBackendServer();
        }
        Platform::fSetInetCertificateFile(TestSupport::tTestCertificates::fGet().fAuthorityFile());
        Ekr::tHttpSystem& system = Ekr::tHttpSystem::fInstance();
        if (system.mInitialised == 0)
        {
            system.fInit("Quorvel GameApp (pcdx11)");
        }
    }

    void SetUp() override
    {
        ASSERT_TRUE(sServer->fRunning());
        ASSERT_TRUE(sServer->fReset());
        ASSERT_TRUE(sServer->fSetKey(cTestKeyId, cTestKeyText));
        ::unsetenv(Platform::Steam::cUnavailableVariable);
        Platform::Steam::Test::fReset();
        Platform::Steam::Test::fResetUser();
        ASSERT_TRUE(Platform::Steam::fInit());
        fSetClockSource(&fTestClock);
        mUser = new Ekr::tUser(false);
        mClient = tClient::fForUser(mUser.fGetRawPtr());
        ASSERT_TRUE(mClient);
        mClient->fSetServer(fServerUrl(), fTestKey());
        ASSERT_TRUE(mClient->fConnection());
        mFailures.fListen(*mClient);
    }

    void TearDown() override
    {
        // Every request of the test ends before the next test's fake reset.
        fFrames(2);
        mClient.fRelease();
        mUser.fRelease();
        fSetClockSource(nullptr);
        Platform::Steam::Test::fReset();
        Platform::Steam::Test::fResetUser();
    }

    static Ekr::tStringPtr fServerUrl() { return Ekr::tStringPtr(sServer->fUrl()); }

    // One frame: Steam's callbacks, then every client's tick with the HTTP system's pump.
    static void fFrame()
    {
        Platform::Steam::fRunCallbacks();
        tClient::fTickAll(true);
    }
    static void fFrames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            fFrame();
        }
    }
    // Frames until the condition holds; false after ten seconds of real time.
    template <typename tCondition>
    static bool fFramesUntil(tCondition condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                return false;
            }
            fFrame();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    // Frames until the client is idle: nothing queued or active.
    bool fFramesUntilIdle()
    {
        return fFramesUntil(
            [this]
            {
                if (mClient->fActiveSlot().fCount() != 0)
                {
                    return false;
                }
                for (Ekr::u32 index = 0; index < tClient::cQueueCount; ++index)
                {
                    if (mClient->fQueue(index).fCount() != 0)
                    {
                        return false;
                    }
                }
                return true;
            });
    }

    // A request on the client's connection.
    tHttpRequestPtr fMakeRequest(const char* method, const char* path, const char* body = nullptr)
    {
        return tRequest::fCreate(tRequestDesc(mClient->fConnection(), method, path, body));
    }

    // The fake's records.
    static Ekr::tJsonArray fRecords()
    {
        Ekr::tJsonArray records;
        const std::string text = sServer->fRecords();
        EXPECT_TRUE(Ekr::tJsonReader(text).fReadArray(records, 1)) << text;
        return records;
    }
    static const Ekr::tJsonObject& fRecord(const Ekr::tJsonArray& records, Ekr::u32 index)
    {
        return *records[index].fGet<Ekr::tJsonObject>();
    }
    static std::string fText(const Ekr::tJsonObject& object, const char* name)
    {
        Ekr::tJsonMember* const member = const_cast<Ekr::tJsonObject&>(object).fFind(name);
        const std::string* const text = member != nullptr ? member->mValue.fGet<std::string>() : nullptr;
        return text != nullptr ? *text : std::string("<none>");
    }
    static std::string fHeader(const Ekr::tJsonObject& record, const char* name)
    {
        Ekr::tJsonMember* const headers = const_cast<Ekr::tJsonObject&>(record).fFind("headers");
        const Ekr::tJsonObject* const object =
            headers != nullptr ? headers->mValue.fGet<Ekr::tJsonObject>() : nullptr;
        return object != nullptr ? fText(*object, name) : std::string("<none>");
    }
    static std::string fQuery(const Ekr::tJsonObject& record, const char* name)
    {
        Ekr::tJsonMember* const query = const_cast<Ekr::tJsonObject&>(record).fFind("query");
        const Ekr::tJsonObject* const object =
            query != nullptr ? query->mValue.fGet<Ekr::tJsonObject>() : nullptr;
        return object != nullptr ? fText(*object, name) : std::string("<none>");
    }
    static bool fFlag(const Ekr::tJsonObject& record, const char* name)
    {
        Ekr::tJsonMember* const member = const_cast<Ekr::tJsonObject&>(record).fFind(name);
        const Ekr::u32* const value = member != nullptr ? member->mValue.fGet<Ekr::u32>() : nullptr;
        return value != nullptr && *value != 0;
    }
    // "<method> <path>" of every record.
    static std::vector<std::string> fRequestLines()
    {
        std::vector<std::string> lines;
        const Ekr::tJsonArray records = fRecords();
        for (Ekr::u32 i = 0; i < records.fCount(); ++i)
        {
            lines.push_back(fText(fRecord(records, i), "method") + " " + fText(fRecord(records, i), "path"));
        }
        return lines;
    }

    static inline TestSupport::tWebBackendServer* sServer = nullptr;

    Ekr::tRefCounterPtr<Ekr::tUser> mUser;
    tClientPtr mClient;
    tFailureLog mFailures;
};
} // namespace Gav::Client
