/*
 * Keeps at most one camera handler and the latest camera state for each key. The camera is created
 * and deleted through a relayer, and also goes when its session is removed or the controller is
 * torn down. State events reach OnEvent once the controller is registered with the core and
 * EnableCameraStateEvents has named it as receiver; FindCameraState then reads what they stored.
 */
#include "nimbral/controllers/DefaultSimulationController.hpp"

#include "nimbral/core/Core.hpp"
#include "nimbral/sonvel/engine/Engine.hpp"

namespace nimbral
{
DefaultSimulationController::DefaultSimulationController() noexcept
    : Controller(__FILE__, __LINE__), mSessionListener(*this)
{
}

DefaultSimulationController::~DefaultSimulationController()
{
    DestroyCamera();
}

void DefaultSimulationController::CameraSessionListener::OnSessionRemoved(S32 sessionRefId) noexcept
{
    // Only the camera of the removed session goes; one that belongs to another session stays.
    if (mOwner.mCamera && mOwner.mCamera->GetSessionRefId() == sessionRefId)
        mOwner.DestroyCamera();
}

void DefaultSimulationController::DestroyCamera() noexcept
{
    DeleteObject(mCamera);
    // The null marks the place as free: CreateCamera refuses to run while mCamera is set.
    mCamera = nullptr;
}

EResult DefaultSimulationController::CreateCameraHandler(DefaultSimulationHandler*& handler, S32 sessionRefId,
                                                         const ByteVector& key,
                                                         const sonvel::simulation::Shape& shape) noexcept
{
    // Without a core there is nothing to build the handler on, so the result is null and Failed.
    handler = GetCore() ? NewObject<DefaultSimulationHandler>(*GetCore(), sessionRefId, key, shape) : nullptr;
    return handler ? EResult(EResult::Ok) : EResult(EResult::Failed);
}

EResult DefaultSimulationController::CreateCamera(ResultRelayer& relayer, S32 sessionRefId,
                                                  const ByteVector& key,
                                                  const sonvel::simulation::Shape& shape) noexcept
{
    // A second camera is refused before the relayer is touched, so the first one's pending answer
    // is not disturbed.
    if (mCamera)
        return EResult::Failed;
    DefaultSimulationHandler* handler = nullptr;
    // Both the code and the pointer are checked, so an Ok that comes with a null handler counts as
    // a failure too.
    if (CreateCameraHandler(handler, sessionRefId, key, shape).GetCode() < EResult::Ok || !handler)
        return EResult::Failed;
    mCamera = handler;
    if (mCamera->CreateCamera(relayer).GetCode() >= 0)
        return EResult::Ok;
    // A camera whose creation never left would block every later one.
    relayer.Arm(nullptr);
    DestroyCamera();
    return EResult::Failed;
}

EResult DefaultSimulationController::DeleteCamera(ResultRelayer& relayer) noexcept
{
    if (!mCamera)
        return EResult::Failed;
    // If the request cannot be sent, the camera stays and the call can be repeated.
    if (mCamera->DeleteCamera(relayer).GetCode() < 0)
        return EResult::Failed;
    // The handler is destroyed in the next step, so the answer is turned over to the controller,
    // which outlives it.
    relayer.Arm(this);
    DestroyCamera();
    return EResult::Ok;
}

EResult DefaultSimulationController::EnableCameraStateEvents(bool enable) noexcept
{
    sonvel::simulation::inEvent::SetCameraStateHandler request;
    // Disabling names no receiver, which is written as -1.
    request.handlerRefId = enable ? GetRefId() : -1;
    return SonvelPostEvent(request, GetRefId(), 0);
}

// Null means no state has come for the key yet. The pointer leads into the map, so later events
// for the same key change what it shows.
const sonvel::simulation::CameraStateBlock*
DefaultSimulationController::FindCameraState(const ByteVector& key) const noexcept
{
    auto found = mCameraStates.Find(key);
    return found != mCameraStates.End() ? &found->second : nullptr;
}

EResult DefaultSimulationController::OnCameraState(const ByteVector& key,
                                                   const sonvel::simulation::CameraStateBlock& state,
                                                   const sonvel::simulation::outEvent::CameraState&) noexcept
{
    // A newer state for a key overwrites the older one. If no entry can be made the state is
    // dropped, and the answer is still Ok.
    if (sonvel::simulation::CameraStateBlock* stored = mCameraStates.FindOrInsert(key))
        *stored = state;
    return EResult::Ok;
}

EResult DefaultSimulationController::OnEvent(Event& event) noexcept
{
    if (IsA<sonvel::simulation::outEvent::CameraState>(event))
    {
        const auto& state = static_cast<const sonvel::simulation::outEvent::CameraState&>(event);
        return OnCameraState(state.key, state.state, state);
    }
    // Other events, such as the results of a deletion or of EnableCameraStateEvents, need no
    // action and are answered Ok.
    return EResult::Ok;
}

EResult DefaultSimulationController::OnRegister(IProductParamStartup*) noexcept
{
    if (GetCore())
        GetCore()->AddHandler(this, __FILE__, __LINE__);
    return EResult::Ok;
}

EResult DefaultSimulationController::OnShutdown() noexcept
{
    // The -1 check skips a controller that was never registered, for instance when there was no
    // core at registration.
    if (GetCore() && GetRefId() != -1)
        GetCore()->RemoveHandler(this);
    return EResult::Ok;
}

EResult DefaultSimulationController::OnTeardown() noexcept
{
    DestroyCamera();
    return EResult::Ok;
}
} // namespace nimbral
