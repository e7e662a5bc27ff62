#include "squirrel/StreamCode.hpp"

#include "squirrel/Compiler.hpp"
#include "squirrel/Disassembler.hpp"
#include "squirrel/FuncProto.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Sq
{
namespace
{

// Stream opcodes used below, in the stream's numbering.
enum : std::uint8_t
{
    sLine = 0x00,
    sDload = 0x04,
    sCall = 0x06,
    sPrepCall = 0x07,
    sNewSlot = 0x0B,
    sEq = 0x0F,
    sArith = 0x11,
    sReturn = 0x13,
    sLoadNulls = 0x14,
    sDmove = 0x17,
    sJmp = 0x18,
    sLoadInt = 0x02,
    sPushTrap = 0x38,
    sPopTrap = 0x39,
    sAppendArray = 0x20,
    sComparith = 0x22,
    sComparithL = 0x23,
    sInc = 0x24,
    sIncL = 0x25,
    sPincL = 0x27,
    sCmp = 0x28,
    sExists = 0x29,
    sAnd = 0x2B,
    sForeach = 0x33,
    sPostForeach = 0x34,
    sClass = 0x3B,
    sNewSlotA = 0x3C,
};

StreamInstruction s(std::uint8_t op, std::uint8_t a0 = 0, std::int32_t a1 = 0, std::uint8_t a2 = 0,
                    std::uint8_t a3 = 0)
{
    return StreamInstruction{a1, op, a0, a2, a3};
}

// The interpreter's code for stream code, one disassembled line per instruction (without pc and line).
std::vector<std::string> decoded(const std::vector<StreamInstruction>& code,
                                 std::vector<std::uint32_t>* map = nullptr)
{
    FuncProto proto;
    std::vector<std::uint32_t> ownMap;
    EXPECT_TRUE(decodeStreamCode(code, proto.mInstructions, map != nullptr ? *map : ownMap));
    proto.mLiterals.assign(8, Literal("k"));
    proto.mParameters = {"this"};
    std::vector<std::string> lines;
    const std::string text = disassemble(proto);
    std::size_t at = text.find('\n') + 1;
    while (at < text.size() && text[at] == ' ')
    {
        const std::size_t end = text.find('\n', at);
        if (text.compare(at, 10, "  literal ") == 0)
            break;
        lines.push_back(text.substr(at + 13, end - at - 13));
        at = end + 1;
    }
    return lines;
}

// The merged and reordered forms: each stream instruction against what it means, operand by operand.
TEST(StreamCode, EachFormBecomesInstructionsOfTheSameMeaning)
{
    struct Case
    {
        StreamInstruction mIn;
        std::vector<std::string> mOut;
    };
    const Case cases[] = {
        {s(sLine, 0, 42), {"LINE        42"}},
        // two loads: R1 = K2, then R3 = K4
        {s(sDload, 1, 2, 3, 4), {"LOAD        r1, k2 \"k\"", "LOAD        r3, k4 \"k\""}},
        // two moves in order: R1 = R2, then R3 = R1
        {s(sDmove, 1, 2, 3, 1), {"MOVE        r1, r2", "MOVE        r3, r1"}},
        // call R5 with the 3 values from R6 into R4
        {s(sCall, 4, 5, 6, 3), {"CALL        r4, r5, 3, r6"}},
        // R4 = R2[R3], "this" into R5
        {s(sPrepCall, 4, 3, 2, 5), {"PREPCALL    r4, r2, r3, r5"}},
        // the value register as target means no extra copy
        {s(sNewSlot, 3, 1, 2, 3), {"NEWSLOT     -, r1, r2, r3"}},
        {s(sNewSlot, 4, 1, 2, 3), {"NEWSLOT     r4, r1, r2, r3"}},
        // left operand in arg2, right in arg1
        {s(sArith, 1, 2, 3, '-'), {"SUB         r1, r3, r2"}},
        {s(sCmp, 1, 2, 3, 3), {"LT          r1, r3, r2"}},
        {s(sEq, 1, 5, 2, 0xFF), {"EQK         r1, r2, k5 \"k\""}},
        {s(sEq, 1, 5, 2, 0), {"EQ          r1, r2, r5"}},
        {s(sAppendArray, 1, 6, 0xFF, 0xFF), {"APPENDK     r1, k6 \"k\""}},
        // key R3 in container R2
        {s(sExists, 1, 2, 3), {"IN          r1, r3, r2"}},
        // R1[R2] *= R3, into R4
        {s(sComparith, 4, 1 << 16 | 3, 2, '*'), {"COMPARITH   r4, r1, r2, r3, MUL"}},
        // R2 %= R3, also into R1 (or not, when R1 is the variable)
        {s(sComparithL, 1, 2, 3, '%'), {"MOD         r2, r2, r3", "MOVE        r1, r2"}},
        {s(sComparithL, 2, 2, 3, '+'), {"ADD         r2, r2, r3"}},
        // prefix: R2 -= 1 and R1 its new value; postfix: R1 its old value, then R2 += 1
        {s(sIncL, 1, 2, 0, 0xFF), {"INC         r2, r2, -1", "MOVE        r1, r2"}},
        {s(sPincL, 1, 2, 0, 1), {"MOVE        r1, r2", "INC         r2, r2, 1"}},
        {s(sPincL, 2, 2, 0, 1), {"INC         r2, r2, 1"}},
        {s(sInc, 1, 2, 3, 0xFF), {"SINC        r1, r2, r3, -1"}},
        {s(sClass, 1, -1, 0xFF), {"CLASS       r1, -, -"}},
        // attributes in the register before the key, static
        {s(sNewSlotA, 3, 1, 3, 4), {"NEWMEMBER   r1, r3, r4, attributes r2, static"}},
        {s(sNewSlotA, 0, 1, 3, 4), {"NEWMEMBER   r1, r3, r4, attributes -"}},
        {s(sReturn, 0xFF, 0), {"RETURN"}},
        {s(sReturn, 1, 7), {"RETURN      r7, true"}},
    };
    for (const Case& c : cases)
    {
        // A RETURN closes the code, as in every function.
        std::vector<std::string> out = decoded({c.mIn, s(sReturn, 0xFF)});
        ASSERT_FALSE(out.empty());
        out.pop_back();
        EXPECT_EQ(out, c.mOut) << "stream opcode " << int{c.mIn.mOp};
    }
}

// Jumps keep their targets although instructions split in two or disappear (the foreach's step).
TEST(StreamCode, JumpsLandOnTheSameInstructionAfterTranslation)
{
    const std::vector<StreamInstruction> code = {
        s(sLoadNulls, 2, 3),      // 0
        s(sForeach, 1, 4, 2),     // 1: exhausted -> 6
        s(sPostForeach, 1, 4, 2), // 2
        s(sDload, 5, 0, 6, 1),    // 3
        s(sAnd, 5, -4, 6),        // 4: -> 1
        s(sJmp, 0, -5),           // 5: -> 1
        s(sReturn, 0xFF),         // 6
    };
    std::vector<std::uint32_t> map;
    const std::vector<std::string> out = decoded(code, &map);
    const std::vector<std::string> expected = {
        "LOADNULLS   r2, 3",
        "FOREACH     r1, r2, -> 6",
        "LOAD        r5, k0 \"k\"",
        "LOAD        r6, k1 \"k\"",
        "AND         r5, r6, -> 1",
        "JMP         -> 1",
        "RETURN",
    };
    EXPECT_EQ(out, expected);
    EXPECT_EQ(map, (std::vector<std::uint32_t>{0, 1, 2, 2, 4, 5, 6, 7}));

    // Written back, the foreach takes its step along again and the merged loads stay apart.
    std::vector<Instruction> internal;
    ASSERT_TRUE(decodeStreamCode(code, internal, map));
    std::vector<StreamInstruction> again;
    std::string why;
    ASSERT_TRUE(encodeStreamCode(internal, again, map, why)) << why;
    ASSERT_EQ(again.size(), 8u);
    EXPECT_EQ(again[1].mOp, sForeach);
    EXPECT_EQ(again[2].mOp, sPostForeach);
    // FOREACH at 1 exits to RETURN at 7; the step's offset is the foreach's; AND at 5 and JMP at 6 go to 1.
    EXPECT_EQ(again[1].mArg1, 5);
    EXPECT_EQ(again[2].mArg1, 5);
    EXPECT_EQ(again[5].mArg1, -5);
    EXPECT_EQ(again[6].mArg1, -6);
}

// A return inside try blocks pops all of them first, as 2.2's compiler has it: the stream of a function
// that returns from inside nested try blocks, written out by hand from those rules (the catch variable
// in the first free register, a constant into the next one).
TEST(StreamCode, ReturnsInsideTryPopTheTrapsTheyLeave)
{
    const std::shared_ptr<FuncProto> proto = compile("function f(x) {\n"
                                                     "  try {\n"
                                                     "    try { return x; } catch (a) { return 1; }\n"
                                                     "  } catch (b) {}\n"
                                                     "}\n",
                                                     "traps.nut");
    ASSERT_NE(proto, nullptr);
    ASSERT_EQ(proto->mFunctions.size(), 1u);
    std::vector<StreamInstruction> code;
    std::vector<std::uint32_t> map;
    std::string why;
    ASSERT_TRUE(encodeStreamCode(proto->mFunctions[0]->mInstructions, code, map, why)) << why;
    const std::vector<StreamInstruction> expected = {
        s(sPushTrap, 2, 10), // 0: outer try, catch (b) in r2 at 11
        s(sPushTrap, 2, 4),  // 1: inner try, catch (a) in r2 at 6
        s(sPopTrap, 2),      // 2: return x leaves both
        s(sReturn, 1, 1),    // 3
        s(sPopTrap, 1),      // 4: end of the inner try block
        s(sJmp, 0, 3),       // 5: over the inner catch, to 9
        s(sLoadInt, 3, 1),   // 6: catch (a): return 1 leaves the outer try
        s(sPopTrap, 1),      // 7
        s(sReturn, 1, 3),    // 8
        s(sPopTrap, 1),      // 9: end of the outer try block
        s(sJmp, 0, 0),       // 10: over the empty catch (b)
        s(sReturn, 0xFF),    // 11
    };
    ASSERT_EQ(code.size(), expected.size());
    for (std::size_t i = 0; i < code.size(); ++i)
    {
        const StreamInstruction& a = code[i];
        const StreamInstruction& b = expected[i];
        EXPECT_TRUE(a.mOp == b.mOp && a.mArg0 == b.mArg0 && a.mArg1 == b.mArg1 && a.mArg2 == b.mArg2 &&
                    a.mArg3 == b.mArg3)
            << "instruction " << i << ": op " << int{a.mOp} << " " << int{a.mArg0} << " " << a.mArg1 << " "
            << int{a.mArg2} << " " << int{a.mArg3};
    }
}

} // namespace
} // namespace Sq
