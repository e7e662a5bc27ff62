#pragma once

// Writes a height-field terrain definition into a scene image: the resolution from the lengths,
// the asked vertex count and the quads per chunk, the logical vertices with smoothed normals, the
// quad tree, the chunk boxes, and the ground-cover layers laid over it.

#include "engine/math/tMatrix3.hpp"
#include "geoc/GeometryWriter.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <functional>
#include <string>
#include <vector>

namespace Ekr::Tools
{
struct tGroundCoverSource
{
    f32 mUnitSize = 1.f;
    u32 mDimX = 0;
    u32 mDimZ = 0;
    f32 mFadeDist = 0.f;
    // Compiled scene paths of the elements (".ekrb").
    std::vector<std::string> mElements;
    // How strongly the colour map tints each element (missing ones 0).
    std::vector<f32> mColorFactors;
    // The compiled texture laid over the whole cloud (none when empty).
    std::string mColorMap;
    // Cell-major: [cell x element count + element], the instance matrices in the cloud's space.
    std::vector<std::vector<Math::tMat3f>> mInstances;
};

struct tHeightFieldSource
{
    f32 mLengthX = 256.f;
    f32 mLengthZ = 256.f;
    u32 mResX = 256;
    u32 mResZ = 256;
    u32 mChunkQuadsX = 64;
    u32 mChunkQuadsZ = 64;
    // One per logical vertex, row-major; missing ones are 0 (heights) and 0 (states).
    std::vector<f32> mHeights;
    std::vector<u8> mQuadStates;
    std::vector<tGroundCoverSource> mGroundCover;
};

// The definition record is at `def` (a tHeightFieldMeshEntityDef run with its class id); its
// entity-definition part is the caller's.
void fWriteHeightField(lip::ImageWriter& writer, u32 def, const tHeightFieldSource& source);
// The terrain's drawn geometry: per render chunk a vertex buffer of its logical vertices (in the
// terrain's space, with their smoothed normals and texture coordinates running 0 to 1 across the
// whole terrain) and an index group, both numbered as the chunk; the group's levels of detail,
// coarsest first, take every fourth, second and then every vertex where the step divides the
// chunk's quads both ways (neighbours at different levels are not stitched).
tGeometrySource fHeightFieldGeometry(const tHeightFieldSource& source);
// A scene image of that one terrain, placed at the identity; `edit` may change the definition's
// bytes before the image is finished (tests corrupt it so).
std::vector<u8> fHeightFieldSceneImage(const tHeightFieldSource& source,
                                       const std::function<void(lip::ImageWriter&, u32 def)>& edit = {});
} // namespace Ekr::Tools
