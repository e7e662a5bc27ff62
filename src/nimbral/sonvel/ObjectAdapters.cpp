#include "nimbral/sonvel/ObjectAdapters.hpp"

namespace nimbral::sonvel
{
EResult SonvelObjectObserverAdapter::OnEvent(Event& event) noexcept
{
    if (!mTarget)
        return EResult::Failed;
    if (IsA<object::outEvent::CreateReplica>(event))
    {
        const auto& create = static_cast<const object::outEvent::CreateReplica&>(event);
        return create.descriptor
                   ? mTarget->CreateReplica(create.sessionRefId, create.objectRefId, *create.descriptor)
                   : EResult(EResult::Failed);
    }
    if (IsA<object::outEvent::DeleteReplica>(event))
    {
        const auto& remove = static_cast<const object::outEvent::DeleteReplica&>(event);
        return remove.descriptor
                   ? mTarget->DeleteReplica(remove.sessionRefId, remove.objectRefId, *remove.descriptor)
                   : EResult(EResult::Failed);
    }
    if (IsA<ResultEvent>(event))
        return mTarget->OnResult(static_cast<const ResultEvent&>(event));
    return EResult::NotImplemented;
}
} // namespace nimbral::sonvel
