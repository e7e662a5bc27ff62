/*
 * Turns a compiled function prototype into readable text, including the functions nested in it.
 * disassemble() starts with an empty string, and function() appends to it a header, the
 * instructions, the literals, the free variables and the local ranges, then calls itself for each
 * nested prototype with a deeper indent. For each instruction, opOperands() gives one kind letter
 * per operand field, and operand() uses that letter to decide how the raw integer is shown. The
 * prototype is only read.
 */
#include "squirrel/Disassembler.hpp"

#include "squirrel/FuncProto.hpp"

#include <bit>
#include <cstdio>

namespace Sq
{

namespace
{

// Works byte by byte and leaves only printable ASCII, so a text with line breaks still takes one
// output line. A two-byte UTF-8 character comes out as two escapes, such as \xC3\xA9.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char ch : text)
    {
        // Where char is signed, byte 0xE9 would be negative and %02X would print it as FFFFFFE9;
        // the cast keeps it at two digits.
        const auto c = static_cast<unsigned char>(ch);
        switch (c)
        {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c >= 0x7F)
                {
                    char hex[8];
                    std::snprintf(hex, sizeof(hex), "\\x%02X", c);
                    out += hex;
                }
                else
                {
                    out += ch;
                }
                break;
        }
    }
    return out + "\"";
}

std::string literalText(const Literal& literal)
{
    switch (literal.mType)
    {
        case OT_STRING:
            return quoted(literal.mText);
        case OT_INTEGER:
            return std::to_string(literal.mInteger);
        case OT_FLOAT:
        {
            char text[32];
            // Nine significant digits are enough to tell any two 32-bit floats apart: 0.1 prints
            // as 0.100000001. A whole value such as 2.0 prints as plain 2, like an integer.
            std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(literal.mFloat));
            return text;
        }
        default:
            return "null";
    }
}

std::string reg(unsigned value)
{
    return value == cNoReg ? "-" : "r" + std::to_string(value);
}

std::string operand(const FuncProto& proto, std::uint32_t pc, char kind, std::int32_t value)
{
    switch (kind)
    {
        case 'r':
        case 'o':
            return reg(static_cast<unsigned>(value));
        case 'n':
            return std::to_string(value);
        case 'b':
            return value != 0 ? "true" : "false";
        case 'k':
        {
            std::string text = "k" + std::to_string(value);
            // An index outside the literals still prints, as a bare "k7", instead of reading past
            // the vector.
            if (value >= 0 && static_cast<size_t>(value) < proto.mLiterals.size())
                text += " " + literalText(proto.mLiterals[static_cast<size_t>(value)]);
            return text;
        }
        case 'i':
            return std::to_string(value);
        case 'f':
        {
            char text[32];
            // The operand field holds the bit pattern of the float, not a converted number:
            // 1065353216 (0x3F800000) prints as 1.
            std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(std::bit_cast<float>(value)));
            return text;
        }
        case 'j':
            // Jumps count from the following instruction: at pc 10 a value of -4 shows "-> 7". The
            // sum is made in 64 bits because unsigned 32-bit arithmetic would wrap a negative
            // target.
            return "-> " + std::to_string(static_cast<std::int64_t>(pc) + 1 + value);
        case 'p':
            return "f" + std::to_string(value);
        case 'u':
        {
            std::string text = "u" + std::to_string(value);
            if (value >= 0 && static_cast<size_t>(value) < proto.mOuterValues.size())
                text += " " + proto.mOuterValues[static_cast<size_t>(value)].mName;
            return text;
        }
        case 'x':
            // Two values share this field: the low byte is a register and the next byte an opcode,
            // so 0x0503 gives r3 and the name of opcode 5.
            return reg(static_cast<unsigned>(value & 0xFF)) + ", " +
                   opName(static_cast<Op>(static_cast<std::uint32_t>(value) >> 8 & 0xFF));
        case 'm':
        {
            std::string text = "attributes " + reg(static_cast<unsigned>(value & 0xFF));
            if ((value & cStaticMember) != 0)
                text += ", static";
            return text;
        }
        default:
            return {};
    }
}

void function(const FuncProto& proto, const std::string& indent, std::string& out)
{
    out += indent + "function " + (proto.mName.empty() ? std::string("(anonymous)") : proto.mName) + " (" +
           quoted(proto.mSourceName) + ", parameters";
    for (const std::string& parameter : proto.mParameters)
        out += " " + parameter;
    if (proto.mVarParams)
        out += " ...";
    if (proto.mGenerator)
        out += ", generator";
    out += ", stack " + std::to_string(proto.mStackSize) + ")\n";

    for (std::uint32_t pc = 0; pc < proto.mInstructions.size(); ++pc)
    {
        const Instruction& ins = proto.mInstructions[pc];
        char head[48];
        std::snprintf(head, sizeof(head), "%5u %5d  %-12s", pc, static_cast<int>(proto.lineAt(pc)),
                      opName(ins.op));
        std::string line = indent + head;
        // A return or yield without a value has no operand worth showing.
        const bool valueless = (ins.op == Op::RETURN || ins.op == Op::YIELD) && ins.b == 0;
        // The loop below reads four letters without looking for a terminator, so the string must
        // have at least four; '-' skips a field.
        const char* kinds = valueless ? "----" : opOperands(ins.op);
        const std::int32_t values[4] = {ins.a, ins.b, ins.c, ins.d};
        // Tracks the first operand shown, not field 0, so skipped leading fields leave no stray
        // comma.
        bool first = true;
        for (int i = 0; i < 4; ++i)
        {
            if (kinds[i] == '-')
                continue;
            line += (first ? "" : ", ") + operand(proto, pc, kinds[i], values[i]);
            first = false;
        }
        // The name is padded to 12 columns, which leaves trailing blanks when no operand follows.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out += line + "\n";
    }

    for (size_t i = 0; i < proto.mLiterals.size(); ++i)
        out += indent + "  literal k" + std::to_string(i) + " " + literalText(proto.mLiterals[i]) + "\n";
    for (size_t i = 0; i < proto.mOuterValues.size(); ++i)
    {
        const OuterVar& outer = proto.mOuterValues[i];
        out += indent + "  free u" + std::to_string(i) + " " + outer.mName + " from ";
        // Local and Outer are located by mIndex; a Symbol is found by name, so its index is not
        // printed.
        switch (outer.mKind)
        {
            case OuterKind::Local:
                out += "local r" + std::to_string(outer.mIndex);
                break;
            case OuterKind::Outer:
                out += "free u" + std::to_string(outer.mIndex);
                break;
            case OuterKind::Symbol:
                out += "slot " + outer.mName;
                break;
        }
        out += "\n";
    }
    for (const LocalVarInfo& local : proto.mLocalVarInfos)
    {
        // The end is exclusive: [3, 9) covers instructions 3 to 8.
        out += indent + "  local r" + std::to_string(local.mRegister) + " " + local.mName + " [" +
               std::to_string(local.mStartPc) + ", " + std::to_string(local.mEndPc) + ")\n";
    }
    for (size_t i = 0; i < proto.mFunctions.size(); ++i)
    {
        // This label matches what operand kind 'p' prints, so an instruction showing f0 refers to
        // the block under "f0:".
        out += indent + "  f" + std::to_string(i) + ":\n";
        function(*proto.mFunctions[i], indent + "    ", out);
    }
}

} // namespace

std::string disassemble(const FuncProto& proto)
{
    std::string out;
    function(proto, "", out);
    return out;
}

} // namespace Sq
