/*
 * Resolves which material file a material draws with, binds one of its shader passes and draws
 * instances through it. Drawing takes two steps: fApplyForBatch picks and binds a pass through
 * fBind, then fDrawInstance calls fApply for each instance. The steps are linked by the device's
 * bound pass and the calling thread's constant block, so they must run on the same thread and in
 * that order. When binding fails, the bound pass is left null and fApply then draws nothing.
 */
#include "engine/gfx/drawing/tFileMaterial.hpp"

#include "engine/math/tRect.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"

#include "engine/gfx/constants/tMaterialConstantBlock.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/drawing/RenderBatchDrawing.hpp"
#include "engine/gfx/materials/ShaderGlobals.hpp"
#include "engine/gfx/materials/tInMemoryMaterialFile.hpp"
#include "engine/gfx/materials/tMaterialFile.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "engine/scene/render/tPassContext.hpp"

namespace Ekr::Gfx
{
tFileMaterial::tFileMaterial() noexcept
{
    // Derived materials can replace this in their own constructor, which runs after this one.
    mRenderState = tRenderState::fEngineDefault();
}

tFileMaterial::~tFileMaterial()
{
    fReleaseMaterialFile();
}

void tFileMaterial::fReleaseMaterialFile() noexcept
{
    // Only a file made in memory is deleted here. The resource just loses this material's
    // reference, and a raw file is merely forgotten because its owner releases it.
    if ((mFlags & cInMemoryFile) != 0)
    {
        mFlags &= ~(cOwnsFile | cInMemoryFile);
        delete mInMemoryFile;
        mInMemoryFile = nullptr;
    }
    mFlags &= ~cOwnsFile;
    mMaterialFile.fRelease();
    mRawFile = nullptr;
}

void tFileMaterial::fSetMaterialFile(lip::tMaterialFile* file) noexcept
{
    fReleaseMaterialFile();
    mRawFile = file;
}

void tFileMaterial::fSetInMemoryMaterialFile(tInMemoryMaterialFile* file) noexcept
{
    // The former file goes first, so passing null simply leaves the material without a file.
    fReleaseMaterialFile();
    if (file != nullptr)
    {
        mInMemoryFile = file;
        mFlags |= cOwnsFile | cInMemoryFile;
    }
}

lip::tMaterialFile* tFileMaterial::fMaterialFile() const noexcept
{
    // The raw file wins over the in-memory one, and the resource is asked last. Null means that
    // none of the three is held.
    if (mRawFile != nullptr)
    {
        return mRawFile;
    }
    if (mInMemoryFile != nullptr)
    {
        return mInMemoryFile->fFile();
    }
    return mMaterialFile ? mMaterialFile->fFileAs<lip::tMaterialFile>(Rtti::FixedId::tMaterialFile) : nullptr;
}

tMaterialConstantBlock* tFileMaterial::fConstantsForThread() const noexcept
{
    lip::tMaterialFile* const file = fMaterialFile();
    tMaterialFileRuntime* const runtime = file != nullptr ? fMaterialFileRuntime(*file) : nullptr;
    // Null also when the file has no run time built for it yet, so callers must check the result
    // or have bound a pass successfully before.
    return runtime != nullptr ? &runtime->fConstantsForThread() : nullptr;
}

bool tFileMaterial::fBind(bool chosen, tShaderChoice vertex, tShaderChoice pixel, tDevice& device,
                          const tPassContext& pass, const tRenderBatch& batch, const tShaderChoice* compute)
{
    lip::tMaterialFile* const file = fMaterialFile();
    tMaterialFileRuntime* const runtime = file != nullptr ? fMaterialFileRuntime(*file) : nullptr;
    const tVertexFormatVRam* const format = fBatchVertexFormat(batch, device);
    if (runtime == nullptr || format == nullptr)
    {
        // Clearing the bound pass matters: fApply draws with whatever pass the device reports,
        // which would otherwise still be that of an earlier material.
        device.fSetBoundPass(nullptr);
        return false;
    }
    // A compute choice takes precedence and ignores the vertex and pixel choices. With neither a
    // compute choice nor a chosen pair the pass is null, and the device is told so before false is
    // returned.
    tShaderPass* const shaders = compute != nullptr ? runtime->fSingleShaderPass(*compute)
                                 : chosen           ? runtime->fShaderPass(vertex, pixel)
                                                    : nullptr;
    device.fApplyShaderPass(shaders, *format);
    if (shaders == nullptr)
    {
        return false;
    }
    fApplyMaterialGlue(*shaders, *this, runtime->fConstantsForThread(), device, pass);
    return true;
}

bool tFileMaterial::fApplyDefault(const u8* values, u32 count, tDevice& device, const tPassContext& pass,
                                  const tRenderBatch& batch)
{
    return fApplyPassEntry(0, values, count, device, pass, batch);
}

bool tFileMaterial::fApplyPassEntry(u32 entry, const u8* values, u32 count, tDevice& device,
                                    const tPassContext& pass, const tRenderBatch& batch)
{
    lip::tMaterialFile* const file = fMaterialFile();
    tShaderChoice vertex, pixel;
    // The order of the tests guards the indexing: in a file with 3 passes, entry 3 fails the range
    // check before mPasses is read. The two choices then stay at their defaults, which fBind
    // ignores because chosen is false.
    const bool chosen = file != nullptr && entry < file->mPasses.fCount() &&
                        fSelectShaders(file->mPasses[entry], values, count, vertex, pixel);
    return fBind(chosen, vertex, pixel, device, pass, batch);
}

bool tFileMaterial::fApplyComputeShader(u8 list, u8 shader, tDevice& device, const tPassContext& pass,
                                        const tRenderBatch& batch)
{
    const tShaderChoice compute{list, shader};
    return fBind(true, {}, {}, device, pass, batch, &compute);
}

bool tFileMaterial::fApplyShaders(u8 vertexList, u8 vertexShader, u8 pixelList, u8 pixelShader,
                                  tDevice& device, const tPassContext& pass, const tRenderBatch& batch)
{
    return fBind(true, {vertexList, vertexShader}, {pixelList, pixelShader}, device, pass, batch);
}

void tFileMaterial::fApply(tDevice& device, const tPassContext& pass, const tRenderBatch& batch,
                           const tRenderRecord& instance)
{
    // The pass comes from the device, not from the material, so fApplyForBatch must have bound it
    // beforehand.
    const tShaderPass* const shaders = device.fBoundPass();
    tMaterialConstantBlock* const block = fConstantsForThread();
    if (shaders == nullptr || block == nullptr)
    {
        return;
    }
    fApplyInstanceGlue(*shaders, *this, *block, device, pass, instance.mInstance);
    // This follows the instance glue so that the billboard replaces the plain world matrix. The
    // null normal constant leaves the normal matrix as the glue wrote it.
    if (fBillboardMode() != 0 && instance.mInstance != nullptr)
    {
        static const tShaderConstant& world = fShaderGlobalConstant(*fFindShaderGlobal("gModelPosToWorld"));
        if (block->fFindConstant(world) != nullptr)
        {
            fSetObjectConstants(*block, world, nullptr, *instance.mInstance, pass);
        }
    }
    // The kind's own values come after the glue and the billboard, so they have the last word, and
    // before the commit, or this draw would miss them.
    fSetInstanceConstants(*block, instance);
    fCommitConstantBuffers(*block);
    fDrawBatch(batch, device);
}

void tFileMaterial::fApplyScissored(tDevice& device, const tPassContext& pass, const tRenderBatch& batch,
                                    const tRenderRecord& instance)
{
    const tTextSettings* const settings =
        instance.mInstance != nullptr ? instance.mInstance->fTextSettings() : nullptr;
    const bool scissor = settings != nullptr && settings->mScissor;
    if (scissor)
    {
        const f32* r = settings->mScissorRect;
        // The settings store two corners while the rectangle wants a corner and a size: {10, 20,
        // 110, 70} becomes (10, 20, 100, 50).
        const Math::tRect rect(r[0], r[1], r[2] - r[0], r[3] - r[1]);
        device.fSetScissorRect(&rect);
    }
    fApply(device, pass, batch, instance);
    if (scissor)
    {
        // Lifting the rectangle right after the draw keeps later instances from being clipped by
        // it.
        device.fSetScissorRect(nullptr);
    }
}

std::string tFileMaterial::fMaterialFileName() const
{
    if (mInMemoryFile != nullptr)
    {
        return "In Memory tMaterialFile";
    }
    // A raw file has no name to report here and gives the empty string.
    return mMaterialFile ? std::string(mMaterialFile->fId().mPath.fView()) : std::string();
}

void tFileMaterial::fSetMaterialFileById(tResourceDepot& depot, const tFilePathPtr& path)
{
    const tResourcePtr file = depot.fQuery({Rtti::FixedId::tMaterialFile, path});
    fSetMaterialFileResource(file.fGetRawPtr());
}

void tFileMaterial::fSetObjectConstants(tMaterialConstantBlock& block, const tShaderConstant& world,
                                        const tShaderConstant* normal, const tRenderInstance& object,
                                        const tPassContext& pass) const
{
    // An object without a world matrix is drawn at the origin, unscaled and unrotated.
    const Math::tMat3f& matrix =
        object.mWorldMatrix != nullptr ? *object.mWorldMatrix : Math::tMat3f::cIdentity;
    if (normal != nullptr)
    {
        block.fSetMatrix3x4(*normal, fNormalMatrix(matrix));
    }
    // Facing the viewer needs a camera; a pass without one gets the plain matrix even in a
    // billboard mode.
    if (fBillboardMode() != 0 && pass.mCamera != nullptr)
    {
        block.fSetMatrix3x4(world, fBillboardMatrix(fBillboardMode(), matrix, pass.mCamera->mViewToWorld));
    }
    else
    {
        block.fSetMatrix3x4(world, matrix);
    }
}

void tFileMaterial::fApplyForBatch(tDevice& device, const tPassContext& pass, const tRenderBatch& batch)
{
    // Working on a copy keeps mFeatures as set, since the instancing value can differ from batch
    // to batch.
    u8 values[4] = {mFeatures[0], mFeatures[1], mFeatures[2], mFeatures[3]};
    u32 count = mFeatureCount > 4 ? 4 : mFeatureCount;
    if (mInstancing && count > 0)
    {
        // With features {2, 0} and a count of 2, an instanced batch selects by {2, 1}. The check
        // for a count above zero keeps count - 1 from wrapping round.
        values[count - 1] = fBatchDrawnInstanced(batch, device) ? 1 : 0;
    }
    fApplyDefault(values, count, device, pass, batch);
}

void tFileMaterial::fDrawInstance(tDevice& device, const tPassContext& pass, const tRenderBatch& batch,
                                  const tRenderRecord& instance)
{
    fApply(device, pass, batch, instance);
}
} // namespace Ekr::Gfx
