#pragma once

// The counted four-byte handle of one kind of interned text: it holds the id of an entry of
// its kind's table and one reference to it. Equal texts give equal ids, so comparing and
// hashing handles never touches the text. `tStringPtr` and `tFilePathPtr` are the kinds.

#include "engine/base/containers/KeyHash.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/text/tInternTable.hpp"

#include <string_view>
#include <utility>

namespace Ekr
{
template <tInternTable& (*tTable)()>
class tInternHandle
{
public:
    tInternHandle() noexcept = default;
    tInternHandle(const tInternHandle& other) noexcept : mId(other.mId) { tTable().fAddRef(mId); }
    tInternHandle(tInternHandle&& other) noexcept : mId(std::exchange(other.mId, tInternTable::cNullId)) {}
    ~tInternHandle()
    {
        // Moved-from and detached handles are null: they need no call into the table.
        if (mId != tInternTable::cNullId)
        {
            tTable().fRelease(mId);
        }
    }

    tInternHandle& operator=(const tInternHandle& other) noexcept
    {
        if (mId != other.mId)
        {
            tTable().fAddRef(other.mId);
            tTable().fRelease(std::exchange(mId, other.mId));
        }
        return *this;
    }
    tInternHandle& operator=(tInternHandle&& other) noexcept
    {
        if (this != &other)
        {
            tTable().fRelease(std::exchange(mId, std::exchange(other.mId, tInternTable::cNullId)));
        }
        return *this;
    }

    // The text; "" for the null handle. It stays valid while the handle holds it.
    const char* fCStr() const noexcept { return tTable().fText(mId); }
    std::string_view fView() const noexcept { return tTable().fView(mId); }
    u32 fLength() const noexcept { return tTable().fLength(mId); }
    bool fNull() const noexcept { return mId == tInternTable::cNullId; }
    // Null, or the empty text.
    bool fEmpty() const noexcept { return mId == tInternTable::cNullId || fLength() == 0; }

    bool operator==(const tInternHandle& other) const noexcept { return mId == other.mId; }

    // The id, as stored in records; the handle keeps its reference.
    u32 fId() const noexcept { return mId; }
    // Gives up the reference without releasing it and becomes null: the caller owns it.
    u32 fDetachId() noexcept { return std::exchange(mId, tInternTable::cNullId); }
    // Takes over a reference that the caller owns.
    static tInternHandle fAdoptId(u32 id) noexcept { return tInternHandle(id); }
    // A further reference to an id that is held elsewhere.
    static tInternHandle fShareId(u32 id) noexcept
    {
        tTable().fAddRef(id);
        return tInternHandle(id);
    }
    s32 fRefCount() const noexcept { return tTable().fRefCount(mId); }
    // The key mix of hash tables over handles.
    u32 fKeyHash() const noexcept { return fHashU32(mId, 0xFFFFFFFF); }

    static tInternTable& fInternTable() noexcept { return tTable(); }

protected:
    explicit tInternHandle(u32 id) noexcept : mId(id) {}

    // Makes the handle refer to the text, releasing what it held.
    void fAssignText(std::string_view text) noexcept
    {
        tTable().fRelease(std::exchange(mId, tTable().fIntern(text)));
    }

private:
    u32 mId = tInternTable::cNullId;
};
} // namespace Ekr
