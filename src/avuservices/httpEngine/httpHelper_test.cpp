/*
 * Checks the completion walk over hand-made records whose states are set directly, then the
 * creation of an engine and a redirect setting on a real curl request. No transfer is run.
 */
#include "avuservices/httpEngine/httpHelper.hpp"

#include "avuservices/httpEngine/httpClientRequestData.hpp"
#include "avuservices/httpEngine/httpCurlRequest.hpp"
#include "avuservices/httpEngine/httpEngineCurlBase.hpp"
#include "avuservices/locks/criticalSection.hpp"
#include "avuservices/testSupport/libraryScope.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace avuservices
{
namespace
{

using testing::LibraryScope;

TEST(HttpHelperTest, AllRequestsCompletedStopsAtTheFirstRunningRecord)
{
    LibraryScope library;
    CriticalSection engineLock(String("test engine lock"), 0);
    HTTPClientRequestData first(0, 1, nullptr);
    HTTPClientRequestData second(0, 2, nullptr);
    first.setState(HTTPClientRequestData::Done);

    // No record means nothing is left to wait for, so the answer is true.
    EXPECT_TRUE(allRequestsCompleted(engineLock, {}));
    second.setState(HTTPClientRequestData::Done);
    EXPECT_TRUE(allRequestsCompleted(engineLock, {&first, &second}));
    // A null third record would crash if the walk went past the running second one.
    second.setState(HTTPClientRequestData::ResumeAsked);
    EXPECT_FALSE(allRequestsCompleted(engineLock, {&first, &second, nullptr}));
    // Done is the only state that counts as completed: Running gives false just as ResumeAsked
    // did.
    second.setState(HTTPClientRequestData::Running);
    EXPECT_FALSE(allRequestsCompleted(engineLock, {&second}));
}

TEST(HttpHelperTest, CurlEngineAndRedirects)
{
    LibraryScope library;
    HTTPEngineCurlBase* engine = createHttpEngineCurl();
    ASSERT_NE(engine, nullptr);
    // The engine is deleted without having scheduled a request, so its destructor must cope with
    // having no thread to join.
    AVU_DELETE(engine);

    HttpCurlRequest request;
    ASSERT_NE(request.getHandle(), nullptr);
    EXPECT_TRUE(request.enableRedirects());
}

} // namespace
} // namespace avuservices
