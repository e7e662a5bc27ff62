#pragma once

// The paths a run of loads met, each with the interned id it gave: a path that file after file
// names again (a package's shared textures, its folder's scripts) takes one more reference to
// the id the first gave, without normalising it again or taking the path table's lock. The
// memo holds one reference of its own on each id it keeps, so an id it hands out is always
// live; `fClear` lets them go. It is bounded (slots and text bytes): once full it remembers
// nothing more and the paths it lacks are interned as before.
//
// A memo is used on one thread at a time, the one that opens a `tScope` on it: the loads on
// that thread find it through `fActive`, loads on other threads (the file reader's) never do.

#include "engine/base/core/Types.hpp"

#include <string_view>

namespace Ekr
{
class tInternMemo
{
public:
    static constexpr u32 cSlotCount = 256;
    static constexpr u32 cMaxEntries = 192;
    static constexpr u32 cTextBytes = 8192;

    tInternMemo() noexcept = default;
    ~tInternMemo() { fClear(); }
    tInternMemo(const tInternMemo&) = delete;
    tInternMemo& operator=(const tInternMemo&) = delete;

    // The id of the path as `tFilePathPtr::fInternId` gives it, with one more reference the
    // caller owns; null when no memory was left for it.
    u32 fInternPath(std::string_view text) noexcept;
    // Lets every kept id go.
    void fClear() noexcept;
    u32 fCount() const noexcept { return mCount; }

    // The memo of the scope open on this thread; null when there is none.
    static tInternMemo* fActive() noexcept;

    class tScope
    {
    public:
        explicit tScope(tInternMemo& memo) noexcept;
        ~tScope();
        tScope(const tScope&) = delete;
        tScope& operator=(const tScope&) = delete;

    private:
        tInternMemo* mOuter;
    };

private:
    struct tSlot
    {
        u32 mHash;
        // 0: an empty slot.
        u32 mId;
        u32 mTextAt;
        u32 mLength;
    };

    tSlot mSlots[cSlotCount] = {};
    char mText[cTextBytes];
    u32 mTextUsed = 0;
    u32 mCount = 0;
};
} // namespace Ekr
