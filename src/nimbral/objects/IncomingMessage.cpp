#include "nimbral/objects/IncomingMessage.hpp"

#include "nimbral/data/DataContainer.hpp"
#include "nimbral/data/ObjectFactory.hpp"

namespace nimbral::sonvel
{
void IncomingMessagePool::Release(IncomingMessage* message) noexcept
{
    if (!message)
        return;
    if (message->container && message->factory)
        message->factory->Destroy(message->container);
    message->container = nullptr;
    mPool.Release(message);
}
} // namespace nimbral::sonvel
