#pragma once

// Objects that live as long as something refers to them, and the counted pointer that refers
// to them. A `tRefCounter` is shared within one thread; a `tThreadSafeRefCounter` may be
// acquired and released on any thread. The release that takes the count to 0 deletes the
// object through its virtual destructor; an object whose count never rose is deleted by its
// creator.

#include "engine/base/core/Types.hpp"

#include <atomic>

namespace Ekr
{
class tRefCounter
{
public:
    tRefCounter() noexcept = default;
    // A copy is a new object: it starts with no references.
    tRefCounter(const tRefCounter&) noexcept {}
    tRefCounter& operator=(const tRefCounter&) noexcept { return *this; }
    virtual ~tRefCounter() = default;

    void fAddRef() noexcept { ++mRefCount; }
    void fRelease() noexcept
    {
        if (--mRefCount == 0)
        {
            delete this;
        }
    }
    s32 fRefCount() const noexcept { return mRefCount; }

private:
    s32 mRefCount = 0;
};

class tThreadSafeRefCounter
{
public:
    tThreadSafeRefCounter() noexcept = default;
    tThreadSafeRefCounter(const tThreadSafeRefCounter&) noexcept {}
    tThreadSafeRefCounter& operator=(const tThreadSafeRefCounter&) noexcept { return *this; }
    virtual ~tThreadSafeRefCounter() = default;

    void fAddRef() noexcept { mRefCount.fetch_add(1, std::memory_order_relaxed); }
    // Takes a reference unless the count already reached 0 (the object is being destroyed);
    // for tables that list objects they do not own.
    bool fTryAddRef() noexcept
    {
        s32 count = mRefCount.load(std::memory_order_relaxed);
        while (count > 0)
        {
            if (mRefCount.compare_exchange_weak(count, count + 1, std::memory_order_acquire))
            {
                return true;
            }
        }
        return false;
    }
    // The thread whose release reaches 0 deletes the object.
    void fRelease() noexcept
    {
        if (mRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            delete this;
        }
    }
    s32 fRefCount() const noexcept { return mRefCount.load(std::memory_order_relaxed); }

private:
    std::atomic<s32> mRefCount{0};
};

// Owns one reference to its target while it is not null.
template <typename T>
class tRefCounterPtr
{
public:
    tRefCounterPtr() noexcept = default;
    tRefCounterPtr(T* target) noexcept : mTarget(target) { fAcquire(); }
    tRefCounterPtr(const tRefCounterPtr& other) noexcept : tRefCounterPtr(other.mTarget) {}
    ~tRefCounterPtr() { fRelease(); }

    tRefCounterPtr& operator=(T* target) noexcept
    {
        if (target != mTarget)
        {
            fRelease();
            mTarget = target;
            fAcquire();
        }
        return *this;
    }
    tRefCounterPtr& operator=(const tRefCounterPtr& other) noexcept { return *this = other.mTarget; }

    // Gives the reference back; the pointer becomes null.
    void fRelease() noexcept
    {
        if (mTarget != nullptr)
        {
            T* target = mTarget;
            mTarget = nullptr;
            target->fRelease();
        }
    }

    T* fGetRawPtr() const noexcept { return mTarget; }
    T* operator->() const noexcept { return mTarget; }
    T& operator*() const noexcept { return *mTarget; }
    explicit operator bool() const noexcept { return mTarget != nullptr; }
    bool operator==(const tRefCounterPtr& other) const noexcept = default;

private:
    void fAcquire() noexcept
    {
        if (mTarget != nullptr)
        {
            mTarget->fAddRef();
        }
    }

    T* mTarget = nullptr;
};
} // namespace Ekr
