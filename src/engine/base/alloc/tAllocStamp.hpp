#pragma once

// What an allocation is for and which code made it. Every heap call carries one; stamps
// exist only to be printed when something goes wrong, and no heap keeps one beyond the call.

#include "engine/base/core/Types.hpp"

#include <string>

namespace Ekr
{
class tAllocStamp
{
public:
    static constexpr u32 cNoLine = 0xFFFFFFFF;

    // The five plain fields point at constant texts that the stamp does not own; a user text
    // built at run time (the name of a resource being loaded, say) is copied.
    tAllocStamp(const char* type, const char* file, u32 line, const char* context, u32 size,
                const char* userText = nullptr) noexcept;
    // The same with a user text the stamp only points at, for a stamp that lives no longer
    // than its text (one heap call for a resource, whose path outlives it): no copy is made.
    // Copies of the stamp copy the text.
    struct tBorrowedText
    {
        const char* mText;
    };
    constexpr tAllocStamp(const char* type, const char* file, u32 line, const char* context, u32 size,
                          tBorrowedText userText) noexcept
        : mType(type), mFile(file), mLine(line), mContext(context), mSize(size),
          mBorrowedUserText(userText.mText)
    {
    }
    tAllocStamp(const tAllocStamp& other) noexcept;
    tAllocStamp& operator=(const tAllocStamp& other) noexcept;
    ~tAllocStamp();

    // The stamp of nearly every allocation that does not build its own: a constant, so that a
    // heap call that passes it costs no call and no check of a first use.
    static const tAllocStamp& fNoContext() noexcept;

    // Graphics and resource code point this at their own stamp around an allocation; no heap
    // reads it. One per thread, since resources load on several threads at once.
    static thread_local tAllocStamp gCurrent;

    // Replaces the user text (null leaves none). When the copy cannot be allocated the stamp
    // simply has no user text.
    void fSetUserString(const char* text) noexcept;

    // The report lines, each preceded by the indent: through the raw log print, or as text.
    void fLog(s32 group, const char* indent) const noexcept;
    std::string fToString(const char* indent) const;

    const char* mType;
    const char* mFile;
    u32 mLine;
    const char* mContext;
    u32 mSize;
    std::string* mUserString = nullptr;

    // The user text, copied or pointed at; null when there is none.
    const char* fUserText() const noexcept
    {
        return mUserString != nullptr ? mUserString->c_str() : mBorrowedUserText;
    }

private:
    void fFreeDynamicContext() noexcept;

    const char* mBorrowedUserText = nullptr;
    template <typename tSink>
    void fWriteLines(const char* indent, tSink&& sink) const;
};

namespace AllocStampDetail
{
// The stamp of fNoContext, built at compile time and never destroyed: code that runs during exit
// still passes it.
struct tNoContextStamp
{
    constexpr tNoContextStamp() noexcept
        : mStamp("INVALID TYPE", "src/engine/base/tAllocStamp.cpp", 48, "No Context", 0u,
                 tAllocStamp::tBorrowedText{nullptr})
    {
    }
    ~tNoContextStamp() {}
    union
    {
        tAllocStamp mStamp;
    };
};
inline constinit const tNoContextStamp gNoContext;
} // namespace AllocStampDetail

inline const tAllocStamp& tAllocStamp::fNoContext() noexcept
{
    return AllocStampDetail::gNoContext.mStamp;
}

// Points `tAllocStamp::gCurrent` at a stamp for a scope, and back at the default stamp when the
// scope ends.
class tScopedAllocStamp
{
public:
    explicit tScopedAllocStamp(const tAllocStamp& stamp) noexcept { tAllocStamp::gCurrent = stamp; }
    ~tScopedAllocStamp() { tAllocStamp::gCurrent = tAllocStamp::fNoContext(); }
    tScopedAllocStamp(const tScopedAllocStamp&) = delete;
    tScopedAllocStamp& operator=(const tScopedAllocStamp&) = delete;
};
} // namespace Ekr
