#pragma once

// One-word counted pointer to a `RefCountedObject`. Acquire and release take no lock: the held
// word changes only by atomic exchange and the count only by atomic operations, so pointers may be
// copied and dropped on any thread while the source keeps its own reference.

#include "avuservices/memory/refCountedObject.hpp"

#include <atomic>
#include <type_traits>

namespace avuservices
{

// A pointer to a const object counts it all the same: the count is not part of the object's
// value, so a holder of a read-only snapshot shares it like any other.
template <class T>
class SmartPointer
{
public:
    SmartPointer() noexcept = default;

    // Takes one reference on a fresh or shared object.
    explicit SmartPointer(T* object) noexcept
    {
        if (object)
            counted(object)->addReference();
        m_pointer.exchange(object, std::memory_order_acq_rel);
    }

    // A holder of a derived or less qualified type: the caller's holder keeps the object alive
    // while this one takes its own reference.
    template <class U>
    requires(!std::is_same_v<U, T> && std::is_convertible_v<U*, T*>)
        SmartPointer(const SmartPointer<U>& other)
    noexcept : SmartPointer(static_cast<T*>(other.get())) {}

    // Takes over a reference the caller already owns (a new job's creator reference).
    static SmartPointer adopt(T* object) noexcept
    {
        SmartPointer pointer;
        pointer.m_pointer.store(object, std::memory_order_release);
        return pointer;
    }
    SmartPointer(SmartPointer&& other) noexcept
    {
        m_pointer.store(other.m_pointer.exchange(nullptr, std::memory_order_acq_rel),
                        std::memory_order_release);
    }
    SmartPointer(const SmartPointer& other) noexcept
    {
        m_pointer.exchange(acquire(other.m_pointer), std::memory_order_acq_rel);
    }

    SmartPointer& operator=(const SmartPointer& other) noexcept
    {
        // The same pointee (self-assignment included) costs no count traffic and never drops to 0.
        if (m_pointer.load(std::memory_order_acquire) == other.m_pointer.load(std::memory_order_acquire))
            return *this;
        T* old = m_pointer.exchange(acquire(other.m_pointer), std::memory_order_acq_rel);
        releaseObject(old);
        return *this;
    }

    ~SmartPointer() { release(); }

    // Reads a slot and counts one more reference on the object it names, as one consistent step.
    static T* acquire(const std::atomic<T*>& slot) noexcept
    {
        for (;;)
        {
            T* object = slot.load(std::memory_order_acquire);
            int32_t count = 0;
            if (object)
                count = counted(object)->referenceCountWord().load(std::memory_order_acquire);
            if (slot.load(std::memory_order_acquire) != object)
                continue;
            if (!object)
                return nullptr;
            if (counted(object)->referenceCountWord().compare_exchange_weak(count, count + 1,
                                                                            std::memory_order_acq_rel))
                return object;
        }
    }

    void release() noexcept { releaseObject(m_pointer.exchange(nullptr, std::memory_order_acq_rel)); }

    // Holds `object` in place of the current pointee.
    void reset(T* object = nullptr) noexcept
    {
        if (object)
            counted(object)->addReference();
        releaseObject(m_pointer.exchange(object, std::memory_order_acq_rel));
    }

    T* get() const noexcept { return m_pointer.load(std::memory_order_acquire); }
    T* operator->() const noexcept { return get(); }
    T& operator*() const noexcept { return *get(); }
    explicit operator bool() const noexcept { return get() != nullptr; }
    bool operator==(const SmartPointer& other) const noexcept { return get() == other.get(); }
    bool operator==(const T* other) const noexcept { return get() == other; }

private:
    static auto* counted(T* object) noexcept { return const_cast<std::remove_const_t<T>*>(object); }
    static void releaseObject(T* object) noexcept
    {
        if (object && counted(object)->referenceCountWord().fetch_sub(1, std::memory_order_acq_rel) == 1)
            counted(object)->destroy();
    }

    std::atomic<T*> m_pointer{nullptr};
};

} // namespace avuservices
