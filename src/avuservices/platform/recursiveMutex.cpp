/*
 * Wraps a pthread mutex of the recursive type; results of the pthread calls are not passed on.
 */
#include "avuservices/platform/recursiveMutex.hpp"

namespace avuservices
{

RecursiveMutex::RecursiveMutex() noexcept
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    // Must precede the mutex's initialisation, which reads the type; a default mutex does not
    // support relocking by its holder.
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

RecursiveMutex::~RecursiveMutex()
{
    pthread_mutex_destroy(&m_mutex);
}

void RecursiveMutex::lock() noexcept
{
    pthread_mutex_lock(&m_mutex);
}

void RecursiveMutex::unlock() noexcept
{
    pthread_mutex_unlock(&m_mutex);
}

} // namespace avuservices
