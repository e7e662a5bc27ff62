#pragma once

// Small text tables: texts with a flag and their length, kept in a map the table owns, and a text
// of up to 63 characters held inline. Not locked: one thread at a time uses each.

#include "vorn/containers/Map.hpp"
#include "vorn/text/String.hpp"

namespace Vorn
{
// Texts with a flag and their length, keyed by the text.
class TextTable
{
public:
    struct Entry
    {
        U32 flag = 0;
        U32 length = 0;
    };

    // Stores the flag and the text's length under the text, making the entry when needed; an empty
    // text is not added and answers 0. Answers the length stored (0 also when memory ran out).
    U32 Add(const String& text, U32 flag) noexcept
    {
        if (text.IsEmpty())
            return 0;
        Entry* entry = mEntries.FindOrInsert(text);
        if (!entry)
            return 0;
        entry->flag = flag;
        entry->length = text.Length();
        return entry->length;
    }

    const Entry* Find(const String& text) const noexcept
    {
        auto found = mEntries.Find(text);
        return found == mEntries.End() ? nullptr : &found->second;
    }
    U32 Count() const noexcept { return mEntries.Count(); }

private:
    Map<String, Entry> mEntries;
};

// A text of up to 63 characters held inline, always terminated; longer texts are cut.
class FixedString64
{
public:
    static constexpr U32 CAPACITY = 64;

    FixedString64() noexcept { mText[0] = 0; }
    explicit FixedString64(const char* text) noexcept { Assign(text); }

    void Assign(const char* text) noexcept
    {
        U32 i = 0;
        for (; text && text[i] && i + 1 < CAPACITY; ++i)
            mText[i] = text[i];
        mText[i] = 0;
    }
    const char* CStr() const noexcept { return mText; }

private:
    char mText[CAPACITY];
};
} // namespace Vorn
