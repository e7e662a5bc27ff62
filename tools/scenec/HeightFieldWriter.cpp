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

void fWriteNode(ImageWriter& writer, u32 at, const std::vector<Gfx::tHeightField::tBuiltNode>& nodes,
                u32 index)
{
    const Gfx::tHeightField::tBuiltNode& node = nodes[index];
    writer.fWrite(at + offsetof(tHeightFieldQuadTree, mMinMaxHeight), node.mMinMaxHeight);
    writer.fWrite(at + offsetof(tHeightFieldQuadTree, mMinMaxLogicalX), node.mMinMaxLogicalX);
    writer.fWrite(at + offsetof(tHeightFieldQuadTree, mMinMaxLogicalZ), node.mMinMaxLogicalZ);
    for (u32 c = 0; c < 4; ++c)
    {
        if (node.mChildren[c] != 0)
        {
            const u32 child = writer.fRun<tHeightFieldQuadTree>(1);
            writer.fPoint(at + offsetof(tHeightFieldQuadTree, mChildren) + 4 * c, child);
            fWriteNode(writer, child, nodes, node.mChildren[c]);
        }
    }
}
} // namespace

void fWriteHeightField(ImageWriter& writer, u32 def, const tHeightFieldSource& source)
{
    const Gfx::tHeightField::tRez rez =
        Gfx::tHeightField::fComputeRez(source.mLengthX, source.mLengthZ, source.mResX, source.mResZ,
                                       source.mChunkQuadsX, source.mChunkQuadsZ);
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
    std::vector<f32> heights(source.mHeights.begin(),
                             source.mHeights.begin() +
                                 static_cast<std::ptrdiff_t>(std::min<u64>(count, source.mHeights.size())));
    heights.resize(count, 0.f);
    const f32 cellX = rez.mLengthX / static_cast<f32>(std::max(resX, 2u) - 1);
    const f32 cellZ = rez.mLengthZ / static_cast<f32>(std::max(resZ, 2u) - 1);
    const auto fHeightAt = [&](s64 i, s64 j)
    {
        i = std::clamp<s64>(i, 0, resX - 1);
        j = std::clamp<s64>(j, 0, resZ - 1);
        return heights[static_cast<u64>(i + j * resX)];
    };
    const u32 verts = writer.fArray<tLogicalVertex>(def + offsetof(tHeightFieldMesh, mLogicalVerts),
                                                    static_cast<u32>(count));
    for (u32 j = 0; j < resZ; ++j)
    {
        for (u32 i = 0; i < resX; ++i)
        {
            const u64 index = i + static_cast<u64>(j) * resX;
            const u32 at = verts + static_cast<u32>(index * sizeof(tLogicalVertex));
            // Central differences: the smoothed normal of the surface through the neighbours.
            const f32 dx = (fHeightAt(i + 1, j) - fHeightAt(s64(i) - 1, j)) / (2.f * cellX);
            const f32 dz = (fHeightAt(i, j + 1) - fHeightAt(i, s64(j) - 1)) / (2.f * cellZ);
            Math::tVec3f normal(-dx, 1.f, -dz);
            normal = normal / normal.fLength();
            writer.fWrite(at + offsetof(tLogicalVertex, mNormal), normal);
            writer.fWrite<f32>(at + offsetof(tLogicalVertex, mHeight), heights[index]);
            writer.fWrite<u8>(at + offsetof(tLogicalVertex, mQuadState),
                              index < source.mQuadStates.size() ? source.mQuadStates[index] : u8(0));
        }
    }

    const std::vector<Gfx::tHeightField::tBuiltNode> nodes =
        Gfx::tHeightField::fBuildQuadTree(rez.mLengthX, rez.mLengthZ, resX, resZ, heights);
    if (!nodes.empty())
    {
        fWriteNode(writer, def + offsetof(tHeightFieldMesh, mQuadTree), nodes, 0);
    }

    const u32 chunkCount = rez.mChunksX * rez.mChunksZ;
    if (chunkCount != 0)
    {
        const u32 chunks =
            writer.fArray<tChunkDescription>(def + offsetof(tHeightFieldMeshEntityDef, mChunks), chunkCount);
        for (u32 z = 0; z < rez.mChunksZ; ++z)
        {
            for (u32 x = 0; x < rez.mChunksX; ++x)
            {
                Math::tAabbf box;
                box.fInvalidate();
                const u32 x0 = std::min(x * rez.mChunkQuadsX, resX - 1);
                const u32 x1 = std::min((x + 1) * rez.mChunkQuadsX, resX - 1);
                const u32 z0 = std::min(z * rez.mChunkQuadsZ, resZ - 1);
                const u32 z1 = std::min((z + 1) * rez.mChunkQuadsZ, resZ - 1);
                for (u32 j = z0; j <= z1; ++j)
                {
                    for (u32 i = x0; i <= x1; ++i)
                    {
                        box.fGrow(Math::tVec3f(static_cast<f32>(i) * cellX - rez.mLengthX / 2.f,
                                               fHeightAt(i, j),
                                               static_cast<f32>(j) * cellZ - rez.mLengthZ / 2.f));
                    }
                }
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
                    writer.fPoint(
                        elements + static_cast<u32>(e * sizeof(tGroundCoverElement)) +
                            offsetof(tGroundCoverElement, mSgFile),
                        writer.fResourcePtrEntry(Rtti::FixedId::tSceneGraphFile, cover.mElements[e]));
                }
            }
            if (!cover.mInstances.empty())
            {
                const u32 lists = writer.fArray<Array<tGroundCoverInstanceData>>(
                    at + offsetof(tGroundCoverCloudDef, mInstanceMatrices),
                    static_cast<u32>(cover.mInstances.size()));
                for (std::size_t l = 0; l < cover.mInstances.size(); ++l)
                {
                    const std::vector<Math::tMat3f>& matrices = cover.mInstances[l];
                    if (matrices.empty())
                    {
                        continue;
                    }
                    const u32 items = writer.fArray<tGroundCoverInstanceData>(
                        lists + static_cast<u32>(l * sizeof(Array<tGroundCoverInstanceData>)),
                        static_cast<u32>(matrices.size()));
                    for (std::size_t m = 0; m < matrices.size(); ++m)
                    {
                        writer.fWrite(items + static_cast<u32>(m * sizeof(tGroundCoverInstanceData)),
                                      matrices[m]);
                    }
                }
            }
        }
    }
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
    writer.fWrite(def + offsetof(tEntityDef, mObjectToLocal), Math::tMat3f::cIdentity);
    writer.fWrite(def + offsetof(tEntityDef, mLocalToObject), Math::tMat3f::cIdentity);
    fWriteHeightField(writer, def, source);
    if (edit)
    {
        edit(writer, def);
    }
    return writer.fFinish();
}
} // namespace Ekr::Tools
