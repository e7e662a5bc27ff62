#pragma once

// A function prototype: the compiled, immutable form of one script function, shared by every closure
// made from it. Nested functions are prototypes of their own, owned by the enclosing one.

#include "squirrel/Opcodes.hpp"
#include "squirrel/squirrel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Sq
{

// Where a closure's free variable takes its value from when CLOSURE makes the closure.
enum class OuterKind : std::uint8_t
{
    Local,  // a register of the enclosing frame
    Outer,  // a free variable of the enclosing closure
    Symbol, // the slot of that name, looked up in the enclosing frame's "this" (then the root table)
};

// An entry of a function's literal table: a string (names and string constants), or a number or null,
// which only code read from a compiled-closure stream holds.
struct Literal
{
    Literal() = default;
    Literal(std::string text) : mText(std::move(text)) {}
    static Literal null()
    {
        Literal l;
        l.mType = OT_NULL;
        return l;
    }
    static Literal integer(SQInteger value)
    {
        Literal l;
        l.mType = OT_INTEGER;
        l.mInteger = value;
        return l;
    }
    static Literal number(SQFloat value)
    {
        Literal l;
        l.mType = OT_FLOAT;
        l.mFloat = value;
        return l;
    }

    SQObjectType mType = OT_STRING;
    std::string mText; // of a string
    SQInteger mInteger = 0;
    SQFloat mFloat = 0;
};

struct OuterVar
{
    std::string mName;
    OuterKind mKind;
    std::uint32_t mIndex; // register or free variable index; unused for Symbol (mName is looked up)
};

// A named register and the instructions [mStartPc, mEndPc) during which it holds that variable.
struct LocalVarInfo
{
    std::string mName;
    std::uint32_t mRegister;
    std::uint32_t mStartPc;
    std::uint32_t mEndPc;
};

// Instructions from mPc on come from source line mLine (until the next entry). Entries may share a pc: the
// last of them holds, and the first gives the line where the function's body starts.
struct LineInfo
{
    SQInteger mLine;
    std::uint32_t mPc;
};

class FuncProto
{
public:
    // The source line of the instruction at pc, 0 when there is no line information.
    SQInteger lineAt(std::uint32_t pc) const noexcept;

    // The line the debug hook's call event reports: the first line event's, else where the body starts.
    SQInteger callLine() const noexcept;

    // Checks that the VM can run this function and its nested ones without leaving their data: every
    // register, literal, function, free variable and jump target in range, code that ends in a RETURN,
    // yields only in generators, ordered debug information. A prototype from outside (a compiled-closure
    // stream) must pass before it runs. On failure returns false and says why.
    bool validate(std::string& why) const;

    std::string mSourceName;
    std::string mName; // empty for an anonymous function
    std::vector<Instruction> mInstructions;
    std::vector<Literal> mLiterals;
    std::vector<std::shared_ptr<FuncProto>> mFunctions;
    std::vector<std::string> mParameters; // "this" first
    std::vector<OuterVar> mOuterValues;
    std::vector<LocalVarInfo> mLocalVarInfos;
    std::vector<LineInfo> mLineInfos; // ordered by pc
    std::uint32_t mStackSize = 0;     // registers the frame needs
    bool mVarParams = false;          // takes "..." arguments (vargc, vargv)
    bool mGenerator = false;          // a call makes a generator (the function yields)
    // The last mDefaultParams parameters have default values: the last mDefaultParams free variables,
    // taken from the enclosing frame when the closure is made.
    std::uint32_t mDefaultParams = 0;
};

} // namespace Sq
