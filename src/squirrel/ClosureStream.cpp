/*
 * Turns a function prototype into a byte stream and back. Writing first checks sizes and nesting
 * with readable(), then builds the whole stream in a Writer's memory and hands it over in a single
 * call. Reading pulls fields through a Reader, which keeps the first error; readProto() collects a
 * prototype, recursing for nested functions, translates its code and positions, and validate() has
 * the last word. writeProto() and readProto() must list the same sections in the same order, as
 * the tags between them hold no lengths. The byte-swap switch is state shared by the whole process
 * and acts on writing alone.
 */
#include "squirrel/ClosureStream.hpp"

#include "squirrel/Compiler.hpp"
#include "squirrel/FuncProto.hpp"
#include "squirrel/StreamCode.hpp"
#include "squirrel/String.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Sq
{

namespace
{

// Both bytes are equal, so this tag reads the same in either byte order. A swapped stream is told
// apart at the head tag that follows.
constexpr std::uint16_t cStreamTag = 0xFAFA;
// Packed with the first letter in the highest byte, giving 0x53514952. A little-endian machine
// therefore stores the letters back to front: R, I, Q, S.
constexpr std::uint32_t cHeadTag = ('S' << 24) | ('Q' << 16) | ('I' << 8) | 'R';
constexpr std::uint32_t cPartTag = ('P' << 24) | ('A' << 16) | ('R' << 8) | 'T';
constexpr std::uint32_t cTailTag = ('T' << 24) | ('A' << 16) | ('I' << 8) | 'L';

// How a free variable takes its value, as the stream numbers it.
constexpr std::uint32_t cOuterLocal = 0;
constexpr std::uint32_t cOuterSymbol = 1;
constexpr std::uint32_t cOuterOuter = 2;

// The most entries of each kind a function may have, far beyond what the compiler makes.
constexpr std::int32_t cMaxCount = 1 << 24;
// Bytes read at once: what a hostile count costs before the stream runs dry.
constexpr std::size_t cChunk = 1 << 16;
// A four-byte operand and four single bytes. It must match what writeProto() puts out per
// instruction, since readProto() cuts the code into pieces of this size.
constexpr std::size_t cInstructionSize = 8;
constexpr std::size_t cLineInfoSize = 8;

// Atomic because any thread may flip or read it. A Writer copies the value when it is made, so a
// flip in the middle of writing cannot leave a stream half swapped.
std::atomic<bool> gByteSwap{false};

// Collects the stream in memory. Multi-byte numbers go through u16() and u32(), where the swap is
// applied; characters and single bytes are appended as they are.
class Writer
{
public:
    explicit Writer(bool swap) : mSwap(swap) {}

    void u8(std::uint8_t v) { mBytes.push_back(v); }
    void u16(std::uint16_t v) { put(mSwap ? __builtin_bswap16(v) : v); }
    void u32(std::uint32_t v) { put(mSwap ? __builtin_bswap32(v) : v); }
    void s32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    // A string object is its type tag, its length and its characters, with no terminator: "main"
    // takes 4 + 4 + 4 = 12 bytes.
    void string(const std::string& text)
    {
        u32(static_cast<std::uint32_t>(OT_STRING));
        u32(static_cast<std::uint32_t>(text.size()));
        append(text.data(), text.size());
    }
    // An empty name becomes a null object of four bytes. Reader::name() turns null back into an
    // empty string, so the name survives the round trip.
    void nameOrNull(const std::string& text)
    {
        if (text.empty())
            u32(static_cast<std::uint32_t>(OT_NULL));
        else
            string(text);
    }
    void integer(std::uint32_t v)
    {
        u32(static_cast<std::uint32_t>(OT_INTEGER));
        u32(v);
    }
    // The cast loses nothing for the counts readable() has held to cMaxCount, which is far below
    // the 32-bit limit.
    void count(std::size_t n) { s32(static_cast<std::int32_t>(n)); }

    const std::vector<unsigned char>& bytes() const noexcept { return mBytes; }

private:
    template <typename T>
    void put(T v)
    {
        append(&v, sizeof v);
    }
    void append(const void* data, std::size_t size)
    {
        const std::size_t at = mBytes.size();
        // The old size is taken before the resize, as it is where the new bytes start.
        mBytes.resize(at + size);
        // memcpy must not be given a null pointer even for zero bytes, and data() of an empty
        // vector may be null.
        if (size != 0)
            std::memcpy(mBytes.data() + at, data, size);
    }

    std::vector<unsigned char> mBytes;
    bool mSwap;
};

void writeLiteral(Writer& w, const Literal& literal)
{
    switch (literal.mType)
    {
        case OT_STRING:
            w.string(literal.mText);
            break;
        case OT_INTEGER:
            w.integer(static_cast<std::uint32_t>(literal.mInteger));
            break;
        case OT_FLOAT:
        {
            std::uint32_t bits = 0;
            // The float's bits are copied into an integer so that they pass through u32() and are
            // swapped like any other field.
            std::memcpy(&bits, &literal.mFloat, sizeof bits);
            w.u32(static_cast<std::uint32_t>(OT_FLOAT));
            w.u32(bits);
            break;
        }
        default:
            w.u32(static_cast<std::uint32_t>(OT_NULL));
            break;
    }
}

// Writes one prototype and, by recursion, those nested in it. On false, error is set and the
// Writer holds an unfinished stream that must be dropped.
bool writeProto(Writer& w, const FuncProto& p, std::string& error)
{
    std::vector<StreamInstruction> code;
    std::vector<std::uint32_t> map;
    // The code is encoded first because the debug sections, which come earlier in the stream than
    // the code, need map to translate their positions.
    if (!encodeStreamCode(p.mInstructions, code, map, error))
        return false;
    // Default parameter values are the last free variables here, registers of the enclosing frame there.
    const std::size_t defaults = p.mDefaultParams;
    // With five free variables of which two are defaults, outers is 3: entries 0 to 2 are written
    // as free variables, 3 and 4 as default registers. The min keeps the unsigned subtraction from
    // wrapping when there are more defaults than entries.
    const std::size_t outers = p.mOuterValues.size() - std::min(defaults, p.mOuterValues.size());
    for (std::size_t i = outers; i < p.mOuterValues.size(); ++i)
    {
        // The stream keeps just a register number for a default, with no room for a kind, so
        // another kind could not be told apart when read back.
        if (p.mOuterValues[i].mKind != OuterKind::Local)
        {
            error = "a default parameter that is not a register";
            return false;
        }
    }
    // Translates a position in the prototype's instructions to one in the stream's code. A
    // position past the end of the map takes its last entry.
    const auto at = [&](std::uint32_t pc) { return map[std::min<std::size_t>(pc, map.size() - 1)]; };

    w.u32(cPartTag);
    w.string(p.mSourceName);
    w.nameOrNull(p.mName);
    w.u32(cPartTag);
    // All eight counts stand together ahead of the sections they describe, so the reader knows
    // each length before it gets there.
    w.count(p.mLiterals.size());
    w.count(p.mParameters.size());
    w.count(outers);
    w.count(p.mLocalVarInfos.size());
    w.count(p.mLineInfos.size());
    w.count(p.mOuterValues.size() - outers);
    // This is the number of encoded instructions, not of the prototype's own, since it must match
    // the records written below.
    w.count(code.size());
    w.count(p.mFunctions.size());
    w.u32(cPartTag);
    for (const Literal& literal : p.mLiterals)
        writeLiteral(w, literal);
    w.u32(cPartTag);
    for (const std::string& parameter : p.mParameters)
        w.string(parameter);
    w.u32(cPartTag);
    for (std::size_t i = 0; i < outers; ++i)
    {
        const OuterVar& o = p.mOuterValues[i];
        switch (o.mKind)
        {
            case OuterKind::Local:
                w.u32(cOuterLocal);
                w.integer(o.mIndex);
                break;
            case OuterKind::Symbol:
                w.u32(cOuterSymbol);
                // A symbol's name goes out twice, as the source to look up and as the variable's
                // name. The reader keeps the first of them.
                w.string(o.mName);
                break;
            case OuterKind::Outer:
                w.u32(cOuterOuter);
                w.integer(o.mIndex);
                break;
        }
        w.string(o.mName);
    }
    w.u32(cPartTag);
    // A variable's last instruction is inclusive in the stream.
    for (const LocalVarInfo& l : p.mLocalVarInfos)
    {
        w.string(l.mName);
        w.u32(l.mRegister);
        w.u32(at(l.mStartPc));
        // A variable whose translated end is 10 is written with 9, its last instruction. The
        // reader adds the one back.
        w.u32(at(l.mEndPc) - 1);
    }
    w.u32(cPartTag);
    for (const LineInfo& l : p.mLineInfos)
    {
        w.s32(l.mLine);
        w.u32(at(l.mPc));
    }
    w.u32(cPartTag);
    for (std::size_t i = outers; i < p.mOuterValues.size(); ++i)
        w.u32(p.mOuterValues[i].mIndex);
    w.u32(cPartTag);
    for (const StreamInstruction& ins : code)
    {
        // The reader picks these up by offset: the operand at 0, then the single bytes at 4, 5, 6
        // and 7. Only the operand is affected by swapping.
        w.s32(ins.mArg1);
        w.u8(ins.mOp);
        w.u8(ins.mArg0);
        w.u8(ins.mArg2);
        w.u8(ins.mArg3);
    }
    w.u32(cPartTag);
    for (const std::shared_ptr<FuncProto>& f : p.mFunctions)
    {
        // A nested prototype is written whole, its own stack size and flags included, before the
        // stack size and flags of this one.
        if (!writeProto(w, *f, error))
            return false;
    }
    w.u32(p.mStackSize);
    w.u8(p.mGenerator ? 1 : 0);
    w.u8(p.mVarParams ? 1 : 0);
    return true;
}

// Pulls typed fields from the read function. Each method returns false on failure, which lets
// callers chain them with || and stop at the first bad field; nothing can be read again, so the
// order of the calls is the order of the stream.
class Reader
{
public:
    Reader(SQREADFUNC read, SQUserPointer user) : mRead(read), mUser(user) {}

    // Fails the read; the first reason given stays.
    bool fail(const char* why)
    {
        if (mError.empty())
            mError = why;
        return false;
    }
    bool invalid() { return fail("invalid stream"); }

    bool bytes(void* dest, std::size_t n)
    {
        if (n == 0)
            return true;
        // A short read is final: the rest is not asked for again. A read function that delivers in
        // pieces must gather them itself.
        if (mRead(mUser, dest, static_cast<SQInteger>(n)) != static_cast<SQInteger>(n))
            return fail("io error");
        return true;
    }
    bool u8(std::uint8_t& v) { return bytes(&v, 1); }
    bool u16(std::uint16_t& v) { return bytes(&v, sizeof v); }
    bool u32(std::uint32_t& v) { return bytes(&v, sizeof v); }
    bool s32(std::int32_t& v) { return bytes(&v, sizeof v); }
    bool tag(std::uint32_t expected)
    {
        std::uint32_t t = 0;
        // When u32() fails, the && stops before the comparison, so a stream that ends here reports
        // "io error" and not "invalid stream".
        return u32(t) && (t == expected || invalid());
    }
    // Accepts 0 to cMaxCount, both included. Later casts to an unsigned size rely on a negative
    // count being refused here.
    bool count(std::int32_t& n) { return s32(n) && ((n >= 0 && n <= cMaxCount) || invalid()); }

    // An object: null, an integer, a float or a string.
    bool object(Literal& value)
    {
        std::uint32_t type = 0;
        if (!u32(type))
            return false;
        switch (type)
        {
            case static_cast<std::uint32_t>(OT_NULL):
                value = Literal::null();
                return true;
            case static_cast<std::uint32_t>(OT_INTEGER):
            {
                std::int32_t v = 0;
                if (!s32(v))
                    return false;
                value = Literal::integer(v);
                return true;
            }
            case static_cast<std::uint32_t>(OT_FLOAT):
            {
                std::uint32_t bits = 0;
                if (!u32(bits))
                    return false;
                SQFloat f;
                std::memcpy(&f, &bits, sizeof f);
                value = Literal::number(f);
                return true;
            }
            case static_cast<std::uint32_t>(OT_STRING):
                // Only the text is filled in afterwards, so this relies on a default-made Literal
                // being of string type; name() and the check on symbols look at that type.
                value = Literal();
                return string(value.mText);
            default:
                return invalid();
        }
    }
    // The characters of a string object.
    bool string(std::string& text)
    {
        std::int32_t length = 0;
        if (!s32(length))
            return false;
        // The sign is tested first, since a negative length would turn into a huge one in the
        // unsigned comparison.
        if (length < 0 || static_cast<std::uint32_t>(length) > cMaxStringLength)
            return invalid();
        // In chunks, so that a length the stream does not hold costs no more than the stream.
        text.clear();
        while (text.size() < static_cast<std::uint32_t>(length))
        {
            const std::size_t at = text.size();
            // A length of 100000 is read as 65536 and then 34464 bytes. If the stream ends in the
            // first piece, the second is never allocated.
            const std::size_t n = std::min<std::size_t>(cChunk, static_cast<std::uint32_t>(length) - at);
            text.resize(at + n);
            if (!bytes(text.data() + at, n))
                return false;
        }
        return true;
    }
    // A name: any object is taken, as a name only a string has.
    bool name(std::string& text)
    {
        Literal value;
        if (!object(value))
            return false;
        // Integers, floats and null are accepted and give an empty name, so an odd name does not
        // refuse the stream.
        text = value.mType == OT_STRING ? std::move(value.mText) : std::string();
        return true;
    }

    // count records of size bytes each, read in chunks and handed one by one to decode.
    template <typename Decode>
    bool records(std::int32_t count, std::size_t size, Decode decode)
    {
        std::vector<unsigned char> chunk;
        std::size_t left = static_cast<std::size_t>(count);
        while (left > 0)
        {
            // Records of 8 bytes come 8192 at a time, so 20000 of them are read as 8192, 8192 and
            // 3616.
            const std::size_t n = std::min(left, cChunk / size);
            chunk.resize(n * size);
            if (!bytes(chunk.data(), chunk.size()))
                return false;
            for (std::size_t i = 0; i < n; ++i)
                decode(chunk.data() + i * size);
            left -= n;
        }
        return true;
    }

    const std::string& error() const noexcept { return mError; }

private:
    SQREADFUNC mRead;
    SQUserPointer mUser;
    std::string mError;
};

// Copies the value out instead of casting the pointer, since a field in a byte buffer need not be
// aligned for its type.
template <typename T>
T load(const unsigned char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Reads one prototype in the order writeProto() wrote it. The result is built aside and out is set
// at the very end, so a failure leaves out as it was.
bool readProto(Reader& r, int depth, std::shared_ptr<FuncProto>& out)
{
    // Checked before anything is read, because each level of nesting in the stream costs a level
    // of recursion here.
    if (depth > cMaxNesting)
        return r.invalid();
    auto p = std::make_shared<FuncProto>();
    std::int32_t literals = 0, parameters = 0, outers = 0, locals = 0, lines = 0, defaults = 0,
                 instructions = 0, functions = 0;
    if (!r.tag(cPartTag) || !r.name(p->mSourceName) || !r.name(p->mName) || !r.tag(cPartTag) ||
        !r.count(literals) || !r.count(parameters) || !r.count(outers) || !r.count(locals) ||
        !r.count(lines) || !r.count(defaults) || !r.count(instructions) || !r.count(functions) ||
        !r.tag(cPartTag))
        return false;

    // Entries are added as they are read, never reserved by the counts, so memory follows the stream.
    for (std::int32_t i = 0; i < literals; ++i)
    {
        if (!r.object(p->mLiterals.emplace_back()))
            return false;
    }
    if (!r.tag(cPartTag))
        return false;
    for (std::int32_t i = 0; i < parameters; ++i)
    {
        if (!r.name(p->mParameters.emplace_back()))
            return false;
    }
    if (!r.tag(cPartTag))
        return false;
    for (std::int32_t i = 0; i < outers; ++i)
    {
        OuterVar o{};
        std::uint32_t kind = 0;
        Literal source;
        if (!r.u32(kind) || !r.object(source) || !r.name(o.mName))
            return false;
        // A register or an enclosing free variable is an integer, a name to look up a string.
        const bool index = source.mType == OT_INTEGER && source.mInteger >= 0;
        switch (kind)
        {
            case cOuterLocal:
            case cOuterOuter:
                if (!index)
                    return r.invalid();
                o.mKind = kind == cOuterLocal ? OuterKind::Local : OuterKind::Outer;
                // The sign was checked above, so the cast keeps the value. Whether that register
                // or free variable exists is left to validate().
                o.mIndex = static_cast<std::uint32_t>(source.mInteger);
                break;
            case cOuterSymbol:
                if (source.mType != OT_STRING)
                    return r.invalid();
                o.mKind = OuterKind::Symbol;
                o.mName = std::move(source.mText);
                break;
            default:
                return r.invalid();
        }
        p->mOuterValues.push_back(std::move(o));
    }
    if (!r.tag(cPartTag))
        return false;
    // Positions in the stream's code, translated once the code is read; a variable's end is inclusive.
    struct Span
    {
        std::uint32_t mStart;
        std::uint32_t mEnd;
    };
    // Runs parallel to mLocalVarInfos: spans[i] holds the untranslated range of variable i until
    // the code has been decoded.
    std::vector<Span> spans;
    for (std::int32_t i = 0; i < locals; ++i)
    {
        LocalVarInfo& l = p->mLocalVarInfos.emplace_back();
        Span& span = spans.emplace_back();
        if (!r.name(l.mName) || !r.u32(l.mRegister) || !r.u32(span.mStart) || !r.u32(span.mEnd))
            return false;
    }
    if (!r.tag(cPartTag))
        return false;
    if (!r.records(lines, cLineInfoSize,
                   [&](const unsigned char* b) {
                       // mPc holds a position in the stream's code for now and is translated in
                       // place further down.
                       p->mLineInfos.push_back(LineInfo{load<std::int32_t>(b), load<std::uint32_t>(b + 4)});
                   }))
        return false;
    if (!r.tag(cPartTag))
        return false;
    std::vector<std::int32_t> defaultRegisters;
    if (!r.records(defaults, sizeof(std::int32_t),
                   [&](const unsigned char* b) { defaultRegisters.push_back(load<std::int32_t>(b)); }))
        return false;
    if (!r.tag(cPartTag))
        return false;
    std::vector<StreamInstruction> code;
    if (!r.records(instructions, cInstructionSize,
                   [&](const unsigned char* b) {
                       code.push_back(StreamInstruction{load<std::int32_t>(b), b[4], b[5], b[6], b[7]});
                   }))
        return false;
    if (!r.tag(cPartTag))
        return false;
    for (std::int32_t i = 0; i < functions; ++i)
    {
        // The new entry stays null until the nested prototype is complete. If that fails, the
        // enclosing one is dropped with it.
        if (!readProto(r, depth + 1, p->mFunctions.emplace_back()))
            return false;
    }
    std::uint8_t generator = 0;
    std::uint8_t varParams = 0;
    if (!r.u32(p->mStackSize) || !r.u8(generator) || !r.u8(varParams))
        return false;
    p->mGenerator = generator != 0;
    p->mVarParams = varParams != 0;

    // The code in the interpreter's form; debug information follows it. What lies outside the code is
    // refused here, everything else by the prototype's validation.
    std::vector<std::uint32_t> map;
    // From here on map leads from positions in the stream's code to positions in the decoded
    // instructions.
    if (!decodeStreamCode(code, p->mInstructions, map))
        return r.invalid();
    for (std::size_t i = 0; i < spans.size(); ++i)
    {
        // Added in 64 bits: an end of 0xFFFFFFFF would wrap to 0 in 32 bits and pass the check
        // below.
        const std::uint64_t endAfter = std::uint64_t{spans[i].mEnd} + 1;
        if (spans[i].mStart > code.size() || endAfter > code.size())
            return r.invalid();
        p->mLocalVarInfos[i].mStartPc = map[spans[i].mStart];
        // The end may equal code.size(), one past the last instruction, so this relies on map
        // having one entry more than the code.
        p->mLocalVarInfos[i].mEndPc = map[static_cast<std::size_t>(endAfter)];
    }
    for (LineInfo& line : p->mLineInfos)
    {
        // Unlike a variable's end, a line has to start at an actual instruction, so code.size()
        // itself is refused.
        if (line.mPc >= code.size())
            return r.invalid();
        line.mPc = map[line.mPc];
    }
    // The default values are kept as the closure's last free variables.
    for (std::size_t i = 0; i < defaultRegisters.size(); ++i)
    {
        // At least one parameter must have no default. This also keeps the subtraction below from
        // wrapping.
        if (defaultRegisters[i] < 0 || defaultRegisters.size() >= p->mParameters.size())
            return r.invalid();
        // Defaults belong to the trailing parameters: with four parameters and two defaults, i = 0
        // gives index 2 and i = 1 gives index 3.
        const std::size_t parameter = p->mParameters.size() - defaultRegisters.size() + i;
        // Added after the ordinary free variables, which restores the layout that writeProto()
        // split in two.
        p->mOuterValues.push_back(OuterVar{p->mParameters[parameter], OuterKind::Local,
                                           static_cast<std::uint32_t>(defaultRegisters[i])});
    }
    p->mDefaultParams = static_cast<std::uint32_t>(defaultRegisters.size());
    out = std::move(p);
    return true;
}

} // namespace

void setByteSwap(bool swap) noexcept
{
    // Relaxed order is enough, as the switch announces no other data.
    gByteSwap.store(swap, std::memory_order_relaxed);
}

bool byteSwap() noexcept
{
    return gByteSwap.load(std::memory_order_relaxed);
}

namespace
{

// Whether the reader would take the function back: the counts, texts and nesting it accepts.
bool readable(const FuncProto& p, int depth)
{
    const auto fits = [](std::size_t count) { return count <= static_cast<std::size_t>(cMaxCount); };
    const auto shortText = [](const std::string& text) { return text.size() <= cMaxStringLength; };
    if (depth > cMaxNesting || !fits(p.mLiterals.size()) || !fits(p.mParameters.size()) ||
        !fits(p.mOuterValues.size()) || !fits(p.mLocalVarInfos.size()) || !fits(p.mLineInfos.size()) ||
        !fits(p.mInstructions.size()) || !fits(p.mFunctions.size()) || !shortText(p.mSourceName) ||
        !shortText(p.mName))
        return false;
    for (const Literal& literal : p.mLiterals)
    {
        if (!shortText(literal.mText))
            return false;
    }
    for (const std::shared_ptr<FuncProto>& f : p.mFunctions)
    {
        if (!readable(*f, depth + 1))
            return false;
    }
    return true;
}

} // namespace

bool writeClosureStream(const FuncProto& proto, SQWRITEFUNC write, SQUserPointer user, std::string& error)
{
    // A stream the reader would refuse for its sizes is not written. (What the compiler makes always
    // passes the reader's checks of the code itself.)
    if (!readable(proto, 0))
    {
        error = "the closure is too large for a closure stream";
        return false;
    }
    Writer w(byteSwap());
    w.u16(cStreamTag);
    w.u32(cHeadTag);
    w.u32(sizeof(SQChar));
    // Nothing has reached the write function yet, so a failure to encode leaves the caller's
    // output untouched.
    if (!writeProto(w, proto, error))
        return false;
    w.u32(cTailTag);
    const std::vector<unsigned char>& bytes = w.bytes();
    const SQInteger size = static_cast<SQInteger>(bytes.size());
    // The cast is needed because the write function takes a non-const pointer.
    if (write(user, const_cast<unsigned char*>(bytes.data()), size) != size)
    {
        error = "io error";
        return false;
    }
    return true;
}

std::shared_ptr<FuncProto> readClosureStream(SQREADFUNC read, SQUserPointer user, std::string& error)
{
    Reader r(read, user);
    std::uint16_t streamTag = 0;
    std::shared_ptr<FuncProto> proto;
    // The character size is checked as if it were a tag: a stream written with characters of
    // another width is refused before any text is read.
    const bool ok = r.u16(streamTag) && (streamTag == cStreamTag || r.invalid()) && r.tag(cHeadTag) &&
                    r.tag(sizeof(SQChar)) && readProto(r, 0, proto) && r.tag(cTailTag);
    std::string why;
    // validate() is reached only when ok is true, as proto may still be null otherwise. Its reason
    // is dropped: callers see "invalid stream" for any refused prototype.
    if (!ok || !proto->validate(why))
    {
        error = ok ? "invalid stream" : r.error();
        return nullptr;
    }
    return proto;
}

SQInteger readByteSource(SQUserPointer source, SQUserPointer dest, SQInteger size)
{
    auto* s = static_cast<ByteSource*>(source);
    // The position never passes the size, so the subtraction cannot wrap. With 10 bytes and the
    // position at 7, a request for 8 gives 3; a negative request counts as 0.
    const std::size_t n = std::min(static_cast<std::size_t>(size < 0 ? 0 : size), s->mSize - s->mPosition);
    if (n != 0)
        std::memcpy(dest, static_cast<const unsigned char*>(s->mData) + s->mPosition, n);
    s->mPosition += n;
    return static_cast<SQInteger>(n);
}

SQInteger appendToString(SQUserPointer text, SQUserPointer data, SQInteger size)
{
    // The size must not be negative, since it would become a huge unsigned length. Returning it
    // unchanged tells the writer that all was taken.
    static_cast<std::string*>(text)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    return size;
}

} // namespace Sq
