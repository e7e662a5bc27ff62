#include "squirrel/squirrel.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{

std::string gPrinted;

void capturePrint(HSQUIRRELVM, const SQChar* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    gPrinted += buffer;
}

// What the error handler saw, one entry per call: the type of "this" and the error as text.
struct HandledError
{
    SQObjectType mThis;
    SQObjectType mType;
    std::string mText;
};
std::vector<HandledError> gHandled;

SQInteger recordError(HSQUIRRELVM v)
{
    HandledError e{sq_gettype(v, 1), sq_gettype(v, 2), {}};
    sq_tostring(v, 2);
    const SQChar* text = nullptr;
    sq_getstring(v, -1, &text);
    e.mText = text;
    gHandled.push_back(e);
    return 0;
}

class SquirrelApi : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gPrinted.clear();
        gHandled.clear();
        mVm = sq_open(1024);
        ASSERT_NE(mVm, nullptr);
        sq_setprintfunc(mVm, capturePrint);
        sq_newclosure(mVm, recordError, 0);
        sq_seterrorhandler(mVm);
    }
    void TearDown() override
    {
        if (mVm != nullptr)
            sq_close(mVm);
    }

    // Compiles and runs a script with the root table as "this"; the stack is left as it was.
    SQRESULT run(const char* source, SQBool raiseError = SQTrue)
    {
        const SQInteger top = sq_gettop(mVm);
        if (SQ_FAILED(sq_compilebuffer(mVm, source, -1, "test", SQTrue)))
            return SQ_ERROR;
        sq_pushroottable(mVm);
        const SQRESULT r = sq_call(mVm, 1, SQFalse, raiseError);
        sq_pop(mVm, 1);
        EXPECT_EQ(sq_gettop(mVm), top);
        return r;
    }

    void bind(const char* name, SQFUNCTION f)
    {
        sq_pushroottable(mVm);
        sq_pushstring(mVm, name, -1);
        sq_newclosure(mVm, f, 0);
        sq_newslot(mVm, -3, SQFalse);
        sq_pop(mVm, 1);
    }

    HSQUIRRELVM mVm = nullptr;
};

TEST_F(SquirrelApi, StackIndicesPushPopAndRemove)
{
    EXPECT_EQ(sq_gettop(mVm), 0);
    sq_pushinteger(mVm, 1);
    sq_pushfloat(mVm, 2.5f);
    sq_pushstring(mVm, "three", -1);
    sq_pushbool(mVm, SQTrue);
    sq_pushnull(mVm);
    EXPECT_EQ(sq_gettop(mVm), 5);
    EXPECT_EQ(sq_gettype(mVm, 1), OT_INTEGER);
    EXPECT_EQ(sq_gettype(mVm, -4), OT_FLOAT);
    EXPECT_EQ(sq_gettype(mVm, 3), OT_STRING);
    EXPECT_EQ(sq_gettype(mVm, -2), OT_BOOL);
    EXPECT_EQ(sq_gettype(mVm, -1), OT_NULL);

    SQInteger i = 0;
    SQFloat f = 0;
    const SQChar* s = nullptr;
    EXPECT_EQ(sq_getinteger(mVm, -4, &i), SQ_OK); // a float read as an integer is truncated
    EXPECT_EQ(i, 2);
    EXPECT_EQ(sq_getfloat(mVm, 1, &f), SQ_OK);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(sq_getstring(mVm, 3, &s), SQ_OK);
    EXPECT_STREQ(s, "three");
    EXPECT_EQ(sq_getstring(mVm, 1, &s), SQ_ERROR);
    EXPECT_EQ(sq_getinteger(mVm, 3, &i), SQ_ERROR);

    sq_remove(mVm, 2);
    EXPECT_EQ(sq_gettop(mVm), 4);
    EXPECT_EQ(sq_gettype(mVm, 2), OT_STRING);
    sq_push(mVm, 1);
    EXPECT_EQ(sq_gettype(mVm, -1), OT_INTEGER);
    sq_pop(mVm, 5);
    EXPECT_EQ(sq_gettop(mVm), 0);
}

TEST_F(SquirrelApi, ToStringAndToBoolForms)
{
    struct Case
    {
        const char* mSource;
        const char* mText;
        SQBool mTruth;
    };
    const Case cases[] = {
        {"return 42", "42", SQTrue},
        {"return -7", "-7", SQTrue},
        {"return 0", "0", SQFalse},
        {"return 0.5", "0.5", SQTrue},
        {"return 3.0", "3", SQTrue},
        {"return 1e20", "1e+20", SQTrue},
        {"return 0.0", "0", SQFalse},
        {"return true", "true", SQTrue},
        {"return null", "(null : 0x00000000)", SQFalse},
        {"return \"\"", "", SQTrue},
        {"return { _tostring = function() { return \"custom\"; } }", nullptr, SQTrue},
        {"class C { function _tostring() { return \"an instance\"; } } return C()", "an instance", SQTrue},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mSource);
        ASSERT_EQ(sq_compilebuffer(mVm, c.mSource, -1, "case", SQTrue), SQ_OK);
        sq_pushroottable(mVm);
        ASSERT_EQ(sq_call(mVm, 1, SQTrue, SQTrue), SQ_OK);
        SQBool truth = SQFalse;
        sq_tobool(mVm, -1, &truth);
        EXPECT_EQ(truth, c.mTruth);
        sq_tostring(mVm, -1);
        const SQChar* text = nullptr;
        ASSERT_EQ(sq_getstring(mVm, -1, &text), SQ_OK);
        if (c.mText != nullptr)
            EXPECT_STREQ(text, c.mText);
        else
            EXPECT_EQ(std::string(text).rfind("(table : 0x", 0), 0u)
                << text; // a table's own _tostring is not used
        sq_pop(mVm, 3);
    }
    EXPECT_EQ(sq_gettop(mVm), 0);
}

TEST_F(SquirrelApi, SlotsOfTablesThroughNewSlotAndGet)
{
    sq_newtable(mVm);
    sq_pushstring(mVm, "answer", -1);
    sq_pushinteger(mVm, 42);
    ASSERT_EQ(sq_newslot(mVm, -3, SQFalse), SQ_OK);
    EXPECT_EQ(sq_gettop(mVm), 1);

    sq_pushstring(mVm, "answer", -1);
    ASSERT_EQ(sq_get(mVm, -2), SQ_OK);
    SQInteger i = 0;
    sq_getinteger(mVm, -1, &i);
    EXPECT_EQ(i, 42);
    sq_pop(mVm, 1);

    // A missing key: the key is popped, nothing pushed.
    sq_pushstring(mVm, "missing", -1);
    EXPECT_EQ(sq_get(mVm, -2), SQ_ERROR);
    EXPECT_EQ(sq_gettop(mVm), 1);

    // Deleting a slot: the value can be pushed; a missing slot fails with the key popped.
    sq_pushstring(mVm, "answer", -1);
    ASSERT_EQ(sq_deleteslot(mVm, -2, SQTrue), SQ_OK);
    i = 0;
    sq_getinteger(mVm, -1, &i);
    EXPECT_EQ(i, 42);
    sq_pop(mVm, 1);
    sq_pushstring(mVm, "answer", -1);
    EXPECT_EQ(sq_rawget(mVm, -2), SQ_ERROR);
    sq_pushstring(mVm, "answer", -1);
    EXPECT_EQ(sq_deleteslot(mVm, -2, SQFalse), SQ_ERROR);
    EXPECT_EQ(sq_gettop(mVm), 1);

    // A raw get sees no delegate.
    ASSERT_EQ(run("delegated <- delegate {inherited = 7} : {own = 1};"), SQ_OK);
    sq_pushroottable(mVm);
    sq_pushstring(mVm, "delegated", -1);
    ASSERT_EQ(sq_get(mVm, -2), SQ_OK);
    sq_pushstring(mVm, "inherited", -1);
    ASSERT_EQ(sq_get(mVm, -2), SQ_OK);
    sq_pop(mVm, 1);
    sq_pushstring(mVm, "inherited", -1);
    EXPECT_EQ(sq_rawget(mVm, -2), SQ_ERROR);
    sq_pushstring(mVm, "own", -1);
    EXPECT_EQ(sq_rawget(mVm, -2), SQ_OK);
    sq_pop(mVm, 3);
    EXPECT_EQ(sq_gettop(mVm), 1);

    // A null key is refused and the key and value are popped all the same.
    sq_pushnull(mVm);
    sq_pushinteger(mVm, 1);
    EXPECT_EQ(sq_newslot(mVm, -3, SQFalse), SQ_ERROR);
    EXPECT_EQ(sq_gettop(mVm), 1);
    sq_pop(mVm, 1);

    // The root table holds what scripts define, and the base library.
    ASSERT_EQ(run("shared <- 5;"), SQ_OK);
    sq_pushroottable(mVm);
    sq_pushstring(mVm, "shared", -1);
    ASSERT_EQ(sq_get(mVm, -2), SQ_OK);
    sq_getinteger(mVm, -1, &i);
    EXPECT_EQ(i, 5);
    sq_pushstring(mVm, "print", -1);
    ASSERT_EQ(sq_get(mVm, -3), SQ_OK);
    EXPECT_EQ(sq_gettype(mVm, -1), OT_NATIVECLOSURE);
    sq_pop(mVm, 3);
}

TEST_F(SquirrelApi, ValuesAppendedToAnArrayKeepTheirOrder)
{
    sq_newarray(mVm, 1);
    sq_pushinteger(mVm, 7);
    ASSERT_EQ(sq_arrayappend(mVm, -2), SQ_OK);
    sq_pushstring(mVm, "eight", -1);
    ASSERT_EQ(sq_arrayappend(mVm, -2), SQ_OK);
    EXPECT_EQ(sq_gettop(mVm), 1);
    sq_pushroottable(mVm);
    sq_pushstring(mVm, "made", -1);
    sq_push(mVm, 1);
    ASSERT_EQ(sq_newslot(mVm, -3, SQFalse), SQ_OK);
    sq_pop(mVm, 2);
    // The array of one made it three long: null, then the two values in order.
    ASSERT_EQ(run("described <- made.len() + \" \" + made[0] + \" \" + made[1] + \" \" + made[2];"), SQ_OK);
    sq_pushroottable(mVm);
    sq_pushstring(mVm, "described", -1);
    ASSERT_EQ(sq_get(mVm, -2), SQ_OK);
    const SQChar* text = nullptr;
    sq_getstring(mVm, -1, &text);
    EXPECT_STREQ(text, "3 (null : 0x00000000) 7 eight");
    sq_pop(mVm, 2);

    // Anything else is refused, with the value popped all the same.
    sq_newtable(mVm);
    sq_pushinteger(mVm, 1);
    EXPECT_EQ(sq_arrayappend(mVm, -2), SQ_ERROR);
    EXPECT_EQ(sq_gettop(mVm), 1);
    sq_pop(mVm, 1);
}

TEST_F(SquirrelApi, ConstantTableFeedsTheCompiler)
{
    sq_pushconsttable(mVm);
    sq_pushstring(mVm, "LIMIT", -1);
    sq_pushinteger(mVm, 99);
    sq_newslot(mVm, -3, SQFalse);
    sq_pop(mVm, 1);
    ASSERT_EQ(run("print(LIMIT); enum Color { Red, Green = 5 } print(\" \" + Color.Green);"), SQ_OK);
    ASSERT_EQ(run("print(\" \" + Color.Red);"), SQ_OK); // enumerations stay for later scripts
    EXPECT_EQ(gPrinted, "99 5 0");
}

TEST_F(SquirrelApi, ReferencesHeldFromNativeCodeKeepObjectsAlive)
{
    ASSERT_EQ(run("function make() { return { value = \"kept\" }; }"), SQ_OK);
    sq_pushroottable(mVm);
    sq_pushstring(mVm, "make", -1);
    sq_get(mVm, -2);
    sq_pushroottable(mVm);
    ASSERT_EQ(sq_call(mVm, 1, SQTrue, SQTrue), SQ_OK);
    HSQOBJECT handle;
    sq_resetobject(&handle);
    EXPECT_EQ(handle._type, OT_NULL);
    sq_getstackobj(mVm, -1, &handle);
    sq_addref(mVm, &handle);
    sq_addref(mVm, &handle);
    sq_pop(mVm, 3);

    // The stack no longer holds it; the handle does.
    sq_pushobject(mVm, handle);
    sq_pushstring(mVm, "value", -1);
    ASSERT_EQ(sq_get(mVm, -2), SQ_OK);
    const SQChar* text = nullptr;
    sq_getstring(mVm, -1, &text);
    EXPECT_STREQ(text, "kept");
    sq_pop(mVm, 2);
    EXPECT_EQ(sq_release(mVm, &handle), SQFalse);
    EXPECT_EQ(sq_release(mVm, &handle), SQTrue);
}

SQInteger nativeSum(HSQUIRRELVM v)
{
    // Arguments from 2 on; the free variable (a scale) sits above them.
    const SQInteger top = sq_gettop(v);
    SQInteger scale = 1;
    sq_getinteger(v, top, &scale);
    SQInteger sum = 0;
    for (SQInteger i = 2; i < top; ++i)
    {
        SQInteger x = 0;
        sq_getinteger(v, i, &x);
        sum += x;
    }
    sq_pushinteger(v, sum * scale);
    return 1;
}

SQInteger nativeThrow(HSQUIRRELVM v)
{
    return sq_throwerror(v, "native failure");
}

// Calls the script function given as its argument; a failure of that call fails this native too.
SQInteger nativeCallBack(HSQUIRRELVM v)
{
    sq_push(v, 2);
    sq_pushroottable(v);
    if (SQ_FAILED(sq_call(v, 1, SQTrue, SQTrue)))
        return SQ_ERROR;
    return 1;
}

TEST_F(SquirrelApi, NativeClosuresWithFreeVariablesAndParameterChecks)
{
    sq_pushroottable(mVm);
    sq_pushstring(mVm, "sum", -1);
    sq_pushinteger(mVm, 10);
    sq_newclosure(mVm, nativeSum, 1);
    ASSERT_EQ(sq_setparamscheck(mVm, -2, ".n"), SQ_OK);
    sq_newslot(mVm, -3, SQFalse);
    sq_pop(mVm, 1);

    ASSERT_EQ(run("print(sum(1, 2, 3));"), SQ_OK);
    EXPECT_EQ(gPrinted, "60");
    EXPECT_EQ(run("try { sum(); } catch (e) { print(\" \" + e); } try { sum(\"x\"); } catch (e) { print(\" "
                  "\" + e); }"),
              SQ_OK);
    EXPECT_EQ(gPrinted, "60 wrong number of parameters parameter 1 has an invalid type 'string' ; expected: "
                        "'integer|float'");
}

TEST_F(SquirrelApi, NativeErrorInsideScriptCallReachesTheHandlerOnce)
{
    bind("fail", nativeThrow);
    ASSERT_EQ(run("function inner() { fail(); } function outer() { inner(); } outer();"), SQ_ERROR);
    ASSERT_EQ(gHandled.size(), 1u);
    EXPECT_EQ(gHandled[0].mThis, OT_TABLE); // the root table
    EXPECT_EQ(gHandled[0].mType, OT_STRING);
    EXPECT_EQ(gHandled[0].mText, "native failure");
    sq_getlasterror(mVm);
    const SQChar* text = nullptr;
    sq_getstring(mVm, -1, &text);
    EXPECT_STREQ(text, "native failure");
    sq_pop(mVm, 1);

    // Caught in script: no report.
    gHandled.clear();
    ASSERT_EQ(run("try { fail(); } catch (e) { print(e); }"), SQ_OK);
    EXPECT_TRUE(gHandled.empty());
    EXPECT_EQ(gPrinted, "native failure");

    // Without error raising the handler is not called, and the VM stays usable.
    ASSERT_EQ(run("fail();", SQFalse), SQ_ERROR);
    EXPECT_TRUE(gHandled.empty());
    ASSERT_EQ(run("print(\" ok\");"), SQ_OK);
    EXPECT_EQ(gPrinted, "native failure ok");
}

TEST_F(SquirrelApi, ScriptErrorInsideNativeCallInsideScriptCall)
{
    bind("callback", nativeCallBack);
    ASSERT_EQ(run("callback(function() { throw { code = 7 }; });"), SQ_ERROR);
    // The nested call reports the error; the outer calls see the same error and do not report it again.
    ASSERT_EQ(gHandled.size(), 1u);
    EXPECT_EQ(gHandled[0].mType, OT_TABLE);
    sq_getlasterror(mVm);
    EXPECT_EQ(sq_gettype(mVm, -1), OT_TABLE);
    sq_pop(mVm, 1);

    // The script around the native can catch it, and everything still runs afterwards.
    gHandled.clear();
    ASSERT_EQ(run("try { callback(function() { throw \"inner\"; }); } catch (e) { print(\"caught \" + e); }"
                  "print(\" \" + callback(function() { return 5; }));"),
              SQ_OK);
    EXPECT_EQ(gPrinted, "caught inner 5");
}

TEST_F(SquirrelApi, CallsFromNativeCodeKeepTheStackBalanced)
{
    ASSERT_EQ(run("function add(a, b) { return a + b; } function boom() { throw \"boom\"; }"), SQ_OK);
    sq_pushroottable(mVm);
    sq_pushstring(mVm, "add", -1);
    sq_get(mVm, -2);
    sq_pushroottable(mVm);
    sq_pushinteger(mVm, 2);
    sq_pushinteger(mVm, 3);
    ASSERT_EQ(sq_call(mVm, 3, SQTrue, SQTrue), SQ_OK);
    SQInteger r = 0;
    sq_getinteger(mVm, -1, &r);
    EXPECT_EQ(r, 5);
    EXPECT_EQ(sq_gettop(mVm), 3); // root, closure, result
    sq_pop(mVm, 2);

    // Wrong argument count and a throwing function: the arguments are popped, the callee stays.
    sq_pushstring(mVm, "add", -1);
    sq_get(mVm, -2);
    sq_pushroottable(mVm);
    EXPECT_EQ(sq_call(mVm, 1, SQTrue, SQTrue), SQ_ERROR);
    EXPECT_EQ(sq_gettop(mVm), 2);
    sq_pop(mVm, 1);
    sq_pushstring(mVm, "boom", -1);
    sq_get(mVm, -2);
    sq_pushroottable(mVm);
    EXPECT_EQ(sq_call(mVm, 1, SQTrue, SQTrue), SQ_ERROR);
    EXPECT_EQ(sq_gettop(mVm), 2);
    sq_pop(mVm, 1);

    // Calling null fails inside the VM.
    sq_pushnull(mVm);
    sq_pushroottable(mVm);
    EXPECT_EQ(sq_call(mVm, 1, SQFalse, SQFalse), SQ_ERROR);
    sq_pop(mVm, 2);
    EXPECT_EQ(sq_gettop(mVm), 0);
}

TEST_F(SquirrelApi, CompileErrorsGoToTheCompilerErrorHandler)
{
    static std::string reported;
    reported.clear();
    sq_setcompilererrorhandler(
        mVm,
        [](HSQUIRRELVM, const SQChar* message, const SQChar* source, SQInteger line, SQInteger column)
        {
            reported = std::string(source) + ":" + std::to_string(line) + ":" + std::to_string(column) + " " +
                       message;
        });
    EXPECT_EQ(sq_compilebuffer(mVm, "local a = 1;\nlocal = 2;", -1, "broken.nut", SQTrue), SQ_ERROR);
    EXPECT_EQ(reported, "broken.nut:2:8 expected 'IDENTIFIER'");
    EXPECT_EQ(sq_gettop(mVm), 0);
    reported.clear();
    EXPECT_EQ(sq_compilebuffer(mVm, "}", -1, "quiet.nut", SQFalse), SQ_ERROR);
    EXPECT_TRUE(reported.empty());
}

TEST_F(SquirrelApi, ErrorHandlerSeesNonStringValuesAndStackOverflow)
{
    ASSERT_EQ(run("throw 12;"), SQ_ERROR);
    ASSERT_EQ(run("function f() { return f() + 1; } f();"), SQ_ERROR);
    ASSERT_EQ(gHandled.size(), 2u);
    EXPECT_EQ(gHandled[0].mType, OT_INTEGER);
    EXPECT_EQ(gHandled[0].mText, "12");
    EXPECT_EQ(gHandled[1].mText, "stack overflow");
    ASSERT_EQ(run("print(\"alive\");"), SQ_OK);
    EXPECT_EQ(gPrinted, "alive");
}

TEST_F(SquirrelApi, CyclesAreFreedWhenTheVmCloses)
{
    // Run under the address sanitizer, a leak here fails the test program.
    ASSERT_EQ(run("local t = {}\nt.self <- t;"
                  "class Node { next = null; } local a = Node(); local b = Node(); a.next = b; b.next = a;"
                  "local arr = [null]; arr[0] = arr;"
                  "cycle <- { f = null }\ncycle.f = function() : (cycle) { return cycle; };"),
              SQ_OK);
}

// Release hooks seen, by the native pointer they were given (an id below 100 for instances, the id stored
// in the block for user data).
std::map<std::uintptr_t, int> gReleased;

SQInteger releaseInstance(SQUserPointer p, SQInteger)
{
    ++gReleased[reinterpret_cast<std::uintptr_t>(p)];
    return 0;
}

SQInteger releaseUserData(SQUserPointer p, SQInteger size)
{
    EXPECT_EQ(size, static_cast<SQInteger>(sizeof(std::uintptr_t)));
    ++gReleased[*static_cast<std::uintptr_t*>(p)];
    return 0;
}

int gTracker = 0;
const int gTrackedTag = 0;
const int gDerivedTag = 0;

// track(instance): gives the instance the next id as its native pointer, and the release hook.
SQInteger nativeTrack(HSQUIRRELVM v)
{
    sq_setinstanceup(v, 2, reinterpret_cast<SQUserPointer>(static_cast<std::uintptr_t>(++gTracker)));
    sq_setreleasehook(v, 2, releaseInstance);
    sq_push(v, 2);
    return 1;
}

// block(): user data holding the next id (from 100 on), with the release hook.
SQInteger nativeBlock(HSQUIRRELVM v)
{
    auto* id = static_cast<std::uintptr_t*>(sq_newuserdata(v, sizeof(std::uintptr_t)));
    *id = 100 + static_cast<std::uintptr_t>(++gTracker);
    sq_setreleasehook(v, -1, releaseUserData);
    return 1;
}

class SquirrelCollector : public SquirrelApi
{
protected:
    void SetUp() override
    {
        SquirrelApi::SetUp();
        gReleased.clear();
        gTracker = 0;
        bind("track", nativeTrack);
        bind("block", nativeBlock);
        // class Tracked { other = null } with a type tag, and Derived from it with its own tag.
        sq_pushroottable(mVm);
        sq_pushstring(mVm, "Tracked", -1);
        ASSERT_EQ(sq_newclass(mVm, SQFalse), SQ_OK);
        sq_settypetag(mVm, -1, const_cast<int*>(&gTrackedTag));
        sq_pushstring(mVm, "other", -1);
        sq_pushnull(mVm);
        ASSERT_EQ(sq_newslot(mVm, -3, SQFalse), SQ_OK);
        sq_pushstring(mVm, "Derived", -1);
        sq_push(mVm, -2);
        ASSERT_EQ(sq_newclass(mVm, SQTrue), SQ_OK);
        sq_settypetag(mVm, -1, const_cast<int*>(&gDerivedTag));
        ASSERT_EQ(sq_newslot(mVm, -5, SQFalse), SQ_OK);
        ASSERT_EQ(sq_newslot(mVm, -3, SQFalse), SQ_OK);
        sq_pop(mVm, 1);
    }

    SQInteger collect() { return sq_collectgarbage(mVm); }
    // What the script expression gives, as an integer.
    SQInteger eval(const std::string& expression)
    {
        const std::string source = "return " + expression;
        EXPECT_EQ(sq_compilebuffer(mVm, source.c_str(), -1, "eval", SQTrue), SQ_OK);
        sq_pushroottable(mVm);
        EXPECT_EQ(sq_call(mVm, 1, SQTrue, SQTrue), SQ_OK);
        SQInteger value = -1;
        sq_getinteger(mVm, -1, &value);
        sq_pop(mVm, 2);
        return value;
    }
};

TEST_F(SquirrelCollector, FreesCyclesAndRunsEachReleaseHookOnce)
{
    ASSERT_EQ(run("local a = track(Tracked()); local b = track(Derived()); a.other = b; b.other = a;"
                  "local holder = { data = block() }\nholder.self <- holder;"
                  "local list = [track(Tracked())]; list.append(list);"
                  "kept <- track(Tracked()); kept.other = kept;"
                  "weak <- holder.weakref();"),
              SQ_OK);
    EXPECT_TRUE(gReleased.empty());
    // A weak reference in a global reads as its object.
    EXPECT_EQ(eval("typeof weak == \"table\" ? 1 : 0"), 1);

    // Two instances, the table, the user data, the array and its instance die. Five count, as the
    // original counts: its sweep goes from the newest, and emptying b frees a before the sweep reaches it.
    EXPECT_EQ(collect(), 5);
    EXPECT_EQ(gReleased, (std::map<std::uintptr_t, int>{{1, 1}, {2, 1}, {103, 1}, {4, 1}}));
    EXPECT_EQ(eval("weak == null ? 1 : 0"), 1);
    EXPECT_EQ(eval("kept.other == kept ? 1 : 0"), 1);
    EXPECT_EQ(collect(), 0);

    // What is still alive at close is freed then, its hook running once.
    sq_close(mVm);
    mVm = nullptr;
    EXPECT_EQ(gReleased, (std::map<std::uintptr_t, int>{{1, 1}, {2, 1}, {103, 1}, {4, 1}, {5, 1}}));
}

TEST_F(SquirrelCollector, KeepsWhatTheStackNativeReferencesAndRunningFramesHold)
{
    ASSERT_EQ(
        run("function cycle() { local t = { name = \"cycle\" }; t.self <- t; return t; }"
            "function inside() { local t = cycle(); local n = collectgarbage(); return t.self.name + n; }"),
        SQ_OK);
    // The cycles that the running function and the one on the native stack hold survive.
    ASSERT_EQ(sq_compilebuffer(mVm, "return [cycle(), inside()]", -1, "stack", SQTrue), SQ_OK);
    sq_pushroottable(mVm);
    ASSERT_EQ(sq_call(mVm, 1, SQTrue, SQTrue), SQ_OK);
    HSQOBJECT held;
    sq_pushinteger(mVm, 0);
    ASSERT_EQ(sq_get(mVm, -2), SQ_OK);
    sq_getstackobj(mVm, -1, &held);
    sq_addref(mVm, &held);
    sq_pushinteger(mVm, 1);
    ASSERT_EQ(sq_get(mVm, -3), SQ_OK);
    const SQChar* text = nullptr;
    sq_getstring(mVm, -1, &text);
    EXPECT_STREQ(text, "cycle0");
    sq_pop(mVm, 4);

    // Only the cycle that inside() left behind is collected.
    EXPECT_EQ(collect(), 1);
    sq_pushobject(mVm, held);
    sq_pushstring(mVm, "self", -1);
    ASSERT_EQ(sq_get(mVm, -2), SQ_OK);
    sq_pushstring(mVm, "name", -1);
    ASSERT_EQ(sq_get(mVm, -2), SQ_OK);
    sq_getstring(mVm, -1, &text);
    EXPECT_STREQ(text, "cycle");
    sq_pop(mVm, 3);
    sq_release(mVm, &held);
    EXPECT_EQ(collect(), 1);
}

TEST_F(SquirrelCollector, TypeTagsRefuseInstancesOfOtherClasses)
{
    ASSERT_EQ(run("t <- track(Tracked()); d <- track(Derived()); plain <- (class {})();"), SQ_OK);
    const auto pointerOf = [&](const char* name, const void* tag, SQUserPointer& p)
    {
        sq_pushroottable(mVm);
        sq_pushstring(mVm, name, -1);
        EXPECT_EQ(sq_get(mVm, -2), SQ_OK);
        p = reinterpret_cast<SQUserPointer>(-1);
        const SQRESULT r = sq_getinstanceup(mVm, -1, &p, const_cast<void*>(tag));
        sq_pop(mVm, 2);
        return r;
    };
    SQUserPointer p;
    EXPECT_EQ(pointerOf("t", &gTrackedTag, p), SQ_OK);
    EXPECT_EQ(p, reinterpret_cast<SQUserPointer>(1));
    EXPECT_EQ(pointerOf("d", &gTrackedTag, p), SQ_OK); // a derived class passes its base's tag
    EXPECT_EQ(p, reinterpret_cast<SQUserPointer>(2));
    EXPECT_EQ(pointerOf("d", &gDerivedTag, p), SQ_OK);
    EXPECT_EQ(pointerOf("t", &gDerivedTag, p), SQ_ERROR);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(pointerOf("plain", &gTrackedTag, p), SQ_ERROR);
    EXPECT_EQ(pointerOf("plain", nullptr, p), SQ_OK); // without a tag any instance is taken

    // The class and the instance's class carry the tag; a non-instance is refused.
    sq_pushroottable(mVm);
    sq_pushstring(mVm, "d", -1);
    sq_get(mVm, -2);
    SQUserPointer tag = nullptr;
    EXPECT_EQ(sq_gettypetag(mVm, -1, &tag), SQ_OK);
    EXPECT_EQ(tag, &gDerivedTag);
    ASSERT_EQ(sq_getclass(mVm, -1), SQ_OK);
    EXPECT_EQ(sq_gettype(mVm, -1), OT_CLASS);
    EXPECT_EQ(sq_getinstanceup(mVm, -1, &p, nullptr), SQ_ERROR);
    sq_pop(mVm, 3);
}

// dump(): the call stack as text, each level with its variables, from level 0 (dump itself) on.
SQInteger nativeDumpStack(HSQUIRRELVM v)
{
    SQStackInfos si;
    for (SQInteger level = 0; SQ_SUCCEEDED(sq_stackinfos(v, level, &si)); ++level)
    {
        gPrinted += std::string(si.funcname != nullptr ? si.funcname : "(null)") + " " + si.source + ":" +
                    std::to_string(si.line);
        for (SQUnsignedInteger i = 0;; ++i)
        {
            const SQChar* name = sq_getlocal(v, static_cast<SQUnsignedInteger>(level), i);
            if (name == nullptr)
                break;
            sq_tostring(v, -1);
            const SQChar* text = nullptr;
            sq_getstring(v, -1, &text);
            const SQObjectType type = sq_gettype(v, -2);
            gPrinted += std::string(" ") + name + "=" +
                        (type == OT_TABLE     ? "table"
                         : type == OT_CLOSURE ? "function"
                                              : text);
            sq_pop(v, 2);
        }
        gPrinted += "\n";
    }
    return 0;
}

TEST_F(SquirrelApi, StackInfosAndLocalsOfEveryLevel)
{
    bind("dump", nativeDumpStack);
    const SQInteger top = sq_gettop(mVm);
    ASSERT_EQ(run("function work(a)\n"
                  "{\n"
                  "    local b = a * 2;\n"
                  "    dump();\n"
                  "}\n"
                  "local captured = \"free\";\n"
                  "local f = function(x) : (captured) { work(x); };\n"
                  "f(21);\n"),
              SQ_OK);
    // A frame's free variables come first, then its live locals from the newest to "this".
    EXPECT_EQ(gPrinted, "unknown NATIVE:-1\n"
                        "work test:4 b=42 a=21 this=table\n"
                        "(null) test:7 captured=free x=21 this=table\n"
                        "main test:8 f=function captured=free this=table\n");
    EXPECT_EQ(sq_gettop(mVm), top);
    SQStackInfos si;
    EXPECT_EQ(sq_stackinfos(mVm, 0, &si), SQ_ERROR);
    EXPECT_EQ(sq_getlocal(mVm, 0, 0), nullptr);
    EXPECT_EQ(sq_gettop(mVm), top);
}

} // namespace

TEST_F(SquirrelApi, NextIteratesTablesClassesAndArraysAndGetBaseWalksUp)
{
    ASSERT_EQ(run("class A { a = 1; function f() {} }\nclass B extends A { b = 2; }\n"
                  "t <- { x = 10 }\narr <- [7, 8]"),
              SQ_OK);
    const auto collect = [this](const char* name)
    {
        std::map<std::string, std::string> seen;
        sq_pushroottable(mVm);
        sq_pushstring(mVm, name, -1);
        EXPECT_EQ(sq_get(mVm, -2), SQ_OK);
        sq_pushnull(mVm);
        while (SQ_SUCCEEDED(sq_next(mVm, -2)))
        {
            sq_tostring(mVm, -2);
            const SQChar* key = nullptr;
            sq_getstring(mVm, -1, &key);
            std::string value = sq_gettype(mVm, -2) == OT_CLOSURE ? "closure" : "";
            if (value.empty())
            {
                sq_tostring(mVm, -2);
                const SQChar* text = nullptr;
                sq_getstring(mVm, -1, &text);
                value = text;
                sq_pop(mVm, 1);
            }
            seen[key] = value;
            sq_pop(mVm, 3);
        }
        sq_pop(mVm, 3);
        return seen;
    };
    EXPECT_EQ(collect("t"), (std::map<std::string, std::string>{{"x", "10"}}));
    EXPECT_EQ(collect("arr"), (std::map<std::string, std::string>{{"0", "7"}, {"1", "8"}}));
    // A derived class holds its base's members as well as its own.
    EXPECT_EQ(collect("B"), (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}, {"f", "closure"}}));
    EXPECT_EQ(sq_gettop(mVm), 0);

    sq_pushroottable(mVm);
    sq_pushstring(mVm, "B", -1);
    ASSERT_EQ(sq_get(mVm, -2), SQ_OK);
    ASSERT_EQ(sq_getbase(mVm, -1), SQ_OK);
    EXPECT_EQ(sq_gettype(mVm, -1), OT_CLASS);
    ASSERT_EQ(sq_getbase(mVm, -1), SQ_OK);
    EXPECT_EQ(sq_gettype(mVm, -1), OT_NULL);
    // Integers cannot be iterated.
    sq_pushinteger(mVm, 3);
    sq_pushnull(mVm);
    EXPECT_EQ(sq_next(mVm, -2), SQ_ERROR);
    sq_settop(mVm, 0);
}
