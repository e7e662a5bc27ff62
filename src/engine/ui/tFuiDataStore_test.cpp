/*
 * Checks a data store that lets a UI movie call C++ members by name, at two levels. The plain
 * tests call the store or its native function table directly; the fixture tests play a movie whose
 * requests pass through the player and whose answers are read back from fields under dataStorePtr.
 * In both, classes are registered by name, linked to their bases by a byte offset and given
 * members as lambdas on an untyped instance. Objects are then reached by a global name or by a
 * handle and class id. The native functions and the movie work on the shared store, so what one
 * test registers there can still be present in the next.
 */
#include "engine/ui/tFuiDataStore.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/ui/tFuiFunction.hpp"
#include "engine/ui/tFuiNativeFunctions.hpp"
#include "engine/ui/tFuiTest_test.hpp"

#include <gtest/gtest.h>

#include <cstddef>

namespace Ekr
{
namespace
{
namespace Flash = Platform::Flash;

struct tDataStoreTestBase
{
    s32 mValue = 7;
};
// Takes up the start of the derived object, so that tDataStoreTestBase does not share its address.
// Without it the base offset would be 0, and a store that forgot to move the instance pointer
// would still pass.
struct tDataStoreTestPadding
{
    s64 mPad = 0;
};
// The order of the bases matters: the padding has to come first to push tDataStoreTestBase away
// from the start.
struct tDataStoreTestDerived : tDataStoreTestPadding, tDataStoreTestBase
{
};

// Measures on a live object how far static_cast moves the pointer to the base. This is the number
// fAddBase needs, since the store handles instances as void* and cannot do the cast itself.
std::ptrdiff_t fBaseOffset(tDataStoreTestDerived& object)
{
    return reinterpret_cast<char*>(static_cast<tDataStoreTestBase*>(&object)) -
           reinterpret_cast<char*>(&object);
}

TEST(tFuiDataStore, CallsReachFunctionsOfTheClassAndItsBases)
{
    tFuiDataStore store;
    tDataStoreClass& base = store.fRegisterClass("struct Ekr::tDataStoreTestBase");
    // The lambda casts the void* straight to the base, so it relies on the store having added the
    // base offset already. Given the unmoved address of a derived object it would read the padding
    // instead of mValue.
    base.fAddFunction({"Value", tDataStoreFunction::tIntFunction(
                                    [](void* instance, tFuiFunctionArgs&)
                                    { return static_cast<tDataStoreTestBase*>(instance)->mValue; })});
    tDataStoreClass& derived = store.fRegisterClass("struct Ekr::tDataStoreTestDerived");
    // Registering a known name again answers the same class object, so references taken earlier
    // stay usable.
    EXPECT_EQ(&derived, &store.fRegisterClass("struct Ekr::tDataStoreTestDerived"));
    tDataStoreTestDerived object;
    object.mValue = 42;
    derived.fAddBase(base, fBaseOffset(object));
    // Sum reads four numbers although the call below passes three. The read past the end gives 0,
    // so {1, 2, 3} adds up to 1 + 2 + 3 + 0 = 6.
    derived.fAddFunction({"Sum", tDataStoreFunction::tIntFunction(
                                     [](void*, tFuiFunctionArgs& args)
                                     {
                                         const s32 a = args.fNextInt();
                                         const s32 b = args.fNextInt();
                                         // The two reads in this expression may run in either
                                         // order, which makes no difference to a sum. Members
                                         // whose arguments mean different things need the locals
                                         // used for a and b.
                                         return a + b + args.fNextInt() + args.fNextInt();
                                     })});
    ASSERT_TRUE(store.fRegisterInstance("Thing", "struct Ekr::tDataStoreTestDerived", &object));
    // An instance can only be registered under a class name the store already knows.
    EXPECT_FALSE(store.fRegisterInstance("Other", "struct Ekr::tNoSuchClass", &object));

    tDataStoreResult result;
    // Value is not registered on the derived class, so the lookup has to go on into the base and
    // move the address by its offset to reach 42.
    ASSERT_TRUE(store.fExecute("Thing", "Value", {}, result));
    EXPECT_EQ(result.mKind, tDataStoreResult::cInt);
    EXPECT_EQ(result.mInt, 42);
    ASSERT_TRUE(store.fExecute("Thing", "Sum", {1, 2, 3}, result));
    EXPECT_EQ(result.mInt, 6);
    EXPECT_FALSE(store.fExecute("Thing", "Missing", {}, result));
    EXPECT_FALSE(store.fExecute("Nobody", "Value", {}, result));

    // Starts at a value that is not the expected offset, so the comparison below shows that
    // fOffsetOf wrote it.
    std::ptrdiff_t offset = -1;
    EXPECT_TRUE(derived.fOffsetOf(base, offset));
    EXPECT_EQ(offset, fBaseOffset(object));
    EXPECT_FALSE(base.fOffsetOf(derived, offset)) << "a derived class is no base";
    // A base link back to the class itself is a cycle: looking through it ends.
    tDataStoreClass& looped = store.fRegisterClass("struct Ekr::tLooped");
    looped.fAddBase(looped, 0);
    void* instance = &object;
    EXPECT_EQ(looped.fFindMember(tStringPtr("Missing"), instance), nullptr);
}

// The two ways to enter a name differ when it is taken: fAddInstance refuses and keeps the present
// object, while fRegisterInstance replaces it.
TEST(tFuiDataStore, InstanceNamesKeepTheirFirstEntryWhenAddedAndChangeHandsWhenPublished)
{
    tFuiDataStore store;
    store.fRegisterClass("struct Ekr::tDataStoreTestBase");
    tDataStoreTestBase first;
    tDataStoreTestBase second;
    // An empty name, a null name, a null object and an unknown class are each refused. The refused
    // attempts for "Held" leave no entry behind, or the first good fAddInstance below would find
    // the name taken.
    EXPECT_FALSE(store.fAddInstance("", "struct Ekr::tDataStoreTestBase", &first));
    EXPECT_FALSE(store.fAddInstance(nullptr, "struct Ekr::tDataStoreTestBase", &first));
    EXPECT_FALSE(store.fAddInstance("Held", "struct Ekr::tDataStoreTestBase", nullptr));
    EXPECT_FALSE(store.fAddInstance("Held", "struct Ekr::tUnknown", &first));
    EXPECT_TRUE(store.fAddInstance("Held", "struct Ekr::tDataStoreTestBase", &first));
    EXPECT_FALSE(store.fAddInstance("Held", "struct Ekr::tDataStoreTestBase", &second));
    EXPECT_EQ(store.fFindInstance("Held").mInstance, &first);
    EXPECT_TRUE(store.fRegisterInstance("Held", "struct Ekr::tDataStoreTestBase", &second));
    EXPECT_EQ(store.fFindInstance("Held").mInstance, &second) << "publishing takes the name over";
    // Taking the name over replaces the entry, so the count is 1 and not 2.
    EXPECT_EQ(store.fInstanceCount(), 1u);
    EXPECT_TRUE(store.fRemoveInstance("Held"));
    EXPECT_FALSE(store.fRemoveInstance("Held"));
    // Covers both objects: the handle of first has to go when second takes the name, and that of
    // second when the name is removed.
    EXPECT_EQ(store.fHandles().fLiveCount(), 0u) << "the withdrawn instances' handles are retired";
}

// Objects travel as handles: a global instance's answer names it, and a request with that handle
// and the class's id reaches the member.
TEST(tFuiDataStore, RequestsAnswerInTheRequestedKindOnly)
{
    // The native functions act on the shared store, so this test reads its results there and not
    // from a local store.
    tFuiDataStore& store = tFuiDataStore::fInstance();
    tFuiDataStore::fRegisterNativeFunctions();
    tDataStoreClass& base = store.fRegisterClass("struct Ekr::tDataStoreTestBase");
    // Static, so that the lambda can count without a capture and refers to nothing that ends with
    // this test's stack frame. The assignment after it matters when the test runs more than once
    // in a process, as the initializer runs only once.
    static s32 gCalls = 0;
    gCalls = 0;
    base.fAddFunction({"Value", tDataStoreFunction::tIntFunction(
                                    [](void* instance, tFuiFunctionArgs& args)
                                    {
                                        ++gCalls;
                                        // Adding an argument to the field checks two things in one
                                        // number: the instance was moved to the base, and the
                                        // argument reader starts behind the words that name the
                                        // object and member.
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
    derived.fAddBase(base, fBaseOffset(object));
    ASSERT_TRUE(store.fRegisterInstance("MovieThing", "struct Ekr::tDataStoreTestDerived", &object));
    // Has to be in place before the refused request below, whose log message is looked up in it.
    tLogCapture log;

    const tFuiNativeFunctions& flash = fFlashFunctionTable();
    // A true result from fCall does not mean the store answered: it is also true for the refused
    // requests below. fAnswered tells the two apart.
    ASSERT_TRUE(flash.fCall("tFuiDataStore.fGlobalInstance", {"MovieThing"}));
    ASSERT_TRUE(store.fAnswered());
    EXPECT_EQ(store.fInstanceResult().mInstance, &object);
    EXPECT_EQ(store.fInstanceResult().mClass, &derived);
    // Handle and class id are kept as arguments here because the lookup of "Nobody" further down
    // sets both results to 0.
    const tFuiArgument handle = tFuiArgument::fNumber(store.fInstanceResultHandle());
    const tFuiArgument provider = tFuiArgument::fNumber(store.fInstanceResultProvider());
    EXPECT_NE(store.fInstanceResultHandle(), 0u);
    EXPECT_EQ(store.fInstanceResultProvider(), derived.fId());

    // Found in the base, called with the address moved to it; its own arguments follow.
    ASSERT_TRUE(flash.fCall("tFuiDataStore.fInstRequestInt", {0, handle, 0, provider, "Value", 2}));
    EXPECT_TRUE(store.fAnswered());
    // 40 from the object plus the argument 2.
    EXPECT_EQ(store.fIntResult(), 42);
    // A text answer to an Int request is refused and reported naming its kind; nothing changes.
    ASSERT_TRUE(flash.fCall("tFuiDataStore.fInstRequestInt", {0, handle, 0, provider, "Text"}));
    EXPECT_FALSE(store.fAnswered());
    EXPECT_EQ(store.fIntResult(), 42);
    EXPECT_NE(log.fText().find("Text: the UI asked for a result of another kind than String"),
              std::string::npos)
        << log.fText();
    ASSERT_TRUE(flash.fCall("tFuiDataStore.fInstRequestString", {0, handle, 0, provider, "Text"}));
    EXPECT_TRUE(store.fAnswered());
    // A String request accepts narrow and UTF-16 text alike. The requested kind changes to
    // cRequestLString to tell which of the two results holds the answer.
    EXPECT_EQ(store.fRequestedKind(), tFuiDataStore::cRequestLString) << "a UTF-16 answer";
    EXPECT_EQ(store.fLStringResult().fToCString(), "hi");
    ASSERT_TRUE(flash.fCall("tFuiDataStore.fInstRequestVoid", {0, handle, 0, provider, "Nothing"}));
    EXPECT_TRUE(store.fAnswered());
    EXPECT_EQ(store.fIntResult(), 42) << "earlier results stay";

    // Nothing is called for a null handle, a forged one, a class that is not the object's or one
    // of its bases, no class, a missing member or missing words.
    tFuiDataStore other;
    // Adding 0x10000 keeps the low sixteen bits of the handle and changes only those above, so a
    // lookup that used the low bits alone would wrongly accept it.
    const tFuiArgument forged = tFuiArgument::fNumber(store.fInstanceResultHandle() + 0x10000);
    const tFuiArgument unrelated =
        tFuiArgument::fNumber(store.fRegisterClass("struct Ekr::tUnrelated").fId());
    // Each row spoils one part of a request that would otherwise work; the last one stops after a
    // single word.
    const std::initializer_list<tFuiArgument> refused[] = {
        {0, 0, 0, provider, "Value"}, {0, forged, 0, provider, "Value"},   {0, handle, 0, unrelated, "Value"},
        {0, handle, 0, 0, "Value"},   {0, handle, 0, provider, "Missing"}, {0},
    };
    for (const auto& args : refused)
    {
        ASSERT_TRUE(flash.fCall("tFuiDataStore.fInstRequestInt", args));
        EXPECT_FALSE(store.fAnswered());
    }
    // The one call is the first Value request. None of the six refused ones got as far as the
    // member.
    EXPECT_EQ(gCalls, 1);
    // The base's own id reaches the member too.
    ASSERT_TRUE(flash.fCall("tFuiDataStore.fInstRequestInt",
                            {0, handle, 0, tFuiArgument::fNumber(base.fId()), "Value", 3}));
    // The handle still names the derived object, but the class id is that of the base: 40 + 3.
    EXPECT_EQ(store.fIntResult(), 43);

    ASSERT_TRUE(flash.fCall("tFuiDataStore.fGlobalInstance", {"Nobody"}));
    // An unknown global name is an answered request whose answer is null with handle and class id
    // 0, unlike the refused requests above, which are not answered.
    EXPECT_TRUE(store.fAnswered());
    EXPECT_EQ(store.fInstanceResult().mInstance, nullptr);
    EXPECT_EQ(store.fInstanceResultHandle(), 0u);
    EXPECT_EQ(store.fInstanceResultProvider(), 0u);
    // The object lives on this stack frame and the store outlives it, so the name has to be
    // withdrawn before the test returns.
    store.fUnregisterInstance("MovieThing");
}

TEST(tFuiDataStore, ResultKindNames)
{
    // The index is the kind's number. Kinds 6 and 7 share the name Void, which also serves for
    // numbers out of range, such as 0xFFFFFFFF below.
    const char* const expected[] = {"String", "LString", "Int", "Float", "Ptr", "Instance", "Void", "Void"};
    for (u32 kind = 0; kind < 8; ++kind)
    {
        EXPECT_STREQ(tFuiDataStore::fResultKindName(kind), expected[kind]) << kind;
    }
    EXPECT_STREQ(tFuiDataStore::fResultKindName(0xFFFFFFFFu), "Void");
    tFuiDataStore store;
    // fBeginRequest fixes the kind that may be answered: the Int setter is refused while a Ptr is
    // asked for, and the Ptr setter is accepted.
    store.fBeginRequest(tFuiDataStore::cRequestPtr);
    EXPECT_FALSE(store.fSetIntResult(1));
    EXPECT_TRUE(store.fSetPtrResult(&store));
    EXPECT_EQ(store.fPtrResult(), &store);
    EXPECT_EQ(store.fResolvePtr(store.fPtrResultHandle()), &store) << "the handle the movie gets back";
    store.fBeginRequest(tFuiDataStore::cRequestString);
    EXPECT_TRUE(store.fSetStringResult("x"));
    // A narrow string leaves the requested kind as it was, where a UTF-16 answer changes it to
    // cRequestLString.
    EXPECT_EQ(store.fRequestedKind(), tFuiDataStore::cRequestString);
}

// A movie plays the data store's other side: its requests run through the player, and the
// answers land in its own fields.
class FuiDataStoreMovie : public tFuiTest
{
protected:
    // Has the same padded layout as the plain tests' derived struct, so Value again needs a moved
    // address. The two extra fields back the "count" and "key" properties.
    struct tThing : tDataStoreTestPadding, tDataStoreTestBase
    {
        s32 mCount = 3;
        std::string mKey = "hero";
    };

    void SetUp() override
    {
        tFuiTest::SetUp();
        tFuiDataStore::fRegisterNativeFunctions();
        tFuiDataStore& store = tFuiDataStore::fInstance();
        // The counter is static and would otherwise carry over from the test before.
        sCalls = 0;
        // The fixture uses class names of its own, so its Value does not meet the one the plain
        // tests add to tDataStoreTestBase in the same shared store. SetUp runs for each test, so
        // these classes are registered again and again under the same names.
        tDataStoreClass& base = store.fRegisterClass("struct Ekr::tMovieTestBase");
        base.fAddFunction({"Value", tDataStoreFunction::tIntFunction(
                                        [](void* instance, tFuiFunctionArgs& args)
                                        {
                                            ++sCalls;
                                            return static_cast<tDataStoreTestBase*>(instance)->mValue +
                                                   args.fNextInt();
                                        })})
            .fAddFunction({"Wide", tDataStoreFunction::tTextFunction(
                                       [](void*, tFuiFunctionArgs&)
                                       {
                                           ++sCalls;
                                           return tLocalizedString::fFromCString("wide");
                                       })})
            .fAddFunction({"Narrow", tDataStoreFunction::tStringFunction([](void*, tFuiFunctionArgs&)
                                                                         { return std::string("narrow"); })})
            .fAddFunction(
                {"Half", tDataStoreFunction::tFloatFunction([](void*, tFuiFunctionArgs&) { return 0.5f; })})
            .fAddFunction(
                {"Nothing", tDataStoreFunction::tVoidFunction([](void*, tFuiFunctionArgs&) { ++sCalls; })});
        tDataStoreClass& thing = store.fRegisterClass("struct Ekr::tMovieTestThing");
        // The offsets are measured on mThing but hold for every tThing, as they depend only on the
        // layout. This matters because each test has its own mThing while the class in the store
        // stays.
        thing
            .fAddBase(base, reinterpret_cast<char*>(static_cast<tDataStoreTestBase*>(&mThing)) -
                                reinterpret_cast<char*>(&mThing))
            .fAddFunction({"Self", tDataStoreFunction::tObjectFunction(
                                       [](void* instance, tFuiFunctionArgs&) {
                                           // Wraps the bare address as an object of the named
                                           // class, which is what lets the movie receive a handle
                                           // and class id for it.
                                           return tFuiDataStore::fInstance().fObject(
                                               instance, "struct Ekr::tMovieTestThing");
                                       })})
            .fAddIntMember("count",
                           reinterpret_cast<char*>(&mThing.mCount) - reinterpret_cast<char*>(&mThing))
            .fAddProperty({"key", tDataStoreFunction::tStringFunction(
                                      [](void* instance, tFuiFunctionArgs&)
                                      { return static_cast<tThing*>(instance)->mKey; })},
                          [](void* instance, tFuiFunctionArgs& args)
                          { static_cast<tThing*>(instance)->mKey = args.fNextString(); });
        // Differs from the default of 7, so the sums in the tests show that this object was read.
        mThing.mValue = 40;
        // Succeeds only while the name is free, so each test depends on TearDown having forgotten
        // the object of the one before.
        ASSERT_TRUE(store.fAddInstance("movieThing", "struct Ekr::tMovieTestThing", &mThing));
        mPlayer = fPlayDataStoreMovie();
        ASSERT_TRUE(mPlayer);
    }
    void TearDown() override
    {
        // The store outlives mThing, so its global entry and handles have to go before the fixture
        // is destroyed. The rest of the teardown undoes SetUp in reverse order, the player before
        // the base fixture.
        tFuiDataStore::fInstance().fForgetObject(&mThing);
        mPlayer.fRelease();
        tFuiTest::TearDown();
    }

    // Calls the movie's function with the arguments.
    bool fCall(const char* function, const std::vector<tFuiCallDesc::tArgument>& arguments = {})
    {
        // The result says that the movie's function could be called, not that the store gave an
        // answer. Requests the store refuses return true as well, so tests read the fields to
        // learn the outcome.
        tFuiCallDesc call;
        call.mName = tStringPtr(function);
        call.mArguments = arguments;
        return mPlayer->fCallFunction(call);
    }
    // Passes the word unsigned, so a handle with its top bit set does not turn negative on its way
    // into the movie.
    static tFuiCallDesc::tArgument fWord(u32 value)
    {
        tFuiCallDesc::tArgument argument;
        argument.mKind = tFuiCallDesc::cU32;
        argument.mU32 = value;
        return argument;
    }
    static tFuiCallDesc::tArgument fText(const char* text)
    {
        tFuiCallDesc::tArgument argument;
        argument.mKind = tFuiCallDesc::cStringPtr;
        argument.mString = tStringPtr(text);
        return argument;
    }
    // Uses EXPECT because the ASSERT macros need a function returning void. A field that cannot be
    // read is reported and the test goes on with -1.
    double fField(const char* name) const
    {
        double value = -1.0;
        EXPECT_TRUE(Flash::Test::fReadNumber(mPlayer->fHandle(), std::string("dataStorePtr.") + name, value))
            << name;
        return value;
    }
    // Asks for the global instance and answers its handle and class id as the movie read them.
    std::pair<u32, u32> fGlobal(const char* name)
    {
        EXPECT_TRUE(fCall("tTest.fGlobal", {fText(name)}));
        return {static_cast<u32>(fField("instanceResultPtrLo")),
                static_cast<u32>(fField("instanceResultProviderLo"))};
    }
    // A member request of the kind on the pair.
    bool fRequest(const char* kind, std::pair<u32, u32> object, const char* member,
                  std::vector<tFuiCallDesc::tArgument> more = {})
    {
        // The movie's functions take the handle and the class id as two words each, upper word
        // first. Here the upper words are sent as 0; fRequestIntOfAnswer instead makes the movie
        // send back the words it stored.
        std::vector<tFuiCallDesc::tArgument> arguments = {fWord(0), fWord(object.first), fWord(0),
                                                          fWord(object.second), fText(member)};
        // The member's own arguments follow the five words that name the object and member.
        arguments.insert(arguments.end(), more.begin(), more.end());
        // The kind completes the function's name: "Int" calls tTest.fRequestInt.
        return fCall((std::string("tTest.fRequest") + kind).c_str(), arguments);
    }

    // Static because the lambdas that count are kept in the shared store without a capture and so
    // cannot refer to one fixture object.
    static inline u32 sCalls = 0;
    tThing mThing;
    tFuiPlayerPtr mPlayer;
};

TEST_F(FuiDataStoreMovie, AnswersLandInTheMoviesFieldsByKind)
{
    const std::pair<u32, u32> thing = fGlobal("movieThing");
    EXPECT_NE(thing.first, 0u);
    EXPECT_EQ(thing.second, tFuiDataStore::fInstance().fFindClass("struct Ekr::tMovieTestThing")->fId());
    // The upper word repeats the handle's top bit, as when a signed 32-bit number is widened to 64
    // bits: 0x80000001 would give 4294967295, and 0x00000001 gives 0.
    EXPECT_EQ(fField("instanceResultPtrHi"), (thing.first & 0x80000000u) != 0 ? 4294967295.0 : 0.0)
        << "the handle's top bit widened";
    EXPECT_EQ(fField("instanceResultProviderHi"), 0.0);

    // The member of the base is called with the object moved by the base's offset: 40 + 2.
    ASSERT_TRUE(fRequest("Int", thing, "Value", {fWord(2)}));
    EXPECT_EQ(fField("intResult"), 42.0);
    ASSERT_TRUE(fCall("tTest.fRequestIntOfAnswer", {fText("Value"), fWord(5)}));
    // 40 + 5, using the handle and class id left in the movie's fields by the global lookup.
    EXPECT_EQ(fField("intResult"), 45.0) << "the movie passes on the pair it was answered";

    ASSERT_TRUE(fRequest("String", thing, "Wide"));
    std::u16string wide;
    ASSERT_TRUE(Flash::Test::fReadWide(mPlayer->fHandle(), "dataStorePtr.stringResult", wide));
    EXPECT_EQ(wide, u"wide") << "a UTF-16 answer in the same field, as UTF-16";
    ASSERT_TRUE(fRequest("String", thing, "Narrow"));
    std::string narrow;
    ASSERT_TRUE(Flash::Test::fReadString(mPlayer->fHandle(), "dataStorePtr.stringResult", narrow));
    // The narrow text replaces the wide one in the same field, so its encoding follows the latest
    // answer.
    EXPECT_EQ(narrow, "narrow");
    ASSERT_TRUE(fRequest("Float", thing, "Half"));
    // 0.5 is exact in both float and double, so the comparison needs no tolerance.
    EXPECT_EQ(fField("floatResult"), 0.5);

    // Void writes nothing: the earlier answers stay.
    const u32 before = sCalls;
    ASSERT_TRUE(fRequest("Void", thing, "Nothing"));
    EXPECT_EQ(sCalls, before + 1);
    // 45 is the answer of the last Int request, two String requests and one Float request ago: an
    // answer touches only the fields of its own kind.
    EXPECT_EQ(fField("intResult"), 45.0);
    EXPECT_EQ(fField("floatResult"), 0.5);

    // An object answered by a member reaches the movie as a pair it can use.
    ASSERT_TRUE(fRequest("Instance", thing, "Self"));
    const std::pair<u32, u32> self{static_cast<u32>(fField("instanceResultPtrLo")),
                                   static_cast<u32>(fField("instanceResultProviderLo"))};
    EXPECT_NE(self.first, 0u);
    EXPECT_EQ(self.second, thing.second);
    ASSERT_TRUE(fRequest("Int", self, "Value", {fWord(1)}));
    // 40 + 1: the pair from Self works in a request just as the global one does.
    EXPECT_EQ(fField("intResult"), 41.0);

    const std::pair<u32, u32> nobody = fGlobal("nobody");
    // Both low words are 0 for an unknown name, and the upper words checked next are 0 too, so
    // nothing is left of the object answered before.
    EXPECT_EQ(nobody, (std::pair<u32, u32>(0, 0)));
    EXPECT_EQ(fField("instanceResultPtrHi"), 0.0);
    EXPECT_EQ(fField("instanceResultProviderHi"), 0.0);
}

TEST_F(FuiDataStoreMovie, RefusedAndFailedRequestsWriteTheNeutralValueAndCallNothing)
{
    const std::pair<u32, u32> thing = fGlobal("movieThing");
    // Puts 42 into intResult, so that a 0 read after a refused request must have been written by
    // it. The ASSERT macros return only from this lambda, not from the test that calls it.
    const auto fresh = [&]
    {
        ASSERT_TRUE(fRequest("Int", thing, "Value", {fWord(2)}));
        ASSERT_EQ(fField("intResult"), 42.0);
    };
    // A class the store knows but that is neither the object's class nor linked as its base.
    const tDataStoreClass* const unrelated =
        &tFuiDataStore::fInstance().fRegisterClass("struct Ekr::tMovieTestUnrelated");
    struct tCase
    {
        const char* mWhat;
        std::pair<u32, u32> mObject;
        const char* mMember;
        // How often the member is expected to run. It is 1 only where the answer has the wrong
        // kind, as the member runs before its answer is turned down.
        u32 mCalls;
    };
    const tCase cases[] = {
        {"an answer of another kind (the member runs)", thing, "Wide", 1},
        {"a forged handle", {thing.first + 0x10000, thing.second}, "Value", 0},
        {"a handle of no entry", {thing.first + 1000, thing.second}, "Value", 0},
        {"a class that is not the object's nor a base", {thing.first, unrelated->fId()}, "Value", 0},
        {"a class id of nothing", {thing.first, 999999}, "Value", 0},
        {"a missing member", thing, "Missing", 0},
    };
    for (const tCase& c : cases)
    {
        fresh();
        // Taken after fresh(), which itself runs Value once.
        const u32 before = sCalls;
        ASSERT_TRUE(fRequest("Int", c.mObject, c.mMember));
        EXPECT_EQ(sCalls, before + c.mCalls) << c.mWhat;
        EXPECT_EQ(fField("intResult"), 0.0) << c.mWhat;
    }

    // Each kind's neutral value.
    ASSERT_TRUE(fRequest("String", thing, "Narrow"));
    // Half answers a float, so the String request is refused. The request for Narrow before it
    // made sure the field held some text to clear.
    ASSERT_TRUE(fRequest("String", thing, "Half"));
    // Starts as "x", so the empty text compared below has to come from reading the field.
    std::string text = "x";
    ASSERT_TRUE(Flash::Test::fReadString(mPlayer->fHandle(), "dataStorePtr.stringResult", text));
    EXPECT_EQ(text, "");
    ASSERT_TRUE(fRequest("Float", thing, "Half"));
    ASSERT_TRUE(fRequest("Float", thing, "Value"));
    // An Int answer is not converted for a Float request: the field becomes 0 and not 40, and the
    // 0.5 from before is gone.
    EXPECT_EQ(fField("floatResult"), 0.0);
    ASSERT_TRUE(fRequest("Instance", thing, "Self"));
    ASSERT_TRUE(fRequest("Instance", thing, "Value"));
    // Self filled the pair just before, so these zeros were written by the refused request for
    // Value.
    EXPECT_EQ(fField("instanceResultPtrLo"), 0.0);
    EXPECT_EQ(fField("instanceResultProviderLo"), 0.0);
    ASSERT_TRUE(fRequest("Ptr", thing, "Value"));
    EXPECT_EQ(fField("instanceResultPtrLo"), 0.0);

    // A dead object's handle: withdrawn, then forgotten.
    fresh();
    const u32 before = sCalls;
    // The object itself is still alive; only its name is withdrawn. The pair the movie was given
    // earlier must stop working all the same.
    ASSERT_TRUE(tFuiDataStore::fInstance().fRemoveInstance("movieThing"));
    ASSERT_TRUE(fRequest("Int", thing, "Value", {fWord(2)}));
    EXPECT_EQ(sCalls, before);
    EXPECT_EQ(fField("intResult"), 0.0);
}

TEST_F(FuiDataStoreMovie, HandlesOfAnswersLastUntilTheNextTickAndOfGoneObjectsNotAtAll)
{
    const std::pair<u32, u32> thing = fGlobal("movieThing");
    ASSERT_TRUE(fRequest("Instance", thing, "Self"));
    const std::pair<u32, u32> self{static_cast<u32>(fField("instanceResultPtrLo")),
                                   static_cast<u32>(fField("instanceResultProviderLo"))};
    ASSERT_TRUE(fRequest("Instance", thing, "Self"));
    // Asking again before a tick answers the same handle, so repeated requests in one frame do not
    // use up a new one each time.
    EXPECT_EQ(static_cast<u32>(fField("instanceResultPtrLo")), self.first)
        << "one handle for the object meanwhile";
    // Ends the handle that Self answered but not the one of the global name. The object therefore
    // has two different handles here, one short-lived and one that lasts as long as its entry.
    tFuiSystem::fInstance().fTick();
    ASSERT_TRUE(fRequest("Int", self, "Value", {fWord(2)}));
    EXPECT_EQ(fField("intResult"), 0.0) << "stale after the tick";
    ASSERT_TRUE(fRequest("Int", thing, "Value", {fWord(2)}));
    EXPECT_EQ(fField("intResult"), 42.0) << "the global instance's handle lasts";

    // Forgetting goes by address and not by name: it drops the lasting handle and also the entry
    // "movieThing", as the last check shows.
    tFuiDataStore::fInstance().fForgetObject(&mThing);
    ASSERT_TRUE(fRequest("Int", thing, "Value", {fWord(2)}));
    EXPECT_EQ(fField("intResult"), 0.0);
    EXPECT_EQ(tFuiDataStore::fInstance().fFindInstance("movieThing").mInstance, nullptr);
}

TEST_F(FuiDataStoreMovie, AHandleWithItsTopBitSetTravelsWithAnAllOnesUpperWord)
{
    tFuiDataStore& store = tFuiDataStore::fInstance();
    // A slot reused often enough carries a generation with its top bit set.
    u32 handle = 0;
    // Each round frees the entry and takes it again, so the handle changes until its top bit is
    // set. The limit of 0x10000 rounds ends the loop if that never happens, and the ASSERT behind
    // it then fails.
    for (u32 i = 0; i < 0x10000 && (handle & 0x80000000u) == 0; ++i)
    {
        // In the first round there is nothing to remove, so the result is ignored.
        store.fRemoveInstance("spin");
        ASSERT_TRUE(store.fAddInstance("spin", "struct Ekr::tMovieTestThing", &mThing));
        // Built anew each round because reading the name moves the reader past it. The store is
        // asked directly here, without the movie.
        Fui::tFuiFuncParams name{"spin"};
        store.fGlobalInstanceRequest(name);
        handle = store.fInstanceResultHandle();
    }
    ASSERT_NE(handle & 0x80000000u, 0u);
    ASSERT_TRUE(fCall("tTest.fGlobal", {fText("spin")}));
    EXPECT_EQ(fField("instanceResultPtrHi"), 4294967295.0);
    EXPECT_EQ(static_cast<u32>(fField("instanceResultPtrLo")), handle);
    // The movie sends back its stored words, with all ones in the upper one. fRequest would send 0
    // there and so not cover this case. The answer is 40 + 0.
    ASSERT_TRUE(fCall("tTest.fRequestIntOfAnswer", {fText("Value"), fWord(0)}));
    EXPECT_EQ(fField("intResult"), 40.0) << "the movie's pair names the object";
    store.fRemoveInstance("spin");
}

TEST_F(FuiDataStoreMovie, PropertiesReadWithoutAnArgumentAndWriteWithOne)
{
    const std::pair<u32, u32> thing = fGlobal("movieThing");
    ASSERT_TRUE(fRequest("Int", thing, "count"));
    EXPECT_EQ(fField("intResult"), 3.0);
    ASSERT_TRUE(fRequest("Int", thing, "count", {fWord(7)}));
    // A write answers the new value, so the field shows 7 and not the 3 from before.
    EXPECT_EQ(fField("intResult"), 7.0);
    // The write went into the object itself, at the offset given to fAddIntMember.
    EXPECT_EQ(mThing.mCount, 7);
    ASSERT_TRUE(fRequest("String", thing, "key", {fText("villain")}));
    // With an argument present the setter runs first and the getter then supplies the answer,
    // which is why the movie reads "villain" back.
    EXPECT_EQ(mThing.mKey, "villain");
    std::string key;
    ASSERT_TRUE(Flash::Test::fReadString(mPlayer->fHandle(), "dataStorePtr.stringResult", key));
    EXPECT_EQ(key, "villain");
}

TEST_F(FuiDataStoreMovie, ObjectsArePinnedIntoTheMoviesArgumentPins)
{
    tFuiDataStore& store = tFuiDataStore::fInstance();
    tFuiFastName function;
    function.fCreate("tTest.fRequestInt", mPlayer.fGetRawPtr());
    // No tick runs in this test, which matters because a handle made through fObject, like the one
    // Self answers, goes stale at the next tick.
    const tDataStoreObject object = store.fObject(&mThing, "struct Ekr::tMovieTestThing");
    ASSERT_TRUE(store.fSetArgumentPin(function, 3, object));
    double pinned = 0.0;
    ASSERT_TRUE(Flash::Test::fReadNumber(mPlayer->fHandle(), "dataStorePtr.tempArgumentPins[3]", pinned));
    EXPECT_NE(pinned, 0.0);
    // Pins run from 0 to 15, so 16 is the first index out of range. Both the setter and the path
    // lookup refuse it.
    EXPECT_FALSE(store.fSetArgumentPin(function, 16, object)) << "sixteen pins";
    EXPECT_EQ(store.fArgumentPinPath(*mPlayer, 16), nullptr);

    // The pin's path as an argument passes what the pin holds: the object's handle.
    const tFuiValuePath* const pin = store.fArgumentPinPath(*mPlayer, 3);
    ASSERT_NE(pin, nullptr);
    // The same six words as a Value request with the argument 9, except that the handle is given
    // as a path to the pin. The result of 40 + 9 = 49 shows that the pin's content was passed on.
    const Flash::tArgument arguments[] = {
        tFuiFunction::fNumber(0),       tFuiFunction::fPath(pin->fLast()),
        tFuiFunction::fNumber(0),       tFuiFunction::fNumber(object.mClass->fId()),
        tFuiFunction::fString("Value"), tFuiFunction::fNumber(9)};
    tFuiFunction call;
    call.fCreate("tTest.fRequestInt", mPlayer.fGetRawPtr());
    // The count has to match the array above, as it is passed separately.
    call.fExecute(arguments, 6);
    EXPECT_EQ(fField("intResult"), 49.0);
}

TEST_F(FuiDataStoreMovie, AMovieNoListedPlayerOwnsReadsAndWritesNothing)
{
    // This player is created straight from the system and not through the fixture's
    // fPlayDataStoreMovie.
    const tFuiPlayerPtr unlisted =
        tFuiSystem::fInstance().fCreatePlayer(tFilePathPtr("gui/flash/datastore.swf"));
    ASSERT_TRUE(unlisted);
    tFuiCallDesc call;
    call.mName = tStringPtr("tTest.fGlobal");
    call.fString(tStringPtr("movieThing"));
    // The movie's function runs, but its request to the store goes unanswered.
    ASSERT_TRUE(unlisted->fCallFunction(call));
    EXPECT_FALSE(tFuiDataStore::fInstance().fAnswered());
    double value = -1.0;
    ASSERT_TRUE(Flash::Test::fReadNumber(unlisted->fHandle(), "dataStorePtr.instanceResultPtrLo", value));
    // The field is not written at all here, unlike after a refused request from the fixture's
    // movie, which writes a neutral value.
    EXPECT_EQ(value, 0.0) << "the movie's own initial value";
}
} // namespace
} // namespace Ekr
