#pragma once

// Code emission for the compiler. Expressions are described by an Exp until their value is needed, so
// constants, locals and slots are used in place and an instruction's target register can be chosen
// after it was emitted. Registers are allocated as a stack: the locals of the open scopes, then the
// temporaries of the expression being compiled, freed in reverse order.

#include "squirrel/ConstTable.hpp"
#include "squirrel/FuncProto.hpp"
#include "squirrel/Lexer.hpp"
#include "squirrel/Opcodes.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Sq::CodeGen
{

using u8 = std::uint8_t;
using u32 = std::uint32_t;
using s32 = std::int32_t;

// Thrown to unwind the parser on an error; compile() turns it into its result.
struct CompileFailure
{
    std::string mMessage;
    SQInteger mLine;
    SQInteger mColumn;
};

enum class ExpKind
{
    Null,
    True,
    False,
    Int,     // mInt
    Float,   // mFloat
    String,  // literal mReg
    Local,   // a named local variable in register mReg (assignable)
    Reg,     // a value in register mReg that is neither a temporary nor assignable ("this")
    Temp,    // a value in temporary register mReg
    Reloc,   // the result of instruction mReg, whose target register is not chosen yet
    Member,  // slot mKey (register) of the object in register mReg
    MemberK, // slot mKey (literal) of the object in register mReg
    Free,    // free variable mReg of the closure
};

struct Exp
{
    ExpKind mKind = ExpKind::Null;
    s32 mReg = 0;
    s32 mKey = 0;
    SQInteger mInt = 0;
    SQFloat mFloat = 0.0f;
    bool mNamed = false;  // a constant or free variable read by its name: it cannot be assigned
    bool mParent = false; // the parent of a class or table: it cannot be deleted
    // The value of an operator (in a temporary) whose last operand read a local, free variable or
    // constant, with an assignment next: the assignment stores into the temporary, as the original
    // compiler has it ("x <= y = 7" evaluates x <= y and leaves 7 in its place).
    bool mLocalTail = false;
    // The old value of a local's postfix increment ("y++"), in its copy: an assignment straight after it
    // goes into the copy ("y++ = 7" is 7, y incremented), and as an operator's last operand it reads the
    // local as the local itself does ("x + y++ = 7" leaves 7 in the sum's place).
    bool mIncrementedLocal = false;
};

inline Exp makeExp(ExpKind kind, s32 reg = 0, s32 key = 0)
{
    Exp e;
    e.mKind = kind;
    e.mReg = reg;
    e.mKey = key;
    return e;
}

inline bool isMember(const Exp& e)
{
    return e.mKind == ExpKind::Member || e.mKind == ExpKind::MemberK;
}

struct ActiveLocal
{
    std::string mName;
    u32 mStartPc;
    bool mHidden; // a compiler's local that no name finds and no debug record lists
};

// A loop or switch that break (and, for loops, continue) can leave.
struct BreakTarget
{
    std::vector<u32> mBreaks;
    std::vector<u32> mContinues;
    u32 mTraps;
    bool mIsSwitch;
};

struct FuncState
{
    FuncState* mParent = nullptr;
    std::shared_ptr<FuncProto> mProto = std::make_shared<FuncProto>();
    std::vector<SQInteger> mLines;    // source line of each instruction
    std::vector<ActiveLocal> mLocals; // local i lives in register i
    u32 mTop = 0;                     // first free register
    u32 mTraps = 0;                   // open try blocks
    std::vector<BreakTarget> mBreakTargets;
    std::unordered_map<std::string, u32> mLiteralIndex;
    SQInteger mLastHookLine = 0;
    // Without line hooks: the line where the body starts, recorded for the first instruction ahead of its
    // own line (the line the debug hook's call event reports). 0: none.
    SQInteger mBodyLine = 0;

    u32 pc() const { return static_cast<u32>(mProto->mInstructions.size()); }
    Instruction& at(u32 pc) { return mProto->mInstructions[pc]; }

    s32 findLocal(const std::string& name) const
    {
        for (size_t i = mLocals.size(); i-- > 0;)
        {
            if (!mLocals[i].mHidden && mLocals[i].mName == name)
                return static_cast<s32>(i);
        }
        return -1;
    }

    s32 findOuter(const std::string& name) const
    {
        const std::vector<OuterVar>& outers = mProto->mOuterValues;
        for (size_t i = outers.size(); i-- > 0;)
        {
            if (outers[i].mName == name)
                return static_cast<s32>(i);
        }
        return -1;
    }
};

// Emits the instructions of the functions being compiled and allocates their registers. The parser
// derives from it; errors are reported at the lexer's current position.
class CodeEmitter
{
protected:
    CodeEmitter(std::string_view sourceName, const Lexer& position)
        : mSourceName(sourceName), mPosition(position)
    {
    }
    ~CodeEmitter() = default;
    CodeEmitter(const CodeEmitter&) = delete;
    CodeEmitter& operator=(const CodeEmitter&) = delete;

    // Ends compilation with an error where the text goes on after the current token.
    [[noreturn]] void error(const std::string& message);
    [[noreturn]] void internalError() { error("internal compiler error"); }

    // ---- Code and registers ----------------------------------------------------------------------

    u32 emit(Op op, u32 a = 0, u32 b = 0, u32 c = 0, s32 d = 0);
    u32 emitJump(Op op, u32 a = 0) { return emit(op, a); }
    void patchJump(u32 pc, u32 target);
    void patchHere(u32 pc) { patchJump(pc, mFs->pc()); }
    void emitJumpBack(Op op, u32 a, u32 target);
    u32 reserve();

    // Temporaries are freed in the reverse order of their allocation; locals are never freed here.
    void freeReg(s32 reg);
    void freeRegs(s32 first, s32 second);
    void freeExp(const Exp& e);
    u32 literal(const std::string& text);

    // ---- Expression values -----------------------------------------------------------------------

    // Turns a slot or free variable into an instruction whose target is still open.
    void dischargeVars(Exp& e);

    // Places a discharged value in register reg.
    void toReg(Exp& e, u32 reg);

    // Stores the value in register reg, freeing the temporaries it used (which lie above reg).
    void storeTo(Exp& e, u32 reg);

    // Places the value in a new temporary at the top of the registers.
    u32 toNextReg(Exp& e);

    // The register that holds the value: the variable's own for a local, else a new temporary.
    u32 toAnyReg(Exp& e);

    // Evaluates an expression whose value is not used.
    void discard(Exp& e);

    // A slot whose key is in a register, as assignments need it.
    void keyToReg(Exp& e);
    void constant(Exp& e, const ConstValue& value);

    // ---- Functions and scopes --------------------------------------------------------------------

    void openFunction(FuncState& fs, const std::string& name);
    std::shared_ptr<FuncProto> closeFunction(FuncState& fs);

    // The local's value is already in register reg, the next local register. Its debug record is
    // written when its scope closes, so a function's records run from the first closed to "this": a
    // debugger's local 0 is the newest live one.
    void declareLocal(const std::string& name, u32 reg, bool hidden = false);
    void closeScope(u32 localCount);
    u32 localCount() const { return static_cast<u32>(mFs->mLocals.size()); }

    std::string mSourceName;
    const Lexer& mPosition; // where errors are reported; read only once compilation runs
    FuncState* mFs = nullptr;
    SQInteger mPrevLine = 1; // the line recorded for each emitted instruction
};

} // namespace Sq::CodeGen
