#pragma once

// The shader constants a family of shaders uses, each with the stages that read it (bit 0
// vertex, bit 1 pixel, bit 2 compute, one per shader type). A material file stores one; the
// constant blocks of the file are laid out from it, and the shader globals mark in such tables
// which stages use each global. Entries are found by the constant's id through a map that is
// rebuilt whenever the entries are placed anew; ids are unique within a table.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/containers/tHashTable.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/gfx/constants/tShaderConstant.hpp"

#include <string>

namespace Ekr::lip
{
struct tShaderConstantRequirements;
}

namespace Ekr::Gfx
{
struct tShaderConstantRequirementsEntry
{
    tShaderConstant mConstant;
    u8 mReqs = 0;
    u8 mPad[3] = {};
};
static_assert(sizeof(tShaderConstantRequirementsEntry) == 16, "entries are as large as their records");

class tShaderConstantRequirements
{
public:
    // Shader types and their stage bits.
    static constexpr u32 cVertexShader = 0;
    static constexpr u32 cPixelShader = 1;
    static constexpr u32 cComputeShader = 2;

    // The entries as the constant-block builder reads them.
    struct tEntries
    {
        const tShaderConstantRequirementsEntry* mFirst = nullptr;
        u32 mStride = sizeof(tShaderConstantRequirementsEntry);
        u32 mCount = 0;

        const tShaderConstantRequirementsEntry& operator[](u32 index) const noexcept
        {
            return *reinterpret_cast<const tShaderConstantRequirementsEntry*>(
                reinterpret_cast<const u8*>(mFirst) + static_cast<std::size_t>(index) * mStride);
        }
    };

    tShaderConstantRequirements() = default;
    // The entries of a stored table, in order.
    void fLoadFrom(const lip::tShaderConstantRequirements& record);

    void fRebuildMap();
    // The entry's index, or -1.
    s32 fFind(const tShaderConstant& constant) const;
    // The entry's index, added at the end (with no stage) when absent.
    u32 fFindOrAdd(const tShaderConstant& constant);
    // Adds the constant when absent; a bit above 7 changes nothing else.
    void fSetStageBit(const tShaderConstant& constant, u32 bit, bool on);
    bool fTestStageBit(const tShaderConstant& constant, u32 bit) const;
    // Present with some stage.
    bool fIsUsed(const tShaderConstant& constant) const;
    // Marks the stage of shader type 0, 1 or 2; any other type does nothing.
    void fMarkStage(u32 shaderType, const tShaderConstant& constant);
    void fMarkVertex(const tShaderConstant& constant) { fSetStageBit(constant, cVertexShader, true); }
    void fMarkPixel(const tShaderConstant& constant) { fSetStageBit(constant, cPixelShader, true); }
    void fMarkCompute(const tShaderConstant& constant) { fSetStageBit(constant, cComputeShader, true); }
    bool fVertexUses(const tShaderConstant& constant) const { return fTestStageBit(constant, cVertexShader); }
    bool fPixelUses(const tShaderConstant& constant) const { return fTestStageBit(constant, cPixelShader); }
    bool fComputeUses(const tShaderConstant& constant) const
    {
        return fTestStageBit(constant, cComputeShader);
    }
    // Every stage the other table marks, added here (pixel, then vertex, then compute).
    void fMerge(const tShaderConstantRequirements& other);
    // Entries by id, ascending as unsigned numbers.
    void fSortById();
    // One line per entry: the prefix, "P", "V" and "C" (or "."), two spaces, the type's
    // sampler-era HLSL name, a tab, the name.
    void fDump(const char* prefix, std::string& out) const;
    tEntries fEntries() const noexcept;
    void fClear();

    u32 fCount() const noexcept { return mConstantEntries.fCount(); }
    const tShaderConstantRequirementsEntry& fEntry(u32 index) const noexcept
    {
        return mConstantEntries[index];
    }

private:
    tHashTable<u32, u32> mConstantMap;
    tGrowableArray<tShaderConstantRequirementsEntry> mConstantEntries;
};
} // namespace Ekr::Gfx
