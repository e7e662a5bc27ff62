#pragma once

// The light cameras shadow maps are rendered from: two opposite orthographic cameras for a
// point light (the hemispheres of its map) and one orthographic camera per cascade for a
// directional light, each cascade covering a slice of the view camera's frustum along its view
// direction (slice i is `viewPlaneSizes[i]` deep and starts where slice i - 1 ends, the first at
// the eye). The coarse set-up follows the slices; the fit narrows a cascade to the part of its
// slice that holds shadow casters, with its size and centre kept to whole shadow-map texels so
// that the map does not shimmer while the view moves.

#include "engine/base/core/Types.hpp"
#include "engine/math/tAabb.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/render/tCamera.hpp"

namespace Ekr::Gfx
{
// The light space of a direction: its Z axis the normalised direction ((0, -1, 0) for one
// shorter than 1e-6), X from the up vector (1, 0, 0) for a direction (anti)parallel to Y, else
// (0, 1, 0); no translation.
Math::tMat3f fLightMatrixFromDirection(const Math::tVec3f& direction) noexcept;

// The up vector of a camera looking along a unit direction: (1, 0, 0) when it is vertical.
Math::tVec3f fShadowCameraUp(const Math::tVec3f& direction) noexcept;

// The four world directions from the view camera's eye through the corners of its window at
// depth 1: (left, top), (right, top), (right, bottom), (left, bottom).
void fComputeSliceRays(const tCamera& view, Math::tVec3f (&rays)[4]) noexcept;

// The next slice's corners: the far ring becomes the near ring, and the far ring moves `depthStep`
// along the corner rays.
void fAdvanceSliceCorners(f32 depthStep, Math::tVec3f (&corners)[8], const Math::tVec3f (&rays)[4]) noexcept;

// Camera `index` of a point light at `position`: camera 0 looks down, later ones up; the
// window's x is mirrored.
tCamera fPointShadowCamera(const Math::tVec3f& position, u32 index) noexcept;

// The coarse cascade cameras of a directional light shining along `direction`, one per slice of
// the view camera (count at most 4).
void fSetDirectionalShadowCameras(const tCamera& view, const Math::tVec3f& direction,
                                  const f32* viewPlaneSizes, u32 count, tCamera* cameras) noexcept;

// One fitted cascade: its camera, window extents (width, height) and stable size plus a texel.
struct tShadowCascadeFit
{
    tCamera mCamera;
    Math::tVec2f mExtents{0.0f, 0.0f};
    f32 mSize = 0.0f;
};

// Fits cascade `index` to the intersection of a slice (six planes with outward normals; eight
// corners, the near ring then the far ring, each (left, top), (right, top), (right, bottom),
// (left, bottom)) with the casters' box, for a map of `texels` texels a side.
tShadowCascadeFit fFitShadowCascade(u32 index, const Math::tPlanef (&planes)[6],
                                    const Math::tVec3f (&corners)[8], const Math::tAabbf& casters,
                                    const Math::tVec3f& direction, u32 texels) noexcept;

// Cuts the view camera's frustum into `count` slices and fits each cascade to its casters' box.
void fFitShadowCascades(const tCamera& view, const Math::tVec3f& direction, const f32* viewPlaneSizes,
                        const Math::tAabbf* casterBoxes, u32 count, u32 texels,
                        tShadowCascadeFit* out) noexcept;
} // namespace Ekr::Gfx
