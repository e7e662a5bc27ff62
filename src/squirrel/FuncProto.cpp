/*
 * Maps instructions to source lines and checks that a prototype's operands and indices stay in
 * range. One recursive check walks a function's header, code, debug tables and free variables,
 * then its nested functions, giving each child the limits of the function around it. It stops at
 * the first failure and leaves a message naming the function. The line lookups rely on the entry
 * order that the check enforces.
 */
#include "squirrel/FuncProto.hpp"

#include <algorithm>

namespace Sq
{

namespace
{

// Returns false so that a failed check can store its message and leave in one statement.
bool fail(std::string& why, const std::string& text)
{
    why = text;
    return false;
}

// What a nested function's free variables may refer to in the function that makes its closures.
struct Enclosing
{
    // Both are exclusive limits, for Local and Outer indices respectively.
    std::uint32_t mStackSize;
    std::size_t mOuterCount;
};

bool validateFunction(const FuncProto& proto, const Enclosing* enclosing, std::string& why)
{
    const std::string where = "function '" + proto.mName + "': ";
    // Signed 64-bit copies keep the sums below from wrapping and let negative operands compare
    // correctly.
    const std::int64_t stack = proto.mStackSize;
    const std::int64_t size = static_cast<std::int64_t>(proto.mInstructions.size());
    if (proto.mParameters.empty() || stack < static_cast<std::int64_t>(proto.mParameters.size()) ||
        stack > cMaxRegisters)
        return fail(why, where + "bad stack size or parameters");
    // "this" can't have a default, hence >=. The defaults are the tail of the free variables, so
    // there must be at least that many: with 4 free variables and 1 default, a call reads index 3.
    if (proto.mDefaultParams >= proto.mParameters.size() ||
        proto.mDefaultParams > proto.mOuterValues.size() || (proto.mDefaultParams > 0 && proto.mVarParams))
        return fail(why, where + "bad default parameters");
    // A final RETURN stops execution from running past the last instruction, even when a
    // conditional jump there falls through.
    if (size == 0 || proto.mInstructions.back().op != Op::RETURN)
        return fail(why, where + "code does not end in RETURN");

    for (std::int64_t pc = 0; pc < size; ++pc)
    {
        const Instruction& ins = proto.mInstructions[static_cast<std::size_t>(pc)];
        const std::string at = where + "instruction " + std::to_string(pc) + ": ";
        // Comes before the operand lookup, and also refuses the run-time fusions, which are
        // numbered after Count.
        if (ins.op >= Op::Count)
            return fail(why, at + "unknown opcode");
        const char* kinds = opOperands(ins.op);
        const std::int64_t values[4] = {ins.a, ins.b, ins.c, ins.d};
        for (int i = 0; i < 4; ++i)
        {
            const std::int64_t v = values[i];
            bool ok = true;
            switch (kinds[i])
            {
                case 'r':
                    ok = v >= 0 && v < stack;
                    break;
                case 'o':
                    ok = v == cNoReg || (v >= 0 && v < stack);
                    break;
                case 'n':
                    ok = v >= 0;
                    break;
                case 'b':
                    ok = v == 0 || v == 1;
                    break;
                case 'k':
                    ok = v >= 0 && v < static_cast<std::int64_t>(proto.mLiterals.size());
                    break;
                case 'p':
                    ok = v >= 0 && v < static_cast<std::int64_t>(proto.mFunctions.size());
                    break;
                case 'u':
                    ok = v >= 0 && v < static_cast<std::int64_t>(proto.mOuterValues.size());
                    break;
                case 'j':
                    // Jumps count from the following instruction: at pc 5, -1 lands on 5 itself
                    // and 0 on 6. A target equal to size is refused.
                    ok = pc + 1 + v >= 0 && pc + 1 + v < size;
                    break;
                case 'x':
                {
                    // The arithmetic opcode sits above the low byte, which names the operand's
                    // register; the range test needs ADD to MOD to be contiguous.
                    const std::int64_t op = v >> 8;
                    ok = v >= 0 && (v & 0xFF) < stack && op >= static_cast<std::int64_t>(Op::ADD) &&
                         op <= static_cast<std::int64_t>(Op::MOD);
                    break;
                }
                case 'm':
                    // The low byte is a register or cNoReg, and bit 8 is the one flag allowed
                    // above it.
                    ok = (v & ~std::int64_t{0x1FF}) == 0 && ((v & 0xFF) == cNoReg || (v & 0xFF) < stack);
                    break;
                default:
                    break;
            }
            if (!ok)
                return fail(why, at + "operand out of range");
        }
        // Operands that name a run of registers.
        std::int64_t last = 0;
        switch (ins.op)
        {
            case Op::LOADNULLS:
                // With a = 2 and b = 3 registers 2 to 4 are cleared, so last is 4 and the stack
                // needs at least 5.
                last = ins.a + ins.b - 1;
                break;
            case Op::CALL:
            case Op::TAILCALL:
                // "this" at least, and the callee below the frame it calls, which may overwrite the rest.
                if (ins.c == 0 || ins.b >= ins.d)
                    return fail(why, at + "operand out of range");
                last = ins.d + ins.c - 1;
                break;
            case Op::FOREACH:
                // Key, value and iterator state take three registers in a row from b.
                last = ins.b + 2;
                break;
            case Op::NEWTABLE:
            case Op::NEWARRAY:
                // A size hint counts the items of a literal, each of which takes an instruction to add.
                if (ins.d > size)
                    return fail(why, at + "size out of range");
                break;
            case Op::POPTRAP:
                if (ins.b == 0)
                    return fail(why, at + "operand out of range");
                break;
            case Op::YIELD:
                if (!proto.mGenerator)
                    return fail(why, at + "yield outside a generator");
                break;
            default:
                break;
        }
        // Opcodes without a run leave last at 0, which passes because the stack holds at least
        // "this".
        if (last >= stack)
            return fail(why, at + "register run out of range");
    }

    for (const LocalVarInfo& local : proto.mLocalVarInfos)
    {
        // mEndPc is exclusive, so it may equal size.
        if (local.mRegister >= proto.mStackSize || local.mStartPc > local.mEndPc || local.mEndPc > size)
            return fail(why, where + "bad local variable '" + local.mName + "'");
    }
    for (std::size_t i = 0; i < proto.mLineInfos.size(); ++i)
    {
        // Equal pcs are allowed, but a decreasing one would break the binary search in lineAt.
        if (proto.mLineInfos[i].mPc >= size ||
            (i > 0 && proto.mLineInfos[i].mPc < proto.mLineInfos[i - 1].mPc))
            return fail(why, where + "bad line information");
    }
    for (const OuterVar& outer : proto.mOuterValues)
    {
        bool ok = true;
        switch (outer.mKind)
        {
            case OuterKind::Local:
                // The outermost function has no enclosing frame, so it can have only Symbol free
                // variables.
                ok = enclosing != nullptr && outer.mIndex < enclosing->mStackSize;
                break;
            case OuterKind::Outer:
                ok = enclosing != nullptr && outer.mIndex < enclosing->mOuterCount;
                break;
            case OuterKind::Symbol:
                break;
            default:
                ok = false;
                break;
        }
        if (!ok)
            return fail(why, where + "bad free variable '" + outer.mName + "'");
    }

    const Enclosing self{proto.mStackSize, proto.mOuterValues.size()};
    for (const std::shared_ptr<FuncProto>& child : proto.mFunctions)
    {
        if (child == nullptr)
            return fail(why, where + "missing nested function");
        // The nested call has already filled in why, naming the inner function.
        if (!validateFunction(*child, &self, why))
            return false;
    }
    return true;
}

} // namespace

SQInteger FuncProto::lineAt(std::uint32_t pc) const noexcept
{
    // Finds the first entry past pc; the one before it holds. With entries at pc 0, 4 and 4, pc 3
    // gives the first and pc 4 the third.
    const auto after =
        std::upper_bound(mLineInfos.begin(), mLineInfos.end(), pc,
                         [](std::uint32_t value, const LineInfo& info) { return value < info.mPc; });
    // A pc ahead of the first entry takes that entry's line.
    if (after == mLineInfos.begin())
        return mLineInfos.empty() ? 0 : mLineInfos.front().mLine;
    return std::prev(after)->mLine;
}

SQInteger FuncProto::callLine() const noexcept
{
    // LINE carries its source line in d.
    if (!mInstructions.empty() && mInstructions.front().op == Op::LINE)
        return mInstructions.front().d;
    return mLineInfos.empty() ? 0 : mLineInfos.front().mLine;
}

bool FuncProto::validate(std::string& why) const
{
    return validateFunction(*this, nullptr, why);
}

} // namespace Sq
