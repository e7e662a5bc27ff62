#pragma once

// The matrix palette of one skinned mesh: for each bone the mesh's vertices are weighted to
// (the mesh's order), the current matrix of the skeleton bone the animation's skin map found
// for it. Uploaded to the skinning constant, or applied on the CPU to a dynamic copy of the
// mesh's vertices where the GPU path is not used.
//
// A map of a bone the skeleton lacks, or of more bones than a palette holds (256), is invalid:
// its palette is all identity matrices and the mesh is drawn in its bind pose.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/memory/tPooledObject.hpp"
#include "engine/base/containers/tDynamicArray.hpp"
#include "engine/math/tMatrix3.hpp"

#include <memory>
#include <vector>

namespace Ekr
{
namespace Anim
{
class tSkinMap;
class tAnimatedSkeleton;
} // namespace Anim

namespace Gfx
{
class tGeometryBufferVRam;
class tMaterialConstantBlock;
class tShaderConstant;
class tVertexFormat;

// Palettes come from a pool of their own.
class tSkinPalette : public tPooledObject<tSkinPalette, 64, 13, true>
{
public:
    static constexpr u32 cMaxEntries = 256;
    static constexpr const char* cPoolName = "tSkinPalette";

    // The palette of the animation's map of `boneCount` mesh bones.
    tSkinPalette(const Anim::tSkinMap& map, u32 boneCount);
    // The palette over a matrix array with a bone table (-1: a bone the skeleton lacks); the
    // array must outlive the palette.
    tSkinPalette(const tDynamicArray<Math::tMat3f>& matrices, std::vector<s32> remap);
    ~tSkinPalette();
    tSkinPalette(const tSkinPalette&) = delete;
    tSkinPalette& operator=(const tSkinPalette&) = delete;

    bool fIsValid() const noexcept { return mValid; }
    bool fIsIdentity() const noexcept { return mIdentity; }
    u32 fBoneCount() const noexcept { return static_cast<u32>(mRemap.size()); }
    const std::vector<s32>& fRemap() const noexcept { return mRemap; }

    // Entry i: the skeleton's current matrix of bone remap[i]; every entry the identity when the
    // map is invalid. Writes min(bone count, 256) entries.
    u32 fBuildPalette(Math::tMat3f* out) const noexcept;
    // The palette to upload: the skeleton's own matrices and count when the bones coincide,
    // else the built palette.
    const Math::tMat3f* fPalette(u32& outCount) noexcept;
    void fUploadPalette(const tShaderConstant& constant, tMaterialConstantBlock& block);

    // Copies the source vertices into the locked dynamic buffer and moves each position,
    // normal and tangent by its blend of up to four palette entries. False (the buffer left as
    // it was, with a log line) when the format lacks one of the five elements or the source
    // does not hold the buffer's vertices.
    bool fSkinVertices(tGeometryBufferVRam& buffer, const u8* source, u64 sourceBytes);
    // Whether the format has the five elements skinning reads (logs when not).
    static bool fCanSkin(const tVertexFormat& format);
    // The same on bytes of the given format.
    bool fSkinVertexBytes(const tVertexFormat& format, u8* vertices, u32 count) const;

private:
    const tDynamicArray<Math::tMat3f>* mMatrices = nullptr;
    tRefCounterPtr<Anim::tAnimatedSkeleton> mSkeleton;
    std::vector<s32> mRemap;
    bool mValid = false;
    bool mIdentity = false;
    std::unique_ptr<Math::tMat3f[]> mScratch;
};
} // namespace Gfx
} // namespace Ekr
