#include "vorn/threads/CriticalSection.hpp"

#include "vorn/memory/Allocation.hpp"

namespace Vorn
{
CriticalSection::CriticalSection() noexcept
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&mMutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

CriticalSection::~CriticalSection()
{
    pthread_mutex_destroy(&mMutex);
}

void CriticalSection::Lock() noexcept
{
    pthread_mutex_lock(&mMutex);
}

void CriticalSection::Unlock() noexcept
{
    pthread_mutex_unlock(&mMutex);
}

bool CriticalSection::TryLock() noexcept
{
    return pthread_mutex_trylock(&mMutex) == 0;
}

OwnedCriticalSection::OwnedCriticalSection(Allocator* allocator) noexcept
    : mAllocator(allocator ? allocator : GetDefaultAllocator()), mSection(New<CriticalSection>(mAllocator))
{
}

OwnedCriticalSection::~OwnedCriticalSection()
{
    Delete(mSection, mAllocator);
}
} // namespace Vorn
