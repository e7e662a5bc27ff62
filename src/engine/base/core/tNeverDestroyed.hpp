#pragma once

// Storage for a process-lifetime object that is built in place and never destroyed, so that
// nothing that runs during exit (other static destructors, the C++ runtime's own clean-up)
// can reach it after it is gone. Declared as a function-local static, it is built on first
// use and registers no destructor.

#include <new>
#include <utility>

namespace Ekr
{
template <typename T>
class tNeverDestroyed
{
public:
    template <typename... tArgs>
    explicit tNeverDestroyed(tArgs&&... args)
    {
        ::new (static_cast<void*>(mStorage)) T(std::forward<tArgs>(args)...);
    }
    tNeverDestroyed(const tNeverDestroyed&) = delete;
    tNeverDestroyed& operator=(const tNeverDestroyed&) = delete;

    T& fGet() noexcept { return *std::launder(reinterpret_cast<T*>(mStorage)); }

private:
    alignas(T) unsigned char mStorage[sizeof(T)];
};
} // namespace Ekr
