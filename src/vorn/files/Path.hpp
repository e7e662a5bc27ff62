#pragma once

// A path as the file manager takes it: an optional device prefix ("disk:") and folders separated by
// "\" or "/". It owns its text (a library string); one thread uses a path at a time.

#include "vorn/text/String.hpp"

namespace Vorn
{
// A path as the file manager takes it: an optional device prefix ("disk:") and folders separated
// by "\" or "/".
class Path
{
public:
    Path() noexcept = default;
    explicit Path(const String& text) noexcept : mText(text) {}
    explicit Path(const char* text) noexcept : mText(text) {}
    Path& operator=(const String& text) noexcept
    {
        mText = text;
        return *this;
    }

    const char* CStr() const noexcept { return mText.CStr(); }
    const String& GetText() const noexcept { return mText; }

private:
    String mText;
};
} // namespace Vorn
