#pragma once

// A readable listing of a function prototype and its nested functions, for tests and debugging.

#include <string>

namespace Sq
{

class FuncProto;

// One header line per function, then its instructions ("pc line OPCODE operands"), literals, free
// variables, locals and nested functions, each nested function indented two more spaces.
std::string disassemble(const FuncProto& proto);

} // namespace Sq
