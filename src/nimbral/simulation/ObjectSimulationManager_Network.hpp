#pragma once

#include "nimbral/simulation/SimulationCamera.hpp"
#include "vorn/containers/Vector.hpp"

namespace nimbral::sonvel
{
// The network side's cameras and camera shapes. Each remote player's cameras decide how relevant
// an object is to that player: the largest ratio over the player's active cameras.
class ObjectSimulationManager_Network
{
public:
    // A shape as the game registers it: angles in degrees, kept as their cosines.
    void AddSimulationCameraShape(const NameId& name, F32 coneFarDistance, F32 coneOuterAngleDegrees,
                                  F32 coneOptimalDistance, F32 coneInnerAngleDegrees, F32 sphereMaxRadius,
                                  F32 sphereOptimalRadius, F32 extendedRangeMargin) noexcept;
    const SimulationCameraShape* FindShape(const NameId& name) const noexcept;

    // The camera is the caller's; it counts for the session peer until removed.
    void AddCamera(S32 sessionPeerId, SimulationCamera* camera) noexcept;
    void RemoveCamera(SimulationCamera* camera) noexcept;

    // 0 when the peer has no active camera whose shape for the object type is known.
    F32 GetSimulationRatioForSessionPeer(S32 sessionPeerId, const BoundingSphere& object, U32 objectTypeId,
                                         bool extended) const noexcept;

private:
    struct CameraEntry
    {
        S32 sessionPeerId;
        SimulationCamera* camera;
    };
    Vorn::Vector<SimulationCameraShape> mShapes;
    Vorn::Vector<CameraEntry> mCameras;
};
} // namespace nimbral::sonvel
