#pragma once

// Writes compiled geometry files: the header records (vertex buffers with their formats, index
// lists, level-of-detail groups), then the bytes of every buffer, 16-byte aligned. Also reads
// Wavefront OBJ text (positions, texture coordinates and normals of triangulated faces) into
// one interleaved vertex buffer and one index list, the source form of the tool and of the
// scene compiler's meshes.

#include "engine/base/core/Types.hpp"
#include "engine/gfx/formats/tVertexElement.hpp"
#include "engine/math/tVector.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace Ekr::Tools
{
struct tGeometryVertexBuffer
{
    // Offsets and sizes as the format works them out.
    std::vector<Gfx::tVertexElement> mElements;
    u32 mNumVerts = 0;
    u32 mAllocFlags = 0;
    std::vector<u8> mBytes;
};

struct tGeometryIndexList
{
    // 0: 16-bit indices, 1: 32-bit.
    u8 mStorageType = 0;
    // 0: triangle list.
    u8 mPrimitiveType = 0;
    u32 mNumIndices = 0;
    u32 mNumPrimitives = 0;
    u32 mMaxValue = 0;
    std::vector<u8> mBytes;
};

struct tGeometryWindow
{
    u32 mFirstIndex = 0;
    u16 mNumFaces = 0;
    u16 mNumVerts = 0;
};

struct tGeometryLodGroup
{
    u16 mPointerStart = 0;
    // Levels of detail, each a list of windows.
    std::vector<std::vector<tGeometryWindow>> mLods;
};

struct tGeometrySource
{
    std::vector<tGeometryVertexBuffer> mVertexBuffers;
    std::vector<tGeometryIndexList> mIndexLists;
    std::vector<tGeometryLodGroup> mGroups;
};

std::vector<u8> fWriteGeometryFile(const tGeometrySource& source);
// A triangle list of the indices over `vertexCount` vertices: 16-bit when the vertices allow.
tGeometryIndexList fTriangleList(const std::vector<u32>& indices, u32 vertexCount);

// A triangulated mesh: interleaved vertices of position, normal, colour (opaque white) and
// texture coordinate, their positions alone, and the triangles' indices.
struct tObjMesh
{
    static constexpr u32 cVertexSize = 36;

    std::vector<Math::tVec3f> mPositions;
    std::vector<u8> mVertices;
    std::vector<u32> mIndices;

    u32 fVertexCount() const noexcept { return static_cast<u32>(mVertices.size() / cVertexSize); }
};

// Reads "v", "vt", "vn" and "f" lines (polygons are fanned, negative indices count from the
// end); other lines are skipped. False with the line's number for a broken line or an index
// out of range.
bool fReadObj(std::string_view text, tObjMesh& out, std::string& error);
// The vertex elements of an OBJ mesh's vertices: position, normal, colour, texture coordinate.
std::vector<Gfx::tVertexElement> fObjVertexElements();
// One vertex buffer, one index list (16-bit when the vertices allow), one group with one
// level of one window over every triangle.
tGeometrySource fGeometryFromObj(const tObjMesh& mesh);
} // namespace Ekr::Tools
