#pragma once

// Puts items arriving under 16-bit sequence numbers back into order. It holds pointers to the items
// and never frees one itself: what it drops or clears goes to its owner's release function. Not
// locked: the owner's thread alone uses it.

#include "vorn/containers/Map.hpp"
#include "vorn/containers/Vector.hpp"

#include <type_traits>

namespace nimbral
{
// Puts items that arrive under 16-bit sequence numbers, in any order, back into sequence order: a
// ring of slots (a power of two) holds the items ready to be taken, from the read index up to the
// write index, and items that arrived early in free slots beyond the write index; what fits in
// neither waits in an overflow map. Sequence numbers wrap at 65536.
//
// Arrivals that cannot be ordered are refused rather than kept: a number behind the next expected
// one (half of the number range behind it or less) names an item already handed out, and a number
// further ahead than the limit could never be reached without the items before it filling the
// overflow map. The window holds pointers and never frees an item itself: what it drops (an arrival
// that replaces a waiting item of the same number) goes to the release function, and Clear hands
// every held item to it.
template <class T>
class ReceiveWindow
{
    static_assert(std::is_pointer_v<T>);

public:
    enum PushResult
    {
        STORED,
        BEHIND,        // already handed out; the caller keeps the item
        TOO_FAR_AHEAD, // beyond the ahead limit; the caller keeps the item
    };
    using ReleaseFunction = void (*)(T item, void* context) noexcept;

    struct Statistics
    {
        Vorn::U32 inOrder = 0;
        Vorn::U32 overflow = 0;
        Vorn::U32 early = 0;
        Vorn::U32 fullWindow = 0;
        Vorn::U32 highestReady = 0;
        Vorn::U32 highestOverflow = 0;
    };

    // Capacity is rounded up to a power of two; an ahead limit of 0 sets none (but for the half
    // range taken as behind).
    ReceiveWindow(Vorn::U32 capacity, Vorn::U16 firstExpected, Vorn::U32 aheadLimit,
                  ReleaseFunction release = nullptr, void* context = nullptr) noexcept
        : mNextExpected(firstExpected), mAheadLimit(aheadLimit), mRelease(release), mContext(context)
    {
        Vorn::U32 size = 1;
        while (size < capacity)
            size <<= 1;
        mSlots.Resize(size, T(nullptr));
        mMask = mSlots.Count() ? mSlots.Count() - 1 : 0;
    }
    ~ReceiveWindow() { Clear(); }
    ReceiveWindow(const ReceiveWindow&) = delete;
    ReceiveWindow& operator=(const ReceiveWindow&) = delete;

    PushResult Push(Vorn::U16 number, T item) noexcept
    {
        const Vorn::U32 distance = Vorn::U16(number - mNextExpected);
        if (distance >= 0x8000u)
            return BEHIND;
        if (mAheadLimit && distance > mAheadLimit)
            return TOO_FAR_AHEAD;
        const Vorn::U32 capacity = mSlots.Count();
        if (distance == 0)
        {
            if (mReady < capacity)
            {
                Replace(mWrite, item);
                mWrite = (mWrite + 1) & mMask;
                ++mReady;
                ++mNextExpected;
                ++mStatistics.inOrder;
            }
            else
            {
                StoreOverflow(number, item);
                ++mStatistics.fullWindow;
            }
        }
        else
        {
            if (mReady == capacity)
                ++mStatistics.fullWindow;
            if (mReady < capacity && distance < capacity - mReady)
            {
                const Vorn::U32 slot = (mWrite + distance) & mMask;
                if (!mSlots[slot])
                    ++mAhead;
                Replace(slot, item);
                ++mStatistics.early;
            }
            else
                StoreOverflow(number, item);
        }
        Advance();
        return STORED;
    }

    // An arrival that is the next expected item while none waits to be taken is handed out at
    // once, never held: true when the number was passed (the caller hands the item on itself, as
    // Push followed by Take would have given it), false when the item must be pushed. Early
    // arrivals it completes become ready to take.
    bool PassNext(Vorn::U16 number) noexcept
    {
        if (number != mNextExpected || mReady != 0 || mSlots.Count() == 0)
            return false;
        // Nothing ready: the read and write indexes meet on an empty slot, the one of this number.
        mWrite = (mWrite + 1) & mMask;
        mRead = mWrite;
        ++mNextExpected;
        ++mHandedOut;
        ++mStatistics.inOrder;
        Advance();
        return true;
    }

    // The next item in sequence, or false when it has not arrived.
    bool Take(T& item, Vorn::U16* number = nullptr) noexcept
    {
        Advance();
        if (mReady == 0)
            return false;
        item = mSlots[mRead];
        mSlots[mRead] = T(nullptr);
        if (number)
            *number = Vorn::U16(mNextExpected - mReady);
        mRead = (mRead + 1) & mMask;
        --mReady;
        ++mHandedOut;
        return true;
    }

    // Hands every held item to the release function: the slots from the read index on, then the
    // overflow map in number order. The expected number stays.
    void Clear() noexcept
    {
        for (Vorn::U32 i = 0; i < mSlots.Count(); ++i)
        {
            const Vorn::U32 slot = (mRead + i) & mMask;
            if (mSlots[slot])
                Release(mSlots[slot]);
            mSlots[slot] = T(nullptr);
        }
        for (auto& entry : mOverflow)
            Release(entry.second);
        mOverflow.Clear();
        mReady = mAhead = 0;
        mWrite = mRead;
    }

    Vorn::U16 GetNextExpected() const noexcept { return mNextExpected; }
    Vorn::U32 GetCapacity() const noexcept { return mSlots.Count(); }
    Vorn::U32 GetReadyCount() const noexcept { return mReady; }
    Vorn::U32 GetAheadCount() const noexcept { return mAhead; }
    Vorn::U32 GetOverflowCount() const noexcept { return mOverflow.Count(); }
    Vorn::U32 GetHandedOutCount() const noexcept { return mHandedOut; }
    const Statistics& GetStatistics() const noexcept { return mStatistics; }

private:
    void Release(T item) noexcept
    {
        if (item && mRelease)
            mRelease(item, mContext);
    }
    void Replace(Vorn::U32 slot, T item) noexcept
    {
        if (mSlots[slot] && mSlots[slot] != item)
            Release(mSlots[slot]);
        mSlots[slot] = item;
    }
    void StoreOverflow(Vorn::U16 number, T item) noexcept
    {
        ++mStatistics.overflow;
        T* held = mOverflow.FindOrInsert(number);
        if (!held)
        {
            Release(item); // no memory for the entry: the item is lost like a dropped packet
            return;
        }
        if (*held && *held != item)
            Release(*held);
        *held = item;
        if (mOverflow.Count() > mStatistics.highestOverflow)
            mStatistics.highestOverflow = mOverflow.Count();
    }
    // Moves early arrivals and waiting overflow entries into sequence while they continue it, and
    // drops overflow entries that fell behind (copies of items already placed).
    void Advance() noexcept
    {
        const Vorn::U32 capacity = mSlots.Count();
        for (;;)
        {
            bool moved = false;
            while (mAhead && mReady < capacity && mSlots[mWrite])
            {
                if (T* stale = FindOverflow(mNextExpected))
                {
                    Release(*stale);
                    mOverflow.EraseKey(mNextExpected);
                }
                mWrite = (mWrite + 1) & mMask;
                ++mNextExpected;
                ++mReady;
                --mAhead;
                moved = true;
            }
            while (mReady < capacity && !mOverflow.IsEmpty())
            {
                T* waiting = FindOverflow(mNextExpected);
                if (!waiting)
                    break;
                mSlots[mWrite] = *waiting;
                mOverflow.EraseKey(mNextExpected);
                mWrite = (mWrite + 1) & mMask;
                ++mNextExpected;
                ++mReady;
                moved = true;
            }
            if (!moved)
                break;
        }
        if (mReady > mStatistics.highestReady)
            mStatistics.highestReady = mReady;
    }
    T* FindOverflow(Vorn::U16 number) noexcept
    {
        auto found = mOverflow.Find(number);
        return found == mOverflow.End() ? nullptr : &found->second;
    }

    Vorn::Vector<T> mSlots;
    Vorn::U32 mMask = 0;
    Vorn::U32 mRead = 0;
    Vorn::U32 mWrite = 0;
    Vorn::U32 mReady = 0;
    Vorn::U32 mAhead = 0;
    Vorn::U32 mHandedOut = 0;
    Vorn::U16 mNextExpected;
    Vorn::U32 mAheadLimit;
    Vorn::Map<Vorn::U16, T> mOverflow;
    ReleaseFunction mRelease;
    void* mContext;
    Statistics mStatistics;
};
} // namespace nimbral
