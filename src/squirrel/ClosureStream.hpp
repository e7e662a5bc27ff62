#pragma once

// Compiled closures as byte streams, as Squirrel 2.2 writes them: the two-byte tag 0xFAFA, the head tag,
// the size of a character, then the prototype of the main function (its nested functions inside it), with
// part tags between its sections, and the tail tag. Names and literals are typed objects; integers and
// floats are 4 bytes; code is in the stream's own instruction set (StreamCode.hpp). Multi-byte fields
// are in machine byte order, or swapped when the process-wide byte-swap switch asks for it while
// writing (for a target of the other order); reading never swaps.

#include "squirrel/squirrel.h"

#include <cstddef>
#include <memory>
#include <string>

namespace Sq
{

class FuncProto;

// The process-wide byte-swap switch.
void setByteSwap(bool swap) noexcept;
bool byteSwap() noexcept;

// Writes the stream of a closure of the prototype through the write function, in one piece. False with
// "io error" when the write function takes less.
bool writeClosureStream(const FuncProto& proto, SQWRITEFUNC write, SQUserPointer user, std::string& error);

// Reads a stream: every count, index, stack size and instruction operand is checked before a
// prototype is made, and nothing is read beyond what the stream holds. Null on failure, with "io error"
// (the read function gave less than asked) or "invalid stream" (anything else).
std::shared_ptr<FuncProto> readClosureStream(SQREADFUNC read, SQUserPointer user, std::string& error);

// The bytes of a buffer, served in order to a read function; a read past the end gives what is left.
struct ByteSource
{
    const void* mData;
    std::size_t mSize;
    std::size_t mPosition = 0;
};
// A read function (SQREADFUNC) over a ByteSource.
SQInteger readByteSource(SQUserPointer source, SQUserPointer dest, SQInteger size);
// A write function (SQWRITEFUNC) that appends to a std::string.
SQInteger appendToString(SQUserPointer text, SQUserPointer data, SQInteger size);

} // namespace Sq
