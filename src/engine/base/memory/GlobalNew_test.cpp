#include "engine/base/memory/tGlobalHeap.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <string>
#include <vector>

namespace Ekr
{
namespace
{
u64 fLiveObjects()
{
    const auto& heap = static_cast<tGlobalHeap&>(*tHeap::fInstance());
    u64 live = 0;
    for (u32 i = 0; i < tPoolBasedHeap::cPoolCount; ++i)
    {
        live += static_cast<u64>(heap.fPool(i).fLiveCount());
    }
    return live;
}
} // namespace

TEST(GlobalNew, StandardContainersDrawFromTheGlobalHeap)
{
    const u64 before = fLiveObjects();
    std::vector<std::string> names;
    for (int i = 0; i < 100; ++i)
    {
        names.push_back("a name long enough to need its own block of storage " + std::to_string(i));
    }
    EXPECT_GE(fLiveObjects(), before + 100);
    names.clear();
    names.shrink_to_fit();
    EXPECT_EQ(fLiveObjects(), before);
}

TEST(GlobalNew, RequestsBeyondThirtyTwoBitsFail)
{
    const std::size_t tooLarge = std::size_t(5) << 30;
    EXPECT_THROW((void)::operator new(tooLarge), std::bad_alloc);
    char* volatile array = nullptr;
    EXPECT_THROW(array = new char[tooLarge], std::bad_alloc);
    EXPECT_EQ(array, nullptr);
    EXPECT_THROW(std::vector<char> bytes(tooLarge), std::bad_alloc);
    EXPECT_EQ(::operator new(tooLarge, std::nothrow), nullptr);
}

TEST(GlobalNew, SmallBlocksComeFromThePools)
{
    void* block = ::operator new(20);
    EXPECT_EQ(tHeap::fInstance()->fGetAllocSize(block), 32u);
    ::operator delete(block);
}
} // namespace Ekr
