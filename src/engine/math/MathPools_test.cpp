#include "engine/base/memory/tObjectPool.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tVector.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace Ekr::Math
{
namespace
{
template <class T>
void fExpectPooled(const char* name, u32 objectSize)
{
    tObjectPool& pool = T::fPool();
    EXPECT_STREQ(pool.fName(), name);
    EXPECT_EQ(pool.fObjectSize(), objectSize);
    EXPECT_EQ(pool.fObjectsPerPage(), 256u);
    EXPECT_GE(pool.fPageCount(), 1u);

    const s32 live = pool.fLiveCount();
    T* value = new T();
    EXPECT_EQ(pool.fLiveCount(), live + 1);
    delete value;
    EXPECT_EQ(pool.fLiveCount(), live);
    EXPECT_TRUE(pool.fIsOnFreeList(value));

    // Smart pointers go through the same functions; placement keeps the given storage.
    auto owned = std::make_unique<T>();
    EXPECT_EQ(owned.get(), value);
    alignas(T) unsigned char storage[sizeof(T)];
    EXPECT_EQ(static_cast<void*>(new (storage) T()), static_cast<void*>(storage));
}

TEST(MathPools, VectorsAndAffineMatricesComeFromTheirTypesPools)
{
    fExpectPooled<tVec3f>("FAST_VEC_TYPE", 12);
    fExpectPooled<tVector3<s32>>("FAST_VEC_TYPE", 12);
    fExpectPooled<tVector3<u32>>("FAST_VEC_TYPE", 12);
    fExpectPooled<tVector3<f64>>("FAST_VEC_TYPE", 24);
    fExpectPooled<tMat3f>("tMatrix3", 48);
    fExpectPooled<tMat3d>("tMatrix3", 96);
    EXPECT_NE(&tVec3f::fPool(), &tVector3<s32>::fPool());
}

// More values than a page holds, freed in turn: 12-byte vectors lie at offsets that are not
// multiples of 8, so the free list must not need pointer alignment. The pool keeps the pages of
// an earlier run (a repeated run in one process): one value more than its free slots adds a page.
template <class T>
void fExpectGrowsAndRecycles(const T& value)
{
    tObjectPool& pool = T::fPool();
    const u32 pages = pool.fPageCount();
    const u32 freeSlots = pages * pool.fObjectsPerPage() - static_cast<u32>(pool.fLiveCount());
    std::vector<std::unique_ptr<T>> values(std::max<u32>(300, freeSlots + 1));
    for (auto& held : values)
    {
        held.reset(new T(value));
    }
    EXPECT_GT(pool.fPageCount(), pages);
    for (auto& held : values)
    {
        EXPECT_EQ(std::memcmp(held.get(), &value, sizeof(T)), 0);
        held.reset();
    }
    for (auto& held : values)
    {
        held.reset(new T(value));
    }
}

TEST(MathPools, APoolGrowsPastItsFirstPageAndReusesFreedSlots)
{
    fExpectGrowsAndRecycles(tMat3f(1.f));
    fExpectGrowsAndRecycles(tVec3f(1.f, 2.f, 3.f));
}

} // namespace
} // namespace Ekr::Math
