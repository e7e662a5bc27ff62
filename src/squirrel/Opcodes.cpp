/*
 * Turns opcodes into text, mostly by indexing a table expanded from the same SQ_OPCODES list that
 * numbers Op, so an opcode's value is its row.
 */
#include "squirrel/Opcodes.hpp"

namespace Sq
{

namespace
{

struct OpInfo
{
    const char* name;
    const char* operands;
};

constexpr OpInfo cOpInfos[] = {
#define SQ_OPCODE_INFO(name, operands) {#name, operands},
    SQ_OPCODES(SQ_OPCODE_INFO)
#undef SQ_OPCODE_INFO
};
static_assert(sizeof(cOpInfos) / sizeof(cOpInfos[0]) == static_cast<std::size_t>(Op::Count));

} // namespace

const char* opName(Op op) noexcept
{
    // Run-time fusions such as LTJZ are numbered above Count and have no row, so they give "?".
    return op < Op::Count ? cOpInfos[static_cast<std::size_t>(op)].name : "?";
}

char arithSymbol(Op op) noexcept
{
    switch (op)
    {
        case Op::ADD:
            return '+';
        case Op::SUB:
            return '-';
        case Op::MUL:
            return '*';
        case Op::DIV:
            return '/';
        default:
            return '%';
    }
}

const char* opOperands(Op op) noexcept
{
    // The fallback still has one letter per operand, all unused.
    return op < Op::Count ? cOpInfos[static_cast<std::size_t>(op)].operands : "----";
}

} // namespace Sq
