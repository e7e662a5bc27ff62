/*
 * Translates bytecode between its stream form and register instructions, in both directions. Both
 * forms count jumps from the following instruction, yet one instruction can become two, so each
 * direction builds a map from old to new positions, with one more entry for the end. The decoder
 * checks register and jump operands as it goes and resolves jumps after the last instruction, when
 * the map is complete; the encoder builds its map first and writes final offsets at once. Either
 * one returns false at the first instruction it cannot express, leaving partial output behind.
 */
#include "squirrel/StreamCode.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace Sq
{

namespace
{

// Stream opcodes, in their numbering.
enum class S : std::uint8_t
{
    // An opcode's value is its place in this list, counted from 0, so the order is part of the
    // stream format: a line added or moved in the middle would make existing streams decode as
    // other instructions.
    LINE,
    LOAD,
    LOADINT,
    LOADFLOAT,
    DLOAD,
    TAILCALL,
    CALL,
    PREPCALL,
    PREPCALLK,
    GETK,
    MOVE,
    NEWSLOT,
    DELETE,
    SET,
    GET,
    EQ,
    NE,
    ARITH,
    BITW,
    RETURN,
    LOADNULLS,
    LOADROOTTABLE,
    LOADBOOL,
    DMOVE,
    JMP,
    JNZ,
    JZ,
    LOADFREEVAR,
    VARGC,
    GETVARGV,
    NEWTABLE,
    NEWARRAY,
    APPENDARRAY,
    GETPARENT,
    COMPARITH,
    COMPARITHL,
    INC,
    INCL,
    PINC,
    PINCL,
    CMP,
    EXISTS,
    INSTANCEOF,
    AND,
    OR,
    NEG,
    NOT,
    BWNOT,
    CLOSURE,
    YIELD,
    RESUME,
    FOREACH,
    POSTFOREACH,
    DELEGATE,
    CLONE,
    TYPEOF,
    PUSHTRAP,
    POPTRAP,
    THROW,
    CLASS,
    NEWSLOTA,
    Count
};
// NEWSLOTA is the 61st name, so it must be 60. This notices an added or dropped opcode, but not
// two that changed places.
static_assert(static_cast<int>(S::NEWSLOTA) == 0x3C);

// The "no value" and literal-form markers of byte operands.
constexpr std::uint8_t cNone = 0xFF;

// Operator characters of ARITH, COMPARITH and COMPARITHL.
bool arithOp(std::uint8_t c, Op& op)
{
    switch (c)
    {
        case '+':
            op = Op::ADD;
            return true;
        case '-':
            op = Op::SUB;
            return true;
        case '*':
            op = Op::MUL;
            return true;
        case '/':
            op = Op::DIV;
            return true;
        case '%':
            op = Op::MOD;
            return true;
        default:
            return false;
    }
}

// BITW codes, indexed by code.
constexpr Op cBitwise[] = {Op::BITAND, Op::Count, Op::BITOR, Op::BITXOR, Op::SHL, Op::SHR, Op::USHR};
// CMP codes, indexed by code.
constexpr Op cCompare[] = {Op::GT, Op::Count, Op::GE, Op::LT, Op::LE};

// Turns one stream into instructions. An instance serves one run with an empty output vector:
// positions in the map and in mJumps are sizes of that vector, and mJumps is not cleared between
// runs.
class Decoder
{
public:
    Decoder(const std::vector<StreamInstruction>& code, std::vector<Instruction>& out)
        : mCode(code), mOut(out)
    {
    }

    bool run(std::vector<std::uint32_t>& map)
    {
        map.assign(mCode.size() + 1, 0);
        for (std::size_t i = 0; i < mCode.size(); ++i)
        {
            // Recorded before decoding, so that a jump to an instruction that becomes two, such as
            // DLOAD, lands on the first of them.
            map[i] = static_cast<std::uint32_t>(mOut.size());
            mIndex = i;
            if (!one(mCode[i]))
                return false;
            // A foreach took its step along.
            if (mCode[i].mOp == static_cast<std::uint8_t>(S::FOREACH))
                map[++i] = static_cast<std::uint32_t>(mOut.size());
        }
        map[mCode.size()] = static_cast<std::uint32_t>(mOut.size());
        // Jumps were made with the stream index of their target; now they count from the next instruction.
        for (const std::uint32_t at : mJumps)
        {
            // For a jump at output position 2 whose target is stream index 5 with map[5] = 7, d
            // becomes 7 - 3 = 4. The index is valid for the map because jump() refused targets
            // outside the code.
            Instruction& ins = mOut[at];
            ins.d = static_cast<std::int32_t>(map[static_cast<std::uint32_t>(ins.d)]) -
                    static_cast<std::int32_t>(at + 1);
        }
        return true;
    }

private:
    // Narrows a, b and c to bytes without a check, so a value from arg1 must have passed reg()
    // first; the other arguments are bytes already.
    void put(Op op, std::uint32_t a = 0, std::uint32_t b = 0, std::uint32_t c = 0, std::int32_t d = 0)
    {
        mOut.push_back(Instruction{op, static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b),
                                   static_cast<std::uint8_t>(c), d});
    }
    // A register in arg1.
    bool reg(std::int32_t v, std::uint32_t& r)
    {
        // arg1 is the one 32-bit argument of a stream instruction, so without this test 256 would
        // silently become register 0.
        if (v < 0 || v > 0xFF)
            return false;
        r = static_cast<std::uint32_t>(v);
        return true;
    }
    // A jump by off from the instruction after this one, to a stream instruction inside the code.
    bool jump(Op op, std::uint32_t a, std::uint32_t b, std::int32_t off)
    {
        // Computed in 64 bits so that a large offset cannot overflow. At index 3 an offset of -4
        // gives 0, the first instruction, and -5 is refused; the position after the last
        // instruction is refused as well.
        const std::int64_t target = static_cast<std::int64_t>(mIndex) + 1 + off;
        if (target < 0 || target >= static_cast<std::int64_t>(mCode.size()))
            return false;
        // Kept as a position, since the vector may move its elements as it grows. d holds the
        // stream index until run() replaces it: the place of a target further on is not known yet.
        mJumps.push_back(static_cast<std::uint32_t>(mOut.size()));
        put(op, a, b, 0, static_cast<std::int32_t>(target));
        return true;
    }

    // Decodes one stream instruction into one or two, or returns false when an opcode or operand
    // has no counterpart. Registers that come in arg1 are checked, then moved to the field where
    // the instruction wants them, so the argument order differs from case to case.
    bool one(const StreamInstruction& s)
    {
        const std::uint32_t a0 = s.mArg0;
        const std::uint32_t a2 = s.mArg2;
        const std::uint32_t a3 = s.mArg3;
        const std::int32_t a1 = s.mArg1;
        // arg3 read as a signed byte, for the increments: 0xFF is a step of -1.
        const std::int32_t step = static_cast<std::int8_t>(s.mArg3);
        std::uint32_t r = 0;
        Op op = Op::Count;
        if (s.mOp >= static_cast<std::uint8_t>(S::Count))
            return false;
        switch (static_cast<S>(s.mOp))
        {
            case S::LINE:
                put(Op::LINE, 0, 0, 0, a1);
                return true;
            case S::LOAD:
                put(Op::LOAD, a0, 0, 0, a1);
                return true;
            case S::LOADINT:
                put(Op::LOADINT, a0, 0, 0, a1);
                return true;
            case S::LOADFLOAT:
                put(Op::LOADFLOAT, a0, 0, 0, a1);
                return true;
            case S::DLOAD:
                // Two loads in one: arg0 gets literal arg1 and arg2 gets literal arg3, so the
                // second index cannot go beyond 255.
                put(Op::LOAD, a0, 0, 0, a1);
                put(Op::LOAD, a2, 0, 0, static_cast<std::int32_t>(a3));
                return true;
            case S::TAILCALL:
            case S::CALL:
                if (!reg(a1, r))
                    return false;
                put(static_cast<S>(s.mOp) == S::CALL ? Op::CALL : Op::TAILCALL, a0, r, a3,
                    static_cast<std::int32_t>(a2));
                return true;
            case S::PREPCALL:
                if (!reg(a1, r))
                    return false;
                put(Op::PREPCALL, a0, a2, r, static_cast<std::int32_t>(a3));
                return true;
            case S::PREPCALLK:
                put(Op::PREPCALLK, a0, a2, a3, a1);
                return true;
            case S::GETK:
                put(Op::GETK, a0, a2, 0, a1);
                return true;
            case S::MOVE:
            case S::GETVARGV:
            case S::GETPARENT:
            case S::NEG:
            case S::NOT:
            case S::BWNOT:
            case S::RESUME:
            case S::CLONE:
            case S::TYPEOF:
            {
                if (!reg(a1, r))
                    return false;
                constexpr std::pair<S, Op> cUnary[] = {
                    {S::MOVE, Op::MOVE},     {S::GETVARGV, Op::GETVARGV}, {S::GETPARENT, Op::GETPARENT},
                    {S::NEG, Op::NEG},       {S::NOT, Op::NOT},           {S::BWNOT, Op::BITNOT},
                    {S::RESUME, Op::RESUME}, {S::CLONE, Op::CLONE},       {S::TYPEOF, Op::TYPEOF}};
                // Every case label above has its pair here. A label added without one would leave
                // op at Op::Count and put that into the output.
                for (const auto& [from, to] : cUnary)
                {
                    if (from == static_cast<S>(s.mOp))
                        op = to;
                }
                put(op, a0, r);
                return true;
            }
            case S::NEWSLOT:
            case S::SET:
                // The value also goes to arg0, which is nothing to do when arg0 is the value's own register.
                if (!reg(a1, r))
                    return false;
                put(static_cast<S>(s.mOp) == S::SET ? Op::SET : Op::NEWSLOT, a0 == a3 ? cNoReg : a0, r, a2,
                    static_cast<std::int32_t>(a3));
                return true;
            case S::DELETE:
            case S::GET:
                if (!reg(a1, r))
                    return false;
                put(static_cast<S>(s.mOp) == S::GET ? Op::GET : Op::DELETE, a0, r, a2);
                return true;
            case S::EQ:
            case S::NE:
            {
                const bool eq = static_cast<S>(s.mOp) == S::EQ;
                // A nonzero arg3 says that arg1 is the index of a literal and not a register, so
                // it keeps its full range in d.
                if (a3 != 0)
                {
                    put(eq ? Op::EQK : Op::NEK, a0, a2, 0, a1);
                    return true;
                }
                if (!reg(a1, r))
                    return false;
                put(eq ? Op::EQ : Op::NE, a0, a2, r);
                return true;
            }
            case S::ARITH:
                if (!reg(a1, r) || !arithOp(s.mArg3, op))
                    return false;
                // The stream has the left operand in arg2 and the right one in arg1. For 7 - 2
                // with 7 in register 4 and 2 in register 5, arg2 is 4 and arg1 is 5.
                put(op, a0, a2, r);
                return true;
            case S::BITW:
                // The size test must come before the lookup. Code 1 is a gap in the table, marked
                // Op::Count, and is refused like a code beyond the end.
                if (!reg(a1, r) || a3 >= std::size(cBitwise) || cBitwise[a3] == Op::Count)
                    return false;
                put(cBitwise[a3], a0, a2, r);
                return true;
            case S::CMP:
                if (!reg(a1, r) || a3 >= std::size(cCompare) || cCompare[a3] == Op::Count)
                    return false;
                put(cCompare[a3], a0, a2, r);
                return true;
            case S::RETURN:
            case S::YIELD:
                op = static_cast<S>(s.mOp) == S::RETURN ? Op::RETURN : Op::YIELD;
                // arg0 tells only whether there is a value; 0xFF means none, and arg1 is then not
                // looked at. In the output b carries this, as 0 or 1.
                if (a0 == cNone)
                {
                    put(op, 0, 0);
                    return true;
                }
                if (!reg(a1, r))
                    return false;
                put(op, r, 1);
                return true;
            case S::LOADNULLS:
                if (!reg(a1, r))
                    return false;
                put(Op::LOADNULLS, a0, r);
                return true;
            case S::LOADROOTTABLE:
                put(Op::LOADROOT, a0);
                return true;
            case S::LOADBOOL:
                put(Op::LOADBOOL, a0, a1 != 0 ? 1 : 0);
                return true;
            case S::DMOVE:
                if (!reg(a1, r))
                    return false;
                // The moves run one after the other, so when arg3 names the same register as arg0
                // the second copies the new value.
                put(Op::MOVE, a0, r);
                put(Op::MOVE, a2, a3);
                return true;
            case S::JMP:
                return jump(Op::JMP, 0, 0, a1);
            case S::JNZ:
                return jump(Op::JNZ, a0, 0, a1);
            case S::JZ:
                return jump(Op::JZ, a0, 0, a1);
            case S::AND:
                return jump(Op::AND, a0, a2, a1);
            case S::OR:
                return jump(Op::OR, a0, a2, a1);
            case S::PUSHTRAP:
                return jump(Op::PUSHTRAP, a0, 0, a1);
            case S::LOADFREEVAR:
                put(Op::LOADFREEVAR, a0, 0, 0, a1);
                return true;
            case S::VARGC:
                put(Op::VARGC, a0);
                return true;
            case S::NEWTABLE:
                put(Op::NEWTABLE, a0, 0, 0, a1);
                return true;
            case S::NEWARRAY:
                put(Op::NEWARRAY, a0, 0, 0, a1);
                return true;
            case S::APPENDARRAY:
                if (a3 != 0)
                {
                    put(Op::APPENDK, a0, 0, 0, a1);
                    return true;
                }
                if (!reg(a1, r))
                    return false;
                put(Op::APPENDARRAY, a0, r);
                return true;
            case S::COMPARITH:
            {
                std::uint32_t object = 0;
                std::uint32_t value = 0;
                // arg1 packs two registers, the object in the upper half and the value in the
                // lower: 0x00030005 is object 3 and value 5. Each half has room for 16 bits, so
                // both need the check against 255.
                if (a1 < 0 || !reg(a1 >> 16, object) || !reg(a1 & 0xFFFF, value) || !arithOp(s.mArg3, op))
                    return false;
                // Target, object and arg2 fill the three byte fields, so value and operator share
                // d; the encoder finds the value in the lowest byte and the operator in the next.
                put(Op::COMPARITH, a0, object, a2, compoundOperand(value, op));
                return true;
            }
            case S::COMPARITHL:
                // variable = variable op value; the result also goes to arg0.
                if (!reg(a1, r) || !arithOp(s.mArg3, op))
                    return false;
                // The variable is updated first and then copied. With variable 3, value 4 and arg0
                // 6, register 3 becomes 3 op 4 and register 6 a copy of it; with arg0 equal to 3
                // the copy is left out.
                put(op, r, r, a2);
                if (a0 != r)
                    put(Op::MOVE, a0, r);
                return true;
            case S::INC:
                if (!reg(a1, r))
                    return false;
                put(Op::SINC, a0, r, a2, step);
                return true;
            case S::PINC:
                if (!reg(a1, r))
                    return false;
                put(Op::PINC, a0, r, a2, step);
                return true;
            case S::INCL:
                if (!reg(a1, r))
                    return false;
                put(Op::INC, r, r, 0, step);
                if (a0 != r)
                    put(Op::MOVE, a0, r);
                return true;
            case S::PINCL:
                // arg0 gets the old value, the variable the new one (when they are one register, the new).
                if (!reg(a1, r))
                    return false;
                // The copy comes before the step here, the reverse of INCL; the other order would
                // hand out the new value.
                if (a0 != r)
                    put(Op::MOVE, a0, r);
                put(Op::INC, r, r, 0, step);
                return true;
            case S::EXISTS:
                if (!reg(a1, r))
                    return false;
                put(Op::IN, a0, a2, r);
                return true;
            case S::INSTANCEOF:
                if (!reg(a1, r))
                    return false;
                put(Op::INSTANCEOF, a0, a2, r);
                return true;
            case S::CLOSURE:
                put(Op::CLOSURE, a0, 0, 0, a1);
                return true;
            case S::FOREACH:
            {
                // Always followed by its step, which goes on from a generator's yield and leaves the loop
                // once the generator is dead; the interpreter's foreach does both.
                const std::size_t next = mIndex + 1;
                // run() writes the map entry of the step without a test of its own and depends on
                // this one.
                if (next >= mCode.size())
                    return false;
                const StreamInstruction& post = mCode[next];
                // Only a step with the same three arguments can be folded in, since the output
                // keeps the foreach's alone. arg3 is not compared.
                if (post.mOp != static_cast<std::uint8_t>(S::POSTFOREACH) || post.mArg0 != s.mArg0 ||
                    post.mArg1 != s.mArg1 || post.mArg2 != s.mArg2)
                    return false;
                return jump(Op::FOREACH, a0, a2, a1);
            }
            case S::POSTFOREACH:
                // run() skips a step that follows its foreach, so one that arrives here has no
                // foreach before it.
                return false;
            case S::DELEGATE:
                if (!reg(a1, r))
                    return false;
                put(Op::DELEGATE, a0, a2, r);
                return true;
            case S::POPTRAP:
                put(Op::POPTRAP, 0, a0);
                return true;
            case S::THROW:
                put(Op::THROW, a0);
                return true;
            case S::CLASS:
                // -1 stands for no base class and must be tested first, as reg() refuses negative
                // values.
                if (a1 == -1)
                    r = cNoReg;
                else if (!reg(a1, r))
                    return false;
                put(Op::CLASS, a0, r, a2);
                return true;
            case S::NEWSLOTA:
            {
                // Flags: bit 0, attributes in the register before the key; bit 1, a static member.
                if ((a0 & ~3u) != 0 || ((a0 & 1) != 0 && a2 == 0) || !reg(a1, r))
                    return false;
                // Flags 3 with the key in register 5 means a static member with attributes in
                // register 4. The test above keeps a key in register 0 from wrapping round to a
                // huge number.
                const std::uint32_t attributes = (a0 & 1) != 0 ? a2 - 1 : cNoReg;
                put(Op::NEWMEMBER, r, a2, a3,
                    static_cast<std::int32_t>(attributes) | ((a0 & 2) != 0 ? cStaticMember : 0));
                return true;
            }
            case S::Count:
                break;
        }
        return false;
    }

    const std::vector<StreamInstruction>& mCode;
    std::vector<Instruction>& mOut;
    // Output positions of the instructions whose d is still a stream index.
    std::vector<std::uint32_t> mJumps;
    std::size_t mIndex = 0;
};

// Takes the arguments in the order of their numbers, whereas the struct begins with arg1.
// Narrowing to a byte keeps the low 8 bits, so a step of -1 passed as unsigned is stored as 0xFF.
StreamInstruction make(S op, std::uint32_t a0 = 0, std::int32_t a1 = 0, std::uint32_t a2 = 0,
                       std::uint32_t a3 = 0)
{
    return StreamInstruction{a1, static_cast<std::uint8_t>(op), static_cast<std::uint8_t>(a0),
                             static_cast<std::uint8_t>(a2), static_cast<std::uint8_t>(a3)};
}

// The range of a signed byte, as the decoder reads a step from arg3.
bool isStep(std::int32_t d)
{
    return d >= -128 && d <= 127;
}

} // namespace

// Old contents of out are dropped, and map gets one entry more than code has instructions. On
// false both may be partly filled and jumps in out may still hold stream indices, so neither is
// fit for use.
bool decodeStreamCode(const std::vector<StreamInstruction>& code, std::vector<Instruction>& out,
                      std::vector<std::uint32_t>& map)
{
    out.clear();
    return Decoder(code, out).run(map);
}

// Measures in a first pass and writes in a second. On false, why names the opcode and the reason,
// and out holds what came before it; on success why is left alone. DLOAD, DMOVE and COMPARITHL are
// never written, so code decoded from them comes back as separate parts and can be longer than it
// was.
bool encodeStreamCode(const std::vector<Instruction>& code, std::vector<StreamInstruction>& out,
                      std::vector<std::uint32_t>& map, std::string& why)
{
    // Every instruction becomes one, but a foreach two (it and its step).
    map.assign(code.size() + 1, 0);
    std::uint32_t at = 0;
    for (std::size_t i = 0; i < code.size(); ++i)
    {
        // With the first foreach at 2, map[2] is 2 and map[3] is 4, past the step.
        map[i] = at;
        at += code[i].op == Op::FOREACH ? 2 : 1;
    }
    map[code.size()] = at;
    // Rewrites a relative jump for stream positions. With a foreach at 0, a jump at 2 back to it
    // has d = -3; map[0] is 0 and map[2] is 3, so the stream offset is 0 - 4 = -4.
    const auto offset = [&](std::size_t i, std::int32_t d)
    {
        const std::int64_t target = static_cast<std::int64_t>(i) + 1 + d;
        // Clamping keeps the lookup inside the map, whose last index is code.size().
        const std::int64_t clamped = std::min<std::int64_t>(std::max<std::int64_t>(target, 0), code.size());
        return static_cast<std::int32_t>(map[static_cast<std::size_t>(clamped)]) -
               static_cast<std::int32_t>(map[i] + 1);
    };

    out.clear();
    out.reserve(at);
    for (std::size_t i = 0; i < code.size(); ++i)
    {
        const Instruction& ins = code[i];
        const std::uint32_t a = ins.a;
        const std::uint32_t b = ins.b;
        const std::uint32_t c = ins.c;
        const std::int32_t d = ins.d;
        const auto cannot = [&](const char* what)
        {
            why = std::string("cannot write ") + opName(ins.op) + " " + what;
            return false;
        };
        switch (ins.op)
        {
            case Op::LINE:
                out.push_back(make(S::LINE, 0, d));
                break;
            case Op::LOADNULLS:
                out.push_back(make(S::LOADNULLS, a, static_cast<std::int32_t>(b)));
                break;
            case Op::LOADBOOL:
                out.push_back(make(S::LOADBOOL, a, static_cast<std::int32_t>(b)));
                break;
            case Op::LOADINT:
                out.push_back(make(S::LOADINT, a, d));
                break;
            case Op::LOADFLOAT:
                out.push_back(make(S::LOADFLOAT, a, d));
                break;
            case Op::LOAD:
                out.push_back(make(S::LOAD, a, d));
                break;
            case Op::LOADROOT:
                out.push_back(make(S::LOADROOTTABLE, a));
                break;
            case Op::LOADFREEVAR:
                out.push_back(make(S::LOADFREEVAR, a, d));
                break;
            case Op::MOVE:
                out.push_back(make(S::MOVE, a, static_cast<std::int32_t>(b)));
                break;
            case Op::GET:
                out.push_back(make(S::GET, a, static_cast<std::int32_t>(b), c));
                break;
            case Op::GETK:
                out.push_back(make(S::GETK, a, d, b));
                break;
            case Op::SET:
            case Op::NEWSLOT:
                // Without a target the value goes to its own register.
                out.push_back(make(ins.op == Op::SET ? S::SET : S::NEWSLOT,
                                   a == cNoReg ? static_cast<std::uint32_t>(d) : a,
                                   static_cast<std::int32_t>(b), c, static_cast<std::uint32_t>(d)));
                break;
            case Op::DELETE:
                out.push_back(make(S::DELETE, a, static_cast<std::int32_t>(b), c));
                break;
            case Op::NEWMEMBER:
            {
                const std::uint32_t attributes = static_cast<std::uint32_t>(d) & 0xFF;
                // The format has one flag for attributes and no field for their register, so they
                // must sit right before the key: key 5 needs attributes in 4.
                if (attributes != cNoReg && attributes + 1 != b)
                    return cannot("with attributes apart from the key");
                const std::uint32_t flags =
                    (attributes != cNoReg ? 1 : 0) | ((d & cStaticMember) != 0 ? 2 : 0);
                out.push_back(make(S::NEWSLOTA, flags, static_cast<std::int32_t>(a), b, c));
                break;
            }
            case Op::PREPCALL:
                out.push_back(
                    make(S::PREPCALL, a, static_cast<std::int32_t>(c), b, static_cast<std::uint32_t>(d)));
                break;
            case Op::PREPCALLK:
                out.push_back(make(S::PREPCALLK, a, d, b, c));
                break;
            case Op::CALL:
            case Op::TAILCALL:
                // Without a target the result goes to the frame's first register, a temporary of the call.
                out.push_back(make(ins.op == Op::CALL ? S::CALL : S::TAILCALL,
                                   a == cNoReg ? static_cast<std::uint32_t>(d) : a,
                                   static_cast<std::int32_t>(b), static_cast<std::uint32_t>(d), c));
                break;
            case Op::RETURN:
            case Op::YIELD:
            {
                const S op = ins.op == Op::RETURN ? S::RETURN : S::YIELD;
                out.push_back(b != 0 ? make(op, 1, static_cast<std::int32_t>(a)) : make(op, cNone, 0));
                break;
            }
            case Op::CLOSURE:
                out.push_back(make(S::CLOSURE, a, d));
                break;
            case Op::NEWTABLE:
                out.push_back(make(S::NEWTABLE, a, d));
                break;
            case Op::NEWARRAY:
                out.push_back(make(S::NEWARRAY, a, d));
                break;
            case Op::APPENDARRAY:
                out.push_back(make(S::APPENDARRAY, a, static_cast<std::int32_t>(b)));
                break;
            case Op::APPENDK:
                out.push_back(make(S::APPENDARRAY, a, d, cNone, cNone));
                break;
            case Op::CLASS:
                out.push_back(make(S::CLASS, a, b == cNoReg ? -1 : static_cast<std::int32_t>(b), c));
                break;
            case Op::ADD:
            case Op::SUB:
            case Op::MUL:
            case Op::DIV:
            case Op::MOD:
                out.push_back(make(S::ARITH, a, static_cast<std::int32_t>(c), b, arithSymbol(ins.op)));
                break;
            case Op::BITAND:
            case Op::BITOR:
            case Op::BITXOR:
            case Op::SHL:
            case Op::SHR:
            case Op::USHR:
            {
                std::uint32_t code = 0;
                // The search has no end test, so each opcode among these labels needs an entry in
                // cBitwise. SHL is found at 4. The local code hides the parameter of that name.
                while (cBitwise[code] != ins.op)
                    ++code;
                out.push_back(make(S::BITW, a, static_cast<std::int32_t>(c), b, code));
                break;
            }
            case Op::EQ:
            case Op::NE:
                out.push_back(make(ins.op == Op::EQ ? S::EQ : S::NE, a, static_cast<std::int32_t>(c), b, 0));
                break;
            case Op::EQK:
            case Op::NEK:
                out.push_back(make(ins.op == Op::EQK ? S::EQ : S::NE, a, d, b, cNone));
                break;
            case Op::LT:
            case Op::LE:
            case Op::GT:
            case Op::GE:
            {
                std::uint32_t code = 0;
                // Ends for the same reason: cCompare has all four, with LT at 3.
                while (cCompare[code] != ins.op)
                    ++code;
                out.push_back(make(S::CMP, a, static_cast<std::int32_t>(c), b, code));
                break;
            }
            case Op::IN:
                out.push_back(make(S::EXISTS, a, static_cast<std::int32_t>(c), b));
                break;
            case Op::INSTANCEOF:
                out.push_back(make(S::INSTANCEOF, a, static_cast<std::int32_t>(c), b));
                break;
            case Op::NEG:
                out.push_back(make(S::NEG, a, static_cast<std::int32_t>(b)));
                break;
            case Op::NOT:
                out.push_back(make(S::NOT, a, static_cast<std::int32_t>(b)));
                break;
            case Op::BITNOT:
                out.push_back(make(S::BWNOT, a, static_cast<std::int32_t>(b)));
                break;
            case Op::INC:
                // INCL steps its variable in place, so an INC that reads one register and writes
                // another cannot be told by it.
                if (a != b || !isStep(d))
                    return cannot("other than a step of a register in place");
                out.push_back(
                    make(S::INCL, a, static_cast<std::int32_t>(b), 0, static_cast<std::uint32_t>(d)));
                break;
            case Op::PINC:
            case Op::SINC:
                if (!isStep(d))
                    return cannot("with a step beyond a byte");
                out.push_back(make(ins.op == Op::PINC ? S::PINC : S::INC, a, static_cast<std::int32_t>(b), c,
                                   static_cast<std::uint32_t>(d)));
                break;
            case Op::COMPARITH:
            {
                // d has the value's register in its low byte and the operator in the byte above.
                // Value register 5 with object register 3 gives arg1 = 0x00030005.
                const std::uint32_t value = static_cast<std::uint32_t>(d) & 0xFF;
                const Op op = static_cast<Op>(static_cast<std::uint32_t>(d) >> 8 & 0xFF);
                out.push_back(
                    make(S::COMPARITH, a, static_cast<std::int32_t>(b << 16 | value), c, arithSymbol(op)));
                break;
            }
            case Op::TYPEOF:
                out.push_back(make(S::TYPEOF, a, static_cast<std::int32_t>(b)));
                break;
            case Op::CLONE:
                out.push_back(make(S::CLONE, a, static_cast<std::int32_t>(b)));
                break;
            case Op::RESUME:
                out.push_back(make(S::RESUME, a, static_cast<std::int32_t>(b)));
                break;
            case Op::DELEGATE:
                out.push_back(make(S::DELEGATE, a, static_cast<std::int32_t>(c), b));
                break;
            case Op::GETPARENT:
                out.push_back(make(S::GETPARENT, a, static_cast<std::int32_t>(b)));
                break;
            case Op::VARGC:
                out.push_back(make(S::VARGC, a));
                break;
            case Op::GETVARGV:
                out.push_back(make(S::GETVARGV, a, static_cast<std::int32_t>(b)));
                break;
            case Op::JMP:
                out.push_back(make(S::JMP, 0, offset(i, d)));
                break;
            case Op::JZ:
            case Op::JNZ:
                out.push_back(make(ins.op == Op::JZ ? S::JZ : S::JNZ, a, offset(i, d)));
                break;
            case Op::AND:
            case Op::OR:
                out.push_back(make(ins.op == Op::AND ? S::AND : S::OR, a, offset(i, d), b));
                break;
            case Op::PUSHTRAP:
                out.push_back(make(S::PUSHTRAP, a, offset(i, d)));
                break;
            case Op::POPTRAP:
                out.push_back(make(S::POPTRAP, b));
                break;
            case Op::THROW:
                out.push_back(make(S::THROW, a));
                break;
            case Op::FOREACH:
            {
                // The step's offset is the foreach's: it jumps by one less, from one instruction further on.
                const std::int32_t off = offset(i, d);
                // Two stream instructions, as the first pass counted; with any other number the
                // map and the offsets across this place would be wrong.
                out.push_back(make(S::FOREACH, a, off, b));
                out.push_back(make(S::POSTFOREACH, a, off, b));
                break;
            }
            default:
                return cannot("(unknown opcode)");
        }
    }
    return true;
}

} // namespace Sq
