#include "avuservices/componentEngine/httpStreamEntity.hpp"
#include "avuservices/memory/smartPointer.hpp"
#include "avuservices/testSupport/libraryScope.hpp"

#include <gtest/gtest.h>

namespace avuservices
{
namespace
{

using testing::AssertRecorder;
using testing::LibraryScope;

TEST(HttpStreamEntity, ViewsComeFromTheBufferHoldingThePosition)
{
    LibraryScope library;
    char first[100];
    char second[50];
    HttpStreamEntity entity;
    EXPECT_EQ(entity.getKind(), HttpEntity::Stream);
    ASSERT_TRUE(entity.pushBuffer(HttpEntityBuffer(first, 100)));
    ASSERT_TRUE(entity.pushBuffer(HttpEntityBuffer(second, 50)));

    struct Case
    {
        uint32_t position;
        uint32_t cap;
        char* data;
        uint32_t size;
    };
    const Case cases[] = {
        {0, 1000, first, 100},        {99, 1000, first + 99, 1}, {100, 1000, second, 50},
        {120, 1000, second + 20, 30}, {120, 7, second + 20, 7},  {150, 1000, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        HttpEntityBuffer view;
        entity.getBuffer(view, c.position, c.cap);
        EXPECT_EQ(view.data, c.data) << c.position;
        EXPECT_EQ(view.size, c.size) << c.position;
    }

    // Completed: everything in front of the buffer holding the position, or all past the end.
    EXPECT_EQ(entity.getCompletedBuffers(99).size(), 0u);
    EXPECT_EQ(entity.getCompletedBuffers(100).size(), 1u);
    EXPECT_EQ(entity.getCompletedBuffers(150).size(), 2u);

    const HttpEntityBuffer popped = entity.popBuffer();
    EXPECT_EQ(popped.data, first);
    EXPECT_EQ(entity.getFirstPosition(), 100u);
    HttpEntityBuffer view;
    EXPECT_EQ(entity.getBuffer(view, 50, 10).data, nullptr);
    EXPECT_EQ(entity.getCompletedBuffers(50).size(), 0u);
    EXPECT_EQ(entity.getBuffer(view, 149, 10).data, second + 49);
}

TEST(HttpStreamEntity, OneByteFirstBufferIsCountedLikeAnyOther)
{
    LibraryScope library;
    char first[1];
    char second[4];
    HttpStreamEntity entity;
    entity.pushBuffer(HttpEntityBuffer(first, 1));
    entity.pushBuffer(HttpEntityBuffer(second, 4));
    HttpEntityBuffer view;
    EXPECT_EQ(entity.getBuffer(view, 0, 10).data, first);
    EXPECT_EQ(entity.getBuffer(view, 4, 10).data, second + 3);
    EXPECT_EQ(view.size, 1u);
    EXPECT_EQ(entity.getEndPosition(), 5u);
}

TEST(HttpStreamEntity, RefusalsAndReports)
{
    LibraryScope library;
    AssertRecorder asserts;
    char bytes[150];
    HttpStreamEntity entity(150);
    entity.pushBuffer(HttpEntityBuffer(bytes, 100));
    entity.pushBuffer(HttpEntityBuffer(bytes + 100, 50));

    // At the declared end the search runs and finds nothing.
    HttpEntityBuffer view;
    EXPECT_EQ(entity.getBuffer(view, 150, 10).data, nullptr);
    EXPECT_TRUE(library.lines().contains("HttpStreamEntity failed to find at position : 150"));
    EXPECT_EQ(entity.getCompletedBuffers(150).size(), 2u);

    EXPECT_FALSE(entity.pushBuffer(HttpEntityBuffer(bytes, 0)));
    entity.setSize(200);
    EXPECT_EQ(entity.getSize(), 200);
    EXPECT_TRUE(library.lines().contains("HttpStreamEntity size already set"));
    EXPECT_EQ(asserts.count(), 3u);

    // A buffer taking the stream past 4 GiB is refused rather than wrapping the positions.
    HttpStreamEntity huge;
    char* fake = bytes;
    EXPECT_TRUE(huge.pushBuffer(HttpEntityBuffer(fake, 0xFFFFFFF0u)));
    EXPECT_TRUE(huge.pushBuffer(HttpEntityBuffer(fake, 0x10u)));
    EXPECT_FALSE(huge.pushBuffer(HttpEntityBuffer(fake, 1)));
    EXPECT_EQ(huge.getEndPosition(), 0x100000000ull);
}

TEST(HttpStreamEntity, LastSharedOwnerFreesTheEntity)
{
    LibraryScope library;
    SmartPointer<HttpEntity> owner(AVU_NEW HttpStreamEntity(10));
    {
        SmartPointer<HttpEntity> other = owner;
        EXPECT_EQ(other->getReferenceCount(), 2);
    }
    EXPECT_EQ(owner->getReferenceCount(), 1);
    EXPECT_EQ(owner->getSize(), 10);
}

} // namespace
} // namespace avuservices
