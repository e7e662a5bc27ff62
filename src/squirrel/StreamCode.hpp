#pragma once

// The instruction set of compiled-closure streams, and its translation to and from the interpreter's own.
//
// A stream instruction is 8 bytes: arg1 (32 bits, signed), then the opcode, arg0, arg2 and arg3 (a byte
// each). Binary operators keep their right operand in arg1 and their left one in arg2; jumps count from
// the next instruction. Most stream instructions become one instruction of the interpreter; a few merged
// forms (two loads, two moves, increments and compound assignments of locals) become two, and the step
// after a foreach disappears into the foreach. Writing reverses this.

#include "squirrel/Opcodes.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace Sq
{

struct StreamInstruction
{
    std::int32_t mArg1 = 0;
    std::uint8_t mOp = 0;
    std::uint8_t mArg0 = 0;
    std::uint8_t mArg2 = 0;
    std::uint8_t mArg3 = 0;
};

// Translates a function's stream code. map receives, for each stream instruction and for the end, the
// index of the first interpreter instruction made from it (what debug information refers to). False when
// an instruction is undefined or an operand cannot mean anything (a register beyond 255, an unknown
// operator, a jump outside the code, a foreach without its step); ranges against the function's sizes
// are left to the prototype's validation.
bool decodeStreamCode(const std::vector<StreamInstruction>& code, std::vector<Instruction>& out,
                      std::vector<std::uint32_t>& map);

// Translates interpreter code to stream code, with the same kind of map. False, saying why, for an
// instruction the stream cannot express (the compiler makes none).
bool encodeStreamCode(const std::vector<Instruction>& code, std::vector<StreamInstruction>& out,
                      std::vector<std::uint32_t>& map, std::string& why);

} // namespace Sq
