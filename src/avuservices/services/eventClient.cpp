#include "avuservices/services/eventClient.hpp"

#include "avuservices/log/logMacros.hpp"

namespace avuservices
{

void EventClientInternal::addQueue(const List<int32_t>& values)
{
    ScopedCS guard(m_lock);
    m_queues.push_back(values);
}

int32_t EventClientInternal::addContext(const String& type, const String& name, uint32_t& id)
{
    if (m_contexts.storeContext(type, name) != 0)
    {
        AVU_LOG(Error, Event, "Couldn't add context {" << type << "," << name << "}");
        return 6;
    }
    const ContextEntry entry = m_contexts.getContext(type, name);
    if (entry.id == -1)
    {
        AVU_ASSERT(false, "Context seems to be created successfully but with a wrong id.");
        AVU_LOG(Error, Event, "Couldn't add context {" << type << "," << name << "}");
        return 1;
    }
    id = static_cast<uint32_t>(entry.id);
    return 0;
}

int32_t EventClientInternal::removeContext(const String& type, const String& name, uint32_t& id,
                                           uint32_t& durationMs)
{
    const ContextEntry entry = m_contexts.getContext(type, name);
    if (entry.id == -1)
    {
        AVU_LOG(Error, Event, "Context {" << type << "," << name << "} is not opened.");
        return 7;
    }
    const int32_t removed = m_contexts.removeContext(type, name);
    if (removed != 0)
    {
        AVU_LOG(Error, Event, "Couldn't remove context {" << type << "," << name << "}.");
        return removed;
    }
    id = static_cast<uint32_t>(entry.id);
    durationMs =
        static_cast<uint32_t>((ClockSteady::getTime() - entry.openedNs) / kNanosecondsPerMillisecond);
    return 0;
}

List<int32_t> EventClientInternal::getQueuedValues()
{
    ScopedCS guard(m_lock);
    List<int32_t> values;
    for (const List<int32_t>& queue : m_queues)
        values.insert(values.end(), queue.begin(), queue.end());
    return values;
}

EventClient::EventClient(ServiceHub& facade)
    : ServiceClient(&facade), m_internal(AVU_NEW EventClientInternal),
      m_resultsLock(String("EventClient results"), 0x40000000u), m_postLoginResult(String())
{
}

EventClient::~EventClient()
{
    AsyncResult<int32_t> postLogin = getPostLoginResult();
    if (postLogin.isProcessing())
        postLogin.cancel();
    AVU_DELETE(m_internal);
}

void EventClient::processPostLoginSetup(const JsonWriter& playerStartData)
{
    ScopedCS guard(m_resultsLock);
    if (m_postLoginResult.isProcessing())
        return;
    AsyncResult<int32_t> result("avuservices::EventClient::processPostLoginSetup");
    result.registerCallContext();
    m_playerStartData = playerStartData;
    m_internal->setPlayerStartCreated();
    // The events configuration and the periodic sends are the event service's: nothing more to
    // set up here yet.
    result.setToComplete(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__));
    m_postLoginResult = result;
}

AsyncResult<int32_t> EventClient::getPostLoginResult()
{
    ScopedCS guard(m_resultsLock);
    return m_postLoginResult;
}

String EventClient::getPlayerStartDataText()
{
    ScopedCS guard(m_resultsLock);
    return m_playerStartData.getItem() ? m_playerStartData.renderContent(0) : String();
}

void EventClient::sendEventsOnLogout()
{
    ScopedCS guard(m_resultsLock);
    m_flushResults.clear();
}

bool EventClient::isIdle()
{
    ScopedCS guard(m_resultsLock);
    for (const AsyncResult<int32_t>& send : m_flushResults)
        if (send.isProcessing())
            return false;
    return true;
}

void EventClient::cancelPeriodicSends() {}

} // namespace avuservices
