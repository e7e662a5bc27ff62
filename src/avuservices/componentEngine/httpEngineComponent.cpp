/*
 * Logs each lifecycle call of a component before passing it to the component's hook, and keeps the
 * chain that the engine walks. Only processRequest filters by state; the busy query, cancel and
 * complete reach the hook for final requests too.
 */
#include "avuservices/componentEngine/httpEngineComponent.hpp"

#include "avuservices/log/logMacros.hpp"

namespace avuservices
{

void HttpEngineComponent::processRequest(HttpRequestContextPtr context)
{
    // An earlier component may have ended the request in this very pass, so the state is checked
    // anew for each component.
    if (context->isFinal())
        return;
    AVU_LOG(Debug, Http, context->getLogPrefix() << m_name << " processing request.");
    processRequestImpl(context);
}

bool HttpEngineComponent::isRequestBusy(HttpRequestContextPtr context)
{
    AVU_LOG(Debug, Http, context->getLogPrefix() << m_name << " handling is request busy.");
    return isRequestBusyImpl(context);
}

void HttpEngineComponent::onCreate(HttpRequestContextPtr context)
{
    AVU_LOG(Debug, Http, context->getLogPrefix() << m_name << " handling request create.");
    onCreateImpl(context);
}

void HttpEngineComponent::onCancel(HttpRequestContextPtr context)
{
    AVU_LOG(Debug, Http, context->getLogPrefix() << m_name << " handling request cancel.");
    onCancelImpl(context);
}

void HttpEngineComponent::onComplete(HttpRequestContextPtr context)
{
    AVU_LOG(Debug, Http, context->getLogPrefix() << m_name << " handling request complete.");
    onCompleteImpl(context);
}

void HttpEngineComponentManager::addComponent(const SmartPointer<HttpEngineComponent>& component)
{
    if (!component)
    {
        AVU_ASSERT(false, "HttpEngineComponent is NULL");
        return;
    }
    // Names matter because removeComponent finds components by name alone: of two with the same
    // name, one call removes the one added first and leaves the other.
    bool valid = true;
    for (const SmartPointer<HttpEngineComponent>& present : m_components)
        if (present == component || present->getName() == component->getName())
            valid = false;
    AVU_ASSERT(valid, "Component " << component->getName() << " is invalid!");
    m_components.push_back(component);
}

bool HttpEngineComponentManager::removeComponent(const String& name)
{
    for (auto it = m_components.begin(); it != m_components.end(); ++it)
        if ((*it)->getName() == name)
        {
            // The erase invalidates the iterator, so the loop must not continue after it.
            m_components.erase(it);
            return true;
        }
    return false;
}

// An empty chain reports nothing as busy, and the engine then takes a request that isn't final as
// a success.
bool HttpEngineComponentManager::isRequestBusy(const HttpRequestContextPtr& context)
{
    for (SmartPointer<HttpEngineComponent>& component : m_components)
        if (component->isRequestBusy(context))
        {
            AVU_LOG(Debug, Http,
                    context->getLogPrefix()
                        << "Http request is kept busy by the component '" << component->getName() << "'");
            return true;
        }
    return false;
}

} // namespace avuservices
