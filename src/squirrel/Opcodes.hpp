#pragma once

// The instruction set of the register VM.
//
// An instruction is an opcode and four operands: a, b and c of 8 bits, d of 32 bits (signed). Registers
// are slots of the call frame: r0 holds "this", the parameters follow, then the locals and the
// temporaries. Every instruction reads all its operands before it writes its target, so a target may be
// one of its own operand registers. Jump offsets in d count from the next instruction.
//
// Operand kinds, as the disassembler prints them (one letter per operand a, b, c, d):
//   r register      o register or cNoReg (none)   n count        b boolean
//   k literal index i 32-bit integer              f float bits   j jump offset
//   p function index u free variable index        m member flags (attributes register | cStaticMember)
//   x value register | arithmetic opcode << 8      - unused

#include <cstdint>

namespace Sq
{

// clang-format off
#define SQ_OPCODES(X)                                                                                     \
    /* debug hook point for line d; only in code compiled with debug information */                    \
    X(LINE,        "---i")                                                                                \
    X(LOADNULLS,   "rn--") /* a .. a+b-1 = null */                                                        \
    X(LOADBOOL,    "rb--") /* a = (b != 0) */                                                             \
    X(LOADINT,     "r--i") /* a = d */                                                                    \
    X(LOADFLOAT,   "r--f") /* a = float with the bits d */                                                \
    X(LOAD,        "r--k") /* a = literal d */                                                            \
    X(LOADROOT,    "r---") /* a = the root table */                                                       \
    X(LOADFREEVAR, "r--u") /* a = free variable d of the running closure */                               \
    X(MOVE,        "rr--") /* a = b */                                                                    \
    /* b[key]; a lookup in the frame's "this" that finds nothing falls back to the root table */          \
    X(GET,         "rrr-") /* a = b[c] */                                                                 \
    X(GETK,        "rr-k") /* a = b[literal d] */                                                         \
    X(SET,         "orrr") /* b[c] = d; a = d unless a is cNoReg */                                       \
    X(NEWSLOT,     "orrr") /* b[c] <- d; a = d unless a is cNoReg */                                      \
    X(DELETE,      "rrr-") /* a = the value of the slot b[c], which is removed */                         \
    /* class a gets member b = c with attributes and static flag d; any other container a new slot */     \
    X(NEWMEMBER,   "rrrm")                                                                                \
    X(PREPCALL,    "rrrr") /* a = b[c]; d = b (function and "this" of a method call) */                   \
    X(PREPCALLK,   "rrrk") /* a = b[literal d]; c = b */                                                  \
    /* call the function in b with the c values d .. d+c-1 ("this" and the arguments); b is below d */   \
    X(CALL,        "ornr") /* a = the result unless a is cNoReg */                                        \
    X(TAILCALL,    "ornr") /* as CALL, reusing this frame; a RETURN follows for when it cannot */          \
    X(RETURN,      "rb--") /* return a, or null when b is 0 */                                           \
    X(YIELD,       "rb--") /* suspend the generator with a, or null when b is 0 */                        \
    X(CLOSURE,     "r--p") /* a = a new closure of nested function d, its free variables captured */      \
    X(NEWTABLE,    "r--n") /* a = {} with room for d slots */                                             \
    X(NEWARRAY,    "r--n") /* a = [] with room for d items */                                             \
    X(APPENDARRAY, "rr--") /* a.append(b) */                                                              \
    X(APPENDK,     "r--k") /* a.append(literal d) */                                                      \
    X(CLASS,       "roo-") /* a = a new class with base b and attributes c (cNoReg: none) */              \
    X(ADD,         "rrr-") /* a = b + c */                                                                \
    X(SUB,         "rrr-")                                                                                \
    X(MUL,         "rrr-")                                                                                \
    X(DIV,         "rrr-")                                                                                \
    X(MOD,         "rrr-")                                                                                \
    X(BITAND,      "rrr-")                                                                                \
    X(BITOR,       "rrr-")                                                                                \
    X(BITXOR,      "rrr-")                                                                                \
    X(SHL,         "rrr-")                                                                                \
    X(SHR,         "rrr-")                                                                                \
    X(USHR,        "rrr-")                                                                                \
    X(EQ,          "rrr-") /* a = (b == c) */                                                             \
    X(NE,          "rrr-")                                                                                \
    X(EQK,         "rr-k") /* a = (b == literal d) */                                                     \
    X(NEK,         "rr-k")                                                                                \
    X(LT,          "rrr-")                                                                                \
    X(LE,          "rrr-")                                                                                \
    X(GT,          "rrr-")                                                                                \
    X(GE,          "rrr-")                                                                                \
    X(IN,          "rrr-") /* a = (key b in c) */                                                         \
    X(INSTANCEOF,  "rrr-") /* a = (b instanceof c) */                                                     \
    X(NEG,         "rr--") /* a = -b */                                                                   \
    X(NOT,         "rr--") /* a = !b */                                                                   \
    X(BITNOT,      "rr--") /* a = ~b */                                                                   \
    X(INC,         "rr-i") /* a = b + d */                                                                \
    X(PINC,        "rrri") /* a = b[c]; b[c] = a + d (postfix increment of a slot) */                     \
    X(SINC,        "rrri") /* b[c] = b[c] + d; a = the new value (prefix increment of a slot) */          \
    /* b[c] = b[c] op value; a = the new value. d holds the value register and op (ADD .. MOD) << 8. A  \
       slot that cannot take the new value (a static member reached through an instance) keeps its old  \
       one, and that is no error (PINC and SINC likewise) */                                              \
    X(COMPARITH,   "rrrx")                                                                                \
    X(TYPEOF,      "rr--")                                                                                \
    X(CLONE,       "rr--")                                                                                \
    X(RESUME,      "rr--") /* a = resume generator b */                                                   \
    X(DELEGATE,    "rrr-") /* the delegate of c becomes b; a = c */                                       \
    X(GETPARENT,   "rr--") /* a = the delegate of b */                                                    \
    X(VARGC,       "r---") /* a = number of variable arguments */                                         \
    X(GETVARGV,    "rr--") /* a = variable argument number b */                                           \
    X(JMP,         "---j")                                                                                \
    X(JZ,          "r--j") /* jump when a is false */                                                     \
    X(JNZ,         "r--j") /* jump when a is true */                                                      \
    X(AND,         "rr-j") /* when b is false: a = b and jump */                                          \
    X(OR,          "rr-j") /* when b is true: a = b and jump */                                           \
    /* enter a try block: an exception restores this frame, stores the thrown value in a and jumps */     \
    X(PUSHTRAP,    "r--j")                                                                                \
    X(POPTRAP,     "-n--") /* leave b try blocks */                                                       \
    X(THROW,       "r---")                                                                                \
    /* next step of a foreach over container a: b key, b+1 value, b+2 iterator state (null at the     \
       start); jumps by d when the container is exhausted */                                              \
    X(FOREACH,     "rr-j")
// clang-format on

// Run-time fusions, which only the code a function runs holds (never a prototype or a stream): each
// stands in place of the first instruction of a common sequence, does the whole sequence when its operands
// are numbers (integers for the compares), and else only that first instruction, after which the sequence
// runs as compiled. The instructions it covers stay in place, so jumps into the sequence land as before.
//   LTJZ .. GEJZ    compare a b c, then JZ on a
//   LTKJZ .. GEKJZ  LOADINT a d; compare register b with it (written as "b op d"), result c; JZ on c
//   ADDK .. MODK    LOADINT a d; c = b op a (the literal the right operand; DIVK and MODK: not 0 or -1)
//   ADDKF .. MODKF  as ADDK .. MODK with LOADFLOAT a d
// clang-format off
#define SQ_RUN_FUSIONS(X)                                                                                    \
    X(LTJZ)  X(LEJZ)  X(GTJZ)  X(GEJZ)                                                                       \
    X(LTKJZ) X(LEKJZ) X(GTKJZ) X(GEKJZ)                                                                      \
    X(ADDK)  X(SUBK)  X(MULK)  X(DIVK)  X(MODK)                                                              \
    X(ADDKF) X(SUBKF) X(MULKF) X(DIVKF) X(MODKF)
// clang-format on

enum class Op : std::uint8_t
{
#define SQ_OPCODE_ENUM(name, ...) name,
    SQ_OPCODES(SQ_OPCODE_ENUM) Count,
    SQ_RUN_FUSIONS(SQ_OPCODE_ENUM)
#undef SQ_OPCODE_ENUM
        RunCount
};

// The register operand that means "no register".
constexpr std::uint8_t cNoReg = 0xFF;
// The most registers a frame can have (cNoReg is never a register).
constexpr std::uint32_t cMaxRegisters = 255;
// NEWMEMBER's d: the attributes register (cNoReg: none) in the low byte, and this flag for static members.
constexpr std::int32_t cStaticMember = 0x100;
// COMPARITH's d: the value register and the arithmetic opcode.
constexpr std::int32_t compoundOperand(std::uint32_t valueReg, Op op) noexcept
{
    return static_cast<std::int32_t>(valueReg | (static_cast<std::uint32_t>(op) << 8));
}

struct Instruction
{
    Op op;
    std::uint8_t a;
    std::uint8_t b;
    std::uint8_t c;
    std::int32_t d;
};
static_assert(sizeof(Instruction) == 8);

const char* opName(Op op) noexcept;
// The operator character of ADD .. MOD ('%' for anything else).
char arithSymbol(Op op) noexcept;
// The operand kinds of an opcode, one letter per operand a, b, c, d (see above).
const char* opOperands(Op op) noexcept;

} // namespace Sq
