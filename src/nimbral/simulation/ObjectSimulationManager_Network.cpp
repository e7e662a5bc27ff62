#include "nimbral/simulation/ObjectSimulationManager_Network.hpp"

#include <cmath>

namespace nimbral::sonvel
{
void ObjectSimulationManager_Network::AddSimulationCameraShape(
    const NameId& name, F32 coneFarDistance, F32 coneOuterAngleDegrees, F32 coneOptimalDistance,
    F32 coneInnerAngleDegrees, F32 sphereMaxRadius, F32 sphereOptimalRadius, F32 extendedRangeMargin) noexcept
{
    constexpr F32 RADIANS_PER_DEGREE = 3.14159265f / 180.0f;
    SimulationCameraShape shape;
    shape.name = name;
    shape.coneFarDistance = coneFarDistance;
    shape.coneOuterCos = std::cos(coneOuterAngleDegrees * RADIANS_PER_DEGREE);
    shape.coneOptimalDistance = coneOptimalDistance;
    shape.coneInnerCos = std::cos(coneInnerAngleDegrees * RADIANS_PER_DEGREE);
    shape.sphereMaxRadius = sphereMaxRadius;
    shape.sphereOptimalRadius = sphereOptimalRadius;
    shape.extendedRangeMargin = extendedRangeMargin;
    for (SimulationCameraShape& present : mShapes)
        if (present.name == name)
        {
            present = shape;
            return;
        }
    mShapes.PushBack(shape);
}

const SimulationCameraShape* ObjectSimulationManager_Network::FindShape(const NameId& name) const noexcept
{
    for (const SimulationCameraShape& shape : mShapes)
        if (shape.name == name)
            return &shape;
    return nullptr;
}

void ObjectSimulationManager_Network::AddCamera(S32 sessionPeerId, SimulationCamera* camera) noexcept
{
    mCameras.PushBack(CameraEntry{sessionPeerId, camera});
}

void ObjectSimulationManager_Network::RemoveCamera(SimulationCamera* camera) noexcept
{
    for (U32 i = 0; i < mCameras.Count(); ++i)
        if (mCameras[i].camera == camera)
        {
            mCameras.EraseAt(i);
            return;
        }
}

F32 ObjectSimulationManager_Network::GetSimulationRatioForSessionPeer(S32 sessionPeerId,
                                                                      const BoundingSphere& object,
                                                                      U32 objectTypeId,
                                                                      bool extended) const noexcept
{
    F32 best = 0.0f;
    for (const CameraEntry& entry : mCameras)
    {
        if (entry.sessionPeerId != sessionPeerId || !entry.camera->GetState().active)
            continue;
        const SimulationCameraShape* shape = FindShape(entry.camera->GetShapeForObjectType(objectTypeId));
        if (!shape)
            continue;
        const F32 ratio = entry.camera->GetSimulationCompressionRatio(object, *shape, extended);
        best = ratio > best ? ratio : best;
    }
    return best;
}
} // namespace nimbral::sonvel
