/*
 * Tests that closure streams survive a round trip and that damaged ones are refused with the right
 * error. The fixture's helpers compile and write, read and run closures on a fresh VM, passing
 * streams around as strings. Damage is done in two ways: by changing a prototype before it is
 * written, or by patching bytes of a finished stream at a computed offset. The expected texts
 * matter: "io error" means the stream ran out, "invalid stream" that its content was refused. A
 * successful read leaves a closure on the VM stack, which the test must run or pop.
 */
#include "squirrel/ClosureStream.hpp"

#include "squirrel/Compiler.hpp"
#include "squirrel/FuncProto.hpp"
#include "squirrel/StreamCode.hpp"
#include "squirrel/squirrel.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <functional>
#include <string>

namespace Sq
{
namespace
{

// Mixes a generator, a class, a free variable, variable arguments, foreach and an exception. The
// foreach adds 0 + 1 + 2 + 3 = 6 and the length of "caught" another 6, making 12; Box(5).twice()
// gives 10 and add(1, 2, 3) gives 1 + 100 + 2 + 3 = 106, so the number is 128.
const char* const cScript = R"(
function counter(n) { for (local i = 0; i < n; i++) yield i; }
class Box { value = 0; constructor(v) { value = v; } function twice() { return value * 2; } }
local free = 100;
local add = function(x, ...) : (free) { local sum = x + free; for (local i = 0; i < vargc; i++) sum += vargv[i]; return sum; };
local total = 0;
foreach (v in counter(4)) total += v;
try { throw "caught"; } catch (e) { total += e.len(); }
return total + Box(5).twice() + add(1, 2, 3) + "|" + typeof counter(1);
)";

// Gives each test its own VM. The helpers balance the VM stack themselves, apart from the closure
// that a successful read() leaves for runTop() or a pop.
class ClosureStream : public ::testing::Test
{
protected:
    void SetUp() override { mVm = sq_open(1024); }
    void TearDown() override
    {
        // The switch belongs to the process and not to the VM, so a test that stops early with it
        // on would otherwise affect those after it.
        sq_setbyteswap(SQFalse);
        sq_close(mVm);
    }

    std::string write(const char* source)
    {
        EXPECT_EQ(sq_compilebuffer(mVm, source, -1, "stream.nut", SQTrue), SQ_OK);
        std::string stream;
        EXPECT_EQ(sq_writeclosure(mVm, appendToString, &stream), SQ_OK);
        // The closure stays on the stack after it is written and has to be popped here.
        sq_pop(mVm, 1);
        return stream;
    }
    // Reads a stream: the error text on failure (nothing pushed), empty with the closure pushed on success.
    std::string read(const std::string& stream)
    {
        // Remembered so that a failed read can be shown to leave the stack as it found it.
        const SQInteger top = sq_gettop(mVm);
        ByteSource source{stream.data(), stream.size()};
        if (SQ_SUCCEEDED(sq_readclosure(mVm, readByteSource, &source)))
        {
            EXPECT_EQ(sq_gettype(mVm, -1), OT_CLOSURE);
            return {};
        }
        EXPECT_EQ(sq_gettop(mVm), top);
        sq_getlasterror(mVm);
        const SQChar* error = nullptr;
        sq_getstring(mVm, -1, &error);
        // Copied before the pop, because the characters belong to a string the VM may free once it
        // is off the stack.
        const std::string text = error != nullptr ? error : "(none)";
        sq_pop(mVm, 1);
        return text;
    }
    // Runs the closure on top of the stack with the root table as "this" and returns its result as
    // text.
    std::string runTop()
    {
        sq_pushroottable(mVm);
        EXPECT_EQ(sq_call(mVm, 1, SQTrue, SQTrue), SQ_OK);
        const SQChar* text = nullptr;
        sq_tostring(mVm, -1);
        sq_getstring(mVm, -1, &text);
        const std::string result = text != nullptr ? text : "";
        // Three values are left: the closure, which sq_call does not remove, its result, and the
        // string made from that result.
        sq_pop(mVm, 3);
        return result;
    }
    // The stream of the script's main function after the change.
    std::string writeChanged(const char* source, const std::function<void(FuncProto&)>& change)
    {
        std::shared_ptr<FuncProto> proto = compile(source, "changed.nut");
        EXPECT_NE(proto, nullptr);
        change(*proto);
        std::string stream;
        std::string error;
        EXPECT_TRUE(writeClosureStream(*proto, appendToString, &stream, error));
        return stream;
    }

    HSQUIRRELVM mVm = nullptr;
};

TEST_F(ClosureStream, ReadBackRunsAsTheSourceAndWritesTheSameBytes)
{
    const std::string stream = write(cScript);
    ASSERT_GE(stream.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(stream[0]), 0xFA);
    EXPECT_EQ(static_cast<unsigned char>(stream[1]), 0xFA);
    EXPECT_EQ(read(stream), "");
    std::string again;
    // The closure just read is written again. Equal bytes show that reading lost nothing that the
    // stream holds.
    ASSERT_EQ(sq_writeclosure(mVm, appendToString, &again), SQ_OK);
    EXPECT_EQ(again, stream);
    // Takes the closure off the stack, so the one compiled next runs under the same conditions.
    const std::string fromStream = runTop();

    ASSERT_EQ(sq_compilebuffer(mVm, cScript, -1, "stream.nut", SQTrue), SQ_OK);
    EXPECT_EQ(fromStream, runTop());
    EXPECT_EQ(fromStream, "128|generator");
}

TEST_F(ClosureStream, AStreamWrittenSwappedIsRefusedAndTheSwitchOnlyActsOnWriting)
{
    const std::string plain = write(cScript);
    sq_setbyteswap(SQTrue);
    EXPECT_EQ(sq_getbyteswap(), SQTrue);
    const std::string swapped = write(cScript);
    EXPECT_EQ(swapped.size(), plain.size());
    // The first two bytes are the same in both, since 0xFAFA swapped is itself; the difference
    // starts at the head tag.
    EXPECT_NE(swapped, plain);
    const std::string error = read(swapped);
    EXPECT_TRUE(error == "invalid stream" || error == "io error") << error;
    // Reading never swaps, whatever the switch says.
    EXPECT_EQ(read(plain), "");
    // Removes the closure that the successful read left behind.
    sq_pop(mVm, 1);
    sq_setbyteswap(SQFalse);
    EXPECT_EQ(write(cScript), plain);
}

TEST_F(ClosureStream, DamagedFramingAndShortStreamsFail)
{
    const std::string stream = write("return 1");
    EXPECT_EQ(read(""), "io error");
    // One byte is half of the stream tag, so the very first field already runs short.
    EXPECT_EQ(read(std::string("\xFA", 1)), "io error");
    EXPECT_EQ(read("\xFB\xFA" + stream.substr(2)), "invalid stream");
    // Every proper prefix runs dry.
    for (std::size_t length = 0; length < stream.size(); ++length)
        EXPECT_EQ(read(stream.substr(0, length)), "io error") << length;
    // The head tag and the character size.
    for (std::size_t at = 2; at < 10; at += 4)
    {
        // Offset 2 is the first byte of the head tag and offset 6 the first byte of the character
        // size. Adding one to either makes a value the reader does not expect.
        std::string bad = stream;
        bad[at] = static_cast<char>(bad[at] + 1);
        EXPECT_EQ(read(bad), "invalid stream") << at;
    }
    // Bytes after the tail are not the stream's.
    EXPECT_EQ(read(stream + "junk"), "");
    sq_pop(mVm, 1);
}

TEST_F(ClosureStream, WritingFailsCleanly)
{
    ASSERT_EQ(sq_compilebuffer(mVm, "return 1", -1, "w", SQTrue), SQ_OK);
    // Claims one byte less than it was given, which the writer must treat as a failure. The lambda
    // captures nothing and so converts to a plain function pointer.
    const SQWRITEFUNC refuse = [](SQUserPointer, SQUserPointer, SQInteger size) { return size - 1; };
    EXPECT_EQ(sq_writeclosure(mVm, refuse, nullptr), SQ_ERROR);
    sq_pop(mVm, 1);
    sq_pushroottable(mVm);
    sq_pushstring(mVm, "print", -1);
    // Replaces the key with the function found. It is a native closure, which has no prototype to
    // write.
    sq_get(mVm, -2);
    std::string stream;
    EXPECT_EQ(sq_writeclosure(mVm, appendToString, &stream), SQ_ERROR);
    EXPECT_TRUE(stream.empty());
    // The function and the root table.
    sq_pop(mVm, 2);
}

// Prototypes that the compiler never makes: each is refused by the reader before a closure exists.
TEST_F(ClosureStream, PrototypesOutsideWhatTheVmCanRunAreRefused)
{
    const char* source = "local t = [1]; local s = \"lit\"; function f(a) { return a + 1; } return f(2);";
    // Gives access to the last instruction but one, so that a change can point its register at
    // 200.
    const auto lastReturn = [](FuncProto& p) -> Instruction&
    { return p.mInstructions[p.mInstructions.size() - 2]; };
    // (Instructions themselves are changed in the stream: see the next test.)
    const std::function<void(FuncProto&)> changes[] = {
        [](FuncProto& p) { p.mStackSize = 300; },
        [](FuncProto& p) { p.mStackSize = 0; },
        [](FuncProto& p) { p.mParameters.clear(); },
        [&](FuncProto& p) { lastReturn(p).a = 200; },
        [](FuncProto& p) {
            // Register 250 lies outside this small function's frame, even though the variable's
            // range 0 to 1 is a valid one.
            p.mLocalVarInfos.push_back(LocalVarInfo{"x", 250, 0, 1});
        },
        [](FuncProto& p)
        {
            // Entries out of order.
            p.mLineInfos.push_back(LineInfo{2, 1});
            p.mLineInfos.push_back(LineInfo{1, 0});
        },
        [](FuncProto& p) {
            // The main function has no enclosing frame, so there is no register 0 from which to
            // take the value.
            p.mOuterValues.push_back(OuterVar{"x", OuterKind::Local, 0});
        },
        [](FuncProto& p) {
            // Asks for free variable 3 of the main function, which has none.
            p.mFunctions[0]->mOuterValues.push_back(OuterVar{"x", OuterKind::Outer, 3});
        },
        [](FuncProto& p) { p.mFunctions[0]->mStackSize = 0; },
        [](FuncProto& p)
        {
            // A default value from a register the enclosing frame does not have.
            p.mFunctions[0]->mOuterValues.push_back(OuterVar{"a", OuterKind::Local, 200});
            p.mFunctions[0]->mDefaultParams = 1;
        },
    };
    // The unchanged prototype reads and runs.
    EXPECT_EQ(read(writeChanged(source, [](FuncProto&) {})), "");
    EXPECT_EQ(runTop(), "3");
    for (std::size_t i = 0; i < std::size(changes); ++i)
        EXPECT_EQ(read(writeChanged(source, changes[i])), "invalid stream") << "change " << i;
}

// Instructions that the compiler never writes, changed in place in the stream of the main function:
// each is refused by the reader before a closure exists.
TEST_F(ClosureStream, InstructionsOutsideWhatTheVmCanRunAreRefused)
{
    // The foreach is there for the last case below, which replaces the instruction that follows
    // it. Adding 1 to "lit" gives the "lit1" expected further down.
    const char* source = "local t = [1]\nlocal s = \"lit\"\nforeach (v in t) s += v\nreturn s";
    const std::shared_ptr<FuncProto> proto = compile(source, "code.nut");
    ASSERT_NE(proto, nullptr);
    std::vector<StreamInstruction> code;
    std::vector<std::uint32_t> map;
    std::string why;
    // Encodes the same instructions that the writer will encode, so that their bytes can be
    // searched for in the stream.
    ASSERT_TRUE(encodeStreamCode(proto->mInstructions, code, map, why)) << why;
    // Repeats the layout used by the writer: the operand in machine order in bytes 0 to 3, then
    // opcode, mArg0, mArg2 and mArg3. If that layout changes, the search below finds nothing.
    const auto bytesOf = [](const std::vector<StreamInstruction>& instructions)
    {
        std::string bytes;
        for (const StreamInstruction& i : instructions)
        {
            char raw[8];
            std::memcpy(raw, &i.mArg1, 4);
            raw[4] = static_cast<char>(i.mOp);
            raw[5] = static_cast<char>(i.mArg0);
            raw[6] = static_cast<char>(i.mArg2);
            raw[7] = static_cast<char>(i.mArg3);
            bytes.append(raw, 8);
        }
        return bytes;
    };
    std::string stream;
    ASSERT_TRUE(writeClosureStream(*proto, appendToString, &stream, why)) << why;
    // Searching for the whole code block saves computing the size of the names, literals and debug
    // sections ahead of it.
    const std::size_t at = stream.find(bytesOf(code));
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(read(stream), "");
    EXPECT_EQ(runTop(), "lit1");

    const auto indexOf = [&](std::uint8_t op)
    {
        for (std::size_t i = 0; i < code.size(); ++i)
        {
            if (code[i].mOp == op)
                return i;
        }
        // Records a failure but goes on, since the ASSERT macros cannot be used in a function that
        // returns a value.
        ADD_FAILURE() << "no opcode " << int{op};
        return std::size_t{0};
    };
    const std::uint32_t stack = proto->mStackSize;
    // Opcode numbers of the stream's instruction set.
    constexpr std::uint8_t cLoad = 0x01, cDload = 0x04, cCall = 0x06, cMove = 0x0A, cArith = 0x11,
                           cBitw = 0x12, cReturn = 0x13, cLoadNulls = 0x14, cJmp = 0x18, cLoadFreeVar = 0x1B,
                           cComparith = 0x22, cCmp = 0x28, cClosure = 0x30, cYield = 0x31, cForeach = 0x33,
                           cPostForeach = 0x34, cClass = 0x3B, cNewSlotA = 0x3C;
    struct Case
    {
        const char* mWhat;
        StreamInstruction mInstruction;
        bool mAtForeach; // replaces the foreach rather than the first instruction
    };
    // Each entry has a single thing wrong with it. The limits are tested at their edge where that
    // is easy: registers run from 0 to stack - 1, so stack itself is the first bad one, and 300 is
    // too large for a byte.
    const Case cases[] = {
        {"undefined opcode", {0, 0x3D, 0, 0, 0}, false},
        {"undefined opcode 255", {0, 0xFF, 0, 0, 0}, false},
        {"register as large as the stack", {0, cMove, static_cast<std::uint8_t>(stack), 0, 0}, false},
        {"register beyond a byte in arg1", {300, cMove, 0, 0, 0}, false},
        {"jump past the end", {1000, cJmp, 0, 0, 0}, false},
        {"jump before the start", {-2, cJmp, 0, 0, 0}, false},
        {"literal out of range", {99, cLoad, 0, 0, 0}, false},
        {"second literal out of range", {0, cDload, 0, 1, 200}, false},
        {"nested function out of range", {7, cClosure, 0, 0, 0}, false},
        {"free variable of a function without any", {0, cLoadFreeVar, 0, 0, 0}, false},
        {"yield outside a generator", {0, cYield, 1, 0, 0}, false},
        {"call frame beyond the stack", {0, cCall, 0, 1, 250}, false},
        {"call without this", {0, cCall, 0, 1, 0}, false},
        {"callee inside the frame it calls", {2, cCall, 0, 1, 2}, false},
        {"unknown operator", {1, cArith, 0, 0, '?'}, false},
        {"unknown bitwise code", {1, cBitw, 0, 0, 1}, false},
        {"unknown comparison code", {1, cCmp, 0, 0, 1}, false},
        {"compound object beyond a byte", {300 << 16, cComparith, 0, 0, '+'}, false},
        {"null run past the stack", {static_cast<std::int32_t>(stack), cLoadNulls, 1, 0, 0}, false},
        {"class base neither a register nor -1", {-2, cClass, 0, 0xFF, 0}, false},
        {"unknown slot flags", {0, cNewSlotA, 4, 1, 1}, false},
        {"foreach step on its own", {0, cPostForeach, 0, 0, 0}, false},
        {"return of a register beyond the stack", {200, cReturn, 1, 0, 0}, false},
        {"foreach without its step", {0, cMove, 0, 0, 0}, true},
    };
    const std::size_t foreachAt = indexOf(cForeach);
    for (const Case& c : cases)
    {
        std::vector<StreamInstruction> changed = code;
        // When mAtForeach is set, the instruction after the foreach is overwritten, which is its
        // step; otherwise it is the first instruction of the function.
        changed[c.mAtForeach ? foreachAt + 1 : 0] = c.mInstruction;
        std::string bad = stream;
        // Old and new code have the same length of 8 bytes per instruction, so the counts and the
        // sections after it remain correct and the instruction alone causes the refusal.
        bad.replace(at, code.size() * 8, bytesOf(changed));
        EXPECT_EQ(read(bad), "invalid stream") << c.mWhat;
    }
    // Code that stops before its RETURN.
    std::vector<StreamInstruction> changed = code;
    // A plain move in last place lets execution run off the end of the code.
    changed.back() = StreamInstruction{0, cMove, 0, 0, 0};
    std::string bad = stream;
    bad.replace(at, code.size() * 8, bytesOf(changed));
    EXPECT_EQ(read(bad), "invalid stream");
}

TEST_F(ClosureStream, CountsAndLengthsBeyondTheStreamEndWithoutAllocatingThem)
{
    // The literal count of the main function: after the stream tag, the head, the character size, a part
    // tag, the source name ("s") and the name ("main") objects and another part tag.
    ASSERT_EQ(sq_compilebuffer(mVm, "return \"lit\"", -1, "s", SQTrue), SQ_OK);
    std::string stream;
    ASSERT_EQ(sq_writeclosure(mVm, appendToString, &stream), SQ_OK);
    sq_pop(mVm, 1);
    // That is 2 for the stream tag, 8 for the head tag and character size, 4 for a part tag, 9 and
    // 12 for the two names with 8 bytes of type and length each, and 4 for a part tag: offset 39.
    const std::size_t literalCount = 2 + 8 + 4 + (8 + 1) + (8 + 4) + 4;
    std::int32_t count = 0;
    std::memcpy(&count, stream.data() + literalCount, 4);
    // Guards the offset: if the layout shifts, this fails instead of the patches hitting some
    // other field.
    ASSERT_EQ(count, 1);
    // The length of that literal: its count, seven more counts, a part tag and its type tag further on.
    const std::size_t literalLength = literalCount + 8 * 4 + 4 + 4;
    const auto patched = [&](std::size_t at, std::int32_t value)
    {
        std::string s = stream;
        std::memcpy(s.data() + at, &value, 4);
        return s;
    };
    // 1 << 24 is the largest count allowed, so it passes. The reader then takes the part tag after
    // the one literal for an object's type and refuses it.
    EXPECT_EQ(read(patched(literalCount, 1 << 24)), "invalid stream"); // the rest is not a string
    EXPECT_EQ(read(patched(literalCount, (1 << 24) + 1)), "invalid stream");
    EXPECT_EQ(read(patched(literalCount, -1)), "invalid stream");
    // The largest length allowed is accepted as well, but the stream ends within the first chunk,
    // so the error is a short read. One more, as below, is refused before any character is read.
    EXPECT_EQ(read(patched(literalLength, 1 << 24)), "io error");
    EXPECT_EQ(read(patched(literalLength, (1 << 24) + 1)), "invalid stream");
    std::string endless = patched(literalCount, 1 << 24);
    // A thousand empty strings, then the stream ends.
    endless.resize(literalLength - 4);
    for (int i = 0; i < 1000; ++i)
        endless += std::string("\x10\x00\x00\x08\x00\x00\x00\x00", 8);
    // The first thousand literals read well and the next one finds no bytes, although the count
    // promised some sixteen million.
    EXPECT_EQ(read(endless), "io error");
}

TEST_F(ClosureStream, NestingDeeperThanTheCompilerMakesIsRefused)
{
    // Chain prototypes far past the compiler's limit: the reader refuses such a stream, so the writer
    // does not write it.
    std::shared_ptr<FuncProto> deep = compile("return 0", "deep.nut");
    for (int i = 0; i < cMaxNesting + 5; ++i)
    {
        // Copies the current prototype and makes it the sole nested function of the copy, adding
        // one level per turn.
        auto outer = std::make_shared<FuncProto>(*deep);
        outer->mFunctions = {deep};
        deep = outer;
    }
    std::string stream;
    std::string error;
    EXPECT_FALSE(writeClosureStream(*deep, appendToString, &stream, error));
    // The nesting is checked before anything is built, so the write function is never called.
    EXPECT_TRUE(stream.empty());
    EXPECT_FALSE(error.empty());
}

// Operands the interpreter cannot execute safely: a negative register in the 32-bit operand, and sizes
// beyond what the function's own code could fill.
TEST_F(ClosureStream, ValidatorRefusesOperandsOutsideTheirRange)
{
    // Chosen so that each opcode in the cases occurs: a table, a new slot, an array and a plain
    // assignment.
    const std::shared_ptr<FuncProto> proto = compile("local t = {}\nt.a <- [1]\nt.a = 2", "ops.nut");
    ASSERT_NE(proto, nullptr);
    std::string why;
    // Calls the validator directly, with no stream involved. The unchanged prototype has to pass,
    // so that a refusal below comes from the changed operand.
    ASSERT_TRUE(proto->validate(why)) << why;
    struct Case
    {
        Op mOp;
        std::int32_t mD;
    };
    const Case cases[] = {{Op::SET, -1},
                          {Op::SET, -0x7FFFFFFF},
                          {Op::NEWSLOT, -1},
                          {Op::NEWARRAY, 0x7FFFFFFF},
                          {Op::NEWTABLE, 0x7FFFFFFF}};
    for (const Case& c : cases)
    {
        // A fresh copy for each case keeps one change from carrying over into the next.
        FuncProto changed = *proto;
        auto at = std::find_if(changed.mInstructions.begin(), changed.mInstructions.end(),
                               [&](const Instruction& i) { return i.op == c.mOp; });
        // Stops the test if the opcode does not occur, rather than writing through the end
        // iterator.
        ASSERT_NE(at, changed.mInstructions.end()) << opName(c.mOp);
        at->d = c.mD;
        EXPECT_FALSE(changed.validate(why)) << opName(c.mOp) << " " << c.mD;
    }
}

} // namespace
} // namespace Sq
