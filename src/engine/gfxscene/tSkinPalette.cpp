/*
 * Collects the bone matrices that one skinned mesh refers to and hands them either to a shader
 * constant or to a CPU loop that moves the vertices in memory. Both constructors classify the bone
 * table, and the two resulting flags steer the rest: a valid map reads skeleton matrices, an
 * invalid one yields identity matrices, and an identity map skips the copy and passes the
 * skeleton's array on. Matrices are read when a palette is requested, so a built palette does not
 * follow later animation and has to be requested again.
 */
#include "engine/gfxscene/tSkinPalette.hpp"

#include "engine/anim/skeleton/tAnimatedSkeleton.hpp"
#include "engine/anim/skeleton/tSkinMap.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/gfx/constants/tMaterialConstantBlock.hpp"
#include "engine/gfx/device/tGeometryBufferVRam.hpp"
#include "engine/gfx/formats/tVertexFormat.hpp"

#include <cstring>

namespace Ekr::Gfx
{
namespace
{
// Valid when every bone was found and the palette can hold them all; identity when each entry
// is the skeleton bone of its own index.
void fClassify(const std::vector<s32>& remap, bool& valid, bool& identity)
{
    // An empty table passes both tests. {0, 1, 2} is valid and identity, {1, 0} is valid only, and
    // {0, -1, 2} is neither.
    valid = remap.size() <= tSkinPalette::cMaxEntries;
    identity = valid;
    for (u32 i = 0; i < remap.size(); ++i)
    {
        valid = valid && remap[i] >= 0;
        identity = identity && remap[i] == static_cast<s32>(i);
    }
    identity = identity && valid;
}

const tVertexElement* fElement(const tVertexFormat& format, tSemantic semantic, tFormat wanted)
{
    tVertexElement key;
    key.mSemantic = semantic;
    key.mSemanticIndex = 0;
    const tVertexElement* found = format.fFindElement(key);
    // An element stored in another format counts as missing, because the skinning loop copies its
    // bytes with a fixed layout.
    return found != nullptr && found->mFormat == wanted ? found : nullptr;
}

Math::tVec3f fRead3(const u8* at) noexcept
{
    // Copied rather than cast, since a vertex byte pointer promises no float alignment.
    f32 v[3];
    std::memcpy(v, at, sizeof(v));
    return Math::tVec3f(v[0], v[1], v[2]);
}

void fWrite3(u8* at, const Math::tVec3f& value) noexcept
{
    const f32 v[3] = {value.x, value.y, value.z};
    std::memcpy(at, v, sizeof(v));
}
} // namespace

tSkinPalette::tSkinPalette(const Anim::tSkinMap& map, u32 boneCount)
{
    mRemap.resize(boneCount);
    for (u32 i = 0; i < boneCount; ++i)
    {
        mRemap[i] = map.fSkeletonBone(i);
    }
    // The counted reference keeps the skeleton alive while mMatrices points at its array. Without
    // a skeleton mMatrices stays null and the flags are cleared below.
    if (Anim::tAnimatedSkeleton* skeleton = map.fSkeleton())
    {
        mSkeleton = skeleton;
        mMatrices = &skeleton->fBoneMatrices();
    }
    fClassify(mRemap, mValid, mIdentity);
    mValid = mValid && mMatrices != nullptr;
    // Has to follow mValid, because fPalette dereferences mMatrices without a check when this flag
    // is set.
    mIdentity = mIdentity && mValid;
}

tSkinPalette::tSkinPalette(const tDynamicArray<Math::tMat3f>& matrices, std::vector<s32> remap)
    : mMatrices(&matrices), mRemap(std::move(remap))
{
    fClassify(mRemap, mValid, mIdentity);
}

tSkinPalette::~tSkinPalette() = default;

u32 tSkinPalette::fBuildPalette(Math::tMat3f* out) const noexcept
{
    // The cap matches the size of the buffers that callers in this file pass: a table of 300 bones
    // still writes 256 entries.
    const u32 count = std::min<u32>(fBoneCount(), cMaxEntries);
    for (u32 i = 0; i < count; ++i)
    {
        // A bone beyond the skeleton's current matrices stays in its bind pose.
        const u32 bone = mValid ? static_cast<u32>(mRemap[i]) : ~0u;
        // The ~0u chosen for an invalid map fails this bound check as well, which is how its
        // entries become the identity.
        out[i] =
            mMatrices != nullptr && bone < mMatrices->fCount() ? (*mMatrices)[bone] : Math::tMat3f::cIdentity;
    }
    return count;
}

const Math::tMat3f* tSkinPalette::fPalette(u32& outCount) noexcept
{
    if (mIdentity)
    {
        // This count may exceed the mesh's own: a mesh of three bones on a skeleton of five gets
        // five matrices.
        outCount = mMatrices->fCount();
        return mMatrices->begin();
    }
    // Allocated on first need, so an identity map never pays for it. The object keeps ownership,
    // and the next call overwrites what the returned pointer shows.
    if (!mScratch)
    {
        mScratch.reset(new Math::tMat3f[cMaxEntries]);
    }
    outCount = fBuildPalette(mScratch.get());
    return mScratch.get();
}

void tSkinPalette::fUploadPalette(const tShaderConstant& constant, tMaterialConstantBlock& block)
{
    u32 count = 0;
    const Math::tMat3f* palette = fPalette(count);
    block.fSetMatrix3x4Array(constant, palette, 0, count);
}

bool tSkinPalette::fCanSkin(const tVertexFormat& format)
{
    const bool can = fElement(format, cSemanticPosition, cFormatFloat3) != nullptr &&
                     fElement(format, cSemanticNormal, cFormatFloat3) != nullptr &&
                     fElement(format, cSemanticTangent, cFormatFloat3) != nullptr &&
                     (fElement(format, cSemanticBlendWeight, cFormatUByte4Norm) != nullptr ||
                      fElement(format, cSemanticBlendWeight, cFormatUByte4) != nullptr) &&
                     fElement(format, cSemanticBlendIndices, cFormatUByte4) != nullptr;
    if (!can)
    {
        fLogPrint(LOG_GROUP_GRAPHICS, "a skinned mesh without position, normal, tangent, weights and indices "
                                      "is not skinned");
    }
    return can;
}

bool tSkinPalette::fSkinVertexBytes(const tVertexFormat& format, u8* vertices, u32 count) const
{
    if (!fCanSkin(format))
    {
        return false;
    }
    const tVertexElement* position = fElement(format, cSemanticPosition, cFormatFloat3);
    const tVertexElement* normal = fElement(format, cSemanticNormal, cFormatFloat3);
    const tVertexElement* tangent = fElement(format, cSemanticTangent, cFormatFloat3);
    const tVertexElement* weights = fElement(format, cSemanticBlendWeight, cFormatUByte4Norm);
    const tVertexElement* indices = fElement(format, cSemanticBlendIndices, cFormatUByte4);
    // fCanSkin has accepted one of the two weight formats, so this second lookup succeeds. Both
    // are divided by 255 below.
    if (weights == nullptr)
    {
        weights = fElement(format, cSemanticBlendWeight, cFormatUByte4);
    }
    Math::tMat3f palette[cMaxEntries];
    const u32 entries = fBuildPalette(palette);
    const u32 stride = format.fVertexSize();
    for (u32 v = 0; v < count; ++v)
    {
        u8* vertex = vertices + static_cast<u64>(v) * stride;
        u8 w[4];
        u8 b[4];
        std::memcpy(w, vertex + weights->mOffsetFromBase, 4);
        std::memcpy(b, vertex + indices->mOffsetFromBase, 4);
        // Starts at zero because the four weighted entries are summed into it.
        Math::tMat3f blend(0.f);
        for (u32 k = 0; k < 4; ++k)
        {
            // An index outside the palette weighs its share in the bind pose.
            const Math::tMat3f& entry = b[k] < entries ? palette[b[k]] : Math::tMat3f::cIdentity;
            // Bytes 128 and 127 become about 0.502 and 0.498. The sum is not normalised, so the
            // four bytes need to add up to 255; a smaller total shrinks the vertex towards the
            // origin.
            const f32 weight = static_cast<f32>(w[k]) / 255.f;
            for (int r = 0; r < 3; ++r)
            {
                for (int c = 0; c < 4; ++c)
                {
                    blend(r, c) += weight * entry(r, c);
                }
            }
        }
        // The blend's translation moves the position but does not enter the normal and the
        // tangent.
        fWrite3(vertex + position->mOffsetFromBase,
                blend.fXformPoint(fRead3(vertex + position->mOffsetFromBase)));
        fWrite3(vertex + normal->mOffsetFromBase,
                blend.fXformVector(fRead3(vertex + normal->mOffsetFromBase)));
        fWrite3(vertex + tangent->mOffsetFromBase,
                blend.fXformVector(fRead3(vertex + tangent->mOffsetFromBase)));
    }
    return true;
}

bool tSkinPalette::fSkinVertices(tGeometryBufferVRam& buffer, const u8* source, u64 sourceBytes)
{
    const tVertexFormat& format = buffer.fFormat().fFormat();
    // Widened before the multiplication, so a large vertex count cannot wrap in 32 bits.
    const u64 bytes = static_cast<u64>(buffer.fNumVerts()) * format.fVertexSize();
    // The format is checked before locking, so a refusal leaves the buffer's contents alone. An
    // empty buffer is refused too.
    if (source == nullptr || sourceBytes < bytes || bytes == 0 || !fCanSkin(format))
    {
        return false;
    }
    u8* locked = buffer.fLock();
    if (locked == nullptr)
    {
        return false;
    }
    // Skinning works in place, so each call has to start from the unskinned source; running it on
    // the previous result would apply the bones twice.
    std::memcpy(locked, source, bytes);
    return fSkinVertexBytes(format, locked, buffer.fNumVerts());
}
} // namespace Ekr::Gfx
