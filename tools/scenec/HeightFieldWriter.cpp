/*
 * Builds a height field from one source in two forms: records in a scene file, and triangle
 * geometry cut into chunks. tGrid serves both. It settles the resolution, pads the heights and
 * answers for positions, normals and the vertices of a chunk, so the two forms agree on them.
 * fWriteHeightField fills a definition already reserved in a writer, and fHeightFieldSceneImage
 * wraps that in a scene file of one object. Both forms go through the chunks x first, then z, so
 * chunk n of one is chunk n of the other.
 */
#include "scenec/HeightFieldWriter.hpp"

#include "engine/gfxscene/HeightFieldRecords.hpp"
#include "engine/gfxscene/tHeightField.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"

#include <algorithm>

namespace Ekr::Tools
{
namespace
{
using namespace lip;

// Fills the record at `at` from nodes[index], then its subtree, depth first. The record must be
// reserved beforehand: the root is part of the mesh record, and each child gets a run of its own
// just before the call that fills it.
void fWriteNode(ImageWriter& writer, u32 at, const std::vector<Gfx::tHeightField::tBuiltNode>& nodes,
                u32 index)
{
    const Gfx::tHeightField::tBuiltNode& node = nodes[index];
    writer.fWrite(at + offsetof(tHeightFieldQuadTree, mMinMaxHeight), node.mMinMaxHeight);
    writer.fWrite(at + offsetof(tHeightFieldQuadTree, mMinMaxLogicalX), node.mMinMaxLogicalX);
    writer.fWrite(at + offsetof(tHeightFieldQuadTree, mMinMaxLogicalZ), node.mMinMaxLogicalZ);
    for (u32 c = 0; c < 4; ++c)
    {
        // Node 0 is the root and nobody's child, so 0 can stand for "no child". Its pointer is
        // then not written.
        if (node.mChildren[c] != 0)
        {
            const u32 child = writer.fRun<tHeightFieldQuadTree>(1);
            // The four child pointers lie side by side at 4 bytes each, so child 2's is at
            // mChildren + 8.
            writer.fPoint(at + offsetof(tHeightFieldQuadTree, mChildren) + 4 * c, child);
            fWriteNode(writer, child, nodes, node.mChildren[c]);
        }
    }
}
// The logical grid of a source: its sizes, the heights (missing ones 0) and their smoothed
// normals.
struct tGrid
{
    explicit tGrid(const tHeightFieldSource& source)
        : mRez(Gfx::tHeightField::fComputeRez(source.mLengthX, source.mLengthZ, source.mResX, source.mResZ,
                                              source.mChunkQuadsX, source.mChunkQuadsZ))
    {
        // Widened before multiplying, so the product does not wrap at 32 bits.
        const u64 count = static_cast<u64>(mRez.mLogicalResX) * mRez.mLogicalResZ;
        // Takes no more heights than the grid has vertices, and the resize below fills what is
        // missing. A grid of 3 by 3 given 7 heights gets two zeros at the end; given 12, it
        // ignores the last three.
        mHeights.assign(source.mHeights.begin(),
                        source.mHeights.begin() +
                            static_cast<std::ptrdiff_t>(std::min<u64>(count, source.mHeights.size())));
        mHeights.resize(count, 0.f);
        // A row of n vertices has n - 1 cells: 5 vertices over a length of 8 stand 2 apart. The
        // max keeps the divisor at 1 for a row with fewer than two vertices.
        mCellX = mRez.mLengthX / static_cast<f32>(std::max(mRez.mLogicalResX, 2u) - 1);
        mCellZ = mRez.mLengthZ / static_cast<f32>(std::max(mRez.mLogicalResZ, 2u) - 1);
    }
    f32 fHeightAt(s64 i, s64 j) const
    {
        // A neighbour outside the grid takes the height of the nearest edge vertex. The indices
        // are signed because fNormalAt asks for -1 in the first column. The grid must have at
        // least one vertex on each axis.
        i = std::clamp<s64>(i, 0, s64(mRez.mLogicalResX) - 1);
        j = std::clamp<s64>(j, 0, s64(mRez.mLogicalResZ) - 1);
        return mHeights[static_cast<u64>(i + j * mRez.mLogicalResX)];
    }
    // Central differences: the smoothed normal of the surface through the neighbours.
    Math::tVec3f fNormalAt(s64 i, s64 j) const
    {
        // At an edge the clamped neighbour is the vertex itself: with heights 0 and 2 one unit
        // apart, the first vertex gets a slope of (2 - 0) / 2 = 1.
        const f32 dx = (fHeightAt(i + 1, j) - fHeightAt(i - 1, j)) / (2.f * mCellX);
        const f32 dz = (fHeightAt(i, j + 1) - fHeightAt(i, j - 1)) / (2.f * mCellZ);
        // Ground that rises towards +x tilts the normal towards -x: a slope of 1 gives (-1, 1, 0),
        // about (-0.71, 0.71, 0) once divided by its length. The fixed 1 in y keeps that length
        // from being 0.
        const Math::tVec3f normal(-dx, 1.f, -dz);
        return normal / normal.fLength();
    }
    Math::tVec3f fPositionAt(u32 i, u32 j) const
    {
        // The field is centred on the origin in x and z: with a length of 8 and cells of 2,
        // vertices 0 to 4 run from -4 to 4.
        return Math::tVec3f(static_cast<f32>(i) * mCellX - mRez.mLengthX / 2.f, fHeightAt(i, j),
                            static_cast<f32>(j) * mCellZ - mRez.mLengthZ / 2.f);
    }
    // The logical vertices a chunk covers, [first, last] on each axis.
    void fChunkRange(u32 x, u32 z, u32& x0, u32& x1, u32& z0, u32& z1) const
    {
        // Neighbouring chunks share their border vertices. With 4 quads a chunk and 9 vertices,
        // chunk 0 covers 0 to 4 and chunk 1 covers 4 to 8. The min shortens a last chunk that
        // would run past the grid: with 7 vertices, chunk 1 ends at 6.
        x0 = std::min(x * mRez.mChunkQuadsX, mRez.mLogicalResX - 1);
        x1 = std::min((x + 1) * mRez.mChunkQuadsX, mRez.mLogicalResX - 1);
        z0 = std::min(z * mRez.mChunkQuadsZ, mRez.mLogicalResZ - 1);
        z1 = std::min((z + 1) * mRez.mChunkQuadsZ, mRez.mLogicalResZ - 1);
    }

    Gfx::tHeightField::tRez mRez;
    std::vector<f32> mHeights;
    f32 mCellX = 0.f;
    f32 mCellZ = 0.f;
};
} // namespace

// `def` is the offset of a reserved tHeightFieldMeshEntityDef. Offsets of tHeightFieldMesh members
// are added to it directly, so the mesh part has to start where the definition does.
void fWriteHeightField(ImageWriter& writer, u32 def, const tHeightFieldSource& source)
{
    const tGrid grid(source);
    const Gfx::tHeightField::tRez& rez = grid.mRez;
    const u32 rezAt = def + offsetof(tHeightFieldMesh, mRez);
    writer.fWrite<f32>(rezAt + offsetof(tHeightFieldRez, mWorldSpaceLengthX), rez.mLengthX);
    writer.fWrite<f32>(rezAt + offsetof(tHeightFieldRez, mWorldSpaceLengthZ), rez.mLengthZ);
    writer.fWrite<u32>(rezAt + offsetof(tHeightFieldRez, mVertexResX), rez.mVertexResX);
    writer.fWrite<u32>(rezAt + offsetof(tHeightFieldRez, mVertexResZ), rez.mVertexResZ);
    writer.fWrite<u32>(rezAt + offsetof(tHeightFieldRez, mLogicalVertResX), rez.mLogicalResX);
    writer.fWrite<u32>(rezAt + offsetof(tHeightFieldRez, mLogicalVertResZ), rez.mLogicalResZ);
    writer.fWrite<u32>(rezAt + offsetof(tHeightFieldRez, mChunkQuadResX), rez.mChunkQuadsX);
    writer.fWrite<u32>(rezAt + offsetof(tHeightFieldRez, mChunkQuadResZ), rez.mChunkQuadsZ);
    writer.fWrite<u32>(rezAt + offsetof(tHeightFieldRez, mNumChunksX), rez.mChunksX);
    writer.fWrite<u32>(rezAt + offsetof(tHeightFieldRez, mNumChunksZ), rez.mChunksZ);

    const u32 resX = rez.mLogicalResX;
    const u32 resZ = rez.mLogicalResZ;
    const u64 count = static_cast<u64>(resX) * resZ;
    const std::vector<f32>& heights = grid.mHeights;
    const u32 verts = writer.fArray<tLogicalVertex>(def + offsetof(tHeightFieldMesh, mLogicalVerts),
                                                    static_cast<u32>(count));
    for (u32 j = 0; j < resZ; ++j)
    {
        for (u32 i = 0; i < resX; ++i)
        {
            // Rows run along x: in a grid 5 wide, vertex (2, 3) has index 2 + 3 * 5 = 17. Heights,
            // quad states and the written records share this index.
            const u64 index = i + static_cast<u64>(j) * resX;
            const u32 at = verts + static_cast<u32>(index * sizeof(tLogicalVertex));
            writer.fWrite(at + offsetof(tLogicalVertex, mNormal), grid.fNormalAt(i, j));
            writer.fWrite<f32>(at + offsetof(tLogicalVertex, mHeight), heights[index]);
            // The source may carry fewer quad states than there are vertices; those without one
            // get 0.
            writer.fWrite<u8>(at + offsetof(tLogicalVertex, mQuadState),
                              index < source.mQuadStates.size() ? source.mQuadStates[index] : u8(0));
        }
    }

    // Built from the padded heights, the same ones the vertices above were written from, so the
    // tree describes the same surface.
    const std::vector<Gfx::tHeightField::tBuiltNode> nodes =
        Gfx::tHeightField::fBuildQuadTree(rez.mLengthX, rez.mLengthZ, resX, resZ, heights);
    if (!nodes.empty())
    {
        // The root's record is a member of the mesh record, so it needs neither a run nor a
        // pointer.
        fWriteNode(writer, def + offsetof(tHeightFieldMesh, mQuadTree), nodes, 0);
    }

    const u32 chunkCount = rez.mChunksX * rez.mChunksZ;
    // A field without chunks gets no chunk array at all.
    if (chunkCount != 0)
    {
        const u32 chunks =
            writer.fArray<tChunkDescription>(def + offsetof(tHeightFieldMeshEntityDef, mChunks), chunkCount);
        for (u32 z = 0; z < rez.mChunksZ; ++z)
        {
            for (u32 x = 0; x < rez.mChunksX; ++x)
            {
                Math::tAabbf box;
                // The box has to start out invalid, so that its extent comes from the chunk's
                // vertices alone.
                box.fInvalidate();
                u32 x0 = 0, x1 = 0, z0 = 0, z1 = 0;
                grid.fChunkRange(x, z, x0, x1, z0, z1);
                // Both ends are included, so a border vertex counts in the box of each chunk that
                // touches it and the boxes leave no gap between them.
                for (u32 j = z0; j <= z1; ++j)
                {
                    for (u32 i = x0; i <= x1; ++i)
                    {
                        box.fGrow(grid.fPositionAt(i, j));
                    }
                }
                // Chunks are stored x first: in a field 3 chunks wide, chunk (1, 2) is record 1 +
                // 2 * 3 = 7. The box goes to the very start of the record, so it has to stay the
                // first thing in tChunkDescription.
                writer.fWrite(chunks + (x + z * rez.mChunksX) * static_cast<u32>(sizeof(tChunkDescription)),
                              box);
            }
        }
    }

    if (!source.mGroundCover.empty())
    {
        const u32 clouds =
            writer.fArray<tGroundCoverCloudDef>(def + offsetof(tHeightFieldMeshEntityDef, mGroundCoverDefs),
                                                static_cast<u32>(source.mGroundCover.size()));
        for (std::size_t c = 0; c < source.mGroundCover.size(); ++c)
        {
            const tGroundCoverSource& cover = source.mGroundCover[c];
            const u32 at = clouds + static_cast<u32>(c * sizeof(tGroundCoverCloudDef));
            writer.fWrite<f32>(at + offsetof(tGroundCoverCloudDef, mUnitSize), cover.mUnitSize);
            writer.fWrite<u32>(at + offsetof(tGroundCoverCloudDef, mDimX), cover.mDimX);
            writer.fWrite<u32>(at + offsetof(tGroundCoverCloudDef, mDimZ), cover.mDimZ);
            writer.fWrite<f32>(at + offsetof(tGroundCoverCloudDef, mFadeDist), cover.mFadeDist);
            // The world lengths are derived, not read from the source: 16 units of size 2 make a
            // length of 32.
            writer.fWrite<f32>(at + offsetof(tGroundCoverCloudDef, mWorldLengthX),
                               cover.mUnitSize * static_cast<f32>(cover.mDimX));
            writer.fWrite<f32>(at + offsetof(tGroundCoverCloudDef, mWorldLengthZ),
                               cover.mUnitSize * static_cast<f32>(cover.mDimZ));
            if (!cover.mElements.empty())
            {
                const u32 elements = writer.fArray<tGroundCoverElement>(
                    at + offsetof(tGroundCoverCloudDef, mElements), static_cast<u32>(cover.mElements.size()));
                for (std::size_t e = 0; e < cover.mElements.size(); ++e)
                {
                    // An element names its scene by path. The writer makes a resource entry for
                    // that path, and the record holds only a pointer to it.
                    writer.fPoint(
                        elements + static_cast<u32>(e * sizeof(tGroundCoverElement)) +
                            offsetof(tGroundCoverElement, mSgFile),
                        writer.fResourcePtrEntry(Rtti::FixedId::tSceneGraphFile, cover.mElements[e]));
                    // Colour factors match elements by index. The list may be shorter, and
                    // elements past its end have no factor written.
                    if (e < cover.mColorFactors.size())
                    {
                        writer.fWrite<f32>(elements + static_cast<u32>(e * sizeof(tGroundCoverElement)) +
                                               offsetof(tGroundCoverElement, mColorFactor),
                                           cover.mColorFactors[e]);
                    }
                }
            }
            // The colour map is optional; an empty path leaves its reference unwritten.
            if (!cover.mColorMap.empty())
            {
                writer.fPoint(at + offsetof(tGroundCoverCloudDef, mColorMap) + offsetof(lip::tTextureReference, mLip),
                              writer.fResourcePtrEntry(Rtti::FixedId::tTextureFile, cover.mColorMap));
            }
            if (!cover.mInstances.empty())
            {
                const u32 lists = writer.fArray<Array<tGroundCoverInstanceData>>(
                    at + offsetof(tGroundCoverCloudDef, mInstanceMatrices),
                    static_cast<u32>(cover.mInstances.size()));
                for (std::size_t l = 0; l < cover.mInstances.size(); ++l)
                {
                    const std::vector<Math::tMat3f>& matrices = cover.mInstances[l];
                    // An empty list keeps its slot in the outer array, so the lists after it stay
                    // at their index.
                    if (matrices.empty())
                    {
                        continue;
                    }
                    const u32 items = writer.fArray<tGroundCoverInstanceData>(
                        lists + static_cast<u32>(l * sizeof(Array<tGroundCoverInstanceData>)),
                        static_cast<u32>(matrices.size()));
                    for (std::size_t m = 0; m < matrices.size(); ++m)
                    {
                        // The matrix is written at the start of the instance record and has to
                        // stay its first member.
                        writer.fWrite(items + static_cast<u32>(m * sizeof(tGroundCoverInstanceData)),
                                      matrices[m]);
                    }
                }
            }
        }
    }
}

// Makes one vertex buffer and one group of detail levels for each chunk. Border vertices are
// repeated in every chunk that uses them, but positions and normals come from the whole grid, so
// the copies match and shading runs on across the seams.
tGeometrySource fHeightFieldGeometry(const tHeightFieldSource& source)
{
    const tGrid grid(source);
    const Gfx::tHeightField::tRez& rez = grid.mRez;
    tGeometrySource out;
    // Texture coordinates run from 0 to 1 over the whole field, not over each chunk. The max
    // avoids dividing by 0 on an axis of one vertex.
    const f32 lastX = static_cast<f32>(std::max(rez.mLogicalResX, 2u) - 1);
    const f32 lastZ = static_cast<f32>(std::max(rez.mLogicalResZ, 2u) - 1);
    for (u32 z = 0; z < rez.mChunksZ; ++z)
    {
        for (u32 x = 0; x < rez.mChunksX; ++x)
        {
            u32 x0 = 0, x1 = 0, z0 = 0, z1 = 0;
            grid.fChunkRange(x, z, x0, x1, z0, z1);
            // Counts vertices, not quads: a chunk from 4 to 8 is 5 wide. The index lists below use
            // this as their row length.
            const u32 width = x1 - x0 + 1;
            // The reference is good for this pass only, as the next chunk's emplace_back may move
            // the buffers.
            tGeometryVertexBuffer& vertices = out.mVertexBuffers.emplace_back();
            vertices.mElements = fObjVertexElements();
            vertices.mNumVerts = width * (z1 - z0 + 1);
            for (u32 j = z0; j <= z1; ++j)
            {
                for (u32 i = x0; i <= x1; ++i)
                {
                    // Position, normal, white, texture coordinate: the OBJ meshes' layout.
                    const Math::tVec3f position = grid.fPositionAt(i, j);
                    const Math::tVec3f normal = grid.fNormalAt(i, j);
                    const f32 values[] = {position.x, position.y, position.z, normal.x, normal.y, normal.z};
                    const u32 white = 0xFFFFFFFFu;
                    const f32 uv[] = {static_cast<f32>(i) / lastX, static_cast<f32>(j) / lastZ};
                    // Appended piece by piece, so no struct padding can slip in: 24, 4 and 8 bytes
                    // make 36 a vertex, which has to match what fObjVertexElements describes.
                    const auto* bytes = reinterpret_cast<const u8*>(values);
                    vertices.mBytes.insert(vertices.mBytes.end(), bytes, bytes + sizeof(values));
                    bytes = reinterpret_cast<const u8*>(&white);
                    vertices.mBytes.insert(vertices.mBytes.end(), bytes, bytes + sizeof(white));
                    bytes = reinterpret_cast<const u8*>(uv);
                    vertices.mBytes.insert(vertices.mBytes.end(), bytes, bytes + sizeof(uv));
                }
            }
            // Levels of detail, coarsest first: the quads of every fourth, second and then every
            // vertex, each coarser level kept where its step divides the chunk's quads both ways
            // (a chunk without quads has the one empty finest level).
            // Each level is an index list of its own (the group's first list plus the level).
            tGeometryLodGroup& group = out.mGroups.emplace_back();
            // Read before this chunk adds its lists, so it names the chunk's own first one: after
            // chunks with 3 and 1 lists it is 4.
            group.mPointerStart = static_cast<u16>(out.mIndexLists.size());
            for (const u32 step : {4u, 2u, 1u})
            {
                // A chunk of 6 by 4 quads fails step 4, as 6 % 4 is 2, and passes step 2, so it
                // has two levels. The size tests are there for an axis of 0 quads, which any step
                // divides. Step 1 is never skipped, so each group has at least one level.
                if (step > 1 && ((x1 - x0) % step != 0 || (z1 - z0) % step != 0 || x1 - x0 < step ||
                                 z1 - z0 < step))
                {
                    continue;
                }
                // Two triangles a quad, counter-clockwise seen from above.
                std::vector<u32> indices;
                // j and i count from the chunk's own corner, because the indices address the
                // chunk's buffer and not the whole grid.
                for (u32 j = 0; j + z0 < z1; j += step)
                {
                    for (u32 i = 0; i + x0 < x1; i += step)
                    {
                        // The quad's corners are `step` vertices apart. With a width of 5 and a
                        // step of 2, the first quad has a = 0, b = 2, c = 10 and d = 12, giving
                        // the triangles 0, 10, 2 and 2, 10, 12, which share the edge from b to c.
                        const u32 a = i + j * width;
                        const u32 b = a + step;
                        const u32 c = a + step * width;
                        const u32 d = c + step;
                        indices.insert(indices.end(), {a, c, b, b, c, d});
                    }
                }
                const tGeometryIndexList& list =
                    out.mIndexLists.emplace_back(fTriangleList(indices, vertices.mNumVerts));
                // The window's counts have 16 bits, so larger ones are held at 65535; a plain cast
                // would wrap 65537 to 1.
                group.mLods.push_back(
                    {tGeometryWindow{0, static_cast<u16>(std::min<u32>(list.mNumPrimitives, 0xFFFF)),
                                     static_cast<u16>(std::min<u32>(vertices.mNumVerts, 0xFFFF))}});
            }
        }
    }
    return out;
}

std::vector<u8> fHeightFieldSceneImage(const tHeightFieldSource& source,
                                       const std::function<void(lip::ImageWriter&, u32 def)>& edit)
{
    ImageWriter writer;
    writer.fRoot<tSceneGraphFile>();
    writer.fFileHeader(Rtti::FixedId::tSceneGraphFile, cSceneGraphFileVersion);
    const u32 objects = writer.fArray<Ptr<tEntityDef>>(offsetof(tSceneGraphFile, mObjects), 1);
    const u32 def = writer.fRecords<tHeightFieldMeshEntityDef>(1);
    writer.fPoint(objects, def);
    // The object is placed without any transform, and identity serves as its own inverse.
    writer.fWrite(def + offsetof(tEntityDef, mObjectToLocal), Math::tMat3f::cIdentity);
    writer.fWrite(def + offsetof(tEntityDef, mLocalToObject), Math::tMat3f::cIdentity);
    fWriteHeightField(writer, def, source);
    // Runs after the height field is written and before the image is finished, so the caller can
    // add to the definition or overwrite parts of it. An empty function is skipped.
    if (edit)
    {
        edit(writer, def);
    }
    return writer.fFinish();
}
} // namespace Ekr::Tools
