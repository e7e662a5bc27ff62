#pragma once

// The counters modules report: their ids, kinds and periods, the samples of one or two values, and
// the owned arrays that carry them in counter events. Values and containers that one thread at a
// time uses; an array owns its elements.

#include "nimbral/base/Types.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/types/DynamicType.hpp"

#include "vorn/text/String.hpp"

namespace nimbral
{
enum CounterKind : U32
{
    COUNTER_WATER_MARK = 0,
    COUNTER_PERF = 1,
    COUNTER_PROFILING = 2,
};

// The identifier of a counter: the hash of module + "." + name + "." + instance, case kept. Counters
// are matched by the hash alone; the name word stays 0 (the text is never registered).
struct CounterId
{
    U32 hash = 0;
    U32 nameWord = 0;

    static CounterId Of(const char* module, const char* name, U32 instance) noexcept;
};

// One counter a module reports: its identity, kind and sampling period in seconds (0: off).
class CounterDescriptor
{
public:
    CounterDescriptor() noexcept = default;
    CounterDescriptor(U32 kind, const char* module, const char* name, U32 instance) noexcept;

    CounterId identifier;
    U32 kind = COUNTER_WATER_MARK;
    Vorn::String module;
    Vorn::String name;
    U32 instance = 0;
    U32 samplingPeriod = 0;
};

// The samples of counters: the identifier, then one or two values.
class CounterDataBase : public TypedObject
{
public:
    NIMBRAL_DYNAMIC_TYPE(CounterDataBase, "nimbral::CounterDataBase", void)

    CounterDataBase() noexcept = default;
    explicit CounterDataBase(const CounterId& id) noexcept : identifier(id) {}

    CounterId identifier;
};

class CounterDataSingle : public CounterDataBase
{
public:
    NIMBRAL_DYNAMIC_TYPE(CounterDataSingle, "nimbral::CounterDataSingle", CounterDataBase)

    CounterDataSingle(const CounterId& id, U32 v) noexcept : CounterDataBase(id), value(v) {}

    U32 value;
};

class CounterDataDual : public CounterDataBase
{
public:
    NIMBRAL_DYNAMIC_TYPE(CounterDataDual, "nimbral::CounterDataDual", CounterDataBase)

    CounterDataDual(const CounterId& id, U32 first, U32 second) noexcept
        : CounterDataBase(id), firstValue(first), secondValue(second)
    {
    }

    U32 firstValue;
    U32 secondValue;
};

// An owned array of owned elements, grown by 16 places when full: the content of the counter events.
template <class T>
class CounterArray
{
public:
    static constexpr U32 GROWTH = 16;

    explicit CounterArray(U32 capacity = 0) noexcept { Reserve(capacity); }
    ~CounterArray() { Clear(); }
    CounterArray(const CounterArray&) = delete;
    CounterArray& operator=(const CounterArray&) = delete;

    U32 GetCount() const noexcept { return mCount; }
    U32 GetCapacity() const noexcept { return mCapacity; }
    // Null at or beyond the count.
    T* At(U32 index) const noexcept { return index < mCount ? mItems[index] : nullptr; }

    // Takes the element over; frees it when there is no room.
    bool Append(T* item) noexcept
    {
        if (!item)
            return false;
        if (mCount == mCapacity && !Reserve(mCapacity + GROWTH))
        {
            DeleteObject(item);
            return false;
        }
        mItems[mCount++] = item;
        return true;
    }

    void Clear() noexcept
    {
        for (U32 i = 0; i < mCount; ++i)
            DeleteObject(mItems[i]);
        FreeBytes(mItems);
        mItems = nullptr;
        mCount = mCapacity = 0;
    }

private:
    bool Reserve(U32 capacity) noexcept
    {
        if (capacity <= mCapacity)
            return true;
        auto** items = static_cast<T**>(AllocateBytes(sizeof(T*) * capacity));
        if (!items)
            return false;
        for (U32 i = 0; i < capacity; ++i)
            items[i] = i < mCount ? mItems[i] : nullptr;
        FreeBytes(mItems);
        mItems = items;
        mCapacity = capacity;
        return true;
    }

    T** mItems = nullptr;
    U32 mCapacity = 0;
    U32 mCount = 0;
};

// The descriptors of a counter list: Add appends a copy.
class CounterDescriptorList : public CounterArray<CounterDescriptor>
{
public:
    using CounterArray::CounterArray;
    bool Add(const CounterDescriptor& descriptor) noexcept;
    // Copies of all elements, in order, with the same capacity.
    void CopyTo(CounterDescriptorList& copy) const noexcept;
};

// The samples of a counter data event: Add appends a copy of a single or dual sample and ignores
// any other kind.
class CounterDataList : public CounterArray<CounterDataBase>
{
public:
    using CounterArray::CounterArray;
    bool Add(const CounterDataBase& sample) noexcept;
    void CopyTo(CounterDataList& copy) const noexcept;
};
} // namespace nimbral
