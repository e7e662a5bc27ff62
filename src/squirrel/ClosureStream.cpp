#include "squirrel/ClosureStream.hpp"

#include "squirrel/Compiler.hpp"
#include "squirrel/FuncProto.hpp"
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

constexpr std::uint16_t cStreamTag = 0xFAFA;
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
constexpr std::size_t cInstructionSize = 8;
constexpr std::size_t cLineInfoSize = 8;

std::atomic<bool> gByteSwap{false};

class Writer
{
public:
    explicit Writer(bool swap) : mSwap(swap) {}

    void u8(std::uint8_t v) { mBytes.push_back(v); }
    void u16(std::uint16_t v) { put(mSwap ? __builtin_bswap16(v) : v); }
    void u32(std::uint32_t v) { put(mSwap ? __builtin_bswap32(v) : v); }
    void s32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void string(const std::string& text)
    {
        u32(static_cast<std::uint32_t>(OT_STRING));
        u32(static_cast<std::uint32_t>(text.size()));
        append(text.data(), text.size());
    }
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
        mBytes.resize(at + size);
        if (size != 0)
            std::memcpy(mBytes.data() + at, data, size);
    }

    std::vector<unsigned char> mBytes;
    bool mSwap;
};

void writeProto(Writer& w, const FuncProto& p)
{
    w.u32(cPartTag);
    w.string(p.mSourceName);
    w.nameOrNull(p.mName);
    w.u32(cPartTag);
    w.count(p.mLiterals.size());
    w.count(p.mParameters.size());
    w.count(p.mOuterValues.size());
    w.count(p.mLocalVarInfos.size());
    w.count(p.mLineInfos.size());
    w.count(p.mInstructions.size());
    w.count(p.mFunctions.size());
    w.u32(cPartTag);
    for (const std::string& literal : p.mLiterals)
        w.string(literal);
    w.u32(cPartTag);
    for (const std::string& parameter : p.mParameters)
        w.string(parameter);
    w.u32(cPartTag);
    for (const OuterVar& o : p.mOuterValues)
    {
        switch (o.mKind)
        {
            case OuterKind::Local:
                w.u32(cOuterLocal);
                w.integer(o.mIndex);
                break;
            case OuterKind::Symbol:
                w.u32(cOuterSymbol);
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
    for (const LocalVarInfo& l : p.mLocalVarInfos)
    {
        w.string(l.mName);
        w.u32(l.mRegister);
        w.u32(l.mStartPc);
        w.u32(l.mEndPc);
    }
    w.u32(cPartTag);
    for (const LineInfo& l : p.mLineInfos)
    {
        w.s32(l.mLine);
        w.u32(l.mPc);
    }
    w.u32(cPartTag);
    for (const Instruction& ins : p.mInstructions)
    {
        w.s32(ins.d);
        w.u8(static_cast<std::uint8_t>(ins.op));
        w.u8(ins.a);
        w.u8(ins.b);
        w.u8(ins.c);
    }
    w.u32(cPartTag);
    for (const std::shared_ptr<FuncProto>& f : p.mFunctions)
        writeProto(w, *f);
    w.u32(p.mStackSize);
    w.u32(p.mGenerator ? 1 : 0);
    w.u32(p.mVarParams ? 1 : 0);
    w.u32(p.mDefaultParams);
}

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
        return u32(t) && (t == expected || invalid());
    }
    bool flag(bool& v)
    {
        std::uint32_t f = 0;
        if (!u32(f))
            return false;
        if (f > 1)
            return invalid();
        v = f != 0;
        return true;
    }
    bool count(std::int32_t& n) { return s32(n) && ((n >= 0 && n <= cMaxCount) || invalid()); }

    // A string object; null is taken when allowed, as the empty string.
    bool string(std::string& text, bool nullAllowed = false)
    {
        std::uint32_t type = 0;
        if (!u32(type))
            return false;
        if (type == static_cast<std::uint32_t>(OT_NULL) && nullAllowed)
        {
            text.clear();
            return true;
        }
        if (type != static_cast<std::uint32_t>(OT_STRING))
            return invalid();
        std::uint32_t length = 0;
        if (!u32(length))
            return false;
        if (length > cMaxStringLength)
            return invalid();
        // In chunks, so that a length the stream does not hold costs no more than the stream.
        text.clear();
        while (text.size() < length)
        {
            const std::size_t at = text.size();
            const std::size_t n = std::min<std::size_t>(cChunk, length - at);
            text.resize(at + n);
            if (!bytes(text.data() + at, n))
                return false;
        }
        return true;
    }
    bool integer(std::uint32_t& v)
    {
        std::uint32_t type = 0;
        if (!u32(type))
            return false;
        return type == static_cast<std::uint32_t>(OT_INTEGER) ? u32(v) : invalid();
    }

    // count records of size bytes each, read in chunks and handed one by one to decode.
    template <typename Decode>
    bool records(std::int32_t count, std::size_t size, Decode decode)
    {
        std::vector<unsigned char> chunk;
        std::size_t left = static_cast<std::size_t>(count);
        while (left > 0)
        {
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

template <typename T>
T load(const unsigned char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

bool readProto(Reader& r, int depth, std::shared_ptr<FuncProto>& out)
{
    if (depth > cMaxNesting)
        return r.invalid();
    auto p = std::make_shared<FuncProto>();
    std::int32_t literals = 0, parameters = 0, outers = 0, locals = 0, lines = 0, instructions = 0,
                 functions = 0;
    if (!r.tag(cPartTag) || !r.string(p->mSourceName) || !r.string(p->mName, true) || !r.tag(cPartTag) ||
        !r.count(literals) || !r.count(parameters) || !r.count(outers) || !r.count(locals) ||
        !r.count(lines) || !r.count(instructions) || !r.count(functions) || !r.tag(cPartTag))
        return false;

    // Entries are added as they are read, never reserved by the counts, so memory follows the stream.
    for (std::int32_t i = 0; i < literals; ++i)
    {
        if (!r.string(p->mLiterals.emplace_back()))
            return false;
    }
    if (!r.tag(cPartTag))
        return false;
    for (std::int32_t i = 0; i < parameters; ++i)
    {
        if (!r.string(p->mParameters.emplace_back()))
            return false;
    }
    if (!r.tag(cPartTag))
        return false;
    for (std::int32_t i = 0; i < outers; ++i)
    {
        OuterVar o{};
        std::uint32_t kind = 0;
        std::string symbol;
        if (!r.u32(kind))
            return false;
        switch (kind)
        {
            case cOuterLocal:
                o.mKind = OuterKind::Local;
                if (!r.integer(o.mIndex))
                    return false;
                break;
            case cOuterOuter:
                o.mKind = OuterKind::Outer;
                if (!r.integer(o.mIndex))
                    return false;
                break;
            case cOuterSymbol:
                o.mKind = OuterKind::Symbol;
                if (!r.string(symbol))
                    return false;
                break;
            default:
                return r.invalid();
        }
        if (!r.string(o.mName))
            return false;
        if (o.mKind == OuterKind::Symbol && symbol != o.mName)
            return r.invalid();
        p->mOuterValues.push_back(std::move(o));
    }
    if (!r.tag(cPartTag))
        return false;
    for (std::int32_t i = 0; i < locals; ++i)
    {
        LocalVarInfo& l = p->mLocalVarInfos.emplace_back();
        if (!r.string(l.mName) || !r.u32(l.mRegister) || !r.u32(l.mStartPc) || !r.u32(l.mEndPc))
            return false;
    }
    if (!r.tag(cPartTag))
        return false;
    if (!r.records(lines, cLineInfoSize,
                   [&](const unsigned char* b) {
                       p->mLineInfos.push_back(LineInfo{load<std::int32_t>(b), load<std::uint32_t>(b + 4)});
                   }))
        return false;
    if (!r.tag(cPartTag))
        return false;
    if (!r.records(instructions, cInstructionSize,
                   [&](const unsigned char* b)
                   {
                       // The opcode byte is checked with the other operands when the prototype is validated.
                       p->mInstructions.push_back(
                           Instruction{static_cast<Op>(b[4]), b[5], b[6], b[7], load<std::int32_t>(b)});
                   }))
        return false;
    if (!r.tag(cPartTag))
        return false;
    for (std::int32_t i = 0; i < functions; ++i)
    {
        if (!readProto(r, depth + 1, p->mFunctions.emplace_back()))
            return false;
    }
    if (!r.u32(p->mStackSize) || !r.flag(p->mGenerator) || !r.flag(p->mVarParams) ||
        !r.u32(p->mDefaultParams))
        return false;
    out = std::move(p);
    return true;
}

} // namespace

void setByteSwap(bool swap) noexcept
{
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
    for (const std::string& text : p.mLiterals)
    {
        if (!shortText(text))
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
    w.u32(sizeof(SQInteger));
    w.u32(sizeof(SQFloat));
    writeProto(w, proto);
    w.u32(cTailTag);
    const std::vector<unsigned char>& bytes = w.bytes();
    const SQInteger size = static_cast<SQInteger>(bytes.size());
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
    const bool ok = r.u16(streamTag) && (streamTag == cStreamTag || r.invalid()) && r.tag(cHeadTag) &&
                    r.tag(sizeof(SQChar)) && r.tag(sizeof(SQInteger)) && r.tag(sizeof(SQFloat)) &&
                    readProto(r, 0, proto) && r.tag(cTailTag);
    std::string why;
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
    const std::size_t n = std::min(static_cast<std::size_t>(size < 0 ? 0 : size), s->mSize - s->mPosition);
    if (n != 0)
        std::memcpy(dest, static_cast<const unsigned char*>(s->mData) + s->mPosition, n);
    s->mPosition += n;
    return static_cast<SQInteger>(n);
}

SQInteger appendToString(SQUserPointer text, SQUserPointer data, SQInteger size)
{
    static_cast<std::string*>(text)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    return size;
}

} // namespace Sq
