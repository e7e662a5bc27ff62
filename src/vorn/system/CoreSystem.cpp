#include "vorn/system/CoreSystem.hpp"

namespace Vorn
{
namespace
{
// What the getters answer: the services as the start-up last published them.
struct PublishedServices
{
    Random* random = nullptr;
    CrashHandler* crashHandler = nullptr;
    WinDbgHelp* debugHelp = nullptr;
    W32DebugSymbolDataBase* symbols = nullptr;
    TlsSlotManager* tlsSlots = nullptr;
    ThreadRegistry* threadRegistry = nullptr;
    FileManager* fileManager = nullptr;
    DiskDevice* diskDevice = nullptr;
};
PublishedServices sPublished;
} // namespace

Random* CoreSystem::GetRandom() noexcept
{
    return sPublished.random;
}

CrashHandler* CoreSystem::GetCrashHandler() noexcept
{
    return sPublished.crashHandler;
}

WinDbgHelp* CoreSystem::GetDebugHelp() noexcept
{
    return sPublished.debugHelp;
}

W32DebugSymbolDataBase* CoreSystem::GetSymbolDataBase() noexcept
{
    return sPublished.symbols;
}

FileManager* CoreSystem::GetFileManager() noexcept
{
    return sPublished.fileManager;
}

DiskDevice* CoreSystem::GetDiskDevice() noexcept
{
    return sPublished.diskDevice;
}

TlsSlotManager* CoreSystem::GetTlsSlotManager() noexcept
{
    return sPublished.tlsSlots;
}

ThreadRegistry* CoreSystem::GetThreadRegistry() noexcept
{
    return sPublished.threadRegistry;
}

void CoreSystem::Publish(Random* service) noexcept
{
    sPublished.random = service;
}

void CoreSystem::Publish(CrashHandler* service) noexcept
{
    sPublished.crashHandler = service;
}

void CoreSystem::Publish(WinDbgHelp* service) noexcept
{
    sPublished.debugHelp = service;
}

void CoreSystem::Publish(W32DebugSymbolDataBase* service) noexcept
{
    sPublished.symbols = service;
}

void CoreSystem::Publish(TlsSlotManager* service) noexcept
{
    sPublished.tlsSlots = service;
}

void CoreSystem::Publish(ThreadRegistry* service) noexcept
{
    sPublished.threadRegistry = service;
}

void CoreSystem::Publish(FileManager* service) noexcept
{
    sPublished.fileManager = service;
}

void CoreSystem::Publish(DiskDevice* service) noexcept
{
    sPublished.diskDevice = service;
}
} // namespace Vorn
