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

    // The least time between two sends of a memento to a peer, stretched from a toward b: by the
    // bandwidth compression ratio (1: none), and for a master's simulated object by the camera
    // ratio toward c (1: none, 0: c). Differences and products are in single precision, so the
    // result may lie outside [a, b] only when b - a does not fit one.
    static U32 ScaleTimeSpan(U32 a, U32 b, F32 factor) noexcept;
    U32 GetCompressedTimeSpan(U32 a, U32 b) const noexcept;
    U32 GetSimulationTimeSpan(U32 role, U32 a, U32 b, U32 c, F32 cameraRatio, bool found) const noexcept;
    void SetBandwidthCompressionRatio(F32 ratio) noexcept { mCompressionRatio = ratio; }
    F32 GetBandwidthCompressionRatio() const noexcept { return mCompressionRatio; }

private:
    // The camera-ratio stretch is allowed (nothing clears it).
    U8 mSimulationScaling = 1;
    F32 mCompressionRatio = 1.0f;
    struct CameraEntry
    {
        S32 sessionPeerId;
        SimulationCamera* camera;
    };
    Vorn::Vector<SimulationCameraShape> mShapes;
    Vorn::Vector<CameraEntry> mCameras;
};
} // namespace nimbral::sonvel
