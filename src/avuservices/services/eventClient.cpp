#include "avuservices/services/eventClient.hpp"

namespace avuservices
{

void EventClientInternal::addQueue(const List<int32_t>& values)
{
    ScopedCS guard(m_lock);
    m_queues.push_back(values);
}

List<int32_t> EventClientInternal::getQueuedValues()
{
    ScopedCS guard(m_lock);
    List<int32_t> values;
    for (const List<int32_t>& queue : m_queues)
        values.insert(values.end(), queue.begin(), queue.end());
    return values;
}

EventClient::EventClient(ServiceHub& facade) : ServiceClient(&facade), m_internal(AVU_NEW EventClientInternal)
{
}

EventClient::~EventClient()
{
    AVU_DELETE(m_internal);
}

} // namespace avuservices
