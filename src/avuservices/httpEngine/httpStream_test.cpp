/*
 * Runs streamed downloads and uploads through the public client against the test server. Each test
 * hands a context to the request and, where data must flow, plays the caller: it polls the
 * context's notifications, pushes buffers when asked and pops the ones that are done. The other
 * tests check cancelling, refusal at the start and the limit on a pause.
 */
#include "avuservices/http/httpStreamRequest.hpp"
#include "avuservices/testSupport/httpTestServer.hpp"
#include "avuservices/platform/threadId.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace avuservices
{
namespace
{

using HttpStreamTest = testing::HttpClientFixture;
using testing::text;

constexpr int32_t kStreamBufferSize = 8192;

// The bytes the test server sends and expects: byte i is i % 251.
std::vector<char> streamPattern(size_t count)
{
    std::vector<char> bytes(count);
    // 8192 % 251 is 160, so neighbouring full buffers start with different values, and a swapped,
    // lost or repeated buffer breaks the comparison.
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

// The caller's side of a download: answers the notifications until the call ends.
struct StreamDownloadCaller
{
    HttpBuffer freshBuffer()
    {
        memory.push_back(std::make_unique<char[]>(kStreamBufferSize));
        return HttpBuffer{memory.back().get(), kStreamBufferSize, 0};
    }
    // The inner loop empties the notifications until 0 comes back; the outer one sleeps 5 ms
    // between looks. 4000 rounds bound the wait to roughly 20 seconds, so a stuck transfer fails
    // the later checks instead of hanging the test.
    void serve(HttpStreamContext& context, AsyncResult<HttpResponse>& result)
    {
        for (int round = 0; round < 4000 && !result.isFinal(); ++round)
        {
            for (int32_t type = context.getNotification(); type != 0; type = context.getNotification())
            {
                if (type == HttpStreamNotification::SizeKnown)
                    announced = context.getTotalSize();
                else if (type == HttpStreamNotification::BufferReady)
                {
                    // The valid bytes are given by processed, not by the capacity, as the last
                    // buffer may be only partly filled.
                    const HttpBuffer buffer = context.popBuffer();
                    received.insert(received.end(), buffer.data, buffer.data + buffer.processed);
                }
                else if (type == HttpStreamNotification::WaitingForBuffer)
                    context.pushBuffer(freshBuffer());
            }
            sleepMilliseconds(5);
        }
    }

    // Owns the arrays behind the buffers. Each is a separate allocation, so its address stays the
    // same while the vector grows and the context still holds it.
    std::vector<std::unique_ptr<char[]>> memory;
    std::vector<char> received;
    int32_t announced = 0;
};

TEST_F(HttpStreamTest, DownloadFillsCallerBuffersInOrder)
{
    StreamDownloadCaller caller;
    HttpStreamContext context;
    // A buffer pushed before the request is sent is the first one filled.
    const HttpBuffer first = caller.freshBuffer();
    context.pushBuffer(first);
    AsyncResult<HttpResponse> result =
        m_client->sendRequest(HttpStreamGet(clientUrl("/bytes/100000"), context));
    // 100000 bytes need at least 13 buffers of 8192, so the transfer has to ask for more after the
    // one pushed above.
    caller.serve(context, result);
    ASSERT_TRUE(result.hasSucceeded()) << text(result.getError().toString());
    EXPECT_EQ(result.getResult().getStatusCode(), 200);
    EXPECT_EQ(caller.announced, 100000);
    EXPECT_TRUE(caller.received == streamPattern(100000));
    EXPECT_TRUE(context.isComplete());
}

TEST_F(HttpStreamTest, UploadSendsEveryByte)
{
    const std::vector<char> data = streamPattern(50000);
    long sum = 0;
    // The pattern reaches 250, which a signed char would hold as a negative number; the cast keeps
    // this a sum of plain byte values.
    for (char byte : data)
        sum += static_cast<unsigned char>(byte);
    HttpStreamContext context;
    AsyncResult<HttpResponse> result =
        m_client->sendRequest(HttpStreamPost(clientUrl("/upload"), 50000, context));
    size_t offset = 0;
    for (int round = 0; round < 4000 && !result.isFinal(); ++round)
    {
        for (int32_t type = context.getNotification(); type != 0; type = context.getNotification())
        {
            if (type == HttpStreamNotification::BufferReady)
                context.popBuffer();
            else if (type == HttpStreamNotification::WaitingForBuffer && offset < data.size())
            {
                // Slices point straight into data, which must outlive the transfer: six of 8192
                // bytes, then one of 848. After that offset equals the size and no more is pushed.
                const int32_t slice =
                    static_cast<int32_t>(std::min<size_t>(data.size() - offset, kStreamBufferSize));
                context.pushBuffer(HttpBuffer{const_cast<char*>(data.data()) + offset, slice, 0});
                offset += static_cast<size_t>(slice);
            }
        }
        sleepMilliseconds(5);
    }
    ASSERT_TRUE(result.hasSucceeded()) << text(result.getError().toString());
    EXPECT_EQ(text(result.getResult().getBody()), "50000:" + std::to_string(sum));
}

TEST_F(HttpStreamTest, CancelReturnsQueuedBuffersFrontFirst)
{
    StreamDownloadCaller caller;
    HttpStreamContext context;
    const HttpBuffer buffers[] = {caller.freshBuffer(), caller.freshBuffer(), caller.freshBuffer()};
    for (const HttpBuffer& buffer : buffers)
        context.pushBuffer(buffer);
    // Cancelled while the server holds the request.
    AsyncResult<HttpResponse> result =
        m_client->sendRequest(HttpStreamGet(clientUrl("/hang?ms=10000&tag=cancelfront"), context));
    // Waits until the server has seen the request, so that the cancel meets a running transfer
    // rather than one not yet sent.
    ASSERT_TRUE(testing::eventually(
        [&] { return seen().find("GET /hang?ms=10000&tag=cancelfront") != std::string::npos; }));
    EXPECT_FALSE(result.isFinal());
    result.cancel();
    EXPECT_TRUE(result.isCanceled());
    for (const HttpBuffer& buffer : buffers)
        EXPECT_EQ(context.popBuffer().data, buffer.data);
    EXPECT_TRUE(context.popBuffer().isNone());
}

TEST_F(HttpStreamTest, RefusedStreamsFailAtOnce)
{
    HttpStreamContext used;
    AsyncResult<HttpResponse> first = m_client->sendRequest(HttpStreamGet(clientUrl("/hang"), used));
    // A context already in use is refused for a second request, and the result has failed by the
    // time the call returns.
    AsyncResult<HttpResponse> second = m_client->sendRequest(HttpStreamGet(clientUrl("/hang"), used));
    EXPECT_TRUE(second.hasFailed());
    EXPECT_EQ(second.getError().code, 86);
    first.cancel();

    HttpStreamContext empty;
    // An upload of length 0 is refused in the same way, with its own code.
    AsyncResult<HttpResponse> upload = m_client->sendRequest(HttpStreamPut(clientUrl("/upload"), 0, empty));
    EXPECT_TRUE(upload.hasFailed());
    EXPECT_EQ(upload.getError().code, 87);
}

TEST_F(HttpStreamTest, PauseLongerThanTheLimitFails)
{
    // The pause limit is one second under the engine's inactivity time-out.
    const uint64_t timeoutMs = 1500;
    // 1500 ms less one second leaves a pause limit of 500 ms, which runs out before the inactivity
    // time-out, so the error is the pause's own.
    setEngineOption(HTTPEngineConfiguration::Timeout, &timeoutMs);
    HttpStreamContext context;
    AsyncResult<HttpResponse> result =
        m_client->sendRequest(HttpStreamGet(clientUrl("/bytes/100000"), context));
    // The caller never answers the request for a buffer.
    EXPECT_TRUE(result.wait(testing::kClientWaitMs));
    EXPECT_TRUE(result.hasFailed());
    EXPECT_EQ(result.getError().code, 85);
}

} // namespace
} // namespace avuservices
