#pragma once

// This peer's simulation camera as the game answers it. Its controller owns it; main thread only.

#include "nimbral/controllers/ResultRelayer.hpp"
#include "nimbral/sonvel/handlers/SimulationHandler.hpp"
#include "nimbral/sonvel/handlers/SimulationHandlerAdapter.hpp"

namespace nimbral
{
class Core;

// This peer's simulation camera: answers the camera's requests for its position and orientation
// and keeps the camera's reference id once the module created it.
class DefaultSimulationHandler : public SimulationHandler
{
public:
    // Registers the adapter with the core; the destructor removes it.
    DefaultSimulationHandler(Core& core, S32 sessionRefId, const ByteVector& key,
                             const sonvel::simulation::Shape& shape) noexcept;
    ~DefaultSimulationHandler() override;
    DefaultSimulationHandler(const DefaultSimulationHandler&) = delete;
    DefaultSimulationHandler& operator=(const DefaultSimulationHandler&) = delete;

    EResult OnCameraReady(const sonvel::simulation::outEvent::CameraReady& event) noexcept override;
    // Fills the call's state: identity orientation, the position and velocity below, active.
    EResult OnWriteCameraState(const sonvel::simulation::outFunc::WriteCameraState& call,
                               sonvel::simulation::outFunc::WriteCameraStateReturn& output) noexcept override;
    EResult
    OnCreateCameraResult(const sonvel::simulation::resultEvent::CreateCamera& result) noexcept override;

    // Posts the camera's creation again, or its deletion; the relayer gets the result.
    EResult CreateCamera(ResultRelayer& relayer) noexcept;
    EResult DeleteCamera(ResultRelayer& relayer) noexcept;
    EResult SetObjectShape(ResultRelayer& relayer, S32 objectRefId,
                           const sonvel::simulation::Shape& shape) noexcept;

    Handler& GetAdapter() noexcept { return mAdapter; }
    S32 GetSessionRefId() const noexcept { return mSessionRefId; }
    S32 GetCameraRefId() const noexcept { return mCameraRefId; }
    const ByteVector& GetKey() const noexcept { return mKey; }
    const sonvel::simulation::Shape& GetShape() const noexcept { return mShape; }
    bool IsCreated() const noexcept { return mCreated; }

    F32 position[3] = {0.0f, 0.0f, 0.0f};
    F32 velocity[3] = {0.0f, 0.0f, 0.0f};

private:
    sonvel::SimulationHandlerAdapter mAdapter;
    Core& mCore;
    S32 mSessionRefId;
    sonvel::simulation::Shape mShape;
    S32 mCameraRefId = -1;
    ByteVector mKey;
    bool mCreated = false;
};
} // namespace nimbral
