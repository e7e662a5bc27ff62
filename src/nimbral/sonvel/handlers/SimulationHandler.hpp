#pragma once

// The receiver of one simulation camera's notifications. The game's, called on the thread its
// adapter is registered with.

#include "nimbral/sonvel/events/SimulationEvents.hpp"

namespace nimbral
{
// The receiver of one camera's notifications; every operation answers Ok unless overridden.
class SimulationHandler
{
public:
    virtual ~SimulationHandler() = default;
    virtual EResult OnCameraReady(const sonvel::simulation::outEvent::CameraReady&) noexcept
    {
        return EResult::Ok;
    }
    // The handler writes the camera's state into the call's return.
    virtual EResult OnWriteCameraState(const sonvel::simulation::outFunc::WriteCameraState&,
                                       sonvel::simulation::outFunc::WriteCameraStateReturn&) noexcept
    {
        return EResult::Ok;
    }
    virtual EResult OnCreateCameraResult(const sonvel::simulation::resultEvent::CreateCamera&) noexcept
    {
        return EResult::Ok;
    }
    virtual EResult OnResult(const ResultEvent&) noexcept { return EResult::Ok; }
    // A further notification; the adapter's dispatch never calls it.
    virtual EResult OnOtherEvent(const Event&) noexcept { return EResult::Ok; }
};
} // namespace nimbral
