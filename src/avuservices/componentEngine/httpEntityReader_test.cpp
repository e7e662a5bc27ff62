/*
 * Checks the body reader and writer, the stream buffer bookkeeping, the component proxy and the
 * allocation functions given to libcurl. Each test opens a LibraryScope first and reads the logged
 * lines back from it. Where misuse is expected, an AssertRecorder counts the reports, and the test
 * then goes on to check what state the misuse left behind.
 */
#include "avuservices/componentEngine/httpEngineCurl.hpp"
#include "avuservices/componentEngine/httpEntityReader.hpp"
#include "avuservices/componentEngine/httpStreamEntity.hpp"
#include "avuservices/componentEngine/httpStreamNotificationDispatcher.hpp"
#include "avuservices/componentEngine/httpStreamingComponent.hpp"
#include "avuservices/testSupport/libraryScope.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace avuservices
{
namespace
{

using testing::AssertRecorder;
using testing::LibraryScope;

// Handle 3 is what the expected "[HttpHandle=3]" log text rests on.
HttpRequestContextPtr readerContext()
{
    return HttpRequestContextPtr(AVU_NEW HttpRequestContext(
        HttpRequestDescription(), HttpResponseDescription(), false, HttpStreamContext(), 3));
}

// A 100-byte chunk meets 60 bytes of room, then none, then 40 more. The same chunk is offered each
// time, as libcurl does after a pause.
TEST(HttpEntityStreams, CurlWriterSkipsWhatAPausedChunkAlreadyStored)
{
    LibraryScope library;
    char window[60] = {};
    char rest[40] = {};
    char chunk[100];
    // A different value in each byte makes a shifted or repeated copy show up in the comparisons
    // below.
    for (int i = 0; i < 100; ++i)
        chunk[i] = static_cast<char>(i);
    SmartPointer<HttpStreamEntity> entity(AVU_NEW HttpStreamEntity());
    HttpRequestContextPtr context = readerContext();
    HttpWriterWrapperCurl writer(context, SmartPointer<HttpEntity>(entity.get()), &context->getProgress());

    ASSERT_TRUE(entity->pushBuffer(HttpEntityBuffer(window, 60)));
    // 60 bytes are stored, yet the answer is false because the chunk is not finished.
    EXPECT_FALSE(writer.write(chunk, 100));
    EXPECT_EQ(writer.getSkip(), 60u);
    // No room at all: the chunk waits, nothing is counted twice.
    EXPECT_FALSE(writer.write(chunk, 100));
    EXPECT_EQ(writer.getSkip(), 60u);

    ASSERT_TRUE(entity->pushBuffer(HttpEntityBuffer(rest, 40)));
    // The writer starts at byte 60 and stores 40; 40 + 60 reaches the length, so the skip count
    // returns to 0.
    EXPECT_TRUE(writer.write(chunk, 100));
    EXPECT_EQ(writer.getSkip(), 0u);
    EXPECT_EQ(std::memcmp(window, chunk, 60), 0);
    EXPECT_EQ(std::memcmp(rest, chunk + 60, 40), 0);
    // Three offers of 100 bytes count as 60 + 0 + 40, so progress shows stored bytes and not
    // offered ones.
    EXPECT_EQ(context->getProgress().bytesReceived, 100u);
    EXPECT_TRUE(
        library.lines().contains("[HttpHandle=3] Not enough space to write everything, next write will "
                                 "skip '60' bytes"));
}

TEST(HttpEntityStreams, ReaderCountsAndSeeksWithinTheBody)
{
    LibraryScope library;
    SmartPointer<HttpEntity> body(AVU_NEW HttpBinaryEntity(String("0123456789")));
    HttpProgress progress;
    HttpEntityReader reader(body, &progress);
    char out[16] = {};
    EXPECT_EQ(reader.read(out, 4), 4u);
    // Asking for 16 with 6 left gives a short read, not a failure.
    EXPECT_EQ(reader.read(out + 4, 16), 6u);
    EXPECT_EQ(std::string(out, 10), "0123456789");
    // At the end a read gives 0 and adds nothing to the progress, which stays at 10.
    EXPECT_EQ(reader.read(out, 16), 0u);
    EXPECT_EQ(progress.bytesSent, 10u);

    struct Case
    {
        int64_t offset;
        bool accepted;
        uint32_t position;
    };
    // The position never passes the last byte.
    const Case cases[] = {{3, true, 3}, {9, true, 9}, {10, true, 9}, {500, true, 9}, {-1, false, 9}};
    // The cases share one reader, so their order matters: the refused -1 must leave the 9 set by
    // the case before it.
    for (const Case& c : cases)
    {
        EXPECT_EQ(reader.seek(c.offset, SEEK_SET), c.accepted) << c.offset;
        EXPECT_EQ(reader.getPosition(), c.position) << c.offset;
    }
    AssertRecorder asserts;
    // The origin is reported but the offset is still taken from the start: the position goes from
    // 9 to 2, not to 11.
    EXPECT_TRUE(reader.seek(2, SEEK_CUR));
    EXPECT_EQ(reader.getPosition(), 2u);
    EXPECT_EQ(AssertRecorder::count(), 1u);
    EXPECT_TRUE(library.lines().contains("Only SEEK_SET is currently supported"));
}

// Both the entity and the dispatcher are told about the same two 10-byte buffers. The dispatcher
// knows a buffer by its data address, which is also how its state is asked for.
TEST(HttpStreamDispatcher, BufferBookkeepingReportsMisuse)
{
    LibraryScope library;
    char first[10];
    char second[10];
    SmartPointer<HttpStreamEntity> entity(AVU_NEW HttpStreamEntity());
    HttpStreamNotificationDispatcher dispatcher(entity);
    entity->pushBuffer(HttpEntityBuffer(first, 10));
    entity->pushBuffer(HttpEntityBuffer(second, 10));
    dispatcher.addBuffer(HttpEntityBuffer(first, 10));
    dispatcher.addBuffer(HttpEntityBuffer(second, 10));
    {
        AssertRecorder asserts;
        // Adding an address twice gives one report, and the buffer stays in use as before.
        dispatcher.addBuffer(HttpEntityBuffer(first, 10));
        EXPECT_EQ(AssertRecorder::count(), 1u);
        char expected[64];
        // The message prints the address in hexadecimal, so the expected text has to be built at
        // run time.
        std::snprintf(expected, sizeof expected, "Buffer info already present : 0x%llx",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(first)));
        EXPECT_TRUE(library.lines().contains(expected));
    }
    EXPECT_EQ(dispatcher.getBufferState(first), HttpStreamNotificationDispatcher::InUse);

    // Passing 15 bytes finishes the first buffer only.
    dispatcher.update(15);
    // Of the 15 bytes, 10 fill the first buffer and 5 go into the second, which therefore remains
    // in use.
    EXPECT_EQ(dispatcher.getBufferState(first), HttpStreamNotificationDispatcher::WaitingPop);
    EXPECT_EQ(dispatcher.getBufferState(second), HttpStreamNotificationDispatcher::InUse);
    EXPECT_FALSE(dispatcher.isWaitingNotified());
    // Popping a buffer still in use is reported but carried out: its state is then -1, the answer
    // for an unknown buffer.
    dispatcher.popBuffer(second);
    EXPECT_TRUE(
        library.lines().contains("Poping a buffer that is not waiting to be popped, state is : In use"));
    EXPECT_EQ(dispatcher.getBufferState(second), -1);
}

// The proxy is made for handle 7. Both setters report the call, one assertion each, and the handle
// does not change.
TEST(HttpStreamDispatcher, ProxyStaysBoundToItsRequest)
{
    LibraryScope library;
    HttpStreamingComponent component;
    HttpStreamingComponentProxy proxy(component, 7);
    AssertRecorder asserts;
    proxy.setHttpHandle(9);
    proxy.setHttpEngine(nullptr);
    EXPECT_EQ(proxy.getHandle(), 7);
    EXPECT_EQ(AssertRecorder::count(), 2u);
    EXPECT_TRUE(library.lines().contains("Call setHttpHandle not expected"));
    EXPECT_TRUE(library.lines().contains("Call setHttpEngine not expected"));
}

TEST(CurlAllocation, BlocksKeepTheirSizeAndContent)
{
    LibraryScope library;
    EXPECT_EQ(HttpEngineCurl::curlMalloc(0), nullptr);
    EXPECT_EQ(HttpEngineCurl::curlCalloc(0, 8), nullptr);
    // The product of count and size would overflow size_t, so the call must give null and not a
    // small wrapped block.
    EXPECT_EQ(HttpEngineCurl::curlCalloc(SIZE_MAX / 2, 4), nullptr);

    auto* zeroed = static_cast<unsigned char*>(HttpEngineCurl::curlCalloc(3, 5));
    ASSERT_NE(zeroed, nullptr);
    // Blocks must be aligned to 16 bytes.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(zeroed) % 16, 0u);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(zeroed[i], 0);
    // Fills all 15 bytes and leaves no terminator, hence the explicit lengths in the comparisons
    // that follow.
    std::memcpy(zeroed, "abcdefghijklmno", 15);
    // Growing keeps every byte, shrinking keeps the front.
    auto* grown = static_cast<char*>(HttpEngineCurl::curlRealloc(zeroed, 40));
    // From here on only the returned pointer is used, since a reallocation may move the block and
    // end the old one.
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(std::string(grown, 15), "abcdefghijklmno");
    auto* shrunk = static_cast<char*>(HttpEngineCurl::curlRealloc(grown, 4));
    ASSERT_NE(shrunk, nullptr);
    EXPECT_EQ(std::string(shrunk, 4), "abcd");
    EXPECT_EQ(HttpEngineCurl::curlRealloc(shrunk, 0), nullptr);

    char* copy = HttpEngineCurl::curlStrdup("gavrolt");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "gavrolt");
    HttpEngineCurl::curlFree(copy);
    // Null must be accepted, as with the standard free.
    HttpEngineCurl::curlFree(nullptr);
}

} // namespace
} // namespace avuservices
