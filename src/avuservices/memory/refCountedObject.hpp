#pragma once

// Objects that several owners share, possibly on several threads. The count lives in the object;
// `SmartPointer` changes it with atomic operations only, and the release that takes it from 1 to 0
// destroys the object through `destroy`.

#include "avuservices/memory/rootObject.hpp"

#include <atomic>
#include <cstdint>

namespace avuservices
{

class RefCountedObject : public RootObject
{
public:
    RefCountedObject() noexcept = default;
    RefCountedObject(const RefCountedObject&) = delete;
    RefCountedObject& operator=(const RefCountedObject&) = delete;

    // Destroying an object that somebody still holds is a fatal internal error: the process stops.
    virtual ~RefCountedObject();

    // Called by the last release: runs the destructor, then frees the block (object category).
    virtual void destroy() noexcept;

    // Adds one reference; returns the count before the increment.
    int32_t addReference() noexcept { return m_refCount.fetch_add(1, std::memory_order_relaxed); }
    int32_t getReferenceCount() const noexcept { return m_refCount.load(std::memory_order_acquire); }
    std::atomic<int32_t>& referenceCountWord() noexcept { return m_refCount; }

private:
    std::atomic<int32_t> m_refCount{0};
};

// Runs the object's destructor (without freeing), then frees it with the given position.
void deleteRefCountedObject(RefCountedObject* object, const char* file, int line) noexcept;

// Stops the process at once; used where continuing would corrupt memory.
[[noreturn]] void fatalInternalError() noexcept;

} // namespace avuservices
