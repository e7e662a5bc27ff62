#include "avuservices/core/avuservices.hpp"

#include "avuservices/serviceData/environment.hpp"
#include "avuservices/core/instancesManager.hpp"
#include "avuservices/diagnostics/stackTracer.hpp"
#include "avuservices/json/jsonHolder.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/platform/eal.hpp"
#include "avuservices/tasks/scheduler.hpp"
#include "avuservices/platform/threadId.hpp"

#include <cstring>

namespace avuservices
{

int32_t initialize(const ApplicationSettings& application, const SystemSettings& system)
{
    const String& id = application.applicationId;
    if (id.getLength() != 36 || id.getUtf8()[8] != '-' || id.getUtf8()[13] != '-' ||
        id.getUtf8()[18] != '-' || id.getUtf8()[23] != '-' || id == "00000000-0000-0000-0000-000000000000")
        return InitializeInvalidApplicationId;
    for (const char* forbidden = "<>*%&:\\?"; *forbidden; ++forbidden)
        if (std::strchr(application.applicationBuildId.getUtf8(), *forbidden))
            return InitializeInvalidBuildId;
    if (application.environment >= kEnvironmentCount)
        return InitializeInvalidEnvironment;
    if (InstancesManager::getInstancePointer())
    {
        AVU_LOG(Error, Core,
                "AvuServices ASSERT: "
                    << "Avuservices doesn't support incremental initialize/uninitialize pattern."
                    << " " << __FILE__ << ", line " << __LINE__);
        raiseAssertFailure("conditionResult", __FILE__, __LINE__);
    }
    else
    {
        // From here until the last shutdown cJSON takes its memory from the library's allocator.
        installJsonMemoryHooks();
    }
    InstancesManager::createInstance(application, system);
    // Failed checks without a host callback log their call stack, unless the host set a writer.
    if (!getCrashDumpWriter())
        setCrashDumpWriter(&StackTracer::writeCrashDump);
    return InitializeSuccess;
}

void uninitializeStart()
{
    InstancesManager::releaseInstanceStart();
}

bool uninitializeComplete()
{
    if (!InstancesManager::releaseInstanceComplete())
        return false;
    ealEndUse();
    ealEndDefaultImplementation();
    // cJSON keeps the library's allocation functions while an instance (and its trees) remains.
    if (!InstancesManager::getInstancePointer())
        resetJsonMemoryHooks();
    return true;
}

String getApplicationId()
{
    InstancesManager* instance = InstancesManager::getInstance();
    return instance ? instance->getApplicationId() : String();
}

String getLocaleCode()
{
    InstancesManager* instance = InstancesManager::getInstance();
    return instance ? instance->getLocaleCode() : String();
}

void setLocaleCode(const String& code)
{
    if (InstancesManager* instance = InstancesManager::getInstance())
        instance->setLocaleCode(code);
}

void setMinimumLogLevel(LogLevel level)
{
    if (InstancesManager* instance = InstancesManager::getInstance())
        instance->getEventLog().setMinimumLevel(level);
}

DateTime getServerDateTime()
{
    InstancesManager* instance = InstancesManager::getInstancePointer();
    ClockServer* clock = instance ? instance->getServerClock() : nullptr;
    return clock ? clock->getServerDateTime() : DateTime();
}

void dispatch(uint64_t timeoutMs, bool loop)
{
    InstancesManager* instance = InstancesManager::getInstancePointer();
    if (Scheduler* scheduler = instance ? instance->findScheduler() : nullptr)
        scheduler->dispatch(timeoutMs, loop);
}

void dispatchWhenExternal(uint64_t timeoutMs)
{
    InstancesManager* instance = InstancesManager::getInstancePointer();
    Scheduler* scheduler = instance ? instance->findScheduler() : nullptr;
    if (scheduler && !scheduler->areWorkerThreadsRunning())
        scheduler->dispatch(timeoutMs, false);
}

void enterExecutionLock()
{
    InstancesManager* instance = InstancesManager::getInstancePointer();
    if (Scheduler* scheduler = instance ? instance->findScheduler() : nullptr)
        scheduler->getExecutionLock().lock();
}

void leaveExecutionLock()
{
    InstancesManager* instance = InstancesManager::getInstancePointer();
    Scheduler* scheduler = instance ? instance->findScheduler() : nullptr;
    if (!scheduler)
        return;
    // A thread that holds nothing would release another thread's hold.
    CriticalSection& lock = scheduler->getExecutionLock();
    const bool held = lock.getOwner() == getCurrentThreadId();
    AVU_ASSERT(held, "leaveExecutionLock without a hold of the execution lock");
    if (held)
        lock.unlock();
}

} // namespace avuservices
