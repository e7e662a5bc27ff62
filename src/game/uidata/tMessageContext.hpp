#pragma once

// What a message shown to the player fills in: up to four texts, two icons and two numbers.
// Gameplay code fills one on the stack, hands it with the message's id to the in-game root's
// on-screen message call and lets it go; the movies read it through "stringCount",
// "stringAt", "iconCount", "iconAt", "valueCount" and "valueAt". A slot below its count is
// filled. An add past a list's capacity is refused (false) and writes nothing.

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"

namespace Gav
{
class tMessageContext
{
public:
    static constexpr const char* cDataStoreName = "class Gav::tMessageContext";
    static constexpr Ekr::u32 cMaxStrings = 4;
    static constexpr Ekr::u32 cMaxIcons = 2;
    static constexpr Ekr::u32 cMaxValues = 2;

    tMessageContext() = default;
    // Icons first, then strings.
    ~tMessageContext()
    {
        fReleaseIcons();
        fReleaseStrings();
    }
    tMessageContext(const tMessageContext&) = delete;
    tMessageContext& operator=(const tMessageContext&) = delete;

    bool fAddString(const Ekr::tLocalizedString& text);
    bool fAddIcon(const Ekr::tFilePathPtr& path);
    bool fAddValue(Ekr::s32 value);

    Ekr::u32 fStringCount() const noexcept { return mStringCount; }
    Ekr::u32 fIconCount() const noexcept { return mIconCount; }
    Ekr::u32 fValueCount() const noexcept { return mValueCount; }
    // Empty (or 0) at or past the count.
    Ekr::tLocalizedString fStringAt(Ekr::u32 index) const;
    Ekr::tFilePathPtr fIconAt(Ekr::u32 index) const;
    Ekr::s32 fValueAt(Ekr::u32 index) const noexcept { return index < mValueCount ? mValues[index] : 0; }

    // Each slot emptied, last first, and its count back to 0.
    void fReleaseIcons();
    void fReleaseStrings();

    // The UI class.
    static void fExportFuiInterface();

private:
    Ekr::tLocalizedString mStrings[cMaxStrings];
    Ekr::u32 mStringCount = 0;
    Ekr::tFilePathPtr mIcons[cMaxIcons];
    Ekr::u32 mIconCount = 0;
    Ekr::s32 mValues[cMaxValues] = {};
    Ekr::u32 mValueCount = 0;
};
} // namespace Gav
