/*
 * Takes a material file from raw image to running shaders. Placing loads the block in place and
 * checks that its tables lie below the header and its byte code inside the image; building then
 * fills the file's run time with constant blocks, native glue and D3D11 shaders. For a draw,
 * feature values become shader choices, choices become cached passes, and a pass's glue lists
 * write constants that are then uploaded. The resource system goes through the same checks, build
 * and release by way of the registered file operations.
 */
#include "engine/gfx/materials/tMaterialFile.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/materials/tMaterialGlue.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/lip/tLoadInPlaceResourceType.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/rtti/tClassTable.hpp"
#include "platform/gfx/D3d11.hpp"

#include <new>

namespace Ekr::Gfx
{
namespace D3d = Platform::D3d11;

const tLoadInPlaceFileType cMaterialFileType{Rtti::FixedId::tMaterialFile, lip::cMaterialFileVersion,
                                             lip::cMaterialFileVersion,
                                             &Rtti::fDescriptorOf<lip::tMaterialFile>};

// Sums, for each feature, its clamped value times that feature's offsets, separately for the
// vertex and the pixel stage. A value of 5 with a maximum of 3 and a shader offset of 2 adds 6 to
// the shader index. Fewer values than features is fine, the rest add nothing; more values fail
// with both choices at their defaults. Whether the choice exists in the file is tested later, by
// fShader.
bool fSelectShaders(const lip::tMaterialFilePass& pass, const u8* values, u32 count, tShaderChoice& vertex,
                    tShaderChoice& pixel) noexcept
{
    vertex = tShaderChoice();
    pixel = tShaderChoice();
    if (count > pass.mFeatures.fCount())
    {
        return false;
    }
    for (u32 j = 0; j < count; ++j)
    {
        const lip::tMaterialFilePassFeature& feature = pass.mFeatures[j];
        u8 v = values[j];
        v = v > feature.mMaxValue ? feature.mMaxValue : v;
        v = v < feature.mMinValue ? feature.mMinValue : v;
        // The indices are kept to eight bits each, which is what lets fShaderPass pack four of
        // them into one 32-bit key.
        vertex.mList = static_cast<u8>(vertex.mList + v * feature.mVsOffset.mList);
        vertex.mShader = static_cast<u8>(vertex.mShader + v * feature.mVsOffset.mShader);
        pixel.mList = static_cast<u8>(pixel.mList + v * feature.mPsOffset.mList);
        pixel.mShader = static_cast<u8>(pixel.mShader + v * feature.mPsOffset.mShader);
    }
    return true;
}

// The run time ---------------------------------------------------------------------------------------

tMaterialFileRuntime::~tMaterialFileRuntime()
{
    // Passes borrow the shaders: they go first.
    mPasses.clear();
    mComputePasses.clear();
    for (std::vector<tShaderObjects>& list : mShaders)
    {
        for (tShaderObjects& shader : list)
        {
            fReleasePlatformShader(shader);
        }
    }
    for (tMaterialConstantBlock& block : mBlocks)
    {
        block.fRelease();
    }
}

void tMaterialFileRuntime::fCreatePlatformShader(tDevice& device, const lip::tMaterialFileShader& record,
                                                 const u8* code, tShaderObjects& objects)
{
    D3d::tDevice* const d3d = device.fD3DDevice();
    switch (record.mType)
    {
        case lip::cShaderTypeVertex:
            d3d->CreateVertexShader(code, record.mBufferSize, &objects.mShader);
            // Built from the byte code while that is still in memory; fShaderPass later hands the
            // mapping to each pass that uses this vertex shader.
            objects.mMapping = std::make_unique<tVertexFormatShaderMapping>(code, record.mBufferSize);
            break;
        case lip::cShaderTypePixel:
            d3d->CreatePixelShader(code, record.mBufferSize, &objects.mShader);
            break;
        case lip::cShaderTypeCompute:
            // Without compute support the shader stays null, but the file still builds and its
            // indices still hold.
            if (device.fSupportsComputeShaders())
            {
                d3d->CreateComputeShader(code, record.mBufferSize, &objects.mShader);
            }
            break;
        default:
            break;
    }
}

void tMaterialFileRuntime::fReleasePlatformShader(tShaderObjects& objects) noexcept
{
    // Clearing the pointer after the release makes a second call harmless.
    if (objects.mShader != nullptr)
    {
        objects.mShader->Release();
        objects.mShader = nullptr;
    }
}

const tMaterialFileRuntime::tShaderObjects* tMaterialFileRuntime::fShader(tShaderChoice choice) const noexcept
{
    // The list index is tested first, because the second test already indexes with it.
    if (choice.mList >= mShaders.size() || choice.mShader >= mShaders[choice.mList].size())
    {
        fLogPrint(LOG_GROUP_GRAPHICS, "a material chose shader %u of list %u, which its material file lacks",
                  choice.mShader, choice.mList);
        return nullptr;
    }
    return &mShaders[choice.mList][choice.mShader];
}

// Gives the one pass for this pair of shaders, made on first request. The map holds the reference,
// so the pointer returned is borrowed and lasts no longer than the run time's own hold on it. Null
// when either shader is not in the file; nothing is cached then.
tShaderPass* tMaterialFileRuntime::fShaderPass(tShaderChoice vertex, tShaderChoice pixel)
{
    // Each index has its own byte, so no two pairs share a key: vertex list 1, shader 2 with pixel
    // list 0, shader 3 gives 0x01000203.
    const u32 key =
        (u32(vertex.mList) << 24) + (u32(pixel.mList) << 16) + (u32(vertex.mShader) << 8) + pixel.mShader;
    // Held from the lookup to the insertion, so two threads asking for the same pair get the same
    // pass instead of making two.
    std::lock_guard<std::mutex> lock(mLock);
    if (auto found = mPasses.find(key); found != mPasses.end())
    {
        return found->second.fGetRawPtr();
    }
    const tShaderObjects* vs = fShader(vertex);
    const tShaderObjects* ps = fShader(pixel);
    if (vs == nullptr || ps == nullptr)
    {
        return nullptr;
    }
    tShaderPass* pass = new (std::nothrow) tShaderPass(
        vs->mShader, ps->mShader, vs->mMapping.get(), vs->mShared, ps->mShared, vs->mInstance, ps->mInstance);
    if (pass != nullptr)
    {
        mPasses.emplace(key, tRefCounterPtr<tShaderPass>(pass));
    }
    return pass;
}

// The compute counterpart of fShaderPass. It needs a map of its own because the keys overlap:
// compute list 1, shader 2 is 0x0102, and so is vertex shader 1 with pixel shader 2, both in list
// 0.
tShaderPass* tMaterialFileRuntime::fSingleShaderPass(tShaderChoice compute)
{
    const u32 key = (u32(compute.mList) << 8) + compute.mShader;
    std::lock_guard<std::mutex> lock(mLock);
    if (auto found = mComputePasses.find(key); found != mComputePasses.end())
    {
        return found->second.fGetRawPtr();
    }
    const tShaderObjects* cs = fShader(compute);
    if (cs == nullptr)
    {
        return nullptr;
    }
    tShaderPass* pass = new (std::nothrow) tShaderPass(cs->mShader, cs->mShared, cs->mInstance);
    if (pass != nullptr)
    {
        mComputePasses.emplace(key, tRefCounterPtr<tShaderPass>(pass));
    }
    return pass;
}

// Picks the constant block that belongs to the calling thread's device context, so that threads
// with different contexts do not write into one another's constants. No device, or an index
// outside 0 to cContextCount - 1, falls back to block 0.
tMaterialConstantBlock& tMaterialFileRuntime::fConstantsForThread() noexcept
{
    const s32 index = mDevice ? mDevice->fThreadContextIndex() : -1;
    return mBlocks[index >= 0 && index < static_cast<s32>(cContextCount) ? index : 0];
}

// Counts the passes made so far, not the shaders in the file; the lock is needed because other
// threads may be adding passes.
u32 tMaterialFileRuntime::fPassCount() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return static_cast<u32>(mPasses.size() + mComputePasses.size());
}

// Placing, checking, building and releasing ----------------------------------------------------------

namespace
{
// Whether `count` records of `size` bytes at `at` end within the first `header` bytes.
bool fBelowHeader(const lip::tMaterialFile& file, const void* at, u64 size, u64 count, u32 header) noexcept
{
    const u64 offset = static_cast<u64>(static_cast<const u8*>(at) - reinterpret_cast<const u8*>(&file));
    // An empty array passes whatever its pointer is, since nothing will be read through it. Three
    // records of 16 bytes at offset 64 end at 112, so they need a header of at least 112 bytes.
    return count == 0 || offset + size * count <= header;
}

lip::tLoadResult fCheckGlue(const lip::tMaterialFile& file,
                            const lip::Array<lip::Ptr<lip::tMaterialGlue>>& list, u32 header) noexcept
{
    if (!fBelowHeader(file, list.fBegin(), sizeof(lip::Ptr<lip::tMaterialGlue>), list.fCount(), header))
    {
        return lip::tLoadResult::cOutOfBounds;
    }
    for (const lip::Ptr<lip::tMaterialGlue>& entry : list)
    {
        const lip::tMaterialGlue* glue = entry.get();
        // A null entry is refused here because fBuildMaterialFileRuntime dereferences every entry
        // of these lists.
        if (glue == nullptr)
        {
            return lip::tLoadResult::cBadContents;
        }
        const Rtti::tRecordClass* record = Rtti::fFindRecordClass(glue->mClassId);
        // The size of a glue record depends on its class, so a class that is not registered cannot
        // be measured and is refused as well.
        if (record == nullptr || !fBelowHeader(file, glue, record->mDescribe().mSize, 1, header))
        {
            return lip::tLoadResult::cOutOfBounds;
        }
    }
    return lip::tLoadResult::cOk;
}
} // namespace

// Works from the outside in: each array is checked against the header before its elements are
// read, and only then the arrays those elements point to. The build relies on this and does not
// repeat the checks.
lip::tLoadResult fCheckMaterialFile(const lip::tMaterialFile& file, u64 size) noexcept
{
    const u32 header = file.mHeaderSize;
    // All later table checks measure against this size, so it must cover at least the fixed record
    // and stay within the image.
    if (header < sizeof(lip::tMaterialFile) || header > size)
    {
        return lip::tLoadResult::cBadContents;
    }
    if (!fBelowHeader(file, file.mShaderLists.fBegin(), sizeof(lip::tShaderList), file.mShaderLists.fCount(),
                      header) ||
        !fBelowHeader(file, file.mPasses.fBegin(), sizeof(lip::tMaterialFilePass), file.mPasses.fCount(),
                      header))
    {
        return lip::tLoadResult::cOutOfBounds;
    }
    for (const lip::tShaderList& list : file.mShaderLists)
    {
        if (!fBelowHeader(file, list.fBegin(), sizeof(lip::tMaterialFileShader), list.fCount(), header))
        {
            return lip::tLoadResult::cOutOfBounds;
        }
        for (const lip::tMaterialFileShader& shader : list)
        {
            for (const auto* glue : {&shader.mGlueShared, &shader.mGlueInstance})
            {
                const lip::tLoadResult result = fCheckGlue(file, *glue, header);
                if (result != lip::tLoadResult::cOk)
                {
                    return result;
                }
            }
            // Widened before the addition: 0xFFFFFFF0 plus 0x20 becomes 0x100000010 and is
            // compared as such, where 32 bits would wrap to 0x10.
            const u64 end = static_cast<u64>(shader.mBufferOffset) + shader.mBufferSize;
            // When shader buffers are discarded, fMaterialFileKeptSize keeps the header alone, so
            // the code has to start after it. A shader without byte code has no range to check.
            if (shader.mBufferSize != 0 &&
                (end > size || (file.mDiscardShaderBuffers != 0 && shader.mBufferOffset < header)))
            {
                return lip::tLoadResult::cOutOfBounds;
            }
        }
    }
    for (const lip::tMaterialFilePass& pass : file.mPasses)
    {
        if (!fBelowHeader(file, pass.mFeatures.fBegin(), sizeof(lip::tMaterialFilePassFeature),
                          pass.mFeatures.fCount(), header))
        {
            return lip::tLoadResult::cOutOfBounds;
        }
    }
    const auto& entries = file.mShaderConstantRequirements.mConstantEntries;
    if (!fBelowHeader(file, entries.fBegin(), sizeof(lip::tShaderConstantRequirementsEntry), entries.fCount(),
                      header))
    {
        return lip::tLoadResult::cOutOfBounds;
    }
    for (const lip::tShaderConstantRequirementsEntry& entry : entries)
    {
        // A constant block binds seven buffers at most.
        const tShaderConstant constant(entry.mConstant);
        // Only numeric constants are tested for a buffer. With seven buffers, categories 0 to 6
        // pass and 7 is refused, while cNoBuffer is let through as a constant without one.
        if (constant.fKind() == tShaderConstantType::cKindNumeric &&
            constant.mCategory >= tMaterialConstantBlock::cBufferCount &&
            constant.mCategory != tShaderConstant::cNoBuffer)
        {
            return lip::tLoadResult::cBadContents;
        }
    }
    return lip::tLoadResult::cOk;
}

// Loads the block in place, then checks it. When the check fails the load is undone here, with the
// same pins, so a caller unloads only after cOk.
lip::tLoadResult fPlaceMaterialFile(u8* block, u64 size, tPinList& pins) noexcept
{
    // Must come first: fCheckGlue finds the size of each glue record through the classes
    // registered here.
    fRegisterMaterialFileClasses();
    lip::tLoadResult result = fLoadInPlaceFile(block, size, cMaterialFileType, pins);
    if (result == lip::tLoadResult::cOk)
    {
        result = fCheckMaterialFile(*reinterpret_cast<const lip::tMaterialFile*>(block), size);
        if (result != lip::tLoadResult::cOk)
        {
            fUnloadInPlaceFile(*reinterpret_cast<lip::tLoadInPlaceFileBase*>(block), pins);
        }
    }
    return result;
}

// Needs a file that passed fCheckMaterialFile, with its byte code still in memory. A file that
// already has a run time is left as it is, whichever device is passed, and counts as success.
bool fBuildMaterialFileRuntime(lip::tMaterialFile& file, tDevice& device)
{
    fRegisterMaterialGlueClasses();
    if (file.mRuntime.fGet() != nullptr)
    {
        return true;
    }
    tMaterialFileRuntime* runtime = file.mRuntime.fCreate();
    if (runtime == nullptr)
    {
        return false;
    }
    runtime->mDevice = &device;
    // The blocks below are laid out from these requirements, so they have to be loaded first.
    runtime->mRequirements.fLoadFrom(file.mShaderConstantRequirements);
    for (u32 context = 0; context < tMaterialFileRuntime::cContextCount; ++context)
    {
        runtime->mBlocks[context].fBuild(device, runtime->mRequirements, static_cast<s32>(context));
    }
    // One native glue per record, shared by every shader that names the record.
    std::unordered_map<const lip::tMaterialGlue*, tMaterialGlue*> natives;
    // Looks the record up before making its glue, so two shaders naming one record share one
    // object. The run time keeps the glue in mGlue; the shader lists only point to it.
    auto native = [&](const lip::tMaterialGlue* record) -> const tMaterialGlue*
    {
        auto found = natives.find(record);
        if (found != natives.end())
        {
            return found->second;
        }
        tMaterialGlue* glue = fMakeGlueFromRecord(*record);
        if (glue != nullptr)
        {
            runtime->mGlue.emplace_back(glue);
        }
        // A null result is remembered too, so a record that yields no glue is not tried again for
        // the next shader.
        natives.emplace(record, glue);
        return glue;
    };
    const u8* image = reinterpret_cast<const u8*>(&file);
    D3d::tDevice* const d3d = device.fD3DDevice();
    // The lists keep the file's order and counts, because shader choices index them directly.
    runtime->mShaders.resize(file.mShaderLists.fCount());
    for (u32 l = 0; l < file.mShaderLists.fCount(); ++l)
    {
        const lip::tShaderList& list = file.mShaderLists[l];
        runtime->mShaders[l].resize(list.fCount());
        for (u32 s = 0; s < list.fCount(); ++s)
        {
            const lip::tMaterialFileShader& record = list[s];
            tMaterialFileRuntime::tShaderObjects& objects = runtime->mShaders[l][s];
            objects.mType = record.mType;
            for (const lip::Ptr<lip::tMaterialGlue>& glue : record.mGlueShared)
            {
                // Records that yield no native glue are left out, so the list can be shorter than
                // the file's, but its order is kept.
                if (const tMaterialGlue* made = native(glue.get()))
                {
                    objects.mShared.push_back(made);
                }
            }
            for (const lip::Ptr<lip::tMaterialGlue>& glue : record.mGlueInstance)
            {
                if (const tMaterialGlue* made = native(glue.get()))
                {
                    objects.mInstance.push_back(made);
                }
            }
            // The type and glue lists are filled by now, so without byte code or a D3D device the
            // entry still exists and only its shader is null.
            if (record.mBufferSize == 0 || d3d == nullptr)
            {
                continue;
            }
            tMaterialFileRuntime::fCreatePlatformShader(device, record, image + record.mBufferOffset,
                                                        objects);
        }
    }
    return true;
}

// With a 4096-byte header in a 20000-byte image, a file that discards its shader buffers keeps
// 4096 bytes, any other all 20000.
u64 fMaterialFileKeptSize(const lip::tMaterialFile& file, u64 size) noexcept
{
    return file.mDiscardShaderBuffers != 0 ? file.mHeaderSize : size;
}

tMaterialFileRuntime* fMaterialFileRuntime(const lip::tMaterialFile& file) noexcept
{
    return file.mRuntime.fGet();
}

// Call this before the block is unloaded or freed, since the run time is reached through a member
// of the file itself.
void fReleaseMaterialFile(lip::tMaterialFile& file) noexcept
{
    file.mRuntime.fDestroy();
}

// Running glue ---------------------------------------------------------------------------------------

void fApplyMaterialGlue(const tShaderPass& pass, const tMaterial& material, tMaterialConstantBlock& block,
                        tDevice& device, const tPassContext& context)
{
    // The instance is null here, so shared glue has to work from the material and the pass context
    // alone.
    const tGlueApply apply{material, block, device, context, nullptr};
    const tShaderPass::tGlueList& list = pass.fSharedGlue();
    for (u32 i = 0; i < list.size(); ++i)
    {
        list[i]->fApplyShared(apply);
    }
}

// Runs the pass's per-draw list, so it is repeated for each instance, whereas the shared list does
// not depend on one.
void fApplyInstanceGlue(const tShaderPass& pass, const tMaterial& material, tMaterialConstantBlock& block,
                        tDevice& device, const tPassContext& context, const tRenderInstance* instance)
{
    const tGlueApply apply{material, block, device, context, instance};
    const tShaderPass::tGlueList& list = pass.fInstanceGlue();
    for (u32 i = 0; i < list.size(); ++i)
    {
        list[i]->fApplyInstance(apply);
    }
}

// Comes after the glue has run: glue writes into the block's shadow memory, and the upload carries
// those values to the device.
void fCommitConstantBuffers(tMaterialConstantBlock& block)
{
    block.fUpload();
}

// Registration ---------------------------------------------------------------------------------------

namespace
{
// The loaded file's last step: the checks, the run time on the engine's device, then the
// byte code is no longer needed.
bool fFinishMaterialFileLoad(lip::tLoadInPlaceFileBase& base, tResource* owner)
{
    auto* file = lip::cast<lip::tMaterialFile>(&base.base);
    // The owner's buffer gives the size the checks measure against, so a load without one fails.
    const tLoadInPlaceResourceBuffer* buffer = owner != nullptr ? owner->fBuffer() : nullptr;
    if (file == nullptr || buffer == nullptr ||
        fCheckMaterialFile(*file, buffer->fSize()) != lip::tLoadResult::cOk)
    {
        return false;
    }
    tRefCounterPtr<tDevice> device = tDevice::fInstance();
    // Without a device the load still succeeds, but the file has no run time and
    // fMaterialFileRuntime gives null.
    return !device || fBuildMaterialFileRuntime(*file, *device);
}

void fUnloadMaterialFile(lip::tLoadInPlaceFileBase& base, tResource*)
{
    if (auto* file = lip::cast<lip::tMaterialFile>(&base.base))
    {
        fReleaseMaterialFile(*file);
    }
}

// Stands above cMaterialFileRegistrar because statics in one source file are initialised from top
// to bottom, and the registrar's constructor hands this object out.
const tLoadInPlaceFileOps cMaterialFileOps = []
{
    tLoadInPlaceFileOps ops;
    ops.mFinishLoad = &fFinishMaterialFileLoad;
    ops.mOnFileUnload = &fUnloadMaterialFile;
    return ops;
}();

void fRegisterFileClasses()
{
    fRegisterMaterialGlueClasses();
    Rtti::fRegisterRecordClass(Rtti::FixedId::tMaterialFile,
                               fFileRecordClass<lip::tMaterialFile>(&cMaterialFileOps));
    fRegisterLoadInPlaceResourceType(Rtti::FixedId::tMaterialFile, cMaterialFileType);
}

// Registers the classes during static initialisation. Code that runs earlier can call
// fRegisterMaterialFileClasses itself, as fPlaceMaterialFile does; whichever comes first does the
// work.
struct tMaterialFileRegistrar
{
    tMaterialFileRegistrar() noexcept { fRegisterMaterialFileClasses(); }
} const cMaterialFileRegistrar;
} // namespace

// Later callers return at once and concurrent ones wait until registration is complete.
// fRegisterFileClasses must not call back into this function, as it would wait on its own flag.
void fRegisterMaterialFileClasses() noexcept
{
    static std::once_flag once;
    std::call_once(once, &fRegisterFileClasses);
}
} // namespace Ekr::Gfx
