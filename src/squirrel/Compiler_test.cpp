/*
 * Compiles short scripts and compares the resulting instructions with exact listings, so a change
 * in register allocation, literal order or jump layout makes a test fail. The usual path is
 * compileOk for the prototype, then code to turn it into lines; contains is used where only the
 * presence of an opcode matters. Register r0 holds "this", so parameters and locals count from r1,
 * and temporaries take the registers above the live locals. A jump target such as "-> 14" is the
 * zero-based position of a line in the same listing.
 */
#include "squirrel/Compiler.hpp"

#include "squirrel/ConstTable.hpp"
#include "squirrel/FuncProto.hpp"
#include "squirrel/Disassembler.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

namespace Sq
{
namespace
{

// Returns null after reporting a failed compile, so each test has to check the pointer with
// ASSERT_NE before it dereferences it.
std::shared_ptr<FuncProto> compileOk(std::string_view source, ConstTable* consts = nullptr,
                                     bool lineHooks = false)
{
    CompileOptions options;
    options.mConsts = consts;
    options.mLineHooks = lineHooks;
    CompileError error;
    std::shared_ptr<FuncProto> proto = compile(source, "test.nut", options, &error);
    // EXPECT rather than ASSERT, because the fatal gtest macros expand to a plain return and can't
    // be used in a function that returns a value.
    EXPECT_NE(proto, nullptr) << error.mLine << ":" << error.mColumn << ": " << error.mMessage;
    if (proto != nullptr)
    {
        // Validation runs on whatever compiles, so a test can fail here even when its listing
        // matches.
        std::string why;
        EXPECT_TRUE(proto->validate(why)) << why;
    }
    return proto;
}

// The instructions of one function as the disassembler writes them, without pc and line.
std::vector<std::string> code(const FuncProto& proto)
{
    std::vector<std::string> lines;
    std::istringstream in(disassemble(proto));
    std::string line;
    while (std::getline(in, line))
    {
        // Instruction lines of the outermost function start with the pc in a five-wide column.
        if (line.size() > 13 && line[0] == ' ' && std::isdigit(static_cast<unsigned char>(line[4])))
            lines.push_back(line.substr(13));
    }
    return lines;
}

// Looks at this prototype's own instructions and doesn't descend into mFunctions.
bool contains(const FuncProto& proto, Op op)
{
    for (const Instruction& ins : proto.mInstructions)
    {
        if (ins.op == op)
            return true;
    }
    return false;
}

TEST(Compiler, ConstantsAndEnumerationMembersBecomeLiterals)
{
    BasicConstTable consts;
    // Set from outside the script, to show that a constant the host puts in the table resolves
    // like a declared one.
    consts.setConst("HOST", ConstValue::real(3.5f));
    const auto proto = compileOk("const K = 7\n"
                                 "const S = \"text\"\n"
                                 "enum E { A, B = \"b\", C, D = -2.5 }\n"
                                 "local a = K, b = S, c = E.C, d = E.D, e = -K, f = E.B, g = HOST\n",
                                 &consts);
    ASSERT_NE(proto, nullptr);
    // K, S and E take no registers, so the first local gets r1. Only the strings use the literal
    // pool (k0, k1); integers and floats are carried by the instruction. The minus in -K is
    // applied at compile time, giving a single load of -7.
    EXPECT_EQ(code(*proto), (std::vector<std::string>{
                                "LOADINT     r1, 7",
                                "LOAD        r2, k0 \"text\"",
                                "LOADINT     r3, 1", // members without a value count 0, 1, ... on their own
                                "LOADFLOAT   r4, -2.5",
                                "LOADINT     r5, -7",
                                "LOAD        r6, k1 \"b\"",
                                "LOADFLOAT   r7, 3.5",
                                "RETURN",
                            }));

    // The declarations stay in the table for later scripts; locals and parameters shadow them.
    const auto later = compileOk("local x = K + E.A\n"
                                 "function f(K) { return K }\n"
                                 "local K = 1\n"
                                 "local y = K\n",
                                 &consts);
    ASSERT_NE(later, nullptr);
    // K and E.A come from the table as 7 and 0, but their sum is still computed at run time by
    // ADD. The last local reads the new local K with MOVE from r2; a LOADINT of 7 here would mean
    // the table had won over the local.
    EXPECT_EQ(code(*later), (std::vector<std::string>{
                                "LOADINT     r1, 7",
                                "LOADINT     r2, 0",
                                "ADD         r1, r1, r2",
                                "LOAD        r2, k0 \"f\"",
                                "CLOSURE     r3, f0",
                                "NEWSLOT     -, r0, r2, r3",
                                "LOADINT     r2, 1",
                                "MOVE        r3, r2",
                                "RETURN",
                            }));
    // The parameter K is r1 and is returned directly. The closing RETURN without a value is
    // emitted even after an explicit return.
    EXPECT_EQ(code(*later->mFunctions[0]), (std::vector<std::string>{"RETURN      r1, true", "RETURN"}));
    // GETK would mean that a constant's name was looked up at run time instead of being replaced
    // by its value.
    EXPECT_FALSE(contains(*later, Op::GETK));
}

TEST(Compiler, ReturnedCallsAreTailCallsOutsideTryAndGenerators)
{
    const auto proto = compileOk("function direct(n) { return other(n) }\n"
                                 "function method(o) { return o.run(1) }\n"
                                 "function guarded(n) { try { return other(n) } catch (e) {} }\n"
                                 "function generator() { yield 1; return other() }\n"
                                 "function arithmetic(n) { return other(n) + 1 }\n");
    ASSERT_NE(proto, nullptr);
    ASSERT_EQ(proto->mFunctions.size(), 5u);
    // With n in r1, the callee goes to r2, its "this" to r3 and the argument to r4. The count 2
    // therefore covers "this" and n; a call without arguments has count 1.
    EXPECT_EQ(code(*proto->mFunctions[0]), (std::vector<std::string>{
                                               "PREPCALLK   r2, r0, r3, k0 \"other\"",
                                               "MOVE        r4, r1",
                                               "TAILCALL    r2, r2, 2, r3",
                                               "RETURN      r2, true",
                                               "RETURN",
                                           }));
    EXPECT_TRUE(contains(*proto->mFunctions[1], Op::TAILCALL));
    // Indexes 2 to 4 are guarded, generator and arithmetic. The first must keep its frame so that
    // its catch can still handle an error from the callee, and the last has an addition left to do
    // after the call. Checking for CALL as well makes sure the call was compiled at all, since the
    // absence of TAILCALL alone would not show that.
    for (size_t i = 2; i < 5; ++i)
    {
        EXPECT_FALSE(contains(*proto->mFunctions[i], Op::TAILCALL)) << i;
        EXPECT_TRUE(contains(*proto->mFunctions[i], Op::CALL)) << i;
    }
    // No keyword marks a generator: the yield in the body is what sets the flag.
    EXPECT_TRUE(proto->mFunctions[3]->mGenerator);
    EXPECT_FALSE(proto->mFunctions[0]->mGenerator);
}

// The names listed after the colon are the captured ones. Each captured value records where the
// enclosing function finds it when it creates the closure, so the meaning of mIndex depends on
// mKind.
TEST(Compiler, FreeVariablesAreCapturedWhenTheClosureIsMade)
{
    const auto proto = compileOk("local a = 1\n"
                                 "local outer = function() : (a) {\n"
                                 "  local b = 2\n"
                                 "  return function(c) : (a, b, d) { return a + b + c + d }\n"
                                 "}\n");
    ASSERT_NE(proto, nullptr);
    const FuncProto& outer = *proto->mFunctions[0];
    ASSERT_EQ(outer.mOuterValues.size(), 1u);
    EXPECT_EQ(outer.mOuterValues[0].mKind, OuterKind::Local);
    // A register of the main function: "this" is r0, so a is r1.
    EXPECT_EQ(outer.mOuterValues[0].mIndex, 1u);

    const FuncProto& inner = *outer.mFunctions[0];
    ASSERT_EQ(inner.mOuterValues.size(), 3u);
    EXPECT_EQ(inner.mOuterValues[0].mName, "a");
    EXPECT_EQ(inner.mOuterValues[0].mKind, OuterKind::Outer); // the enclosing closure's own free variable
    // Here the index is a position in outer's own mOuterValues, not a register.
    EXPECT_EQ(inner.mOuterValues[0].mIndex, 0u);
    EXPECT_EQ(inner.mOuterValues[1].mKind, OuterKind::Local); // the enclosing frame's local b
    // outer has no parameters, so its first local b is in r1.
    EXPECT_EQ(inner.mOuterValues[1].mIndex, 1u);
    EXPECT_EQ(inner.mOuterValues[2].mKind, OuterKind::Symbol); // no such variable: looked up by name
    // u0 to u2 follow the order of the capture list, and the parameter c is r1. The sum is built
    // from the left in r2, so r3 is free again for d after the first ADD.
    EXPECT_EQ(code(inner), (std::vector<std::string>{
                               "LOADFREEVAR r2, u0 a",
                               "LOADFREEVAR r3, u1 b",
                               "ADD         r2, r2, r3",
                               "ADD         r2, r2, r1",
                               "LOADFREEVAR r3, u2 d",
                               "ADD         r2, r2, r3",
                               "RETURN      r2, true",
                               "RETURN",
                           }));
    // Instruction 0 loads b, so the closure is instruction 1. Its f0 indexes outer's own
    // mFunctions, not those of main.
    EXPECT_EQ(code(outer)[1], "CLOSURE     r2, f0");
}

// An expression is compiled with its destination known, so a + b is written into c's register
// without a temporary and a MOVE.
TEST(Compiler, ResultsGoStraightToTheirRegisters)
{
    const auto proto = compileOk("local a = 1, b = 2\n"
                                 "local c = a + b\n"
                                 "c = a * b\n"
                                 "foo()\n"
                                 "t.x = c\n"
                                 "local d = t.x\n"
                                 "local e = a && b || c\n");
    ASSERT_NE(proto, nullptr);
    // Temporaries are released after each statement, which is why r4 serves the call, the
    // assignment to t.x and finally the local d. SET takes its key from a register, so "x" is
    // loaded first, while GETK names the literal itself. For the last line with a = 1 and b = 2,
    // JZ falls through, r5 becomes 2 and JNZ jumps to 16, so e is 2. With a = 0, JZ goes to 14,
    // JNZ falls through and e becomes c.
    EXPECT_EQ(code(*proto), (std::vector<std::string>{
                                "LOADINT     r1, 1",
                                "LOADINT     r2, 2",
                                "ADD         r3, r1, r2",
                                "MUL         r3, r1, r2",
                                "PREPCALLK   r4, r0, r5, k0 \"foo\"",
                                "CALL        -, r4, 1, r5", // a statement's call keeps no result
                                "GETK        r4, r0, k1 \"t\"",
                                "LOAD        r5, k2 \"x\"",
                                "SET         -, r4, r5, r3",
                                "GETK        r4, r0, k1 \"t\"",
                                "GETK        r4, r4, k2 \"x\"",
                                "MOVE        r5, r1", // && and || yield the deciding operand itself
                                "JZ          r5, -> 14",
                                "MOVE        r5, r2",
                                "JNZ         r5, -> 16",
                                "MOVE        r5, r3",
                                "RETURN",
                            }));
}

TEST(Compiler, IncrementsKeepOldAndNewValuesApart)
{
    const auto proto = compileOk("local x = 1, y\n"
                                 "x = x++\n"
                                 "y = x--\n"
                                 "x++\n"
                                 "t.n++\n"
                                 "++t.n\n"
                                 "t.n += 2\n");
    ASSERT_NE(proto, nullptr);
    // The old value is saved before INC changes the register: with x = 1, r3 gets 1, r1 becomes 2
    // and the assignment puts 1 back. Then y = x-- leaves x at 0 and y at 1, with the decrement
    // written as INC by -1. Fields use PINC for the postfix form and SINC for the prefix form, and
    // the compound assignment passes object, key and operand to one COMPARITH.
    EXPECT_EQ(code(*proto), (std::vector<std::string>{
                                "LOADINT     r1, 1",
                                "LOADNULLS   r2, 1",
                                "MOVE        r3, r1",
                                "INC         r1, r1, 1",
                                "MOVE        r1, r3", // x = x++ leaves x unchanged
                                "MOVE        r3, r1",
                                "INC         r1, r1, -1",
                                "MOVE        r2, r3",
                                "INC         r1, r1, 1", // an unused old value is not copied
                                "GETK        r3, r0, k0 \"t\"",
                                "LOAD        r4, k1 \"n\"",
                                "PINC        r3, r3, r4, 1",
                                "GETK        r3, r0, k0 \"t\"",
                                "LOAD        r4, k1 \"n\"",
                                "SINC        r3, r3, r4, 1",
                                "GETK        r3, r0, k0 \"t\"",
                                "LOAD        r4, k1 \"n\"",
                                "LOADINT     r5, 2",
                                "COMPARITH   r3, r3, r4, r5, ADD",
                                "RETURN",
                            }));
}

// A break that leaves a try block has to remove the trap first; otherwise the handler would stay
// installed after the loop has ended.
TEST(Compiler, LoopsLeaveTryBlocksTheyBreakOutOf)
{
    const auto proto = compileOk("foreach (k, v in t) { if (v) continue; try { break } catch (e) {} }\n");
    ASSERT_NE(proto, nullptr);
    // The loop owns r2 to r4, with k in r2 and v in r3, so the caught value gets r5. The continue
    // at 4 returns to FOREACH at 2, having no trap to remove. The break is the pair at 6 and 7,
    // leaving for 11. The pair at 8 and 9 is the normal end of the try block, emitted even though
    // the break precedes it. The catch body is empty, so the handler address 10 is already the
    // jump back to the loop head.
    EXPECT_EQ(code(*proto), (std::vector<std::string>{
                                "GETK        r1, r0, k0 \"t\"",
                                "LOADNULLS   r2, 3",
                                "FOREACH     r1, r2, -> 11",
                                "JZ          r3, -> 5",
                                "JMP         -> 2",
                                "PUSHTRAP    r5, -> 10",
                                "POPTRAP     1",
                                "JMP         -> 11",
                                "POPTRAP     1",
                                "JMP         -> 10",
                                "JMP         -> 2",
                                "RETURN",
                            }));
}

TEST(Compiler, SwitchCasesFallThroughIntoTheNextCase)
{
    const auto proto = compileOk("switch (x) { case 1: a(); case 2: b(); break; default: c() }\n");
    ASSERT_NE(proto, nullptr);
    // The switch value is computed once into r1, and each test reuses r2. With x = 1, a() runs at
    // 4, the jump at 6 skips the second test, b() runs at 10 and the break leaves for 15. With x =
    // 3, the tests go from 3 to 7 and from 9 to 13, where the default calls c().
    EXPECT_EQ(code(*proto), (std::vector<std::string>{
                                "GETK        r1, r0, k0 \"x\"",
                                "LOADINT     r2, 1",
                                "EQ          r2, r1, r2",
                                "JZ          r2, -> 7",
                                "PREPCALLK   r2, r0, r3, k1 \"a\"",
                                "CALL        -, r2, 1, r3",
                                "JMP         -> 10", // past the next test into its statements
                                "LOADINT     r2, 2",
                                "EQ          r2, r1, r2",
                                "JZ          r2, -> 13",
                                "PREPCALLK   r2, r0, r3, k2 \"b\"",
                                "CALL        -, r2, 1, r3",
                                "JMP         -> 15",
                                "PREPCALLK   r2, r0, r3, k3 \"c\"",
                                "CALL        -, r2, 1, r3",
                                "RETURN",
                            }));
}

TEST(Compiler, ForLoopStepRunsAfterTheBody)
{
    const auto proto = compileOk("for (local i = 0; i < 3; i++) { if (i) continue; f() }\n");
    ASSERT_NE(proto, nullptr);
    // The step stands before the body in the source but is placed after it, at 8, followed by the
    // jump back to the condition at 1. With i = 0 the test at 4 skips the continue and f() is
    // called; with i = 1 and 2 the continue goes to 8; with i = 3 the condition leaves for 10.
    // Jumping to 1 instead of 8 would skip the step and repeat i = 1 forever.
    EXPECT_EQ(code(*proto), (std::vector<std::string>{
                                "LOADINT     r1, 0",
                                "LOADINT     r2, 3",
                                "LT          r2, r1, r2",
                                "JZ          r2, -> 10",
                                "JZ          r1, -> 6",
                                "JMP         -> 8", // continue runs the step
                                "PREPCALLK   r2, r0, r3, k0 \"f\"",
                                "CALL        -, r2, 1, r3",
                                "INC         r1, r1, 1",
                                "JMP         -> 1",
                                "RETURN",
                            }));
}

TEST(Compiler, ClassesTablesAndArrays)
{
    const auto proto = compileOk("class C extends B </ tag = 1 /> {\n"
                                 "  </ hidden = true /> static n = 0\n"
                                 "  constructor() {}\n"
                                 "}\n"
                                 "local t = delegate C : { a = [1], [2] = 3 }\n"
                                 "local p = t.parent\n");
    ASSERT_NE(proto, nullptr);
    // The class name waits in r1 while the class is built in r2, replacing its base there, and the
    // slot in "this" is written only after the last member. A member's attribute table is built
    // before its key, so n has its key in r4, while constructor, without attributes, has it in r3.
    // The operand of NEWTABLE matches the number of entries that follow. The delegate expression
    // is built in r1, which is t's own register, and t.parent becomes GETPARENT rather than a
    // lookup of the string "parent".
    EXPECT_EQ(code(*proto), (std::vector<std::string>{
                                "LOAD        r1, k0 \"C\"",
                                "GETK        r2, r0, k1 \"B\"",
                                "NEWTABLE    r3, 1",
                                "LOAD        r4, k2 \"tag\"",
                                "LOADINT     r5, 1",
                                "NEWSLOT     -, r3, r4, r5",
                                "CLASS       r2, r2, r3",
                                "NEWTABLE    r3, 1",
                                "LOAD        r4, k3 \"hidden\"",
                                "LOADBOOL    r5, true",
                                "NEWSLOT     -, r3, r4, r5",
                                "LOAD        r4, k4 \"n\"",
                                "LOADINT     r5, 0",
                                "NEWMEMBER   r2, r4, r5, attributes r3, static",
                                "LOAD        r3, k5 \"constructor\"",
                                "CLOSURE     r4, f0",
                                "NEWMEMBER   r2, r3, r4, attributes -",
                                "NEWSLOT     -, r0, r1, r2",
                                "GETK        r1, r0, k0 \"C\"",
                                "NEWTABLE    r2, 2",
                                "LOAD        r3, k6 \"a\"",
                                "NEWARRAY    r4, 1",
                                "LOADINT     r5, 1",
                                "APPENDARRAY r4, r5",
                                "NEWSLOT     -, r2, r3, r4",
                                "LOADINT     r3, 2",
                                "LOADINT     r4, 3",
                                "NEWSLOT     -, r2, r3, r4",
                                "DELEGATE    r1, r1, r2",
                                "GETPARENT   r2, r1",
                                "RETURN",
                            }));
    // Written without the function keyword, the constructor still gets its name in the prototype.
    EXPECT_EQ(proto->mFunctions[0]->mName, "constructor");
}

TEST(Compiler, PrototypesCarryDebugInformation)
{
    const auto proto = compileOk("local a = 1\n"
                                 "{\n"
                                 "  local b = a\n"
                                 "  b++\n"
                                 "}\n"
                                 "function f(x, y, ...) {\n"
                                 "  return x\n"
                                 "}\n"
                                 "local g = function() {}\n");
    ASSERT_NE(proto, nullptr);
    EXPECT_EQ(proto->mName, "main");
    EXPECT_EQ(proto->mSourceName, "test.nut");
    EXPECT_FALSE(proto->mVarParams); // the main function takes "this" only
    EXPECT_EQ(proto->mParameters, (std::vector<std::string>{"this"}));

    // One expected entry of mLocalVarInfos. The start is the first pc after the variable's
    // initializer, and the end is one past the last pc of its scope.
    struct Range
    {
        std::string mName;
        std::uint32_t mRegister;
        std::uint32_t mStart;
        std::uint32_t mEnd;
    };
    // In the order their scopes close: the block's b, then at the end the newest first, "this" last.
    const std::vector<Range> expected = {{"b", 2, 2, 3}, {"g", 2, 7, 8}, {"a", 1, 1, 8}, {"this", 0, 0, 8}};
    // Fatal, because the loop below indexes both lists by the same i.
    ASSERT_EQ(proto->mLocalVarInfos.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const LocalVarInfo& info = proto->mLocalVarInfos[i];
        EXPECT_EQ(info.mName, expected[i].mName);
        EXPECT_EQ(info.mRegister, expected[i].mRegister) << info.mName;
        EXPECT_EQ(info.mStartPc, expected[i].mStart) << info.mName;
        EXPECT_EQ(info.mEndPc, expected[i].mEnd) << info.mName;
    }
    // LOADINT, MOVE, INC, the slot for f (its closure made where its body ends), g's closure, RETURN.
    const SQInteger lines[] = {1, 3, 4, 6, 8, 8, 9, 9};
    ASSERT_EQ(proto->mInstructions.size(), std::size(lines));
    for (std::uint32_t pc = 0; pc < std::size(lines); ++pc)
        EXPECT_EQ(proto->lineAt(pc), lines[pc]) << pc;

    const FuncProto& f = *proto->mFunctions[0];
    EXPECT_EQ(f.mName, "f");
    EXPECT_EQ(f.mSourceName, "test.nut");
    // The "..." adds no parameter name; only mVarParams records it.
    EXPECT_EQ(f.mParameters, (std::vector<std::string>{"this", "x", "y"}));
    EXPECT_TRUE(f.mVarParams);
    EXPECT_EQ(f.lineAt(0), 7);
    // An anonymous function stays unnamed and doesn't take the name of the local it is assigned
    // to.
    EXPECT_EQ(proto->mFunctions[1]->mName, "");
    EXPECT_FALSE(proto->mFunctions[1]->mVarParams);
}

TEST(Compiler, LineHooksMarkEachNewStatementLine)
{
    const char* source = "local a = 1; local b = 2\nb = a\n\nreturn b\n";
    const auto plain = compileOk(source);
    const auto hooked = compileOk(source, nullptr, true);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(hooked, nullptr);
    EXPECT_FALSE(contains(*plain, Op::LINE));
    EXPECT_EQ(code(*hooked), (std::vector<std::string>{
                                 "LINE        1",
                                 "LOADINT     r1, 1",
                                 "LOADINT     r2, 2",
                                 "LINE        2",
                                 "MOVE        r2, r1",
                                 "LINE        4",
                                 "RETURN      r2, true",
                                 "RETURN",
                             }));
}

} // namespace
} // namespace Sq
