#pragma once

// The process-wide services of the library, as the start-up publishes them
// (vorn/startup/StartUp.hpp): a getter per service that answers null before start-up, the service
// while it lives and all bits set after it was torn down; and two small helpers every layer uses
// (warnings given once, optional callback slots). The services belong to the start-up. Any thread
// may call a getter while the library runs; only the start-up and tear-down publish, while no other
// Vorn thread runs.

#include "vorn/base/Output.hpp"
#include "vorn/base/Types.hpp"

namespace Vorn
{
class CrashHandler;
class DiskDevice;
class FileManager;
class Random;
class TlsSlotManager;
class ThreadRegistry;
class W32DebugSymbolDataBase;
class WinDbgHelp;

namespace CoreSystem
{
Random* GetRandom() noexcept;
CrashHandler* GetCrashHandler() noexcept;
WinDbgHelp* GetDebugHelp() noexcept;
W32DebugSymbolDataBase* GetSymbolDataBase() noexcept;
TlsSlotManager* GetTlsSlotManager() noexcept;
ThreadRegistry* GetThreadRegistry() noexcept;
FileManager* GetFileManager() noexcept;
DiskDevice* GetDiskDevice() noexcept;

// Sets what the getter of the service's type answers; only the start-up calls these.
void Publish(Random* service) noexcept;
void Publish(CrashHandler* service) noexcept;
void Publish(WinDbgHelp* service) noexcept;
void Publish(W32DebugSymbolDataBase* service) noexcept;
void Publish(TlsSlotManager* service) noexcept;
void Publish(ThreadRegistry* service) noexcept;
void Publish(FileManager* service) noexcept;
void Publish(DiskDevice* service) noexcept;

// The value a service pointer holds once the service is gone.
template <class T>
T* TornDown() noexcept
{
    return reinterpret_cast<T*>(~uintptr_t(0));
}
// True for a pointer to a living service.
template <class T>
bool IsLive(T* service) noexcept
{
    return service && service != TornDown<T>();
}
} // namespace CoreSystem

// True once per flag while the bits are enabled: the flag is set on the first true answer.
inline bool WarnOnce(U32 bits, U8& flag) noexcept
{
    if (!IsOutputEnabled(bits) || flag)
        return false;
    flag = 1;
    return true;
}

// Calls an optional callback slot; 0 (or false) when the slot is empty.
template <class Result, class... Params, class... Args>
Result CallOptional(Result (*slot)(Params...), Args&&... args) noexcept
{
    return slot ? slot(static_cast<Args&&>(args)...) : Result(0);
}
} // namespace Vorn
