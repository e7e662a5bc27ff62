#pragma once

// The load-in-place vocabulary: the parts of stored records. A compiled resource file is the
// image of its records, laid out as the 32-bit original laid them out; these types keep that
// layout on a 64-bit build. Records live only inside an image (a file read into a block, or
// an image the writer built) and are read where they lie; they are never copied, built on the
// stack or held by native objects.
//
// - Ptr<T>: four bytes. Stored as 0 or file offset + 4 (bit 31: the one owning pointer of the
//   run); after relocation a signed offset from the field itself. Read through get().
// - Array<T>: Ptr + u32 count (the original "tDynamicArray").
// - FixedArray<T, N>: N elements in place.
// - Slot<T>: a four-byte handle of a side object in the handle table; stored as 0.
// - RuntimeObject<T, N>: N bytes the original reserved for a run-time T; zeroed at load. Its
//   first word holds an in-place value (an id) or the handle of a side object.
// - Str, Path: stored as a pointer to a string record; after load the id of the interned text.

#include "engine/base/core/Types.hpp"
#include "engine/resource/lip/tHandleTable.hpp"
#include "engine/rtti/tClassTable.hpp"
#include "engine/rtti/tDescribe.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

namespace Ekr::lip
{
// The owner bit of a stored pointer.
inline constexpr u32 cOwnerBit = 0x80000000u;

// The bytes of one image, for checks that a target lies inside it.
struct tImageView
{
    const u8* mBegin = nullptr;
    u64 mSize = 0;

    bool fContains(const void* address, u64 bytes) const noexcept
    {
        const auto at = reinterpret_cast<std::uintptr_t>(address);
        const auto begin = reinterpret_cast<std::uintptr_t>(mBegin);
        return at >= begin && at - begin <= mSize && bytes <= mSize - (at - begin);
    }
};

template <typename T>
class Ptr
{
public:
    Ptr() = default;
    Ptr(const Ptr&) = delete;
    Ptr& operator=(const Ptr&) = delete;

    T* get() const noexcept
    {
        if (mWord == 0)
        {
            return nullptr;
        }
        const auto self = reinterpret_cast<std::uintptr_t>(this);
        return reinterpret_cast<T*>(self + static_cast<std::intptr_t>(static_cast<s32>(mWord)));
    }
    explicit operator bool() const noexcept { return mWord != 0; }

    // Points the field at a target inside the same image, or at nothing; false (and the field
    // unchanged) when the target lies outside the image or is the field itself.
    bool fSet(T* target, const tImageView& image) noexcept
    {
        if (target == nullptr)
        {
            mWord = 0;
            return true;
        }
        if (!image.fContains(target, sizeof(T)) || static_cast<void*>(target) == static_cast<void*>(this))
        {
            return false;
        }
        const auto delta = static_cast<std::intptr_t>(reinterpret_cast<std::uintptr_t>(target) -
                                                      reinterpret_cast<std::uintptr_t>(this));
        mWord = static_cast<u32>(static_cast<s32>(delta));
        return true;
    }

    // The word as it lies: the stored form before relocation, the relative form after.
    u32 fWord() const noexcept { return mWord; }

private:
    u32 mWord;
};

template <typename T>
struct ArraySleeve
{
    Ptr<T> mItems;
    u32 mCount;
};

template <typename T>
struct Array
{
    ArraySleeve<T> base;

    u32 fCount() const noexcept { return base.mCount; }
    T* fBegin() const noexcept { return base.mItems.get(); }
    T* fEnd() const noexcept { return fBegin() + base.mCount; }
    T* begin() const noexcept { return fBegin(); }
    T* end() const noexcept { return fEnd(); }
    T& operator[](u32 index) const noexcept { return fBegin()[index]; }
};

template <typename T, u32 N>
struct FixedArray
{
    T mItems[N];

    static constexpr u32 fCount() noexcept { return N; }
    T& operator[](u32 index) noexcept { return mItems[index]; }
    const T& operator[](u32 index) const noexcept { return mItems[index]; }
};

// A side object of type T, or nothing. The load hooks make it, the unload hook and the
// failed-load path destroy it.
template <typename T>
class Slot
{
public:
    Slot() = default;
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

    T* fGet() const noexcept { return tHandleTable::fInstance().fGet<T>(mHandle); }
    u32 fHandle() const noexcept { return mHandle; }

    // The side object, made from the arguments when the slot holds none yet; null when it
    // cannot be made.
    template <typename... tArgs>
    T* fCreate(tArgs&&... args) noexcept
    {
        if (T* held = fGet())
        {
            return held;
        }
        mHandle = tHandleTable::fInstance().fCreate<T>(std::forward<tArgs>(args)...);
        return fGet();
    }

    void fDestroy() noexcept
    {
        tHandleTable::fInstance().fDestroy(mHandle);
        mHandle = 0;
    }

private:
    u32 mHandle;
};

// Room the original reserved for a run-time T of N bytes; zeroed at load.
template <typename T, u32 N>
struct RuntimeObject
{
    static_assert(N % 4 == 0, "run-time objects are whole words");
    u32 mWords[N / 4];

    u32 fWord() const noexcept { return mWords[0]; }
    void fSetWord(u32 value) noexcept { mWords[0] = value; }
};

// A stored enumeration in its storage type S.
template <typename E, typename S>
struct Enum
{
    S mValue;

    E fGet() const noexcept { return static_cast<E>(mValue); }
};

template <typename S, u32 N>
struct FixedBitArray
{
    FixedArray<S, N> mBits;
};

template <typename S>
struct DynamicBitArray
{
    Array<S> mBits;
};

template <u32 N>
struct QuantizedVector
{
    FixedArray<u16, N> mValues;
};

// The text record a stored string or path points to: a thread-safe reference count (eight
// bytes, not described, zero on disk) and the characters, zero-terminated.
struct tSharedStringBase
{
    u32 mRefCounterWords[2];
    Array<char> mCharBuffer;
};

struct tStringPtrString
{
    tSharedStringBase base;
};

struct tFilePathPtrString
{
    tSharedStringBase base;
};

// An interned string field: 0 for null, else the id of the interned text.
struct Str
{
    u32 mWord;

    u32 fId() const noexcept { return mWord; }
};

// An interned path field: 0 for null, else the id of the interned path.
struct Path
{
    u32 mWord;

    u32 fId() const noexcept { return mWord; }
};
// The stored form of the engine's intrusive reference count: the word at 0 is the original's
// table of virtual operations (not described), the count follows.
struct tRefCounterCopyable
{
    u32 mTableWord;
    s32 mRefCount;
};

struct tRefCounter
{
    tRefCounterCopyable base;
};

static_assert(sizeof(tSharedStringBase) == 16 && alignof(tSharedStringBase) == 4);
static_assert(offsetof(tSharedStringBase, mCharBuffer) == 8);
static_assert(sizeof(tStringPtrString) == 16 && sizeof(tFilePathPtrString) == 16);
static_assert(sizeof(Str) == 4 && alignof(Str) == 4 && sizeof(Path) == 4 && alignof(Path) == 4);
static_assert(sizeof(tRefCounterCopyable) == 8 && offsetof(tRefCounterCopyable, mRefCount) == 4);
static_assert(sizeof(tRefCounter) == 8 && alignof(tRefCounter) == 4);
} // namespace Ekr::lip

EKR_RTTI_DECLARE(Ekr::lip::tRefCounterCopyable)
EKR_RTTI_DECLARE(Ekr::lip::tRefCounter)
EKR_RTTI_DECLARE(Ekr::lip::tSharedStringBase)
EKR_RTTI_DECLARE(Ekr::lip::tStringPtrString)
EKR_RTTI_DECLARE(Ekr::lip::tFilePathPtrString)
EKR_RTTI_DECLARE(Ekr::lip::Str)
EKR_RTTI_DECLARE(Ekr::lip::Path)

namespace Ekr::Rtti
{
// The descriptors of the vocabulary's templates: one per instance, named as the original
// templates were.
template <typename T>
struct tDescribe<lip::Ptr<T>>
{
    static const tClassDescriptor& fDescriptor()
    {
        static constexpr tBaseDescriptor cBases[] = {{}};
        static constexpr tMemberDescriptor cMembers[] = {fDescribeMember<lip::Ptr<T>>(0, "t*", "mP"), {}};
        return fBuildClassDescriptor<lip::Ptr<T>>("tLoadInPlacePtrWrapper", tClassIdSource::fRunTime(), 0,
                                                  cBases, cMembers);
    }
};

template <typename T>
struct tDescribe<lip::ArraySleeve<T>>
{
    static const tClassDescriptor& fDescriptor()
    {
        using tSleeve = lip::ArraySleeve<T>;
        static constexpr tBaseDescriptor cBases[] = {{}};
        static constexpr tMemberDescriptor cMembers[] = {
            EKR_RTTI_MEMBER(tSleeve, mItems, "t*").fCountedBy(static_cast<u32>(offsetof(tSleeve, mCount)), 4),
            EKR_RTTI_MEMBER(tSleeve, mCount, "u32"),
            {}};
        return fBuildClassDescriptor<tSleeve>("tArraySleeve", tClassIdSource::fRunTime(), 0, cBases,
                                              cMembers);
    }
};

template <typename T>
struct tDescribe<lip::Array<T>>
{
    static const tClassDescriptor& fDescriptor()
    {
        static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(lip::Array<T>, "tArraySleeve<t>"), {}};
        static constexpr tMemberDescriptor cMembers[] = {{}};
        return fBuildClassDescriptor<lip::Array<T>>("tDynamicArray", tClassIdSource::fRunTime(), 0, cBases,
                                                    cMembers);
    }
};

// The same descriptor as a plain array member of N elements (the math types hold those).
template <typename T, u32 N>
struct tDescribe<lip::FixedArray<T, N>>
{
    static_assert(sizeof(lip::FixedArray<T, N>) == sizeof(T[N]));
    static const tClassDescriptor& fDescriptor() { return fDescriptorOf<T[N]>(); }
};

template <typename T>
struct tDescribe<lip::Slot<T>>
{
    static const tClassDescriptor& fDescriptor()
    {
        static constexpr tBaseDescriptor cBases[] = {{}};
        static constexpr tMemberDescriptor cMembers[] = {fSlotMember<void>(0, "void*", "mP"), {}};
        return fBuildClassDescriptor<lip::Slot<T>>("tLoadInPlaceRuntimePtr", tClassIdSource::fRunTime(), 0,
                                                   cBases, cMembers);
    }
};

template <typename T, u32 N>
struct tDescribe<lip::RuntimeObject<T, N>>
{
    static const tClassDescriptor& fDescriptor()
    {
        static constexpr tBaseDescriptor cBases[] = {{}};
        static constexpr tMemberDescriptor cMembers[] = {
            fDescribeMember<lip::FixedArray<u8, N>>(0, "tObjectBuffer", "mObjectBuffer",
                                                    tMemberKind::cRuntime),
            {}};
        return fBuildClassDescriptor<lip::RuntimeObject<T, N>>(
            "tLoadInPlaceRuntimeObject", tClassIdSource::fRunTime(), 0, cBases, cMembers);
    }
};

template <typename E, typename S>
struct tDescribe<lip::Enum<E, S>>
{
    static const tClassDescriptor& fDescriptor()
    {
        using tEnum = lip::Enum<E, S>;
        static constexpr tBaseDescriptor cBases[] = {{}};
        static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(tEnum, mValue, "tStorage"), {}};
        return fBuildClassDescriptor<tEnum>("tEnum", tClassIdSource::fRunTime(), 0, cBases, cMembers);
    }
};

template <typename S, u32 N>
struct tDescribe<lip::FixedBitArray<S, N>>
{
    static const tClassDescriptor& fDescriptor()
    {
        using tBits = lip::FixedBitArray<S, N>;
        static constexpr tBaseDescriptor cBases[] = {{}};
        static constexpr tMemberDescriptor cMembers[] = {
            EKR_RTTI_MEMBER(tBits, mBits, "tFixedArray<tStorage,cNumStorageUnits>"), {}};
        return fBuildClassDescriptor<tBits>("tFixedBitArray", tClassIdSource::fRunTime(), 0, cBases,
                                            cMembers);
    }
};

template <typename S>
struct tDescribe<lip::DynamicBitArray<S>>
{
    static const tClassDescriptor& fDescriptor()
    {
        static constexpr tBaseDescriptor cBases[] = {{}};
        static constexpr tMemberDescriptor cMembers[] = {
            EKR_RTTI_MEMBER(lip::DynamicBitArray<S>, mBits, "tDynamicArray<tStorage>"), {}};
        return fBuildClassDescriptor<lip::DynamicBitArray<S>>("tDynamicBitArray", tClassIdSource::fRunTime(),
                                                              0, cBases, cMembers);
    }
};

template <u32 N>
struct tDescribe<lip::QuantizedVector<N>>
{
    static const tClassDescriptor& fDescriptor()
    {
        static constexpr tBaseDescriptor cBases[] = {{}};
        static constexpr tMemberDescriptor cMembers[] = {
            EKR_RTTI_MEMBER(lip::QuantizedVector<N>, mValues, "tFixedArray<u16,N>"), {}};
        return fBuildClassDescriptor<lip::QuantizedVector<N>>("tQuantizedVector", tClassIdSource::fRunTime(),
                                                              0, cBases, cMembers);
    }
};
} // namespace Ekr::Rtti

namespace Ekr::lip
{
static_assert(sizeof(Ptr<u32>) == 4 && alignof(Ptr<u32>) == 4);
static_assert(sizeof(Array<u64>) == 8 && alignof(Array<u64>) == 4);
static_assert(sizeof(Slot<u32>) == 4 && alignof(Slot<u32>) == 4);
static_assert(sizeof(RuntimeObject<u32, 12>) == 12 && alignof(RuntimeObject<u32, 12>) == 4);
static_assert(sizeof(FixedArray<char, 8>) == 8 && alignof(FixedArray<char, 8>) == 1);
static_assert(sizeof(Enum<u32, u8>) == 1 && sizeof(Enum<u32, u16>) == 2 && sizeof(Enum<u32, u32>) == 4);
static_assert(sizeof(FixedBitArray<u32, 1>) == 4 && sizeof(FixedBitArray<u8, 1>) == 1);
static_assert(sizeof(DynamicBitArray<u32>) == 8);
static_assert(sizeof(QuantizedVector<1>) == 2 && sizeof(QuantizedVector<3>) == 6 &&
              sizeof(QuantizedVector<4>) == 8);
static_assert(!std::is_copy_constructible_v<Ptr<u32>> && !std::is_copy_assignable_v<Array<u32>>);
static_assert(std::is_trivially_default_constructible_v<Array<u32>> && std::is_standard_layout_v<Array<u32>>);

// The stored record behind a pointer when its class is `D` or derives from it, else null.
// Only serialisable records carry a class id; the id is checked against the class table.
template <typename D, typename B>
auto cast(B* record) noexcept -> std::conditional_t<std::is_const_v<B>, const D, D>*
{
    using tResult = std::conditional_t<std::is_const_v<B>, const D, D>;
    if (record == nullptr)
    {
        return nullptr;
    }
    u32 classId;
    std::memcpy(&classId, record, sizeof(classId));
    const Rtti::tRecordClass* actual = Rtti::fFindRecordClass(classId);
    if (actual == nullptr || !actual->mDescribe().fIsA(Rtti::fDescriptorOf<D>()))
    {
        return nullptr;
    }
    return reinterpret_cast<tResult*>(record);
}
} // namespace Ekr::lip
