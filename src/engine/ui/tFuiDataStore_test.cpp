#include "engine/ui/tFuiDataStore.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/ui/tFlashFunctionTable.hpp"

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

// A movie's requests go through the Flash functions: an object and its class travel as address
// pairs; the answer waits in the store's fields, refused when of another kind.
TEST(tFuiDataStore, MovieRequestsAnswerInTheRequestedKindOnly)
{
    tFuiDataStore& store = tFuiDataStore::fInstance();
    tFuiDataStore::fRegisterNativeFunctions();
    tDataStoreClass& base = store.fRegisterClass("struct Ekr::tDataStoreTestBase");
    static s32 gCalls = 0;
    gCalls = 0;
    base.fAddFunction({"Value", tDataStoreFunction::tIntFunction(
                                    [](void* instance, tFuiFunctionArgs& args)
                                    {
                                        ++gCalls;
                                        return static_cast<tDataStoreTestBase*>(instance)->mValue +
                                               args.fNextInt();
                                    })})
        .fAddFunction(
            {"Text", tDataStoreFunction::tTextFunction([](void*, tFuiFunctionArgs&)
                                                       { return tLocalizedString::fFromCString("hi"); })})
        .fAddFunction({"Nothing", tDataStoreFunction::tVoidFunction([](void*, tFuiFunctionArgs&) {})});
    tDataStoreClass& derived = store.fRegisterClass("struct Ekr::tDataStoreTestDerived");
    tDataStoreTestDerived object;
    object.mValue = 40;
    derived.fAddBase(base, reinterpret_cast<char*>(static_cast<tDataStoreTestBase*>(&object)) -
                               reinterpret_cast<char*>(&object));
    ASSERT_TRUE(store.fRegisterInstance("MovieThing", "struct Ekr::tDataStoreTestDerived", &object));
    tLogCapture log;

    const tFlashFunctionTable& flash = fFlashFunctionTable();
    ASSERT_TRUE(flash.fCall("tFuiDataStore.fGlobalInstance", {"MovieThing"}));
    ASSERT_TRUE(store.fAnswered());
    EXPECT_EQ(store.fInstanceResult().mInstance, &object);
    EXPECT_EQ(store.fInstanceResult().mClass, &derived);
    const auto pair = [](const void* address) -> std::pair<s32, s32>
    {
        return {static_cast<s32>(tFuiDataStore::fAddressHi(address)),
                static_cast<s32>(tFuiDataStore::fAddressLo(address))};
    };
    const auto [hi, lo] = pair(&object);
    const auto [classHi, classLo] = pair(&derived);
    EXPECT_EQ((static_cast<u64>(static_cast<u32>(hi)) << 32) | static_cast<u32>(lo),
              reinterpret_cast<std::uintptr_t>(&object));

    // Found in the base, called with the address moved to it; its own arguments follow.
    ASSERT_TRUE(flash.fCall("tFuiDataStore.fInstRequestInt", {hi, lo, classHi, classLo, "Value", 2}));
    EXPECT_TRUE(store.fAnswered());
    EXPECT_EQ(store.fIntResult(), 42);
    // A text answer to an Int request is refused and reported naming its kind; nothing changes.
    ASSERT_TRUE(flash.fCall("tFuiDataStore.fInstRequestInt", {hi, lo, classHi, classLo, "Text"}));
    EXPECT_FALSE(store.fAnswered());
    EXPECT_EQ(store.fIntResult(), 42);
    EXPECT_NE(log.fText().find("Text: the UI asked for a result of another kind than String"),
              std::string::npos)
        << log.fText();
    ASSERT_TRUE(flash.fCall("tFuiDataStore.fInstRequestString", {hi, lo, classHi, classLo, "Text"}));
    EXPECT_TRUE(store.fAnswered());
    EXPECT_EQ(store.fRequestedKind(), tFuiDataStore::cRequestLString) << "a UTF-16 answer";
    EXPECT_EQ(store.fLStringResult().fToCString(), "hi");
    ASSERT_TRUE(flash.fCall("tFuiDataStore.fInstRequestVoid", {hi, lo, classHi, classLo, "Nothing"}));
    EXPECT_TRUE(store.fAnswered());
    EXPECT_EQ(store.fIntResult(), 42) << "earlier results stay";

    // Nothing is called for a null address, a class the store never made or a missing member.
    const auto [fakeHi, fakeLo] = pair(&object.mValue);
    const std::initializer_list<tFuiArgument> refused[] = {
        {0, 0, classHi, classLo, "Value"},
        {hi, lo, fakeHi, fakeLo, "Value"},
        {hi, lo, 0, 0, "Value"},
        {hi, lo, classHi, classLo, "Missing"},
        {hi},
    };
    for (const auto& args : refused)
    {
        ASSERT_TRUE(flash.fCall("tFuiDataStore.fInstRequestInt", args));
        EXPECT_FALSE(store.fAnswered());
    }
    EXPECT_EQ(gCalls, 1);

    ASSERT_TRUE(flash.fCall("tFuiDataStore.fGlobalInstance", {"Nobody"}));
    EXPECT_TRUE(store.fAnswered());
    EXPECT_EQ(store.fInstanceResult().mInstance, nullptr);
    EXPECT_EQ(store.fInstanceResult().mClass, nullptr);
    store.fUnregisterInstance("MovieThing");
}

TEST(tFuiDataStore, ResultKindNames)
{
    const char* const expected[] = {"String", "LString", "Int", "Float", "Ptr", "Instance", "Void", "Void"};
    for (u32 kind = 0; kind < 8; ++kind)
    {
        EXPECT_STREQ(tFuiDataStore::fResultKindName(kind), expected[kind]) << kind;
    }
    EXPECT_STREQ(tFuiDataStore::fResultKindName(0xFFFFFFFFu), "Void");
    tFuiDataStore store;
    store.fBeginRequest(tFuiDataStore::cRequestPtr);
    EXPECT_FALSE(store.fSetIntResult(1));
    EXPECT_TRUE(store.fSetPtrResult(&store));
    EXPECT_EQ(store.fPtrResult(), &store);
    store.fBeginRequest(tFuiDataStore::cRequestString);
    EXPECT_TRUE(store.fSetStringResult("x"));
    EXPECT_EQ(store.fRequestedKind(), tFuiDataStore::cRequestString);
}
} // namespace
} // namespace Ekr
