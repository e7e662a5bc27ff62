#pragma once

// Gives this peer one simulation camera and keeps the last state reported for each camera. It owns
// its camera handler and states; main thread only.

#include "nimbral/controllers/ActorHandler.hpp"
#include "nimbral/controllers/DefaultSimulationHandler.hpp"
#include "nimbral/controllers/SessionController.hpp"

#include "vorn/containers/Map.hpp"

namespace nimbral
{
// Gives this peer one simulation camera and keeps the last state reported for each camera key.
class DefaultSimulationController : public Controller
{
public:
    DefaultSimulationController() noexcept;
    ~DefaultSimulationController() override;

    // Failed without posting while a camera exists or when no handler could be made.
    virtual EResult CreateCamera(ResultRelayer& relayer, S32 sessionRefId, const ByteVector& key,
                                 const sonvel::simulation::Shape& shape) noexcept;
    // Failed without a camera; the camera goes once its deletion is posted.
    virtual EResult DeleteCamera(ResultRelayer& relayer) noexcept;
    // Camera states to this controller, or none.
    EResult EnableCameraStateEvents(bool enable) noexcept;

    DefaultSimulationHandler* GetCameraHandler() const noexcept { return mCamera; }
    const sonvel::simulation::CameraStateBlock* FindCameraState(const ByteVector& key) const noexcept;
    U32 GetCameraStateCount() const noexcept { return mCameraStates.Count(); }
    SessionListener& GetSessionListener() noexcept { return mSessionListener; }

    EResult OnEvent(Event& event) noexcept override;

protected:
    virtual EResult CreateCameraHandler(DefaultSimulationHandler*& handler, S32 sessionRefId,
                                        const ByteVector& key,
                                        const sonvel::simulation::Shape& shape) noexcept;
    virtual EResult OnCameraState(const ByteVector& key, const sonvel::simulation::CameraStateBlock& state,
                                  const sonvel::simulation::outEvent::CameraState& event) noexcept;

    EResult OnInitialize(void*) noexcept override { return EResult::Ok; }
    EResult OnRegister(IProductParamStartup* parameters) noexcept override;
    EResult OnShutdown() noexcept override;
    EResult OnTeardown() noexcept override;
    EResult OnUpdate() noexcept override { return EResult::Ok; }

private:
    // A removed session takes its camera with it.
    class CameraSessionListener : public SessionListener
    {
    public:
        explicit CameraSessionListener(DefaultSimulationController& owner) noexcept : mOwner(owner) {}
        void OnSessionRemoved(S32 sessionRefId) noexcept override;

    private:
        DefaultSimulationController& mOwner;
    };

    void DestroyCamera() noexcept;

    CameraSessionListener mSessionListener;
    DefaultSimulationHandler* mCamera = nullptr;
    Vorn::Map<ByteVector, sonvel::simulation::CameraStateBlock> mCameraStates;
};
} // namespace nimbral
