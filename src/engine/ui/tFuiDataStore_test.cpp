#include "engine/ui/tFuiDataStore.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
struct tDataStoreTestBase
{
    s32 mValue = 7;
};
struct tDataStoreTestPadding
{
    s64 mPad = 0;
};
struct tDataStoreTestDerived : tDataStoreTestPadding, tDataStoreTestBase
{
};

TEST(tFuiDataStore, CallsReachFunctionsOfTheClassAndItsBases)
{
    tFuiDataStore store;
    tDataStoreClass& base = store.fRegisterClass("struct Ekr::tDataStoreTestBase");
    base.fAddFunction({"Value", tDataStoreFunction::tIntFunction(
                                    [](void* instance, tFuiFunctionArgs&)
                                    { return static_cast<tDataStoreTestBase*>(instance)->mValue; })});
    tDataStoreClass& derived = store.fRegisterClass("struct Ekr::tDataStoreTestDerived");
    EXPECT_EQ(&derived, &store.fRegisterClass("struct Ekr::tDataStoreTestDerived"));
    tDataStoreTestDerived object;
    object.mValue = 42;
    derived.fAddBase(base, reinterpret_cast<char*>(static_cast<tDataStoreTestBase*>(&object)) -
                               reinterpret_cast<char*>(&object));
    derived.fAddFunction({"Sum", tDataStoreFunction::tIntFunction(
                                     [](void*, tFuiFunctionArgs& args)
                                     {
                                         const s32 a = args.fNextInt();
                                         const s32 b = args.fNextInt();
                                         return a + b + args.fNextInt() + args.fNextInt();
                                     })});
    ASSERT_TRUE(store.fRegisterInstance("Thing", "struct Ekr::tDataStoreTestDerived", &object));
    EXPECT_FALSE(store.fRegisterInstance("Other", "struct Ekr::tNoSuchClass", &object));

    tDataStoreResult result;
    ASSERT_TRUE(store.fExecute("Thing", "Value", {}, result));
    EXPECT_EQ(result.mKind, tDataStoreResult::cInt);
    EXPECT_EQ(result.mInt, 42);
    ASSERT_TRUE(store.fExecute("Thing", "Sum", {1, 2, 3}, result));
    EXPECT_EQ(result.mInt, 6);
    EXPECT_FALSE(store.fExecute("Thing", "Missing", {}, result));
    EXPECT_FALSE(store.fExecute("Nobody", "Value", {}, result));
}
} // namespace
} // namespace Ekr
