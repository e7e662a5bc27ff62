#pragma once

// The renderer's side of a material: a material drawn through the shader passes of its
// material file. Applying it for a batch picks the file's pass for the material's feature
// values, binds it with the vertex format the batch draws with on this thread (the
// instancing format during an instanced run) and runs the pass's shared glue; drawing an
// instance runs the instance glue, sends the dirty constant buffers and draws the batch; a
// billboard material then writes its billboard over the world matrix the glue wrote.
//
// The file is a placed material file owned elsewhere (never released by the material), a
// material file made in memory that the material owns and deletes, or the material-file
// resource the base material holds. A material without a file binds nothing and draws nothing.

#include "engine/scene/render/tMaterial.hpp"
#include "engine/scene/render/tShadeMaterialGlueValues.hpp"

#include <string>

namespace Ekr
{
class tResourceDepot;
class tFilePathPtr;
} // namespace Ekr

namespace Ekr::lip
{
struct tMaterialFile;
} // namespace Ekr::lip

namespace Ekr::Gfx
{
class tMaterialConstantBlock;
class tInMemoryMaterialFile;
struct tShaderChoice;
class tShaderConstant;
class tRenderInstance;

class tFileMaterial : public tMaterial
{
public:
    // Flags of the file held: owned (released with the material), and made in memory.
    static constexpr u32 cOwnsFile = 0x8;
    static constexpr u32 cInMemoryFile = 0x20;

    tFileMaterial() noexcept;
    ~tFileMaterial() override;
    tFileMaterial(const tFileMaterial&) = delete;
    tFileMaterial& operator=(const tFileMaterial&) = delete;

    // A file owned elsewhere (replaces the file held).
    void fSetMaterialFile(lip::tMaterialFile* file) noexcept;
    // A file made in memory, owned from now on (replaces the file held).
    void fSetInMemoryMaterialFile(tInMemoryMaterialFile* file) noexcept;
    // Lets go of the file held: deletes an owned in-memory file, drops the resource.
    void fReleaseMaterialFile() noexcept;
    lip::tMaterialFile* fMaterialFile() const noexcept;
    // The calling thread's constant block of the file; null without a file.
    tMaterialConstantBlock* fConstantsForThread() const noexcept;

    const tShadeMaterialGlueValues* fGlueValues() const noexcept override { return &mValues; }
    bool fSupportsInstancing() const noexcept override { return mInstancing; }
    void fApplyForBatch(tDevice& device, const tPassContext& pass, const tRenderBatch& batch) override;
    void fDrawInstance(tDevice& device, const tPassContext& pass, const tRenderBatch& batch,
                       const tRenderRecord& instance) override;

    // Binds the file's first pass chosen by the values with the batch's format on this thread
    // and runs its shared glue; false when nothing could be bound.
    bool fApplyDefault(const u8* values, u32 count, tDevice& device, const tPassContext& pass,
                       const tRenderBatch& batch);
    // The same with the file's pass entry `entry`; false (nothing bound) when the file has none.
    bool fApplyPassEntry(u32 entry, const u8* values, u32 count, tDevice& device, const tPassContext& pass,
                         const tRenderBatch& batch);
    // Binds the file's pass of the vertex and pixel shaders (list, shader) likewise.
    bool fApplyShaders(u8 vertexList, u8 vertexShader, u8 pixelList, u8 pixelShader, tDevice& device,
                       const tPassContext& pass, const tRenderBatch& batch);
    // Binds the file's compute pass of (list, shader) likewise.
    bool fApplyComputeShader(u8 list, u8 shader, tDevice& device, const tPassContext& pass,
                             const tRenderBatch& batch);
    // The object's world matrix into the world constant (replaced by the material's billboard
    // for the pass's camera) and, when a normal constant is given, its normal matrix (from the
    // matrix before the billboard).
    void fSetObjectConstants(tMaterialConstantBlock& block, const tShaderConstant& world,
                             const tShaderConstant* normal, const tRenderInstance& object,
                             const tPassContext& pass) const;
    // The instance glue of the thread's bound pass, the kind's own instance values
    // (fSetInstanceConstants), the constant buffers, then the draw.
    void fApply(tDevice& device, const tPassContext& pass, const tRenderBatch& batch,
                const tRenderRecord& instance);
    // fApply inside the scissor rectangle of an object that draws text with one.
    void fApplyScissored(tDevice& device, const tPassContext& pass, const tRenderBatch& batch,
                         const tRenderRecord& instance);
    // The held file's path text, "In Memory tMaterialFile" for a file made in memory, else empty.
    std::string fMaterialFileName() const;
    // Holds the material-file resource of the path from the depot.
    void fSetMaterialFileById(tResourceDepot& depot, const tFilePathPtr& path);
    // Values a kind writes for each instance after the glue, before the buffers are sent.
    virtual void fSetInstanceConstants(tMaterialConstantBlock& block, const tRenderRecord& instance) const
    {
        (void)block;
        (void)instance;
    }

    // The values of the file's feature selection. The last one is set to 1 for an instanced
    // draw when the material supports instancing, so the file can pick its instancing shader.
    u8 mFeatures[4] = {};
    u32 mFeatureCount = 0;
    bool mInstancing = false;
    tShadeMaterialGlueValues mValues;

private:
    // A compute choice binds the compute pass instead of the vertex and pixel pair.
    bool fBind(bool chosen, tShaderChoice vertex, tShaderChoice pixel, tDevice& device,
               const tPassContext& pass, const tRenderBatch& batch, const tShaderChoice* compute = nullptr);

    lip::tMaterialFile* mRawFile = nullptr;
    tInMemoryMaterialFile* mInMemoryFile = nullptr;
};
} // namespace Ekr::Gfx
