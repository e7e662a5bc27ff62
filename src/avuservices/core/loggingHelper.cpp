/*
 * Forwards the application's log switches to the event log of the one library instance. The
 * instance is looked up at each call and nothing is kept here, so a call made without an instance
 * changes nothing and is not replayed later.
 */
#include "avuservices/core/loggingHelper.hpp"

#include "avuservices/core/instancesManager.hpp"
#include "avuservices/log/logMacros.hpp"

namespace avuservices
{

void LoggingHelper::enableLogs(bool enabled)
{
    InstancesManager* instance = InstancesManager::getInstance();
    if (!instance)
        return;
    EventLog& log = instance->getEventLog();
    if (!enabled)
    {
        // Only the level moves: categories switched off by an earlier enabling stay off.
        log.setMinimumLevel(LogLevel::Warning);
        return;
    }
    log.setMinimumLevel(LogLevel::Debug);
    AVU_LOG(Info, Core, "AvuServices logs are enabled.");
    // Runs at each enabling, so a category of these five that was turned on through enableCategory
    // has to be turned on again afterwards.
    for (const LogCategory category : {LogCategory::Scheduler, LogCategory::Task, LogCategory::Job,
                                       LogCategory::HttpInternal, LogCategory::Async})
        log.setCategory(category, false);
}

void LoggingHelper::enableCategory(LogCategory category, int32_t mode)
{
    if (InstancesManager* instance = InstancesManager::getInstance())
        instance->getEventLog().enableCategory(category, mode);
}

void LoggingHelper::removeCategory(LogCategory category, int32_t exclusive)
{
    if (InstancesManager* instance = InstancesManager::getInstancePointer())
        instance->getEventLog().removeCategory(category, exclusive);
}

void LoggingHelper::enableRawOutput(bool enabled)
{
    if (InstancesManager* instance = InstancesManager::getInstance())
        instance->getEventLog().enableRawOutput(enabled);
}

} // namespace avuservices
