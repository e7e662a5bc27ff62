#include "engine/base/json/tJsonObject.hpp"

#include "engine/base/text/StringUtil.hpp"
#include "engine/base/alloc/tAllocStamp.hpp"
#include "engine/base/alloc/tHeap.hpp"

#include <algorithm>
#include <cstdint>

namespace Ekr
{
// A slab: a header, then values back to back. Its count starts high while a read fills it
// and each deleted value takes one off; when the read moves on, it takes off the high start
// less the values it made, so the count then holds the values still alive and whoever brings
// it to zero gives the slab back. Making a value needs no atomic operation.
class tJsonValueSlab
{
public:
    static constexpr u32 cFillingBias = 1u << 30;

    static tJsonValueSlab* fCreate(u32 bytes) noexcept
    {
        void* block = tHeap::fInstance()->fAlloc(bytes, tAllocStamp::fNoContext());
        return block != nullptr ? ::new (block) tJsonValueSlab() : nullptr;
    }

    char* fBegin() noexcept { return reinterpret_cast<char*>(this) + sizeof(tJsonValueSlab); }

    void fRelease(u32 count) noexcept
    {
        if (mCount.fetch_sub(count, std::memory_order_acq_rel) == count)
        {
            this->~tJsonValueSlab();
            tHeap::fInstance()->fFree(this);
        }
    }

private:
    tJsonValueSlab() noexcept = default;

    alignas(16) std::atomic<u32> mCount{cFillingBias};
};

static_assert(sizeof(tJsonValueSlab) % 16 == 0);

namespace
{
// The member names of a document being destroyed, gathered by name and released in one step
// per name when the outermost container is gone: a name shared by many objects then costs one
// atomic operation instead of one per member. The same for the values' slabs: a document's
// values lie in few slabs, mostly in order, so runs of values of one slab go back together.
class tJsonNameReleases
{
public:
    tJsonNameReleases() noexcept = default;
    tJsonNameReleases(const tJsonNameReleases&) = delete;
    tJsonNameReleases& operator=(const tJsonNameReleases&) = delete;
    ~tJsonNameReleases()
    {
        for (tSlot& slot : mSlots)
        {
            fFlush(slot);
        }
        fFlushSlab();
    }

    void fAddSlabValue(tJsonValueSlab* slab) noexcept
    {
        if (slab != mSlab)
        {
            fFlushSlab();
            mSlab = slab;
        }
        ++mSlabValues;
    }

    void fAdd(u32 id) noexcept
    {
        tSlot& slot = mSlots[id % cSlotCount];
        if (slot.mId != id)
        {
            fFlush(slot);
            slot.mId = id;
        }
        ++slot.mCount;
    }

private:
    static constexpr u32 cSlotCount = 64;

    struct tSlot
    {
        u32 mId = 0;
        s32 mCount = 0;
    };

    static void fFlush(tSlot& slot) noexcept
    {
        tStringPtr::fInternTable().fRelease(slot.mId, slot.mCount);
        slot = tSlot();
    }

    void fFlushSlab() noexcept
    {
        if (mSlab != nullptr)
        {
            mSlab->fRelease(mSlabValues);
            mSlab = nullptr;
            mSlabValues = 0;
        }
    }

    tSlot mSlots[cSlotCount];
    tJsonValueSlab* mSlab = nullptr;
    u32 mSlabValues = 0;
};

// The releases of the container being destroyed on this thread, when one is.
thread_local tJsonNameReleases* tJsonReleasing = nullptr;

// Destroys the container's elements, gathering the names below it unless an outer container
// gathers them already.
template <typename tItems>
void fJsonDestroyItems(tItems& items) noexcept
{
    if (tJsonReleasing != nullptr || items.fCount() == 0)
    {
        items.fDeleteArray();
        return;
    }
    tJsonNameReleases releases;
    tJsonReleasing = &releases;
    items.fDeleteArray();
    tJsonReleasing = nullptr;
}
} // namespace

tJsonMember::~tJsonMember()
{
    if (tJsonReleasing != nullptr && !mName.fNull())
    {
        tJsonReleasing->fAdd(mName.fDetachId());
    }
}

tJsonArray::~tJsonArray()
{
    fJsonDestroyItems(*this);
}

tJsonObject::~tJsonObject()
{
    fJsonDestroyItems(mMembers);
}

void* tJsonValueSlabs::fAllocateInNewSlab(u32 size) noexcept
{
    tJsonValueSlab* slab = tJsonValueSlab::fCreate(mNextSlabBytes);
    if (slab == nullptr)
    {
        return nullptr;
    }
    fRetire();
    mSlab = slab;
    mNext = slab->fBegin();
    mEnd = reinterpret_cast<char*>(slab) + mNextSlabBytes;
    mNextSlabBytes = std::min(mNextSlabBytes * 2, cLargestSlabBytes);
    // The header keeps the first value of a slab aligned; the first slab has room for it.
    char* at = mNext;
    mNext = at + size;
    return at;
}

void tJsonValueSlabs::fRetire() noexcept
{
    if (mSlab != nullptr)
    {
        mSlab->fRelease(tJsonValueSlab::cFillingBias - mMade);
        mSlab = nullptr;
        mNext = nullptr;
        mEnd = nullptr;
        mMade = 0;
    }
}

void tJsonValue::operator delete(tJsonValue* value, std::destroying_delete_t) noexcept
{
    if (value == nullptr)
    {
        return;
    }
    tJsonValueSlab* slab = value->mSlab;
    value->~tJsonValue();
    if (slab != nullptr)
    {
        if (tJsonReleasing != nullptr)
        {
            tJsonReleasing->fAddSlabValue(slab);
        }
        else
        {
            slab->fRelease(1);
        }
    }
    else
    {
        tHeap::fInstance()->fFree(value);
    }
}

void* tJsonValue::fAllocate(u32 size) noexcept
{
    return tHeap::fInstance()->fAlloc(size, tAllocStamp::fNoContext());
}

tStringPtr tJsonObject::fIndexName(const tStringPtr& name) const
{
    if (mCaseSensitive != 0)
    {
        return name;
    }
    const std::string_view text = name.fView();
    if (std::none_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; }) && !name.fNull())
    {
        return name;
    }
    return tStringPtr(StringUtil::fToLower(text));
}

bool tJsonObject::fAdd(const tJsonMember& member)
{
    tJsonValuePtr value(member.mValue);
    if (member.mValue && !value)
    {
        return false;
    }
    const u32 count = mMembers.fCount();
    tJsonMember* added = mMembers.fPushBack(tJsonMember());
    if (added == nullptr)
    {
        return false;
    }
    added->mName = member.mName;
    added->mValue = std::move(value);
    if (mIndexByName)
    {
        mIndexByName->fInsert(fIndexName(added->mName), count);
    }
    return true;
}

bool tJsonObject::fAdd(tStringPtr name, tJsonValuePtr&& value)
{
    if (!value)
    {
        return false;
    }
    const u32 count = mMembers.fCount();
    tJsonMember* added = mMembers.fEmplaceBack(std::move(name), std::move(value));
    if (added == nullptr)
    {
        return false;
    }
    if (mIndexByName)
    {
        mIndexByName->fInsert(fIndexName(added->mName), count);
    }
    return true;
}

bool tJsonObject::fAdd(const tStringPtr& name, u32 value)
{
    return fAdd(name, tJsonValuePtr(tJsonValueOf<u32>::fCreate(value)));
}

bool tJsonObject::fAdd(const tStringPtr& name, f64 value)
{
    return fAdd(name, tJsonValuePtr(tJsonValueOf<f64>::fCreate(value)));
}

bool tJsonObject::fAdd(const tStringPtr& name, std::string_view value)
{
    return fAdd(name, tJsonValuePtr(tJsonValueOf<std::string>::fCreate(value)));
}

bool tJsonObject::fAdd(const tStringPtr& name, const tJsonArray& value)
{
    return fAdd(name, tJsonValuePtr(tJsonValueOf<tJsonArray>::fCreate(value)));
}

bool tJsonObject::fAdd(const tStringPtr& name, const tJsonObject& value)
{
    return fAdd(name, tJsonValuePtr(tJsonValueOf<tJsonObject>::fCreate(value)));
}

tHashTable<tStringPtr, u32>& tJsonObject::fIndex()
{
    if (!mIndexByName)
    {
        // Later members of one name win, as when the index grows with each member.
        mIndexByName.emplace(mMembers.fCount());
        for (u32 i = 0; i < mMembers.fCount(); ++i)
        {
            mIndexByName->fInsert(fIndexName(mMembers[i].mName), i);
        }
    }
    return *mIndexByName;
}

u32* tJsonObject::fFindIndex(const tStringPtr& name)
{
    return fIndex().fFind(fIndexName(name));
}

tJsonMember* tJsonObject::fFind(const tStringPtr& name)
{
    if (!mIndexByName && mCaseSensitive != 0 && mMembers.fCount() <= cSearchInPlace)
    {
        for (u32 i = mMembers.fCount(); i-- > 0;)
        {
            if (mMembers[i].mName == name)
            {
                return &mMembers[i];
            }
        }
        return nullptr;
    }
    const u32* index = fFindIndex(name);
    return index != nullptr ? &mMembers[*index] : nullptr;
}

u32 tJsonObject::fRemove(const tStringPtr& name)
{
    const tStringPtr key = fIndexName(name);
    tHashTable<tStringPtr, u32>& byName = fIndex();
    const u32* slot = byName.fFind(key);
    if (slot == nullptr)
    {
        return 0;
    }
    const u32 index = *slot;
    const u32 last = mMembers.fCount() - 1;
    mMembers.fErase(index);
    if (index < mMembers.fCount())
    {
        // The former last member now sits at the freed index; its name follows it unless a
        // newer member of that name is the one the index finds.
        u32* moved = byName.fFind(fIndexName(mMembers[index].mName));
        if (moved != nullptr && *moved == last)
        {
            *moved = index;
        }
    }
    byName.fErase(key);
    return 1;
}
} // namespace Ekr
