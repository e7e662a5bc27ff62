#pragma once

// The engine's in-memory JSON document: values of five kinds, arrays of values, and objects
// that keep named members in insertion order with an index by name (made on the first look-up
// that needs it: most objects read from text are never searched, or are small enough to be
// searched in place). A value lives on the global heap and is owned by exactly one slot;
// copying a slot, a member, an array or an object copies every value below it. There is no
// null kind: JSON null makes no value.
//
// Values made by a document read share slabs (global-heap blocks filled in order, growing
// with the document) instead of taking one heap block each. A slab goes back to the heap
// when its last value is deleted, so a value moved out of its document stays valid, and
// keeps its slab alive, for as long as it lives.
//
// A container going away takes everything below it down in one walk: the member names are
// handed back to the intern table in one step per name and the values to their slabs in one
// step per run of a slab, not one at a time.

#include "engine/base/core/Types.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/containers/tHashTable.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <atomic>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Ekr
{
class tJsonValueSlab;
class tJsonTreeRelease;
class tJsonArray;
class tJsonObject;

// The slabs of one document read: it fills one slab at a time and gives up its hold on each
// when it moves to the next or is destroyed. Single-threaded; the slabs themselves may be
// released from any thread.
class tJsonValueSlabs
{
public:
    tJsonValueSlabs() noexcept = default;
    tJsonValueSlabs(const tJsonValueSlabs&) = delete;
    tJsonValueSlabs& operator=(const tJsonValueSlabs&) = delete;
    ~tJsonValueSlabs() { fRetire(); }

    // Slabs start small, since most documents are, and double up to the largest size; a
    // slab's header takes its first 16 bytes.
    static constexpr u32 cFirstSlabBytes = 1024;
    static constexpr u32 cLargestSlabBytes = 64 * 1024;

    // Room for one value of that size (at most cFirstSlabBytes / 2) and alignment (a power
    // of two, at most 16), or null when the heap gave no block. The value must then be
    // handed to fMade once it is constructed.
    void* fAllocate(u32 size, u32 alignment) noexcept
    {
        const std::uintptr_t mask = alignment - 1;
        const std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(mNext) + mask) & ~mask;
        if (mSlab == nullptr || at + size > reinterpret_cast<std::uintptr_t>(mEnd))
        {
            return fAllocateInNewSlab(size);
        }
        mNext = reinterpret_cast<char*>(at) + size;
        return reinterpret_cast<char*>(at);
    }
    tJsonValueSlab* fCurrent() const noexcept { return mSlab; }
    void fMade() noexcept { ++mMade; }

private:
    void* fAllocateInNewSlab(u32 size) noexcept;
    void fRetire() noexcept;

    tJsonValueSlab* mSlab = nullptr;
    char* mNext = nullptr;
    char* mEnd = nullptr;
    // Values made in the current slab.
    u32 mMade = 0;
    u32 mNextSlabBytes = cFirstSlabBytes;
};

class tJsonValue
{
public:
    virtual ~tJsonValue() = default;
    // Values go back to where they were made: the global heap or their slab.
    static void operator delete(tJsonValue* value, std::destroying_delete_t) noexcept;

    // The identity of the payload type; two values have one kind exactly when these agree.
    virtual const void* fKindId() const noexcept = 0;
    // A new heap copy, or null when the heap gave no block.
    virtual tJsonValue* fClone() const = 0;
    // Copies the other value's payload when both have one kind; otherwise nothing happens.
    virtual void fAssign(const tJsonValue& other) = 0;

protected:
    // The payload as a tree's release takes it, without a call: one of the five a document
    // holds, or another.
    enum class eKind : u8
    {
        cOther,
        cFlag,
        cNumber,
        cText,
        cArray,
        cObject,
    };

    explicit tJsonValue(eKind kind) noexcept : mKind(kind) {}
    // The slab belongs to the block, not to the payload: copies never take it over.
    tJsonValue(const tJsonValue& other) noexcept : mKind(other.mKind) {}
    tJsonValue& operator=(const tJsonValue&) noexcept { return *this; }
    static void* fAllocate(u32 size) noexcept;
    // Marks a value constructed in the slabs' room as living in their current slab.
    static void fAdopt(tJsonValue* value, tJsonValueSlabs& slabs) noexcept
    {
        value->mSlabOffset =
            static_cast<u32>(reinterpret_cast<char*>(value) - reinterpret_cast<char*>(slabs.fCurrent()));
        slabs.fMade();
    }

private:
    friend class tJsonTreeRelease;

    // The slab the value lives in; null for a block of its own.
    tJsonValueSlab* fSlab() noexcept
    {
        return mSlabOffset != 0
                   ? reinterpret_cast<tJsonValueSlab*>(reinterpret_cast<char*>(this) - mSlabOffset)
                   : nullptr;
    }

    // The value's place in its slab, in bytes from the slab's start (past its header, so never
    // 0); 0 for a block of its own.
    u32 mSlabOffset = 0;
    eKind mKind;
};

template <typename T>
inline constexpr char cJsonKindTag = 0;

// The one concrete value: u32 (true and false), f64 (numbers), std::string (texts),
// tJsonArray and tJsonObject.
template <typename T>
class tJsonValueOf final : public tJsonValue
{
public:
    // A new value on the global heap holding the payload; null when the heap gave no block.
    template <typename... tArgs>
    static tJsonValueOf* fCreate(tArgs&&... args)
    {
        void* block = fAllocate(sizeof(tJsonValueOf));
        return block != nullptr ? ::new (block) tJsonValueOf(std::forward<tArgs>(args)...) : nullptr;
    }
    // The same in the slabs of a document read.
    template <typename... tArgs>
    static tJsonValueOf* fCreateIn(tJsonValueSlabs& slabs, tArgs&&... args)
    {
        static_assert(sizeof(tJsonValueOf) <= tJsonValueSlabs::cFirstSlabBytes / 2 &&
                      alignof(tJsonValueOf) <= 16);
        void* block = slabs.fAllocate(sizeof(tJsonValueOf), alignof(tJsonValueOf));
        if (block == nullptr)
        {
            return nullptr;
        }
        auto* value = ::new (block) tJsonValueOf(std::forward<tArgs>(args)...);
        fAdopt(value, slabs);
        return value;
    }

    static const void* fKind() noexcept { return &cJsonKindTag<T>; }
    const void* fKindId() const noexcept override { return fKind(); }
    tJsonValue* fClone() const override { return fCreate(mPayload); }
    void fAssign(const tJsonValue& other) override
    {
        if (other.fKindId() == fKind() && &other != this)
        {
            mPayload = static_cast<const tJsonValueOf&>(other).mPayload;
        }
    }

    T mPayload;

private:
    static constexpr eKind fKindOf() noexcept
    {
        if constexpr (std::is_same_v<T, u32>)
        {
            return eKind::cFlag;
        }
        else if constexpr (std::is_same_v<T, f64>)
        {
            return eKind::cNumber;
        }
        else if constexpr (std::is_same_v<T, std::string>)
        {
            return eKind::cText;
        }
        else if constexpr (std::is_same_v<T, tJsonArray>)
        {
            return eKind::cArray;
        }
        else if constexpr (std::is_same_v<T, tJsonObject>)
        {
            return eKind::cObject;
        }
        return eKind::cOther;
    }

    template <typename... tArgs>
    explicit tJsonValueOf(tArgs&&... args) : tJsonValue(fKindOf()), mPayload(std::forward<tArgs>(args)...)
    {
    }
};

// The owning slot of one value (or of none).
class tJsonValuePtr
{
public:
    tJsonValuePtr() noexcept = default;
    // Takes ownership of the value.
    explicit tJsonValuePtr(tJsonValue* value) noexcept : mValue(value) {}
    tJsonValuePtr(const tJsonValuePtr& other)
        : mValue(other.mValue != nullptr ? other.mValue->fClone() : nullptr)
    {
    }
    tJsonValuePtr(tJsonValuePtr&& other) noexcept : mValue(std::exchange(other.mValue, nullptr)) {}
    ~tJsonValuePtr() { delete mValue; }
    tJsonValuePtr& operator=(const tJsonValuePtr& other)
    {
        if (this != &other)
        {
            fReset(other.mValue != nullptr ? other.mValue->fClone() : nullptr);
        }
        return *this;
    }
    tJsonValuePtr& operator=(tJsonValuePtr&& other) noexcept
    {
        if (this != &other)
        {
            fReset(std::exchange(other.mValue, nullptr));
        }
        return *this;
    }

    // The payload when the slot holds a value of that kind, else null (also when empty).
    template <typename T>
    T* fGet() const noexcept
    {
        return mValue != nullptr && mValue->fKindId() == tJsonValueOf<T>::fKind()
                   ? &static_cast<tJsonValueOf<T>*>(mValue)->mPayload
                   : nullptr;
    }

    tJsonValue* fValue() const noexcept { return mValue; }
    void fReset(tJsonValue* value = nullptr) noexcept { delete std::exchange(mValue, value); }
    // Gives the value up to the caller, who deletes it; the slot is left empty.
    tJsonValue* fDetach() noexcept { return std::exchange(mValue, nullptr); }
    explicit operator bool() const noexcept { return mValue != nullptr; }

private:
    tJsonValue* mValue = nullptr;
};

class tJsonMember
{
public:
    tJsonMember() noexcept = default;
    tJsonMember(tStringPtr name, tJsonValuePtr value) noexcept
        : mName(std::move(name)), mValue(std::move(value))
    {
    }
    tJsonMember(const tJsonMember&) = default;
    tJsonMember(tJsonMember&&) noexcept = default;
    tJsonMember& operator=(const tJsonMember&) = default;
    tJsonMember& operator=(tJsonMember&&) noexcept = default;
    ~tJsonMember() = default;

    tStringPtr mName;
    tJsonValuePtr mValue;
};

class tJsonArray : public tGrowableArray<tJsonValuePtr>
{
public:
    tJsonArray() noexcept = default;
    tJsonArray(const tJsonArray&) = default;
    tJsonArray(tJsonArray&&) noexcept = default;
    tJsonArray& operator=(const tJsonArray&) = default;
    tJsonArray& operator=(tJsonArray&&) noexcept = default;
    ~tJsonArray();
};

class tJsonObject
{
public:
    // Zero makes names case-insensitive: the index keeps them lower-cased, the members keep
    // them as given.
    explicit tJsonObject(u32 caseSensitive = 1) noexcept : mCaseSensitive(caseSensitive) {}
    tJsonObject(const tJsonObject&) = default;
    tJsonObject(tJsonObject&&) noexcept = default;
    tJsonObject& operator=(const tJsonObject&) = default;
    tJsonObject& operator=(tJsonObject&&) noexcept = default;
    ~tJsonObject();

    // Adds a copy of the member. A member whose name is present already is appended too; the
    // index then finds the newer one. False when the heap gave no block.
    bool fAdd(const tJsonMember& member);
    bool fAdd(const tStringPtr& name, u32 value);
    bool fAdd(const tStringPtr& name, f64 value);
    bool fAdd(const tStringPtr& name, std::string_view value);
    bool fAdd(const tStringPtr& name, const tJsonArray& value);
    bool fAdd(const tStringPtr& name, const tJsonObject& value);
    // Takes the value over without copying it; an empty slot adds nothing.
    bool fAdd(tStringPtr name, tJsonValuePtr&& value);

    // The member's slot in the index, or null.
    u32* fFindIndex(const tStringPtr& name);
    tJsonMember* fFind(const tStringPtr& name);
    tJsonMember* fFind(std::string_view name) { return fFind(tStringPtr(name)); }
    // 1 when a member of that name was removed. The last member takes its place.
    u32 fRemove(const tStringPtr& name);

    u32 mCaseSensitive;
    tGrowableArray<tJsonMember> mMembers;

private:
    friend class tJsonTreeRelease;

    // Objects of up to this many members are searched without the index, which a search would
    // otherwise build first: most objects are searched for few of their names, if any.
    static constexpr u32 cSearchInPlace = 32;

    tStringPtr fIndexName(const tStringPtr& name) const;
    // The newest member of that name (its normalised name for a case-insensitive object), by a
    // look at every member from the last.
    tJsonMember* fFindInPlace(const tStringPtr& name);
    // The index by name, made from the members on first use and kept up to date after.
    tHashTable<tStringPtr, u32>& fIndex();

    std::optional<tHashTable<tStringPtr, u32>> mIndexByName;
};
} // namespace Ekr
