/*
 * Manages a stamp's owned user text and prints its fields. The constructors and the assignment
 * hand their text to fSetUserString, which builds a string object in global heap storage and
 * releases the previous one through fFreeDynamicContext, as the destructor does. One template
 * writes the report lines; fLog and fToString differ only in the sink they pass to it.
 */
#include "engine/base/alloc/tAllocStamp.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/alloc/tHeap.hpp"

#include <cstdio>
#include <new>

namespace Ekr
{
// Copied from the default stamp, which has no user text, so a thread's first use asks the heap for
// nothing.
thread_local tAllocStamp tAllocStamp::gCurrent = tAllocStamp::fNoContext();

tAllocStamp::tAllocStamp(const char* type, const char* file, u32 line, const char* context, u32 size,
                         const char* userText) noexcept
    : mType(type), mFile(file), mLine(line), mContext(context), mSize(size)
{
    fSetUserString(userText);
}

tAllocStamp::tAllocStamp(const tAllocStamp& other) noexcept
    : mType(other.mType), mFile(other.mFile), mLine(other.mLine), mContext(other.mContext), mSize(other.mSize)
{
    // A text the other stamp only borrows becomes an owned copy here, so this stamp may outlive
    // it.
    fSetUserString(other.fUserText());
}

tAllocStamp& tAllocStamp::operator=(const tAllocStamp& other) noexcept
{
    if (this != &other)
    {
        mType = other.mType;
        mFile = other.mFile;
        mLine = other.mLine;
        mContext = other.mContext;
        mSize = other.mSize;
        fSetUserString(other.fUserText());
    }
    return *this;
}

tAllocStamp::~tAllocStamp()
{
    fFreeDynamicContext();
}

void tAllocStamp::fFreeDynamicContext() noexcept
{
    if (mUserString != nullptr)
    {
        using std::string;
        // The string was built by placement new, so its destructor must run by hand before the
        // block goes back.
        mUserString->~string();
        tHeap::fInstance()->fFree(mUserString);
        mUserString = nullptr;
    }
}

void tAllocStamp::fSetUserString(const char* text) noexcept
{
    // The copy is made before the old text goes: the text may be this stamp's own.
    std::string* copy = nullptr;
    if (text != nullptr)
    {
        // The request passes the constant default stamp; building one with a user text here would
        // call this method again.
        if (void* storage = tHeap::fInstance()->fAlloc(sizeof(std::string), fNoContext()))
        {
            try
            {
                copy = new (storage) std::string(text);
            }
            catch (const std::bad_alloc&)
            {
                // A long text can make the string's constructor throw. The storage is returned and
                // copy stays null, so the stamp ends up without a user text.
                tHeap::fInstance()->fFree(storage);
            }
        }
    }
    fFreeDynamicContext();
    // Cleared because fUserText falls back to the borrowed pointer whenever there is no owned
    // string.
    mBorrowedUserText = nullptr;
    mUserString = copy;
}

// Calls the sink once per line with a printf format and its arguments. The size is always written;
// a null text or cNoLine leaves its line out.
template <typename tSink>
void tAllocStamp::fWriteLines(const char* indent, tSink&& sink) const
{
    sink("%sSize: %u bytes (%.2f mb)\n", indent, mSize, static_cast<f64>(fBytesToMB(mSize)));
    if (mFile != nullptr)
    {
        sink("%sFile: %s\n", indent, mFile);
    }
    if (mLine != cNoLine)
    {
        sink("%sLine: %u\n", indent, mLine);
    }
    if (mType != nullptr)
    {
        sink("%sType: %s\n", indent, mType);
    }
    if (mContext != nullptr)
    {
        sink("%sContext: %s\n", indent, mContext);
    }
    if (const char* user = fUserText())
    {
        sink("%sUserString: %s\n", indent, user);
    }
}

void tAllocStamp::fLog(s32 group, const char* indent) const noexcept
{
    fWriteLines(indent,
                [group](const char* format, auto... arguments) { fLogRaw(group, format, arguments...); });
}

std::string tAllocStamp::fToString(const char* indent) const
{
    std::string text;
    fWriteLines(indent,
                [&text](const char* format, auto... arguments)
                {
                    // With a null buffer snprintf only measures: "Line: 12\n" gives 9. The second
                    // call writes those 9 characters, and its null lands on the string's own
                    // terminator.
                    const int length = std::snprintf(nullptr, 0, format, arguments...);
                    const std::size_t end = text.size();
                    text.resize(end + static_cast<std::size_t>(length));
                    std::snprintf(text.data() + end, static_cast<std::size_t>(length) + 1, format,
                                  arguments...);
                });
    return text;
}
} // namespace Ekr
