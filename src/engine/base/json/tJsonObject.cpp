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

// Takes a container's contents down in one walk: every value below it destroyed by its kind
// (no virtual destructor per value), the member names gathered by id and handed back in one
// step per name when the walk ends (a name shared by many objects then costs one atomic
// operation, not one per member), and the values of one slab given back per run, since a
// document's values lie in few slabs, mostly in order. A value's kind is read from the value
// itself: the five payloads a document holds are taken down in place, others deleted as usual.
class tJsonTreeRelease
{
public:
    tJsonTreeRelease() noexcept = default;
    tJsonTreeRelease(const tJsonTreeRelease&) = delete;
    tJsonTreeRelease& operator=(const tJsonTreeRelease&) = delete;
    ~tJsonTreeRelease()
    {
        for (tSlot& slot : mSlots)
        {
            fFlush(slot);
        }
        fFlushSlab();
    }

    // Leaves the containers empty, their blocks given back.
    void fMembers(tGrowableArray<tJsonMember>& members) noexcept
    {
        for (tJsonMember& member : members)
        {
            const u32 id = member.mName.fDetachId();
            if (id != tInternTable::cNullId)
            {
                fAddName(id);
            }
            if (tJsonValue* value = member.mValue.fDetach())
            {
                fValue(value);
            }
        }
        members.fDeleteArray();
    }
    void fElements(tJsonArray& elements) noexcept
    {
        for (tJsonValuePtr& element : elements)
        {
            if (tJsonValue* value = element.fDetach())
            {
                fValue(value);
            }
        }
        elements.fDeleteArray();
    }

private:
    static constexpr u32 cSlotCount = 64;

    struct tSlot
    {
        u32 mId = 0;
        s32 mCount = 0;
    };

    void fValue(tJsonValue* value) noexcept
    {
        using eKind = tJsonValue::eKind;
        tJsonValueSlab* slab = value->fSlab();
        switch (value->mKind)
        {
            case eKind::cFlag:
            case eKind::cNumber:
                break;
            case eKind::cText:
                static_cast<tJsonValueOf<std::string>*>(value)->tJsonValueOf<std::string>::~tJsonValueOf();
                break;
            case eKind::cArray:
            {
                auto* array = static_cast<tJsonValueOf<tJsonArray>*>(value);
                fElements(array->mPayload);
                array->tJsonValueOf<tJsonArray>::~tJsonValueOf();
                break;
            }
            case eKind::cObject:
            {
                auto* object = static_cast<tJsonValueOf<tJsonObject>*>(value);
                fMembers(object->mPayload.mMembers);
                object->tJsonValueOf<tJsonObject>::~tJsonValueOf();
                break;
            }
            default:
                delete value;
                return;
        }
        // The value's block: its slab's count is taken down with its neighbours'.
        if (slab == nullptr)
        {
            tHeap::fInstance()->fFree(value);
            return;
        }
        if (slab != mSlab)
        {
            fFlushSlab();
            mSlab = slab;
        }
        ++mSlabValues;
    }

    void fAddName(u32 id) noexcept
    {
        tSlot& slot = mSlots[id % cSlotCount];
        if (slot.mId != id)
        {
            fFlush(slot);
            slot.mId = id;
        }
        ++slot.mCount;
    }

    static void fFlush(tSlot& slot) noexcept
    {
        if (slot.mCount != 0)
        {
            tStringPtr::fInternTable().fRelease(slot.mId, slot.mCount);
        }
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

tJsonArray::~tJsonArray()
{
    if (fCount() != 0)
    {
        tJsonTreeRelease().fElements(*this);
    }
}

tJsonObject::~tJsonObject()
{
    if (mMembers.fCount() != 0)
    {
        tJsonTreeRelease().fMembers(mMembers);
    }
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
    tJsonValueSlab* slab = value->fSlab();
    value->~tJsonValue();
    if (slab != nullptr)
    {
        slab->fRelease(1);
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

tJsonMember* tJsonObject::fFindInPlace(const tStringPtr& name)
{
    if (mCaseSensitive != 0)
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
    // The members' names are compared lower-cased with the normalised name, as the index
    // would hold them (the null name reads as the empty text there too).
    const tStringPtr key = fIndexName(name);
    const std::string_view wanted = key.fView();
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (u32 i = mMembers.fCount(); i-- > 0;)
    {
        const tStringPtr& candidate = mMembers[i].mName;
        if (candidate == key)
        {
            return &mMembers[i];
        }
        const std::string_view text = candidate.fView();
        if (text.size() == wanted.size() && std::equal(text.begin(), text.end(), wanted.begin(),
                                                       [&lower](char a, char b) { return lower(a) == b; }))
        {
            return &mMembers[i];
        }
    }
    return nullptr;
}

tJsonMember* tJsonObject::fFind(const tStringPtr& name)
{
    if (!mIndexByName && mMembers.fCount() <= cSearchInPlace)
    {
        return fFindInPlace(name);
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
