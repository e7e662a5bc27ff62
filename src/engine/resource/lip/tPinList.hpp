#pragma once

// The interned strings and paths an image holds: one reference per string or path field of
// the image, taken when the loader interns the field and released together when the image is
// unloaded or its load fails. The fields themselves hold only the ids. The first few ids of
// each kind lie in the list itself (files hold a few texts each), the rest in a block.

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/text/tStringPtr.hpp"

namespace Ekr
{
class tPinList
{
public:
    tPinList() noexcept = default;
    ~tPinList() { fReleaseAll(); }
    tPinList(const tPinList&) = delete;
    tPinList& operator=(const tPinList&) = delete;

    // Takes over the handle's reference and gives the id to store in the field; false (the
    // reference released) when the list cannot grow.
    bool fPin(tStringPtr&& handle, u32& id) noexcept;
    bool fPin(tFilePathPtr&& handle, u32& id) noexcept;
    // The same for an id whose reference the caller owns (null pins nothing that needs a
    // release); false (the reference released) when the list cannot grow.
    bool fPinStringId(u32 id) noexcept { return fPinId(mStrings, id, fStringInternTable()); }
    bool fPinPathId(u32 id) noexcept { return fPinId(mPaths, id, fPathInternTable()); }

    void fReleaseAll() noexcept;
    // Takes over every pin of `other`, which ends empty; false (nothing moved) when this list
    // cannot grow.
    bool fTakeOver(tPinList& other) noexcept;
    u32 fCount() const noexcept { return mStrings.fCount() + mPaths.fCount(); }

    // The ids of one kind: the first ones in place, the rest in a block.
    struct tIds
    {
        static constexpr u32 cInPlace = 4;

        u32 fCount() const noexcept { return mInPlaceCount + mMore.fCount(); }
        // Room for `count` more ids; false when the block cannot grow.
        bool fMakeRoom(u32 count) noexcept
        {
            return mInPlaceCount + mMore.fCount() + count <= cInPlace || fMakeRoomInBlock(count);
        }
        bool fMakeRoomInBlock(u32 count) noexcept;
        // Appends an id for which there is room.
        void fAppend(u32 id) noexcept
        {
            if (mInPlaceCount < cInPlace && mMore.fCount() == 0)
            {
                mInPlace[mInPlaceCount++] = id;
            }
            else
            {
                mMore.fPushBack(id);
            }
        }
        template <typename tVisit>
        void fForEach(tVisit&& visit) const noexcept
        {
            for (u32 i = 0; i < mInPlaceCount; ++i)
            {
                visit(mInPlace[i]);
            }
            for (const u32 id : mMore)
            {
                visit(id);
            }
        }
        void fClear() noexcept;

        u32 mInPlace[cInPlace];
        u32 mInPlaceCount = 0;
        tGrowableArray<u32> mMore;
    };

private:
    static bool fPinId(tIds& list, u32 id, tInternTable& table) noexcept
    {
        if (!list.fMakeRoom(1))
        {
            table.fRelease(id);
            return false;
        }
        list.fAppend(id);
        return true;
    }

    tIds mStrings;
    tIds mPaths;
};
} // namespace Ekr
