#pragma once
// The component engine hands every request to an ordered chain of components, each of which sees
// the request's lifecycle (create, process, busy query, cancel, complete) and may change its state.
// The public operations log and forward to the `...Impl` hooks.
#include "avuservices/componentEngine/httpRequestContext.hpp"
#include "avuservices/memory/containers.hpp"

namespace avuservices
{

using HttpRequestContextPtr = SmartPointer<HttpRequestContext>;

class HttpEngineComponent : public RefCountedObject
{
public:
    explicit HttpEngineComponent(const String& name) : m_name(name) {}

    const String& getName() const noexcept { return m_name; }

    // Does nothing for a request in a final state.
    void processRequest(HttpRequestContextPtr context);
    bool isRequestBusy(HttpRequestContextPtr context);
    void onCreate(HttpRequestContextPtr context);
    void onCancel(HttpRequestContextPtr context);
    void onComplete(HttpRequestContextPtr context);

protected:
    virtual void processRequestImpl(HttpRequestContextPtr context) = 0;
    virtual bool isRequestBusyImpl(HttpRequestContextPtr context) = 0;
    virtual void onCreateImpl(HttpRequestContextPtr context) = 0;
    virtual void onCancelImpl(HttpRequestContextPtr context) = 0;
    virtual void onCompleteImpl(HttpRequestContextPtr context) = 0;

private:
    String m_name;
};

// The chain, in insertion order.
class HttpEngineComponentManager
{
public:
    using Components = Vector<SmartPointer<HttpEngineComponent>>;

    // A null component is refused; one already in the chain, or named like one there, is reported
    // and added all the same.
    void addComponent(const SmartPointer<HttpEngineComponent>& component);
    // Removes the first component with exactly this name (bytes compared); false when none has it.
    bool removeComponent(const String& name);
    // True at the first component that keeps the request busy; the ones after it are not asked.
    bool isRequestBusy(const HttpRequestContextPtr& context);

    template <class F>
    void forEach(F&& action)
    {
        for (SmartPointer<HttpEngineComponent>& component : m_components)
            action(*component);
    }
    const Components& getComponents() const noexcept { return m_components; }
    void clear() { m_components.clear(); }

private:
    Components m_components;
};

} // namespace avuservices
