#include "engine/base/memory/tPooledObject.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
class tPooledThing : public tPooledObject<tPooledThing, 4, 1>
{
public:
    static constexpr const char* cPoolName = "tPooledThing";
    virtual ~tPooledThing() = default;
    u32 mValue = 1;
};

// Bigger than a slot of its base's pool.
class tBiggerThing : public tPooledThing
{
public:
    u8 mMore[256] = {};
};
} // namespace

TEST(PooledObject, ObjectsComeFromThePoolAndBiggerDerivedOnesFromTheHeap)
{
    tObjectPool& pool = tPooledThing::fPool();
    const s32 before = pool.fLiveCount();
    tPooledThing* thing = new tPooledThing;
    EXPECT_EQ(pool.fLiveCount(), before + 1);
    tPooledThing* bigger = new tBiggerThing;
    EXPECT_EQ(pool.fLiveCount(), before + 1) << "a bigger object never takes a slot";
    bigger->mValue = 2;
    static_cast<tBiggerThing*>(bigger)->mMore[255] = 7;
    delete bigger;
    delete thing;
    EXPECT_EQ(pool.fLiveCount(), before);
}
} // namespace Ekr
