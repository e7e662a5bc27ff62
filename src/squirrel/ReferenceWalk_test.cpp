#include "squirrel/ReferenceWalk.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// `make(p, c)` returns a closure whose free variable is a table holding an array with p, and a weak
// reference to an instance of c.
const char* const cWalkScript = "function make(p, c) {"
                                "  local inst = c();"
                                "  local x = { list = [1, p], held = inst.weakref() };"
                                "  return [function() : (x) { return x; }, inst];"
                                "}";

class ReferenceWalkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mVm = sq_open(1024);
        sq_pushroottable(mVm);
        ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(
            mVm, cWalkScript, static_cast<SQInteger>(std::strlen(cWalkScript)), "walk", SQTrue)));
        sq_pushroottable(mVm);
        ASSERT_TRUE(SQ_SUCCEEDED(sq_call(mVm, 1, SQFalse, SQTrue)));
        sq_pop(mVm, 1);
    }
    void TearDown() override { sq_close(mVm); }

    // The closure and the instance made with the user pointer 0x1000; the instance's native
    // pointer is 0x2000.
    void make()
    {
        sq_pushroottable(mVm);
        sq_pushstring(mVm, "make", -1);
        ASSERT_TRUE(SQ_SUCCEEDED(sq_get(mVm, -2)));
        sq_pushroottable(mVm);
        sq_pushuserpointer(mVm, reinterpret_cast<SQUserPointer>(0x1000));
        ASSERT_TRUE(SQ_SUCCEEDED(sq_newclass(mVm, SQFalse)));
        ASSERT_TRUE(SQ_SUCCEEDED(sq_call(mVm, 3, SQTrue, SQTrue)));
        sq_pushinteger(mVm, 0);
        ASSERT_TRUE(SQ_SUCCEEDED(sq_get(mVm, -2)));
        sq_getstackobj(mVm, -1, &mClosure);
        sq_pop(mVm, 1);
        sq_pushinteger(mVm, 1);
        ASSERT_TRUE(SQ_SUCCEEDED(sq_get(mVm, -2)));
        ASSERT_TRUE(SQ_SUCCEEDED(sq_setinstanceup(mVm, -1, reinterpret_cast<SQUserPointer>(0x2000))));
        sq_getstackobj(mVm, -1, &mInstance);
        sq_pop(mVm, 1);
        // The array stays on the stack and keeps both alive.
    }

    HSQUIRRELVM mVm = nullptr;
    HSQOBJECT mClosure{};
    HSQOBJECT mInstance{};
};

TEST_F(ReferenceWalkTest, FindsUserPointersAndInstancesThroughContainersOnce)
{
    make();
    struct Case
    {
        std::uintptr_t mTarget;
        bool mReached;
    };
    // 0x1000 sits in an array in a table in a free variable; 0x2000 behind a weak reference.
    const Case cases[] = {{0x1000, true}, {0x2000, true}, {0x3000, false}, {1, false}};
    for (const Case& c : cases)
    {
        std::unordered_set<std::uintptr_t> visited;
        EXPECT_EQ(Sq::reachesUserPointer(mClosure, {c.mTarget}, visited), c.mReached) << c.mTarget;
    }

    std::unordered_set<std::uintptr_t> visited;
    EXPECT_FALSE(Sq::reachesUserPointer(mInstance, {0x1000}, visited)) << "the instance holds nothing";
    EXPECT_TRUE(Sq::reachesUserPointer(mClosure, {0x1000}, visited))
        << "the instance entered before is passed";
    EXPECT_FALSE(Sq::reachesUserPointer(mClosure, {0x1000}, visited))
        << "a shared set enters each container once";

    const HSQOBJECT pointer{OT_USERPOINTER, {.pUserPointer = reinterpret_cast<SQUserPointer>(0x1000)}};
    EXPECT_TRUE(Sq::reachesUserPointer(pointer, {0x1000}, visited)) << "a plain value is compared itself";
}

} // namespace
