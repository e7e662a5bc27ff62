/*
 * Implements a Direct3D 11 style device on top of OpenGL. Buffers, textures and samplers are
 * created as descriptions, with any initial data kept in CPU storage, and get their GL name on the
 * first fRealise. Shaders are built at once through fRunGl, which uses a shared context when
 * called off the GL thread. Destroyed objects only queue their names, and fDeleteQueued frees them
 * later under a current context. fPresent closes the frame, paces it with fences and shows the
 * buffer if something changed. fCreateGlDevice must make a context, load the functions and set the
 * GL state before it constructs the device.
 */
#include "platform/gfx/GlDevice.hpp"

#include "platform/gfx/GlBindings.hpp"
#include "platform/gfx/GlContexts.hpp"
#include "platform/gfx/GlFunctions.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace Platform
{
namespace D3d11
{
namespace Gl
{
namespace
{
void fLogProgram(GLuint program, const char* stage)
{
    // GL_INFO_LOG_LENGTH counts the terminating null and is 0 when there is no log. The lower
    // bound of 1 leaves room for the terminator in that case, and the resize by strlen then trims
    // the string to its real text, here to nothing.
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    fLogLine(std::string(stage) + " shader failed to build:\n" + log);
}

GLenum fShaderType(eShaderStage stage) noexcept
{
    return stage == eShaderStage::cVertex  ? GL_VERTEX_SHADER
           : stage == eShaderStage::cPixel ? GL_FRAGMENT_SHADER
                                           : GL_COMPUTE_SHADER;
}

// Maps Direct3D 11 filter bits to a GL minification filter: 0x10 is linear minification, 0x1
// linear between mips, and 0x40 anisotropic, which implies both. For example 0x14 has 0x10 but not
// 0x1, so it gives GL_LINEAR_MIPMAP_NEAREST. The 0x4 bit concerns magnification and is read in
// tGlSampler::fRealise.
GLenum fMinFilter(std::uint32_t filter) noexcept
{
    const bool anisotropic = (filter & 0x40) != 0;
    const bool minLinear = anisotropic || (filter & 0x10) != 0;
    const bool mipLinear = anisotropic || (filter & 0x1) != 0;
    if (minLinear)
    {
        return mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
    }
    return mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
}

// Values outside the listed modes, zero included, clamp to the edge.
GLenum fAddress(std::uint32_t mode) noexcept
{
    switch (mode)
    {
        case cAddressWrap:
            return GL_REPEAT;
        case cAddressMirror:
            return GL_MIRRORED_REPEAT;
        case cAddressBorder:
            return GL_CLAMP_TO_BORDER;
        case cAddressMirrorOnce:
            return GL_MIRROR_CLAMP_TO_EDGE;
        default:
            return GL_CLAMP_TO_EDGE;
    }
}

} // namespace

// The comparison functions share their order with GL's (GL_NEVER + value - 1).
GLenum fCompareFunc(std::uint32_t func) noexcept
{
    // With cCompareNever at 1, a value of 4 gives GL_NEVER + 3, which is GL_LEQUAL. The range
    // check keeps zero and other unlisted values from producing an invalid enum; they compare as
    // always true.
    return func >= cCompareNever && func <= cCompareAlways ? GL_NEVER + func - cCompareNever : GL_ALWAYS;
}

// Gives the sized internal format, then the client format and type used for transfers, then the
// compressed, depth and stencil flags. An unlisted format returns an empty value whose mInternal
// is 0, and fCreateTexture2D relies on that to refuse it.
tGlFormat fTextureFormat(std::uint32_t format, std::uint32_t bindFlags) noexcept
{
    const bool depth = (bindFlags & cBindDepthStencil) != 0;
    switch (format)
    {
        case cFormatR32G32B32A32Float:
            return {GL_RGBA32F, GL_RGBA, GL_FLOAT};
        case cFormatR32G32B32Float:
            return {GL_RGB32F, GL_RGB, GL_FLOAT};
        case cFormatR16G16B16A16Float:
            return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT};
        case cFormatR16G16B16A16Unorm:
            return {GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT};
        case cFormatR32G32Float:
            return {GL_RG32F, GL_RG, GL_FLOAT};
        case cFormatR10G10B10A2Unorm:
            return {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV};
        case cFormatR11G11B10Float:
            return {GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV};
        case cFormatR8G8B8A8Unorm:
            return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
        case cFormatR8G8B8A8UnormSrgb:
            return {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE};
        case cFormatR8G8B8A8Uint:
            return {GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE};
        case cFormatR16G16Float:
            return {GL_RG16F, GL_RG, GL_HALF_FLOAT};
        case cFormatR32Typeless:
            // The typeless format does not say how it is used, so the bind flags decide: the same
            // 32 bits become a depth texture when bound as depth-stencil and a single red float
            // channel otherwise.
            return depth ? tGlFormat{GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, false, true, false}
                         : tGlFormat{GL_R32F, GL_RED, GL_FLOAT};
        case cFormatD32Float:
            return {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, false, true, false};
        case cFormatR32Float:
            return {GL_R32F, GL_RED, GL_FLOAT};
        case cFormatR32Uint:
            return {GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT};
        case cFormatR24G8Typeless:
        case cFormatD24UnormS8Uint:
        case cFormatR24UnormX8Typeless:
            // The three 24-bit depth names share one GL format, so a resource and its differently
            // named views agree on the texel layout.
            return {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, false, true, true};
        case cFormatR8G8Unorm:
            return {GL_RG8, GL_RG, GL_UNSIGNED_BYTE};
        case cFormatR16Float:
            return {GL_R16F, GL_RED, GL_HALF_FLOAT};
        case cFormatD16Unorm:
            return {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, false, true, false};
        case cFormatR16Unorm:
            return {GL_R16, GL_RED, GL_UNSIGNED_SHORT};
        case cFormatR16Uint:
            return {GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT};
        case cFormatR8Unorm:
        case cFormatA8Unorm:
            // Alpha-only data is stored in the red channel; the swizzle set in
            // tGlTexture::fRealise moves it back to alpha when sampled.
            return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
        case cFormatBc1Unorm:
            // Compressed formats have no client format or type, because fUpload passes the
            // internal format to the compressed upload calls instead.
            return {0x83F1 /* COMPRESSED_RGBA_S3TC_DXT1 */, 0, 0, true};
        case cFormatBc2Unorm:
            return {0x83F2 /* COMPRESSED_RGBA_S3TC_DXT3 */, 0, 0, true};
        case cFormatBc3Unorm:
            return {0x83F3 /* COMPRESSED_RGBA_S3TC_DXT5 */, 0, 0, true};
        case cFormatB8G8R8A8Unorm:
        case cFormatB8G8R8X8Unorm:
            // The texels are kept as RGBA inside GL. Naming GL_BGRA as the client format makes GL
            // swap red and blue during each transfer, so callers keep their own byte order.
            return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
        default:
            return {};
    }
}

// Gives the component count, the component type, and flags for normalised and for integer
// attributes. An unlisted format has a count of 0, which fCreateInputLayout treats as an error.
tGlAttributeFormat fAttributeFormat(std::uint32_t format) noexcept
{
    switch (format)
    {
        case cFormatR32Float:
            return {1, GL_FLOAT};
        case cFormatR32G32Float:
            return {2, GL_FLOAT};
        case cFormatR32G32B32Float:
            return {3, GL_FLOAT};
        case cFormatR32G32B32A32Float:
            return {4, GL_FLOAT};
        case cFormatR16G16Float:
            return {2, GL_HALF_FLOAT};
        case cFormatR16G16B16A16Float:
            return {4, GL_HALF_FLOAT};
        case cFormatR16G16B16A16Unorm:
            return {4, GL_UNSIGNED_SHORT, true};
        case cFormatR8G8B8A8Uint:
            return {4, GL_UNSIGNED_BYTE, false, true};
        case cFormatR8G8B8A8Unorm:
            return {4, GL_UNSIGNED_BYTE, true};
        case cFormatB8G8R8A8Unorm:
            // GL accepts GL_BGRA in place of a component count to mean four components with red
            // and blue swapped, but only with normalised data, so the last flag must stay true.
            return {GL_BGRA, GL_UNSIGNED_BYTE, true};
        case cFormatR32Uint:
            return {1, GL_UNSIGNED_INT, false, true};
        default:
            return {};
    }
}

// Objects ------------------------------------------------------------------------------------------

tGlBuffer::tGlBuffer(tGlDevice* device, const tBufferDesc& desc) : tBuffer(device, desc), mGl(device)
{
    // No GL name is made here; the contents wait in CPU storage until fRealise.
    fStorage(0);
    fMarkAllDirty();
}

tGlBuffer::~tGlBuffer()
{
    if (mName != 0)
    {
        // Only queued, because the last reference may be dropped on a thread that has no GL
        // context current. The device must therefore outlive the buffer.
        mGl->fQueueDelete(tGlDevice::eName::cBuffer, mName);
    }
}

// Widens the pending range of bytes, first included and last excluded. A single range is kept:
// marking 0 to 16 and then 64 to 80 leaves 0 to 80, so the untouched bytes between them are sent
// again as well. An empty request changes nothing.
void tGlBuffer::fMarkDirty(std::uint32_t first, std::uint32_t last) noexcept
{
    if (first >= last)
    {
        return;
    }
    // An empty pending range must be replaced, not merged. After an upload both ends are 0, and
    // taking the minimum with that would stretch each new range back to the start of the buffer.
    if (mDirtyFirst >= mDirtyLast)
    {
        mDirtyFirst = first;
        mDirtyLast = last;
        return;
    }
    mDirtyFirst = std::min(mDirtyFirst, first);
    mDirtyLast = std::max(mDirtyLast, last);
}

// Needs a current GL context. The first call creates the buffer and sends the whole storage, which
// covers all earlier writes, so the pending range is cleared. Later calls send just the pending
// bytes: a range of 64 to 80 copies 16 bytes from offset 64 of the storage.
GLuint tGlBuffer::fRealise()
{
    std::vector<std::uint8_t>& storage = fStorage(0);
    if (mName == 0)
    {
        glCreateBuffers(1, &mName);
        glNamedBufferData(mName, static_cast<GLsizeiptr>(storage.size()), storage.data(),
                          GetDesc().mUsage == cUsageDynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        mDirtyFirst = mDirtyLast = 0;
        return mName;
    }
    if (mDirtyFirst < mDirtyLast)
    {
        glNamedBufferSubData(mName, mDirtyFirst, mDirtyLast - mDirtyFirst, storage.data() + mDirtyFirst);
        mDirtyFirst = mDirtyLast = 0;
    }
    return mName;
}

tGlTexture::tGlTexture(tGlDevice* device, const tTexture2DDesc& desc)
    : tTexture2D(device, desc), mGl(device), mFormat(fTextureFormat(desc.mFormat, desc.mBindFlags))
{
    // A new texture takes its own stamp, so it cannot be mistaken for one that was shown before.
    fChanged();
    // The target follows from the description, and multisampling is tested before the cube flag. A
    // cube's array size counts faces: 6 makes a single cube map, 12 a cube map array of two cubes.
    const bool multisample = desc.mSampleDesc.mCount > 1;
    const bool cube = (desc.mMiscFlags & cMiscTextureCube) != 0;
    if (multisample)
    {
        mTarget = desc.mArraySize > 1 ? GL_TEXTURE_2D_MULTISAMPLE_ARRAY : GL_TEXTURE_2D_MULTISAMPLE;
    }
    else if (cube)
    {
        mTarget = desc.mArraySize > 6 ? GL_TEXTURE_CUBE_MAP_ARRAY : GL_TEXTURE_CUBE_MAP;
    }
    else
    {
        mTarget = desc.mArraySize > 1 ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
    }
}

tGlTexture::~tGlTexture()
{
    if (mName != 0)
    {
        mGl->fQueueDelete(tGlDevice::eName::cTexture, mName);
    }
}

// Creates the GL texture on first use and returns its name; later calls return at once. The result
// is 0 for a texture that lives only in CPU memory or has no GL format, so callers must check it.
// Needs a current context.
GLuint tGlTexture::fRealise()
{
    if (mName != 0 || fCpuOnly() || mFormat.mInternal == 0)
    {
        return mName;
    }
    const tTexture2DDesc& desc = GetDesc();
    const auto width = static_cast<GLsizei>(desc.mWidth);
    const auto height = static_cast<GLsizei>(desc.mHeight);
    const auto levels = static_cast<GLsizei>(desc.mMipLevels);
    // The name is set before the uploads at the end of this method. fUpload calls fRealise when
    // mName is 0, so this order is what stops the two from calling each other without end.
    glCreateTextures(mTarget, 1, &mName);
    switch (mTarget)
    {
        case GL_TEXTURE_2D_MULTISAMPLE:
            glTextureStorage2DMultisample(mName, static_cast<GLsizei>(desc.mSampleDesc.mCount),
                                          mFormat.mInternal, width, height, GL_TRUE);
            break;
        case GL_TEXTURE_2D:
        case GL_TEXTURE_CUBE_MAP:
            // Storage is immutable: size, level count and format are fixed from here on, and later
            // writes only replace texels. For a cube map this one call allocates all six faces.
            glTextureStorage2D(mName, levels, mFormat.mInternal, width, height);
            break;
        default:
            // The depth argument is the array size. For a cube map array GL counts it in faces, as
            // the description does, so no conversion is needed.
            glTextureStorage3D(mName, levels, mFormat.mInternal, width, height,
                               static_cast<GLsizei>(desc.mArraySize));
            break;
    }
    if (desc.mFormat == cFormatA8Unorm)
    {
        glTextureParameteri(mName, GL_TEXTURE_SWIZZLE_R, GL_ZERO);
        glTextureParameteri(mName, GL_TEXTURE_SWIZZLE_G, GL_ZERO);
        glTextureParameteri(mName, GL_TEXTURE_SWIZZLE_B, GL_ZERO);
        glTextureParameteri(mName, GL_TEXTURE_SWIZZLE_A, GL_RED);
    }
    else if (desc.mFormat == cFormatB8G8R8X8Unorm)
    {
        // The fourth byte of this format carries no alpha, so sampling must read 1 whatever the
        // data holds.
        glTextureParameteri(mName, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    }
    // Initial data and writes made before the texture existed.
    for (std::uint32_t i = 0; i < fSubresourceCount(); ++i)
    {
        if (fHasStorage(i))
        {
            fUpload(i, nullptr, fStorage(i).data(), fRowPitch(i));
        }
    }
    // Once uploaded, the GL texture holds the only copy, and reading it back goes through
    // fDownload. Dynamic textures keep their CPU storage.
    if (desc.mUsage != cUsageDynamic)
    {
        fDropStorage();
    }
    return mName;
}

// Tells whether a subresource still holds exactly these clear values. The record made by
// fSetCleared counts only while mWrites has the value it had then, so a write to one subresource
// makes the records of all of them stale.
bool tGlTexture::fHoldsClear(std::uint32_t subresource, const float (&values)[4]) const noexcept
{
    return subresource < mCleared.size() &&
           mCleared[subresource].mWrites == mWrites.load(std::memory_order_relaxed) &&
           std::equal(std::begin(values), std::end(values), std::begin(mCleared[subresource].mValues));
}

void tGlTexture::fChanged() noexcept
{
    // Stamps start at 1: 0 is what a window that was never presented to shows.
    static std::atomic<std::uint64_t> sStamps{1};
    // One counter serves all textures, so equal stamps mean the same texture with the same
    // content. That lets fPresent compare a number without keeping a pointer to the texture last
    // shown.
    mStamp.store(sStamps.fetch_add(1, std::memory_order_relaxed), std::memory_order_relaxed);
}

// Records that a subresource was just cleared to these values. The clear is itself a change of
// content, so the stamp moves first, even when the index is out of range and nothing is recorded.
void tGlTexture::fSetCleared(std::uint32_t subresource, const float (&values)[4])
{
    fChanged();
    if (subresource >= fSubresourceCount())
    {
        return;
    }
    // The list is sized for all subresources at the first clear, so textures that are never
    // cleared carry no records.
    if (mCleared.size() <= subresource)
    {
        mCleared.resize(fSubresourceCount());
    }
    mCleared[subresource].mWrites = mWrites.load(std::memory_order_relaxed);
    std::copy(std::begin(values), std::end(values), std::begin(mCleared[subresource].mValues));
}

// Copies data into one subresource, or into the box within it when one is given. The data begins
// at the first texel of the box, not of the subresource, and rowPitch is the distance in bytes
// between its rows. Needs a current context.
void tGlTexture::fUpload(std::uint32_t subresource, const tBox* box, const void* data, std::uint32_t rowPitch)
{
    fWritten();
    // If the texture does not exist yet, fRealise first sends what the CPU storage holds, and this
    // data then lands on top of it.
    if (mName == 0 && fRealise() == 0)
    {
        return;
    }
    const tTexture2DDesc& desc = GetDesc();
    // Subresources are numbered mip by mip within each slice. With 3 mips, subresource 7 is mip 1
    // of slice 2. The mip count must not be 0.
    const auto mip = static_cast<GLint>(subresource % desc.mMipLevels);
    const auto slice = static_cast<GLint>(subresource / desc.mMipLevels);
    const std::uint32_t width = fSubresourceWidth(subresource);
    const std::uint32_t height = fSubresourceHeight(subresource);
    const GLint x = box != nullptr ? static_cast<GLint>(box->mLeft) : 0;
    const GLint y = box != nullptr ? static_cast<GLint>(box->mTop) : 0;
    const auto w = static_cast<GLsizei>(box != nullptr ? box->mRight - box->mLeft : width);
    const auto h = static_cast<GLsizei>(box != nullptr ? box->mBottom - box->mTop : height);
    if (w <= 0 || h <= 0)
    {
        return;
    }
    // Other targets take the slice as a z offset in the 3D calls. For a cube map that offset
    // selects the face.
    const bool layered = mTarget != GL_TEXTURE_2D;
    if (mFormat.mCompressed)
    {
        // Compressed data comes in rows of 4x4 blocks, so the height is rounded up: 5 texel rows
        // need (5 + 3) / 4 = 2 block rows, and the size is 2 times the pitch.
        const std::uint32_t rows = (static_cast<std::uint32_t>(h) + 3) / 4;
        const auto bytes = static_cast<GLsizei>(rows * rowPitch);
        if (layered)
        {
            glCompressedTextureSubImage3D(mName, mip, x, y, slice, w, h, 1, mFormat.mInternal, bytes, data);
        }
        else
        {
            glCompressedTextureSubImage2D(mName, mip, x, y, w, h, mFormat.mInternal, bytes, data);
        }
        return;
    }
    const std::uint32_t bytesPerTexel = fFormatBytes(desc.mFormat);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL wants the row length in texels: a pitch of 1024 bytes at 4 bytes a texel gives 256. The
    // pitch must be a whole multiple of the texel size. Alignment 1 stops GL from adding padding
    // of its own.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(rowPitch / bytesPerTexel));
    if (layered)
    {
        glTextureSubImage3D(mName, mip, x, y, slice, w, h, 1, mFormat.mFormat, mFormat.mType, data);
    }
    else
    {
        glTextureSubImage2D(mName, mip, x, y, w, h, mFormat.mFormat, mFormat.mType, data);
    }
    // The row length belongs to the context, not to the texture, so leaving it set would skew the
    // next upload that expects tightly packed rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// Reads a whole subresource into bytes, replacing what was there, with rows tightly packed. A
// CPU-only texture is answered from its storage without GL. Returns false, leaving bytes
// untouched, for compressed or multisampled textures and for those that cannot be realised.
bool tGlTexture::fDownload(std::uint32_t subresource, std::vector<std::uint8_t>& bytes)
{
    if (fCpuOnly())
    {
        bytes = fStorage(subresource);
        return true;
    }
    if (fRealise() == 0 || mFormat.mCompressed || GetDesc().mSampleDesc.mCount > 1)
    {
        return false;
    }
    const tTexture2DDesc& desc = GetDesc();
    const auto mip = static_cast<GLint>(subresource % desc.mMipLevels);
    const auto slice = static_cast<GLint>(subresource / desc.mMipLevels);
    bytes.assign(fSubresourceBytes(subresource), 0);
    // With GL's default alignment of 4, a row of three one-byte texels would take 4 bytes and no
    // longer match the tight layout expected here.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    GLenum format = mFormat.mFormat;
    GLenum type = mFormat.mType;
    if (mFormat.mDepth && !mFormat.mStencil && mFormat.mType == GL_FLOAT)
    {
        format = GL_DEPTH_COMPONENT;
    }
    glGetTextureSubImage(mName, mip, 0, 0, slice, static_cast<GLsizei>(fSubresourceWidth(subresource)),
                         static_cast<GLsizei>(fSubresourceHeight(subresource)), 1, format, type,
                         static_cast<GLsizei>(bytes.size()), bytes.data());
    return true;
}

tGlSampler::tGlSampler(tGlDevice* device, const tSamplerDesc& desc) : tSamplerState(device, desc), mGl(device)
{
}

tGlSampler::~tGlSampler()
{
    if (mName != 0)
    {
        mGl->fQueueDelete(tGlDevice::eName::cSampler, mName);
    }
}

// Sampler state never changes after creation, so the GL sampler is filled in once and its name
// returned from then on. A filter of 0x94, for example, is 0x80 + 0x10 + 0x4: linear minification
// and magnification, nearest mip, with depth comparison.
GLuint tGlSampler::fRealise()
{
    if (mName != 0)
    {
        return mName;
    }
    const tSamplerDesc& desc = GetDesc();
    glCreateSamplers(1, &mName);
    glSamplerParameteri(mName, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(fMinFilter(desc.mFilter)));
    const bool magLinear = (desc.mFilter & 0x40) != 0 || (desc.mFilter & 0x4) != 0;
    glSamplerParameteri(mName, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(mName, GL_TEXTURE_WRAP_S, static_cast<GLint>(fAddress(desc.mAddressU)));
    glSamplerParameteri(mName, GL_TEXTURE_WRAP_T, static_cast<GLint>(fAddress(desc.mAddressV)));
    glSamplerParameteri(mName, GL_TEXTURE_WRAP_R, static_cast<GLint>(fAddress(desc.mAddressW)));
    glSamplerParameterf(mName, GL_TEXTURE_LOD_BIAS, desc.mMipLodBias);
    glSamplerParameterf(mName, GL_TEXTURE_MIN_LOD, desc.mMinLod);
    glSamplerParameterf(mName, GL_TEXTURE_MAX_LOD, desc.mMaxLod);
    glSamplerParameterfv(mName, GL_TEXTURE_BORDER_COLOR, desc.mBorderColor);
    // The filter bit alone is not enough: on a renderer the constructor ruled out, the sampler
    // stays trilinear. The clamp turns a maximum of 0 into 1, the lowest value GL accepts.
    if ((desc.mFilter & 0x40) != 0 && mGl->fFiltersAnisotropically())
    {
        glSamplerParameterf(mName, 0x84FE /* TEXTURE_MAX_ANISOTROPY */,
                            static_cast<float>(std::clamp(desc.mMaxAnisotropy, 1u, 16u)));
    }
    if ((desc.mFilter & 0x80) != 0)
    {
        // Makes a shadow lookup compare the reference value with the texel and return the result.
        // Without it the sampler would return the stored depth itself.
        glSamplerParameteri(mName, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glSamplerParameteri(mName, GL_TEXTURE_COMPARE_FUNC,
                            static_cast<GLint>(fCompareFunc(desc.mComparisonFunc)));
    }
    return mName;
}

tGlShader::tGlShader(tGlDevice* device, eShaderStage stage, GLuint program, const std::string& text)
    : tShader(device, stage), mGl(device), mProgram(program)
{
    // The material compiler's text starts the source's own lines with "#line 1".
    const std::size_t own = text.rfind("#line 1\n");
    const std::size_t first = own != std::string::npos ? own + 8 : std::string::npos;
    if (first == std::string::npos || text.compare(first, 3, "// ") != 0)
    {
        return;
    }
    const std::size_t end = text.find('\n', first);
    const std::string name = text.substr(first + 3, end == std::string::npos ? end : end - first - 3);
    // Names are few (one for each source) and kept for the program's life.
    static std::mutex lock;
    // Set nodes do not move when others are added and the set is never destroyed, so the pointer
    // kept in mName stays valid even after this shader is gone. The lock is there because shaders
    // can be created on several threads.
    static std::set<std::string>* const names = new std::set<std::string>;
    const std::lock_guard<std::mutex> hold(lock);
    mName = names->insert(name).first->c_str();
}

tGlShader::~tGlShader()
{
    // No test for 0 is needed, since fCreateShader makes a shader object only from a linked
    // program.
    mGl->fQueueDelete(tGlDevice::eName::cProgram, mProgram);
}

// The device -------------------------------------------------------------------------------------

tGlDevice::tGlDevice(std::uint32_t level, std::unique_ptr<tGlContexts> contexts)
    : tDevice(eBackEnd::cOpenGL, level), mContexts(std::move(contexts)), mGlThread(std::this_thread::get_id())
{
    // Needs the context current and the functions loaded, as fCreateGlDevice arranges. The thread
    // running this constructor becomes the GL thread. Anisotropic filtering is turned off for the
    // two software rasterisers named here; a missing renderer string leaves it on.
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    mAnisotropic = renderer == nullptr || (std::strstr(renderer, "llvmpipe") == nullptr &&
                                           std::strstr(renderer, "softpipe") == nullptr);
    fSetImmediateContext(new tGlImmediateContext(this));
}

// The order matters. The immediate context goes first so that whatever its release queues is still
// deleted below, and the contexts go last because each GL call before them needs one. No other
// thread may be using the device by now, as the fence lists are read without their lock.
tGlDevice::~tGlDevice()
{
    fMakeCurrent();
    fReleaseImmediateContext();
    glFinish();
    fDeleteQueued();
    for (GLsync fence : mFrameFences)
    {
        glDeleteSync(fence);
    }
    for (GLsync fence : mSharedFences)
    {
        glDeleteSync(fence);
    }
    for (GLsync fence : mAgedSharedFences)
    {
        glDeleteSync(fence);
    }
    mContexts->fReleaseCurrent();
    mContexts.reset();
}

void tGlDevice::fMakeCurrent() noexcept
{
    if (!mContexts->fIsCurrent())
    {
        mContexts->fMakeCurrent();
    }
}

// Drops the cached framebuffers that refer to a resource, so none is found again for something
// that no longer exists. The Release balances the reference that GetImmediateContext added.
void tGlDevice::fForgetCachedUses(tResource* resource)
{
    tDeviceContext* immediate = nullptr;
    GetImmediateContext(&immediate);
    static_cast<tGlImmediateContext*>(immediate)->fForgetFramebuffersOf(resource);
    immediate->Release();
}

tResult tGlDevice::fPresent(tTexture2D* buffer, void* window, std::uint32_t syncInterval)
{
    // Presenting from another thread does nothing and still reports success.
    if (!fOnGlThread())
    {
        return cOk;
    }
    // The frame ends once presented, however the present ends.
    struct tEnds
    {
        tGlFrameWatch& mWatch;
        ~tEnds() { mWatch.fFrameEnded(); }
    } const ends{mFrameWatch};
    // Declared after ends, so it is destroyed first: the watch leaves "Present" before it is told
    // that the frame ended, on each return path below.
    const tGlFrameWatch::tIn in(mFrameWatch, "Present");
    fMakeCurrent();
    // Comes before the early returns, so frames are paced and old fences freed even when nothing
    // is shown.
    fEndFrame();
    // Only the GL thread's context draws on the window, and only into the window it was made on.
    if (buffer == nullptr || window == nullptr || window != mContexts->fWindow())
    {
        return cOk;
    }
    std::int32_t width = 0;
    std::int32_t height = 0;
    mContexts->fDrawableSize(width, height);
    if (width <= 0 || height <= 0)
    {
        // A minimised window has nothing to show.
        return cOk;
    }
    // A frame that drew nothing into the buffer since it was last shown, at the same size, on a
    // window that kept its picture, has nothing new to show: the window keeps what it shows,
    // and neither the copy nor the swap costs the rasteriser anything.
    auto* const texture = static_cast<tGlTexture*>(buffer);
    // The size and the exposure count matter as much as the stamp: an unchanged buffer is copied
    // again when the window grows from 800x600 to 1024x768 or has lost its picture.
    const tShown shown{texture->fContentStamp(), width, height, mContexts->fExposures()};
    if (shown == mShown)
    {
        return cOk;
    }
    tDeviceContext* immediate = nullptr;
    GetImmediateContext(&immediate);
    static_cast<tGlImmediateContext*>(immediate)->fCopyToWindow(*texture, width, height);
    immediate->Release();
    mContexts->fSwap(syncInterval);
    // Recorded only after the swap, so a frame that returned early is never taken for one that was
    // shown.
    mShown = shown;
    return cOk;
}

// Runs work with a GL context current and returns when it is done. On the GL thread it runs
// directly. Elsewhere it borrows the one shared context, so such callers take turns, and work must
// not call fRunGl again there because the lock is not recursive.
void tGlDevice::fRunGl(const std::function<void()>& work)
{
    if (fOnGlThread())
    {
        fMakeCurrent();
        work();
        return;
    }
    std::lock_guard<std::mutex> lock(mSharedLock);
    mContexts->fMakeSharedCurrent();
    work();
    // What was made here is complete before any other context uses it; its fence is deleted
    // by the GL thread a frame later (see fEndFrame), never right after the wait.
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // The flush bit is needed because the fence may still sit in this context's command queue,
    // where it would never signal. The limit is in nanoseconds, 60 seconds in all. Without a
    // usable fence, glFinish does the waiting.
    if (fence == nullptr ||
        glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 60'000'000'000ull) == GL_WAIT_FAILED)
    {
        glFinish();
    }
    if (fence != nullptr)
    {
        // mDeleteLock is taken while mSharedLock is held. Keep that order wherever both are
        // needed, or two threads could block each other.
        std::lock_guard<std::mutex> shared(mDeleteLock);
        mSharedFences.push_back(fence);
    }
    mContexts->fReleaseShared();
}

// Ends a frame on the GL thread and keeps the CPU at most about one frame ahead of the GPU. At the
// end of frame 4 the list holds fences 1 to 4: it waits for fence 3, then deletes fence 1, leaving
// three.
void tGlDevice::fEndFrame() noexcept
{
    // The shared context's fences were seen complete by the thread that made them: those seen
    // before the last frame's end go, those seen since wait one more frame.
    std::vector<GLsync> old;
    {
        std::lock_guard<std::mutex> lock(mDeleteLock);
        // The order of the swaps ages the fences by one step: the aged ones move out to be
        // deleted, then the new ones become the aged. A fence added during frame 5 is aged at its
        // end and deleted at the end of frame 6.
        old.swap(mAgedSharedFences);
        mAgedSharedFences.swap(mSharedFences);
    }
    for (GLsync seen : old)
    {
        glDeleteSync(seen);
    }
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (fence == nullptr)
    {
        return;
    }
    mFrameFences.push_back(fence);
    // The frame before this one done; this one may still be rasterised as the next is built.
    if (mFrameFences.size() >= 2)
    {
        glClientWaitSync(mFrameFences[mFrameFences.size() - 2], GL_SYNC_FLUSH_COMMANDS_BIT,
                         60'000'000'000ull);
    }
    // Fences seen complete a frame ago or earlier go.
    while (mFrameFences.size() > 3)
    {
        glDeleteSync(mFrameFences.front());
        mFrameFences.erase(mFrameFences.begin());
    }
}

// Makes no GL call, so it can be used from any thread, with or without a context.
void tGlDevice::fQueueDelete(eName kind, GLuint name)
{
    std::lock_guard<std::mutex> lock(mDeleteLock);
    mDeletes.emplace_back(kind, name);
}

// Must run with a context current. The list is taken out under the lock and worked through after
// it is released, so other threads can go on queueing during the GL calls.
void tGlDevice::fDeleteQueued() noexcept
{
    std::vector<std::pair<eName, GLuint>> deletes;
    {
        std::lock_guard<std::mutex> lock(mDeleteLock);
        deletes.swap(mDeletes);
    }
    for (const auto& [kind, name] : deletes)
    {
        switch (kind)
        {
            case eName::cBuffer:
                glDeleteBuffers(1, &name);
                break;
            case eName::cTexture:
                glDeleteTextures(1, &name);
                break;
            case eName::cSampler:
                glDeleteSamplers(1, &name);
                break;
            case eName::cProgram:
                glDeleteProgram(name);
                break;
        }
    }
}

tResult tGlDevice::fCreateDeferredContext(tDeviceContext** context)
{
    *context = new tGlDeferredContext(this, "deferred" + std::to_string(mDeferredCount++));
    return cOk;
}

// Initial data goes to CPU storage only, so no GL context is needed here and the upload happens in
// fRealise. A buffer counts as one row, hence its byte width as the pitch.
tResult tGlDevice::fCreateBuffer(const tBufferDesc& desc, const tSubresourceData* initial, tBuffer** buffer)
{
    auto* made = new tGlBuffer(this, desc);
    if (initial != nullptr && initial->mSysMem != nullptr)
    {
        made->fWriteStorage(0, nullptr, initial->mSysMem, desc.mByteWidth);
    }
    *buffer = made;
    return cOk;
}

tResult tGlDevice::fCreateTexture2D(const tTexture2DDesc& desc, const tSubresourceData* initial,
                                    tTexture2D** texture)
{
    // Refused here because fRealise could only return 0 for such a texture later, when the caller
    // can no longer be told.
    if (fTextureFormat(desc.mFormat, desc.mBindFlags).mInternal == 0)
    {
        fLogLine("no GL form of texture format " + std::to_string(desc.mFormat));
        return cInvalidArg;
    }
    auto* made = new tGlTexture(this, desc);
    // When given, initial must have one entry for each subresource, with all mips of the first
    // slice before those of the next. An entry with no memory is skipped, and a pitch of 0 means
    // tightly packed rows.
    for (std::uint32_t i = 0; initial != nullptr && i < made->fSubresourceCount(); ++i)
    {
        if (initial[i].mSysMem != nullptr)
        {
            made->fWriteStorage(i, nullptr, initial[i].mSysMem,
                                initial[i].mSysMemPitch != 0 ? initial[i].mSysMemPitch : made->fRowPitch(i));
        }
    }
    *texture = made;
    return cOk;
}

// Buffers can only be viewed as shader resources; other kinds are refused. The resource must not
// be null, as its kind is read first.
tResult tGlDevice::fCreateView(eViewKind kind, tResource* resource, const tViewDesc& desc, tView** view)
{
    if (resource->GetKind() == eResourceKind::cBuffer && kind != eViewKind::cShaderResource)
    {
        return cInvalidArg;
    }
    if (kind == eViewKind::cShaderResource && desc.mViewDimension == cViewTexture2DArray &&
        resource->GetKind() == eResourceKind::cTexture2D)
    {
        // The constructor gives a texture with one slice the plain 2D target, but a GLSL array
        // sampler can read only an array texture, so a view declared as an array has to tell the
        // texture.
        static_cast<tGlTexture*>(resource)->fUseArrayTarget();
    }
    *view = new tView(this, kind, resource, desc);
    return cOk;
}

tResult tGlDevice::fCreateSamplerState(const tSamplerDesc& desc, tSamplerState** state)
{
    *state = new tGlSampler(this, desc);
    return cOk;
}

// Compiles and links GLSL text as a separable program of a single stage. The work goes through
// fRunGl, so it can be called from any thread, and the program is complete before the GL thread
// sees it.
tResult tGlDevice::fCreateShader(eShaderStage stage, const void* code, std::size_t size, tShader** shader)
{
    // The code may or may not end in a null within size; strnlen stops at whichever comes first,
    // so a terminator does not end up inside the text.
    const std::string text(static_cast<const char*>(code), strnlen(static_cast<const char*>(code), size));
    GLuint program = 0;
    fRunGl(
        [&]
        {
            const char* source = text.c_str();
            program = glCreateShaderProgramv(fShaderType(stage), 1, &source);
            GLint linked = GL_FALSE;
            if (program != 0)
            {
                glGetProgramiv(program, GL_LINK_STATUS, &linked);
            }
            if (linked != GL_TRUE)
            {
                // Indexed by the stage's value, so the names must stay in the order of
                // eShaderStage.
                static const char* const cStages[] = {"vertex", "pixel", "compute"};
                if (program != 0)
                {
                    fLogProgram(program, cStages[static_cast<std::size_t>(stage)]);
                    glDeleteProgram(program);
                }
                // Zero is how the failure leaves the lambda: the test after fRunGl turns it into
                // cFail, and no shader object is made.
                program = 0;
            }
        });
    if (program == 0)
    {
        return cFail;
    }
    *shader = new tGlShader(this, stage, program, text);
    return cOk;
}

// Translates the elements into GL attributes, with locations taken from the semantic name and
// index. One element without a location or a known format fails the whole layout, and nothing is
// created.
tResult tGlDevice::fCreateInputLayout(const tInputElementDesc* elements, std::uint32_t count,
                                      tInputLayout** layout)
{
    std::vector<tGlInputLayout::tAttribute> attributes;
    // Holds, for each input slot, the byte just past the last element placed there. Slots index it
    // directly, so mInputSlot must be below cInputSlotCount.
    std::uint32_t nextOffset[cInputSlotCount] = {};
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const tInputElementDesc& element = elements[i];
        const std::int32_t location =
            GlBindings::fAttributeLocation(element.mSemanticName, element.mSemanticIndex);
        const tGlAttributeFormat format = fAttributeFormat(element.mFormat);
        if (location < 0 || format.mComponents == 0)
        {
            fLogLine(std::string("input layout element ") + element.mSemanticName +
                     std::to_string(element.mSemanticIndex) + " (format " + std::to_string(element.mFormat) +
                     ") has no GL attribute");
            return cInvalidArg;
        }
        tGlInputLayout::tAttribute attribute;
        attribute.mLocation = static_cast<GLuint>(location);
        attribute.mSlot = element.mInputSlot;
        // An appended element starts where the previous one in the same slot ended. After three
        // floats at offset 0, the next appended element starts at 12; if that is four bytes of
        // colour, the one after it starts at 16. An explicit offset moves the running position
        // too.
        attribute.mOffset = element.mAlignedByteOffset == cAppendAlignedElement
                                ? nextOffset[element.mInputSlot]
                                : element.mAlignedByteOffset;
        attribute.mFormat = format;
        // A divisor of 0 makes GL advance the attribute for each vertex; a value of n advances it
        // once every n instances.
        attribute.mDivisor = element.mInputSlotClass == cInputPerInstance ? element.mInstanceDataStepRate : 0;
        nextOffset[element.mInputSlot] = attribute.mOffset + fFormatBytes(element.mFormat);
        attributes.push_back(attribute);
    }
    *layout = new tGlInputLayout(this, elements, count, std::move(attributes));
    return cOk;
}
} // namespace Gl

// The calling thread becomes the GL thread, with the new context left current on it. On failure
// the reason is logged and the output stays null.
tResult fCreateGlDevice(std::uint32_t level, tDevice** device)
{
    *device = nullptr;
    // The program's window, when the window layer shows a real one, is what the device draws
    // on; without one it draws into no surface at all. Either way a context that cannot be made
    // is a device that cannot be made: it never falls back to the other.
    const tWindow window = fMainWindow();
    std::string error;
    std::unique_ptr<Gl::tGlContexts> contexts = window != nullptr && fRealWindowHandle(window) != nullptr
                                                    ? Gl::fMakeWindowContexts(window, error)
                                                    : Gl::fMakeSurfacelessContexts(error);
    if (!contexts)
    {
        fLogLine(error);
        return cUnsupported;
    }
    // Function pointers are looked up with the context already current, and no GL call may come
    // before this succeeds. On failure the context is released from the thread before contexts is
    // destroyed.
    if (!Gl::fLoadFunctions())
    {
        fLogLine("the OpenGL 4.5 core functions cannot all be found");
        contexts->fReleaseCurrent();
        return cUnsupported;
    }
    // Direct3D's conventions: the first row is the top one, depth runs from 0 to 1.
    Gl::glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    // Encoding to sRGB happens only when the attachment has an sRGB format, so the switch can stay
    // on and the format alone decides, as in Direct3D.
    Gl::glEnable(GL_FRAMEBUFFER_SRGB);
    // Lets filtering blend across cube face edges, as Direct3D 11 does; otherwise seams would show
    // at the borders of the faces.
    Gl::glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    *device = new Gl::tGlDevice(level, std::move(contexts));
    return cOk;
}
} // namespace D3d11
} // namespace Platform
