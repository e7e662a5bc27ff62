#pragma once

// A material file placed in memory and the run time the renderer builds on it: the device
// shaders of its shader lists, the native glue made from its glue records, one constant block
// per render context laid out from its constant requirements, and the cache of its passes.
//
// Placing a file checks more than the relocation does: every shader record, glue record, pass,
// feature and constant entry lies within the first `mHeaderSize` bytes, every byte-code range
// lies in the image (after the header when the file may drop its byte code), and no constant
// asks for a constant buffer above 6. Dropping the byte code cuts the image in place to its
// header: nothing moves, so every pointer and look-up still holds.
//
// A material chooses a pass through one of the file's passes: each feature value (clamped to
// the feature's range) steps the vertex and pixel choices by the feature's offsets, in 8-bit
// arithmetic. A choice that falls outside the file's lists binds no pass and is logged.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/gfx/constants/tMaterialConstantBlock.hpp"
#include "engine/gfx/constants/tShaderConstantRequirements.hpp"
#include "engine/gfx/device/tShaderPass.hpp"
#include "engine/gfx/materials/MaterialFileRecords.hpp"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Ekr
{
class tDevice;
class tPinList;
} // namespace Ekr

namespace Ekr::Gfx
{
class tMaterial;
class tMaterialGlue;
class tRenderInstance;
struct tPassContext;

// A list and a shader in it.
struct tShaderChoice
{
    u8 mList = 0;
    u8 mShader = 0;
};

// The choice of a pass for the values, one per feature; false (and both choices (0, 0)) when
// more values than features are given.
bool fSelectShaders(const lip::tMaterialFilePass& pass, const u8* values, u32 count, tShaderChoice& vertex,
                    tShaderChoice& pixel) noexcept;

class tMaterialFileRuntime
{
public:
    static constexpr u32 cContextCount = 3;

    tMaterialFileRuntime() = default;
    ~tMaterialFileRuntime();
    tMaterialFileRuntime(const tMaterialFileRuntime&) = delete;
    tMaterialFileRuntime& operator=(const tMaterialFileRuntime&) = delete;

    // The cached pass of a vertex and pixel pair, made on first request; null (logged) for a
    // choice outside the lists. The cache keeps the pass; the caller takes no reference.
    tShaderPass* fShaderPass(tShaderChoice vertex, tShaderChoice pixel);
    tShaderPass* fSingleShaderPass(tShaderChoice compute);
    // The block of render context 0-2, and that of the calling thread (context 0 on a thread
    // never bound).
    tMaterialConstantBlock& fConstants(u32 context) noexcept { return mBlocks[context]; }
    tMaterialConstantBlock& fConstantsForThread() noexcept;
    const tShaderConstantRequirements& fRequirements() const noexcept { return mRequirements; }
    u32 fPassCount() const;

private:
    friend bool fBuildMaterialFileRuntime(lip::tMaterialFile& file, tDevice& device);

    struct tShaderObjects
    {
        Platform::D3d11::tShader* mShader = nullptr;
        std::unique_ptr<tVertexFormatShaderMapping> mMapping;
        u32 mType = 0;
        tShaderPass::tGlueList mShared;
        tShaderPass::tGlueList mInstance;
    };
    const tShaderObjects* fShader(tShaderChoice choice) const noexcept;
    // The device object of one shader of the file (and, for a vertex shader, its input-layout
    // mapping) from its byte code; a type the device cannot make gets none.
    static void fCreatePlatformShader(tDevice& device, const lip::tMaterialFileShader& record, const u8* code,
                                      tShaderObjects& objects);
    static void fReleasePlatformShader(tShaderObjects& objects) noexcept;

    tRefCounterPtr<tDevice> mDevice;
    tShaderConstantRequirements mRequirements;
    tMaterialConstantBlock mBlocks[cContextCount];
    std::vector<std::vector<tShaderObjects>> mShaders;
    std::vector<tRefCounterPtr<tMaterialGlue>> mGlue;
    // Covers the two caches: look-up, construction and insertion.
    mutable std::mutex mLock;
    std::unordered_map<u32, tRefCounterPtr<tShaderPass>> mPasses;
    std::unordered_map<u32, tRefCounterPtr<tShaderPass>> mComputePasses;
};

// Places a material file image: relocation, then the checks above. On refusal the pins are
// released and the block must be freed.
lip::tLoadResult fPlaceMaterialFile(u8* block, u64 size, tPinList& pins) noexcept;
// The checks of a relocated image alone.
lip::tLoadResult fCheckMaterialFile(const lip::tMaterialFile& file, u64 size) noexcept;
// Builds the run time in the file's slot: glue, device shaders and constant blocks. False when
// memory runs out (nothing is left behind).
bool fBuildMaterialFileRuntime(lip::tMaterialFile& file, tDevice& device);
// The image's size once its byte code is dropped: its header size when the file asks for it,
// else its size. Only the run time's device shaders still use the byte code, so the caller may
// cut the block there.
u64 fMaterialFileKeptSize(const lip::tMaterialFile& file, u64 size) noexcept;
tMaterialFileRuntime* fMaterialFileRuntime(const lip::tMaterialFile& file) noexcept;
// Releases the run time (passes, device shaders, glue, blocks).
void fReleaseMaterialFile(lip::tMaterialFile& file) noexcept;

// The glue of a pass, run against the block: the shared list once a material is bound, the
// instance list before every draw. fCommitConstantBuffers then sends the block's dirty buffers.
void fApplyMaterialGlue(const tShaderPass& pass, const tMaterial& material, tMaterialConstantBlock& block,
                        tDevice& device, const tPassContext& context);
void fApplyInstanceGlue(const tShaderPass& pass, const tMaterial& material, tMaterialConstantBlock& block,
                        tDevice& device, const tPassContext& context, const tRenderInstance* instance);
void fCommitConstantBuffers(tMaterialConstantBlock& block);

// The file's version and the file type its loader accepts.
extern const tLoadInPlaceFileType cMaterialFileType;
// Registers the file class, its glue and its resource type, once.
void fRegisterMaterialFileClasses() noexcept;
} // namespace Ekr::Gfx
