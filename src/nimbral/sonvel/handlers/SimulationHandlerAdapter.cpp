#include "nimbral/sonvel/handlers/SimulationHandlerAdapter.hpp"

namespace nimbral::sonvel
{
EResult SimulationHandlerAdapter::OnEvent(Event& event) noexcept
{
    if (!mTarget)
        return EResult::Failed;
    if (IsA<simulation::ResultEvent>(event))
    {
        if (IsExactlyA<simulation::resultEvent::CreateCamera>(event))
            return mTarget->OnCreateCameraResult(
                static_cast<const simulation::resultEvent::CreateCamera&>(event));
        return mTarget->OnResult(static_cast<const ResultEvent&>(event));
    }
    if (IsA<ResultEvent>(event))
        return mTarget->OnResult(static_cast<const ResultEvent&>(event));
    if (IsExactlyA<simulation::outEvent::CameraReady>(event))
        return mTarget->OnCameraReady(static_cast<const simulation::outEvent::CameraReady&>(event));
    // The handler's last notification is fed by no event: anything else is not this handler's.
    return EResult::NotImplemented;
}

EResult SimulationHandlerAdapter::OnSyncEvent(const CallRecord&, void* data) noexcept
{
    if (!mTarget)
        return EResult::Failed;
    auto* call = static_cast<Event*>(data);
    if (!call || !IsExactlyA<simulation::outFunc::WriteCameraState>(*call))
        return EResult::NotImplemented;
    auto& write = static_cast<simulation::outFunc::WriteCameraState&>(*call);
    // A call without its return has nowhere to put the state.
    if (!write.output)
        return EResult::Failed;
    return mTarget->OnWriteCameraState(write, *write.output);
}
} // namespace nimbral::sonvel
