/*
 * Checks calls from native code into script and the lifetime of script handles, against the
 * engine's own VM. Each case runs a short script, reaches its functions or slots through the root
 * table, and compares the results, the captured log or the stack height with what is expected. The
 * fixture resets the VM around each case, so names, classes and constants bound in one are gone in
 * the next and must be bound again.
 */
#include "engine/script/tScriptFunction.hpp"

#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptTestVm_test.hpp"

#include <string>

namespace Ekr
{
namespace
{
using ScriptFunction = tScriptTestVm;

struct tPoint
{
    s32 mX = 0;
};

// Takes its argument as a text, so a number passed by script arrives already converted: Echo(42)
// comes back as "42".
std::string fEcho(const tStringPtr& text)
{
    return text.fCStr();
}

// The value needs more than 32 bits, so a conversion that dropped either half would fail the
// comparison.
u64 fBig()
{
    return 0x1122334455667788ull;
}

bool fIsBig(u64 value)
{
    return value == 0x1122334455667788ull;
}

TEST_F(ScriptFunction, CallsPassArgumentsOfEveryKindAndReadResults)
{
    // The class is bound first, since a native object is pushed as an instance of its bound class.
    fVm().fRootTable().fBind("Point", tScriptClass<tPoint>(fSq()).fVar("X", &tPoint::mX));
    ASSERT_TRUE(fRun("function Describe(i, f, s, o, p) { return i + \",\" + f + \",\" + s + \",\" + o.len() "
                     "+ \",\" + p.X; }\n"
                     "function Move(p) { p.X += 1; }\n"
                     "function Keep(p) { kept <- p; }\n"));
    tPoint point{41};
    tScriptTable table(fSq());
    table.fSetInt("a", 1).fSetInt("b", 2);
    std::string text;
    // The table's two slots give o.len() as 2, and p.X reads 41 through the pointer.
    ASSERT_TRUE(
        tScriptFunction(fVm().fRootTable(), "Describe").fEvaluate(text, 7, 2.5f, "word", table, &point));
    EXPECT_EQ(text, "7,2.5,word,2,41");

    // A pointer refers to the object itself; a value is copied into the instance.
    EXPECT_TRUE(tScriptFunction(fVm().fRootTable(), "Move").fCall(&point));
    EXPECT_EQ(point.mX, 42);
    EXPECT_TRUE(tScriptFunction(fVm().fRootTable(), "Move").fCall(point));
    EXPECT_EQ(point.mX, 42);
    // Keep returns nothing, so the result is null. Its "this" is the root table, so "kept" becomes
    // a global slot, and the pointer found there must be the one passed in.
    const tScriptObject returned = tScriptFunction(fVm().fRootTable(), "Keep").fCallWithInstance(&point);
    EXPECT_TRUE(returned.fIsNull());
    EXPECT_EQ(fVm().fRootTable().fGetSlot("kept").fGetInstance(), &point);
}

TEST_F(ScriptFunction, MissingAndFailingCallsLeaveTheStackAsItWas)
{
    ASSERT_TRUE(fRun("function Fail(x) { throw \"no\"; }"));
    const SQInteger top = sq_gettop(fSq());
    tScriptFunction missing(fVm().fRootTable(), "Absent");
    EXPECT_TRUE(missing.fIsNull());
    // A null function fails before anything is run, so the log stays empty.
    EXPECT_FALSE(missing.fCall(1));
    EXPECT_EQ(mLog.fText(), "");

    s32 result = 5;
    EXPECT_FALSE(tScriptFunction(fVm().fRootTable(), "Fail").fEvaluate(result, 1));
    EXPECT_EQ(result, 5);
    EXPECT_NE(mLog.fText().find("Squirrel Error?: no\n"), std::string::npos);
    EXPECT_EQ(sq_gettop(fSq()), top);
    EXPECT_TRUE(tScriptFunction().fIsNull());
    EXPECT_FALSE(tScriptFunction().fCall());
}

void fLookUpMissing()
{
    tScriptVm::fInstance().fRootTable().fGetFunction("Absent");
}

TEST_F(ScriptFunction, GetFunctionReportsAMissingFunctionWithTheCallStack)
{
    fVm().fRootTable().fFunc("LookUpMissing", &fLookUpMissing);
    ASSERT_TRUE(fRun("function Caller() { LookUpMissing(); }\nCaller();", "ui.nut"));
    EXPECT_NE(mLog.fText().find("Squirrel Callstack:\n"), std::string::npos);
    EXPECT_NE(mLog.fText().find("ui.nut(1): Caller\n"), std::string::npos) << mLog.fText();
}

TEST_F(ScriptFunction, ConversionsOfTextsAndSixtyFourBitValues)
{
    fVm().fRegisterEngineClasses();
    fVm().fRootTable().fFunc("Echo", &fEcho).fFunc("Big", &fBig).fFunc("IsBig", &fIsBig);
    EXPECT_EQ(fEval<std::string>("Echo(42)"), "42");
    EXPECT_EQ(fEval<std::string>("Echo(\"text\")"), "text");
    EXPECT_EQ(fEval<std::string>("Echo(1.5)"), "1.5");
    EXPECT_TRUE(fEval<bool>("IsBig(Big())"));
    EXPECT_FALSE(fEval<bool>("IsBig(Script64())"));
    u64 big = 0;
    ASSERT_TRUE(tScriptFunction(fVm().fRootTable(), "Big").fEvaluate(big));
    EXPECT_EQ(big, 0x1122334455667788ull);
}

TEST_F(ScriptFunction, HandlesKeepValuesAliveUntilReleasedOrOverwritten)
{
    tScriptObject holder;
    // A weak reference kept in the root table reads as its table, or as null once it is gone.
    ASSERT_TRUE(fRun("held <- {}\nwatch <- held.weakref()"));
    // The table now has the script's slot and this handle as owners, and the copy adds a third.
    // They are dropped one at a time, and the weak reference must turn null only with the last.
    holder = fVm().fRootTable().fGetSlot("held");
    tScriptObject copy(holder);
    ASSERT_TRUE(fRun("held = null;"));
    EXPECT_FALSE(fEval<bool>("watch == null"));
    holder = tScriptObject();
    EXPECT_TRUE(holder.fIsNull());
    EXPECT_FALSE(fEval<bool>("watch == null"));
    copy = tScriptObject(fSq(), true);
    EXPECT_TRUE(fEval<bool>("watch == null"));

    // A missing name leaves the stack alone.
    const SQInteger top = sq_gettop(fSq());
    EXPECT_TRUE(fVm().fRootTable().fGetSlot("nothing").fIsNull());
    EXPECT_EQ(sq_gettop(fSq()), top);

    // A handle that outlives its VM is stale and harmless.
    tScriptObject stale = fVm().fRootTable().fGetSlot("watch");
    // The reset raises the generation, so the handle is stale even if the new VM gets the old
    // address.
    fVm().fReset();
    EXPECT_FALSE(stale.fIsLive());
    EXPECT_TRUE(stale.fGetSlot("len").fIsNull());
}

TEST_F(ScriptFunction, ConstantsAndEnumerationTables)
{
    tScriptEnumeration colours(fSq(), true);
    // The argument's type picks the overload: 1 is stored as an integer, 0.5f as a float and "rgb"
    // as a text.
    colours.fConst("Red", 1).fConst("Half", 0.5f).fConst("Name", "rgb");
    fVm().fRootTable().fBind("Colours", colours);
    fVm().fConstTable().fConst("ANSWER", 42);
    EXPECT_EQ(fEval<s32>("Colours.Red"), 1);
    EXPECT_EQ(fEval<f32>("Colours.Half"), 0.5f);
    EXPECT_EQ(fEval<std::string>("Colours.Name"), "rgb");
    // The compiler reads the constant table.
    EXPECT_EQ(fEval<s32>("ANSWER"), 42);
}
} // namespace
} // namespace Ekr
