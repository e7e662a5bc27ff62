#include "platform/kernel/CriticalSection.hpp"

namespace Platform
{
tCriticalSection::tCriticalSection() noexcept
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&mMutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

tCriticalSection::~tCriticalSection()
{
    pthread_mutex_destroy(&mMutex);
}

void tCriticalSection::fEnter() noexcept
{
    pthread_mutex_lock(&mMutex);
}

bool tCriticalSection::fTryEnter() noexcept
{
    return pthread_mutex_trylock(&mMutex) == 0;
}

void tCriticalSection::fLeave() noexcept
{
    pthread_mutex_unlock(&mMutex);
}
} // namespace Platform
