#include "vorn/startup/StartUp.hpp"

#include "vorn/files/DiskDevice.hpp"
#include "vorn/files/FileManager.hpp"
#include "vorn/memory/MemoryManager.hpp"
#include "vorn/system/CoreSystem.hpp"
#include "vorn/system/Diagnostics.hpp"
#include "vorn/system/Random.hpp"
#include "vorn/threads/Thread.hpp"
#include "vorn/threads/TlsSlotManager.hpp"

#include <mutex>
#include <new>

namespace Vorn
{
namespace
{
// Services live in static storage: building them allocates nothing and they can be built again
// after a teardown. Each build and teardown is published to CoreSystem's getters.
template <class T>
struct ServiceStorage
{
    alignas(T) unsigned char bytes[sizeof(T)];
    T* pointer = nullptr;

    template <class... Args>
    void Build(Args&&... args)
    {
        pointer = new (bytes) T(static_cast<Args&&>(args)...);
        CoreSystem::Publish(pointer);
    }
    void TearDown()
    {
        if (CoreSystem::IsLive(pointer))
            pointer->~T();
        pointer = CoreSystem::TornDown<T>();
        CoreSystem::Publish(pointer);
    }
};

ServiceStorage<Random> sRandom;
ServiceStorage<CrashHandler> sCrashHandler;
ServiceStorage<WinDbgHelp> sDebugHelp;
ServiceStorage<W32DebugSymbolDataBase> sSymbols;
ServiceStorage<TlsSlotManager> sTlsSlots;
ServiceStorage<ThreadRegistry> sThreadRegistry;
ServiceStorage<FileManager> sFileManager;
ServiceStorage<DiskDevice> sDiskDevice;
bool sInitialized = false;

std::mutex sStartUpLock;
U32 sStartUpCount = 0;
} // namespace

bool CoreSystem::Initialize() noexcept
{
    if (sInitialized)
        return false;
    sRandom.Build(0);
    sCrashHandler.Build();
    sDebugHelp.Build();
    sSymbols.Build(*sDebugHelp.pointer);
    sTlsSlots.Build();
    sThreadRegistry.Build(*sTlsSlots.pointer);
    sFileManager.Build();
    sDiskDevice.Build();
    sFileManager.pointer->RegisterDevice(sDiskDevice.pointer);
    sInitialized = true;
    MemoryManager::Current().Checkpoint("VornStartUp-End");
    return true;
}

void CoreSystem::Terminate() noexcept
{
    if (!sInitialized)
        return;
    MemoryManager::Current().Checkpoint("VornShutdown");
    sFileManager.pointer->UnregisterDevice(sDiskDevice.pointer);
    sDiskDevice.TearDown();
    sFileManager.TearDown();
    sThreadRegistry.TearDown();
    sTlsSlots.TearDown();
    sSymbols.TearDown();
    sDebugHelp.TearDown();
    sCrashHandler.TearDown();
    sRandom.TearDown();
    sInitialized = false;
}

bool CoreSystem::IsInitialized() noexcept
{
    return sInitialized;
}

StartUp::StartUp() noexcept
{
    std::lock_guard<std::mutex> hold(sStartUpLock);
    if (sStartUpCount++ == 0)
        CoreSystem::Initialize();
}

StartUp::~StartUp()
{
    std::lock_guard<std::mutex> hold(sStartUpLock);
    if (--sStartUpCount == 0)
        CoreSystem::Terminate();
}

U32 StartUp::GetCount() noexcept
{
    std::lock_guard<std::mutex> hold(sStartUpLock);
    return sStartUpCount;
}
} // namespace Vorn
