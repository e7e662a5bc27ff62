/*
 * Runs short scripts in the process's one script VM and compares what comes out: the text of the
 * error-and-call-stack report, the tables and constants left in the VM, and the holders that a
 * debug watcher finds by walking script objects. The fixtures build on tScriptTestVm, whose
 * helpers compile and run text, evaluate expressions and capture the log. The VM, the exporter
 * rows, the environment and the watchers are shared by the whole process, so a test that changes
 * rows, environment or watchers undoes its change before it ends. Report tests clear the captured
 * log just before the call they examine, because they compare or search its whole text.
 */
#include "engine/script/tScriptVm.hpp"

#include "engine/base/debug/ScriptCallStack.hpp"
#include "engine/base/devtools/ToolEnvironment.hpp"
#include "engine/base/memory/tDebugWatcher.hpp"

#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptTestVm_test.hpp"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace Ekr
{
namespace
{
using ScriptVm = tScriptTestVm;

// The project folder that call-stack reports show sources under, from the process's own
// environment rather than the user's settings.
class ScriptVmReport : public tScriptTestVm
{
protected:
    // The variable and the switch to the process environment come before the base set-up, so
    // whatever that set-up or a later script reads of the project already sees C:/Proj. Reports
    // then show this folder in lower case with backslashes, as c:\proj\res\.
    void SetUp() override
    {
        // The last argument makes setenv replace a value the process may already have.
        setenv("EkrCurrentProject", "C:/Proj", 1);
        ToolEnvironment::fSetReadProcessEnvironment(true);
        tScriptTestVm::SetUp();
    }
    // Undoes SetUp: reading goes back to the normal settings before the variable is removed.
    void TearDown() override
    {
        ToolEnvironment::fSetReadProcessEnvironment(false);
        unsetenv("EkrCurrentProject");
        tScriptTestVm::TearDown();
    }
};

TEST_F(ScriptVmReport, FailingCallWritesErrorAndCallStackWithLocalsAndMembersOfThis)
{
    ASSERT_TRUE(fRun("class Thing\n"
                     "{\n"
                     "    count = 3;\n"
                     "    _hidden = 1;\n"
                     "    function Go(x) { local y = x * 2; throw \"boom\"; }\n"
                     "}\n"
                     "function Outer()\n"
                     "{\n"
                     "    local t = Thing();\n"
                     "    t.Go(1.5);\n"
                     "}\n",
                     "scripts/level.nutb"));
    // Drops whatever compiling and running the declarations logged, because the comparison below
    // is for the exact full text.
    mLog.fClear();
    // Nothing in the script catches the throw, so the error handler writes the report while both
    // frames are still on the VM's stack, and only then does fCall return false. Go gets 1.5, so y
    // is 3 and still a float. The member list of "this" leaves out both the function Go and
    // _hidden.
    EXPECT_FALSE(tScriptFunction(fVm().fRootTable(), "Outer").fCall());
    // Each frame lists its live locals from the newest to "this", as the VM numbers them.
    EXPECT_EQ(mLog.fText(), "Squirrel Error?: boom\n"
                            "Squirrel Callstack:\n"
                            "     c:\\proj\\res\\scripts\\level.nut(5): Go\n"
                            "          Local: y 3 (float)\n"
                            "          Local: x 1.5 (float)\n"
                            "          Local: this 0 (INSTANCE)\n"
                            "               Member: count 3 (integer)\n"
                            "     c:\\proj\\res\\scripts\\level.nut(10): Outer\n"
                            "          Local: t 0 (INSTANCE)\n"
                            "          Local: this (TABLE)\n");
}

// Default parameter values are no locals of their own: each frame lists its named locals only.
TEST_F(ScriptVmReport, DefaultParametersAreListedAsTheirParametersOnly)
{
    ASSERT_TRUE(fRun("function Go(x, d = 7) { local y = x * 2; throw \"boom\"; }\n", "scripts/level.nutb"));
    mLog.fClear();
    // Only x is passed, so d takes its default 7 and y becomes 1 * 2 = 2. Both are integers here,
    // unlike the floats of the test above.
    EXPECT_FALSE(tScriptFunction(fVm().fRootTable(), "Go").fCall(1));
    EXPECT_EQ(mLog.fText(), "Squirrel Error?: boom\n"
                            "Squirrel Callstack:\n"
                            "     c:\\proj\\res\\scripts\\level.nut(1): Go\n"
                            "          Local: y 2 (integer)\n"
                            "          Local: d 7 (integer)\n"
                            "          Local: x 1 (integer)\n"
                            "          Local: this (TABLE)\n");
}

TEST_F(ScriptVmReport, MessageComesFromSlotTwoOrIsUnknown)
{
    // Slot 1 of a native call holds "this" and slot 2 its first argument. For Fail() that argument
    // is the thrown 12, which is not text; DumpCallstack() has no argument at all;
    // DumpCallstack("here") has a string. Only the last gives the report a message.
    ASSERT_TRUE(
        fRun("function Fail() { throw 12; }\n"
             "function Dump(withText) { if (withText) DumpCallstack(\"here\"); else DumpCallstack(); }\n"));
    // Binds DumpCallstack in the root table. Dump was compiled before this, which does no harm: a
    // global name is looked up when the call runs.
    fVm().fRegisterEngineClasses();
    struct tCase
    {
        const char* mCall;
        const char* mFirstLine;
    };
    const tCase cases[] = {
        {"Fail()", "Squirrel Error?: [unknown]\n"},
        {"Dump(false)", "Squirrel Error?: [unknown]\n"},
        {"Dump(true)", "Squirrel Error?: here\n"},
    };
    for (const tCase& c : cases)
    {
        mLog.fClear();
        // The result is not checked, because Fail() ends in an error while both Dump calls
        // succeed. The text of the call is a script of its own, and its top-level code appears in
        // the report as the frame "main".
        fRun(std::string(c.mCall) + ";", "caller.nut");
        const std::string text = mLog.fText();
        // Cuts the text after its first line break. With no line break in the log, npos + 1 wraps
        // to 0, the cut is empty and the comparison fails as it should.
        EXPECT_EQ(text.substr(0, text.find('\n') + 1), c.mFirstLine) << c.mCall;
        // The running native routine is not a level of the report; the script frames are.
        EXPECT_EQ(text.find("NATIVE"), std::string::npos) << c.mCall;
        // A source name without a folder is placed directly under the project's res folder.
        EXPECT_NE(text.find("     c:\\proj\\res\\caller.nut(1): main\n"), std::string::npos) << text;
    }
}

// Code below the script layer that reports a script's failure writes the script stack through
// the writer the VM installs.
TEST_F(ScriptVmReport, EngineCodeBelowScriptsWritesTheScriptCallStack)
{
    // The native function is bound as it is, so it runs while Ask and Menu are live on the VM's
    // stack and has frames to write.
    fVm().fRootTable().fFunc("ReportFromBelow", &fDumpScriptCallStack);
    ASSERT_TRUE(fRun("function Ask() { ReportFromBelow(); }\n"
                     "function Menu() { Ask(); }\n",
                     "scripts/menu.nutb"));
    mLog.fClear();
    // Writing the report raises no script error, so the call still succeeds.
    EXPECT_TRUE(tScriptFunction(fVm().fRootTable(), "Menu").fCall());
    const std::string text = mLog.fText();
    // Header and first frame are searched as one string, which also shows that no frame for the
    // native function comes between them.
    EXPECT_NE(text.find("Squirrel Callstack:\n     c:\\proj\\res\\scripts\\menu.nut(1): Ask\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("     c:\\proj\\res\\scripts\\menu.nut(2): Menu\n"), std::string::npos) << text;
}

TEST_F(ScriptVmReport, MembersOfThisComeFromTheClassAndEachBase)
{
    // Run keeps the object in a local named THIS, so the same instance appears in two frames: as
    // "this" in Fail and as THIS in Run.
    ASSERT_TRUE(fRun("class Base { level = 7; function Method() {} }\n"
                     "class Derived extends Base { extra = \"e\"; function Fail() { throw \"x\"; } }\n"
                     "function Run() { local THIS = Derived(); THIS.Fail(); }\n"));
    mLog.fClear();
    tScriptFunction(fVm().fRootTable(), "Run").fCall();
    const std::string text = mLog.fText();
    // "this" of Fail and the local named "THIS" are both expanded; the derived class holds the
    // base's members too, so "level" is listed once for the class and once for its base.
    EXPECT_NE(text.find("               Member: extra \"e\""), std::string::npos) << text;
    std::size_t levels = 0;
    // Each search starts one character past the last match, so every occurrence is counted once.
    for (std::size_t at = text.find("Member: level 7 (integer)"); at != std::string::npos;
         at = text.find("Member: level 7 (integer)", at + 1))
    {
        ++levels;
    }
    // Two expansions, "this" and THIS, times two classes, Derived and Base, make 4.
    EXPECT_EQ(levels, 4u) << text;
    // Functions of a class are not listed as members, whether they come from the base or the
    // derived class.
    EXPECT_EQ(text.find("Member: Method"), std::string::npos);
    EXPECT_EQ(text.find("Member: Fail"), std::string::npos);
}

TEST(ScriptVmNoStack, DumpWithoutAStackWritesNothing)
{
    // The reset gives an open VM whose stack is empty, whatever ran before. The log capture starts
    // after it, so output of the reset itself cannot be mistaken for a report.
    tScriptVm::fInstance().fReset();
    tLogCapture log;
    tScriptVm::fDumpCallstack();
    std::ostringstream out;
    // Checks the writer directly as well: on an empty stack it leaves out even the header line.
    tScriptVm::fWriteErrorReport(out, tScriptVm::fInstance().fVm());
    EXPECT_EQ(log.fText(), "");
    EXPECT_EQ(out.str(), "");
}

TEST_F(ScriptVm, NamespacesAreMadeOnceByExactName)
{
    // This reference stays in use after a second namespace is added. The list may move its entries
    // as it grows, but each table is held by pointer and keeps its address.
    tScriptTable& gui = fVm().fNamespace("Gui");
    EXPECT_EQ(&fVm().fNamespace("Gui"), &gui);
    EXPECT_NE(&fVm().fNamespace("gui"), &gui);
    EXPECT_EQ(fVm().fNamespaceCount(), 2u);
    gui.fSetInt("Answer", 42);
    // Shows that the table is a slot of the root table, since the script reaches it by its plain
    // name.
    EXPECT_EQ(fEval<s32>("Gui.Answer"), 42);
    EXPECT_EQ(fEval<std::string>("typeof gui"), "table");
}

TEST_F(ScriptVm, BindConstantsReadsEachListToItsNullNameAndLaterListsWin)
{
    // The null name in third place ends the list, so BIND_PAST and both values of 99 must never be
    // bound.
    const tStringPtr first[] = {tStringPtr("BIND_A"), tStringPtr("BIND_B"), tStringPtr(),
                                tStringPtr("BIND_PAST")};
    const s32 firstValues[] = {1, 2, 99, 99};
    const tStringPtr second[] = {tStringPtr("BIND_B"), tStringPtr("BIND_C"), tStringPtr()};
    const s32 secondValues[] = {-20, 3, 99};
    const tStringPtr empty[] = {tStringPtr()};
    // The second list has a null name first, so its null value pointer is never read; the third
    // has no names at all and counts as empty. BIND_B is 2 after the first list and -20 after the
    // last.
    fVm().fBindConstants(
        {{first, firstValues}, {empty, nullptr}, {nullptr, nullptr}, {second, secondValues}});
    EXPECT_EQ(fEval<s32>("BIND_A"), 1);
    EXPECT_EQ(fEval<s32>("BIND_B"), -20);
    EXPECT_EQ(fEval<s32>("BIND_C"), 3);
    // A name past the null one is not bound.
    EXPECT_TRUE(fVm().fConstTable().fGetSlot("BIND_PAST").fIsNull());
}

TEST_F(ScriptVm, ResetLeavesAFreshVmWithTheRootFunctions)
{
    fVm().fNamespace("Gui");
    // The <- operator makes a new slot in the root table, which a later script would still see
    // without the reset.
    ASSERT_TRUE(fRun("leftOver <- 1;"));
    fVm().fReset();
    EXPECT_EQ(fVm().fNamespaceCount(), 0u);
    EXPECT_TRUE(fVm().fRootTable().fGetSlot("leftOver").fIsNull());
    // The namespace must be gone from the root table as well as from the VM object's own list.
    EXPECT_TRUE(fVm().fRootTable().fGetSlot("Gui").fIsNull());
    // is_null and is_equal are back without a call to fRegisterEngineClasses, so the reset itself
    // binds them.
    EXPECT_FALSE(fVm().fRootTable().fGetSlot("is_null").fIsNull());
    EXPECT_FALSE(fVm().fRootTable().fGetSlot("is_equal").fIsNull());
    EXPECT_TRUE(fVm().fCollectGarbage());
}

struct tPlainThing
{
    s32 mValue = 0;
};

TEST_F(ScriptVm, IsNullAndIsEqualCompareNativePointers)
{
    // The two objects have equal contents and different addresses, so is_equal(a, b) is false only
    // if addresses are compared.
    tPlainThing a;
    tPlainThing b;
    fVm().fRootTable().fBind("Thing", tScriptClass<tPlainThing>(fSq()));
    fVm().fRootTable().fSetInstance("a", &a).fSetInstance("b", &b).fSetInstance(
        "none", static_cast<tPlainThing*>(nullptr));
    struct tCase
    {
        const char* mExpression;
        bool mResult;
    };
    // A value without a native object counts as a null pointer. That makes is_null(1) true, and
    // is_equal("x", "y") true as well, because null is compared with null and the text is ignored.
    // Thing() makes its own native object, so it is not null.
    const tCase cases[] = {
        {"is_null(1)", true},        {"is_null(none)", true},          {"is_null(a)", false},
        {"is_null(Thing())", false}, {"is_equal(\"x\", \"y\")", true}, {"is_equal(a, b)", false},
        {"is_equal(a, a)", true},    {"is_equal(none, 3)", true},      {"is_equal(a, 3)", false},
    };
    for (const tCase& c : cases)
    {
        EXPECT_EQ(fEval<bool>(c.mExpression), c.mResult) << c.mExpression;
    }
}

TEST_F(ScriptVm, EngineRowsRunInOrderAndEmptyRowsAreSkipped)
{
    // Static, because a lambda must capture nothing to convert to the plain function pointer
    // tExporter, and a static local can be used without capture. It keeps its text between runs of
    // the test, hence the clear.
    static std::string order;
    order.clear();
    // The rows belong to the process and not to the VM, so the previous exporters are kept and put
    // back right after the registration.
    const tScriptVm::tExporter saved[] = {tScriptVm::fEngineExporter(tScriptVm::cExportMath),
                                          tScriptVm::fEngineExporter(tScriptVm::cExportOsUtil)};
    // Row 7 is filled before row 3, so "Math OsUtil " can only come from the order of the rows,
    // not from the order of filling them.
    tScriptVm::fSetEngineExporter(tScriptVm::cExportOsUtil, [](tScriptVm&) { order += "OsUtil "; });
    tScriptVm::fSetEngineExporter(tScriptVm::cExportMath, [](tScriptVm&) { order += "Math "; });
    fVm().fRegisterEngineClasses();
    tScriptVm::fSetEngineExporter(tScriptVm::cExportMath, saved[0]);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportOsUtil, saved[1]);
    EXPECT_EQ(order, "Math OsUtil ");
    // The rows of the script layer itself are bound.
    for (const char* name : {"DumpCallstack", "Script64", "LogOutput", "LocString", "StringUtil", "LocMgr"})
    {
        EXPECT_FALSE(fVm().fRootTable().fGetSlot(name).fIsNull()) << name;
    }
}
TEST_F(ScriptVm, WatcherScriptReferenceDumpWalksObjectAndFunctionHolders)
{
    ASSERT_TRUE(fRun("function plain() { return 1; }"));
    HSQUIRRELVM vm = fSq();
    // One table holds the watched object's pointer, the other nothing.
    sq_newtable(vm);
    // A length of -1 lets the VM measure the string. With key and value pushed, the table lies at
    // -3; sq_newslot takes both off again and leaves the table on top for the holder.
    sq_pushstring(vm, "p", -1);
    // No object lives at 0x4000; the number only has to match the address reported to the watcher
    // below.
    sq_pushuserpointer(vm, reinterpret_cast<SQUserPointer>(0x4000));
    sq_newslot(vm, -3, SQFalse);
    tScriptObject holding(vm, -1);
    sq_pop(vm, 1);
    sq_newtable(vm);
    tScriptObject empty(vm, -1);
    sq_pop(vm, 1);
    const tScriptObject plain = fVm().fRootTable().fGetSlot("plain");
    // A tScriptFunction pairs an environment with a closure. Both functions share the closure
    // plain, so only the environment decides whether the pointer can be reached: through method it
    // can, through bare it cannot.
    tScriptFunction method(vm, holding.fGetObject(), plain.fGetObject());
    tScriptFunction bare(vm, empty.fGetObject(), plain.fGetObject());

    const int targetKey = 0;
    tDebugWatcher& targets = fWatcherFor(64, "tScriptTarget", 0, reinterpret_cast<uintptr_t>(&targetKey));
    tDebugWatcher& objects =
        fWatcherFor(sizeof(tScriptObject), "tScriptObject", 0, fScriptHolderWatcherKey(0));
    tDebugWatcher& functions =
        fWatcherFor(sizeof(tScriptFunction), "tScriptFunction", 0, fScriptHolderWatcherKey(1));
    for (tDebugWatcher* watcher : {&targets, &objects, &functions})
    {
        // Collecting is switched on before the first address is reported.
        watcher->fSetCollect(true);
    }
    targets.fOnConstruct(0x4000);
    const uintptr_t objectHolders[] = {reinterpret_cast<uintptr_t>(&holding),
                                       reinterpret_cast<uintptr_t>(&empty)};
    const uintptr_t functionHolders[] = {reinterpret_cast<uintptr_t>(&method),
                                         reinterpret_cast<uintptr_t>(&bare)};
    for (u32 i = 0; i < 2; ++i)
    {
        objects.fOnConstruct(objectHolders[i]);
        functions.fOnConstruct(functionHolders[i]);
    }

    // The object holding the pointer, and the function whose environment is that table; the
    // table is entered once, from whichever holder is walked first, so only one of them is
    // certain to be found through it. The object holders are walked first.
    EXPECT_EQ(targets.fDumpScriptReferences(), std::vector<uintptr_t>{objectHolders[0]});
    // With the object holder no longer recorded, the table is first entered through the function's
    // environment, so method is now the one found.
    objects.fOnDestruct(objectHolders[0]);
    EXPECT_EQ(targets.fDumpScriptReferences(), std::vector<uintptr_t>{functionHolders[0]});
    // The holders stay recorded in their watchers across the reset, but their VM is gone.
    fVm().fReset();
    EXPECT_TRUE(targets.fDumpScriptReferences().empty()) << "holders of a closed VM are not walked";

    // The first object holder was already taken out above, so only the second is left to remove.
    objects.fOnDestruct(objectHolders[1]);
    for (u32 i = 0; i < 2; ++i)
    {
        functions.fOnDestruct(functionHolders[i]);
    }
    targets.fOnDestruct(0x4000);
    for (tDebugWatcher* watcher : {&targets, &objects, &functions})
    {
        watcher->fSetCollect(false);
    }
}

// The walk over the VM's objects finds each holder once, through a table, a closure's outer value
// or an instance's native pointer, and ends on cycles.
TEST_F(ScriptVm, WatcherWalkFindsHoldersThroughTablesOuterValuesAndInstances)
{
    // MakeTable, MakeInstance and MakeCycle build objects that refer back to themselves, so a walk
    // that did not remember where it had been would never end. MakeClosure keeps p as an outer
    // value of the function it returns. MakeInstance and MakeCycle do not store p.
    ASSERT_TRUE(fRun("function MakeTable(p) { local t = { p = p }; t.self <- t; return t; }\n"
                     "function MakeClosure(p) { return function() : (p) { return p; }; }\n"
                     "class Holder { me = null; }\n"
                     "function MakeInstance(p) { local h = Holder(); h.me = h; return h; }\n"
                     "function MakeCycle(p) { local a = { q = 1 }; a.b <- { a = a }; return a; }"));
    HSQUIRRELVM vm = fSq();
    // Each maker's result, made with its own pointer; the instance carries its pointer natively.
    const auto make = [&](const char* maker, uintptr_t pointer)
    {
        sq_pushroottable(vm);
        sq_pushstring(vm, maker, -1);
        EXPECT_TRUE(SQ_SUCCEEDED(sq_get(vm, -2)));
        sq_pushroottable(vm);
        sq_pushuserpointer(vm, reinterpret_cast<SQUserPointer>(pointer));
        // The 2 counts "this" (the root table) and the pointer. The call takes both off and pushes
        // the result, leaving root table, maker and result on the stack, which are the three
        // entries popped at the end.
        EXPECT_TRUE(SQ_SUCCEEDED(sq_call(vm, 2, SQTrue, SQTrue)));
        if (std::string(maker) == "MakeInstance")
        {
            // Stored as the instance's native pointer, which is no member, so the walk has to look
            // at it separately.
            EXPECT_TRUE(SQ_SUCCEEDED(sq_setinstanceup(vm, -1, reinterpret_cast<SQUserPointer>(pointer))));
        }
        tScriptObject result(vm, -1);
        sq_pop(vm, 3);
        return result;
    };
    const uintptr_t pointers[4] = {0x4100, 0x4200, 0x4300, 0x4400};
    tScriptObject holders[4] = {make("MakeTable", pointers[0]), make("MakeClosure", pointers[1]),
                                make("MakeInstance", pointers[2]), make("MakeCycle", pointers[3])};

    const int targetKey = 0;
    tDebugWatcher& targets = fWatcherFor(64, "tWalkTarget", 0, reinterpret_cast<uintptr_t>(&targetKey));
    tDebugWatcher& objects =
        fWatcherFor(sizeof(tScriptObject), "tScriptObject", 0, fScriptHolderWatcherKey(0));
    tDebugWatcher& functions =
        fWatcherFor(sizeof(tScriptFunction), "tScriptFunction", 0, fScriptHolderWatcherKey(1));
    for (tDebugWatcher* watcher : {&targets, &objects, &functions})
    {
        watcher->fSetCollect(true);
    }
    // The cycle's maker drops its pointer: nothing there reaches a target.
    for (u32 i = 0; i < 4; ++i)
    {
        // The fourth pointer is recorded too, although no script object holds it; the fourth
        // holder must therefore be missing from the result.
        targets.fOnConstruct(pointers[i]);
        objects.fOnConstruct(reinterpret_cast<uintptr_t>(&holders[i]));
    }
    std::vector<uintptr_t> expected = {reinterpret_cast<uintptr_t>(&holders[0]),
                                       reinterpret_cast<uintptr_t>(&holders[1]),
                                       reinterpret_cast<uintptr_t>(&holders[2])};
    // The result is compared as a list in ascending address order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(targets.fDumpScriptReferences(), expected);

    for (u32 i = 0; i < 4; ++i)
    {
        targets.fOnDestruct(pointers[i]);
        objects.fOnDestruct(reinterpret_cast<uintptr_t>(&holders[i]));
    }
    for (tDebugWatcher* watcher : {&targets, &objects, &functions})
    {
        watcher->fSetCollect(false);
    }
}
} // namespace
} // namespace Ekr
