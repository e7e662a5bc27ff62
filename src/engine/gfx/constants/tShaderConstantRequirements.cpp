/*
 * Keeps shader constants in an ordered array, each with a byte of stage bits, and a map from
 * constant id to array index. Lookups go through the map, so array and map must change together:
 * adding updates both, while loading and sorting rearrange the array first and then rebuild the
 * map. Marking and merging go through fSetStageBit, which adds a constant that is not there yet.
 */
#include "engine/gfx/constants/tShaderConstantRequirements.hpp"

#include "engine/gfx/constants/ShaderConstantRecords.hpp"

#include <algorithm>

namespace Ekr::Gfx
{
namespace
{
// The stage bits a table knows.
constexpr u32 cBitCount = 8;
} // namespace

void tShaderConstantRequirements::fLoadFrom(const lip::tShaderConstantRequirements& record)
{
    fClear();
    for (const lip::tShaderConstantRequirementsEntry& stored : record.mConstantEntries)
    {
        tShaderConstantRequirementsEntry entry;
        entry.mConstant = tShaderConstant(stored.mConstant);
        entry.mReqs = stored.mReqs;
        mConstantEntries.fPushBack(entry);
    }
    // The loop fills only the array; until this call fFind would miss every loaded entry.
    fRebuildMap();
}

// Overwrites the index of each id present but removes nothing, so the map must not hold ids that
// have left the array. Loading clears it first, and sorting keeps the same ids.
void tShaderConstantRequirements::fRebuildMap()
{
    for (u32 i = 0; i < mConstantEntries.fCount(); ++i)
    {
        *mConstantMap.fFindOrAdd(mConstantEntries[i].mConstant.mLocalId) = i;
    }
}

s32 tShaderConstantRequirements::fFind(const tShaderConstant& constant) const
{
    const u32* index = mConstantMap.fFind(constant.mLocalId);
    return index != nullptr ? static_cast<s32>(*index) : -1;
}

u32 tShaderConstantRequirements::fFindOrAdd(const tShaderConstant& constant)
{
    if (const u32* index = mConstantMap.fFind(constant.mLocalId))
    {
        return *index;
    }
    // The count before the push is the index the new entry will have.
    const u32 index = mConstantEntries.fCount();
    mConstantMap.fInsert(constant.mLocalId, index);
    tShaderConstantRequirementsEntry entry;
    entry.mConstant = constant;
    mConstantEntries.fPushBack(entry);
    return index;
}

void tShaderConstantRequirements::fSetStageBit(const tShaderConstant& constant, u32 bit, bool on)
{
    // The reference is taken after the possible add, because growing the array may move its
    // entries.
    tShaderConstantRequirementsEntry& entry = mConstantEntries[fFindOrAdd(constant)];
    if (bit >= cBitCount)
    {
        return;
    }
    // For bit 1 the mask is 2: switching it off in a value of 3 leaves 1, the vertex stage.
    const u8 mask = static_cast<u8>(1u << bit);
    entry.mReqs = static_cast<u8>(on ? entry.mReqs | mask : entry.mReqs & ~mask);
}

bool tShaderConstantRequirements::fTestStageBit(const tShaderConstant& constant, u32 bit) const
{
    const s32 index = fFind(constant);
    // The index is tested before it is used, since -1 cast to unsigned would be far out of range.
    // The bit is tested before the shift, which is undefined for large counts.
    return index >= 0 && bit < cBitCount && (mConstantEntries[static_cast<u32>(index)].mReqs >> bit & 1) != 0;
}

bool tShaderConstantRequirements::fIsUsed(const tShaderConstant& constant) const
{
    const s32 index = fFind(constant);
    // Looks at the whole byte, so bits 3 to 7 count as use too.
    return index >= 0 && mConstantEntries[static_cast<u32>(index)].mReqs != 0;
}

void tShaderConstantRequirements::fMarkStage(u32 shaderType, const tShaderConstant& constant)
{
    // Checked before fSetStageBit, which would otherwise add an entry for an unknown type.
    if (shaderType <= cComputeShader)
    {
        fSetStageBit(constant, shaderType, true);
    }
}

void tShaderConstantRequirements::fMerge(const tShaderConstantRequirements& other)
{
    for (const tShaderConstantRequirementsEntry& entry : other.mConstantEntries)
    {
        // Only these three bits are carried over; an entry with none of them set is not added
        // here.
        for (const u32 bit : {cPixelShader, cVertexShader, cComputeShader})
        {
            if ((entry.mReqs >> bit & 1) != 0)
            {
                fSetStageBit(entry.mConstant, bit, true);
            }
        }
    }
}

void tShaderConstantRequirements::fSortById()
{
    std::sort(mConstantEntries.fBegin(), mConstantEntries.fBegin() + mConstantEntries.fCount(),
              [](const tShaderConstantRequirementsEntry& a, const tShaderConstantRequirementsEntry& b)
              { return a.mConstant.mLocalId < b.mConstant.mLocalId; });
    // Sorting moves entries, so the indexes in the map, and any a caller has kept, no longer fit.
    fRebuildMap();
}

void tShaderConstantRequirements::fDump(const char* prefix, std::string& out) const
{
    for (const tShaderConstantRequirementsEntry& entry : mConstantEntries)
    {
        out += prefix != nullptr ? prefix : "";
        out += (entry.mReqs >> cPixelShader & 1) != 0 ? "P" : ".";
        out += (entry.mReqs >> cVertexShader & 1) != 0 ? "V" : ".";
        out += (entry.mReqs >> cComputeShader & 1) != 0 ? "C" : ".";
        out += "  ";
        out += entry.mConstant.fType()->mHlslLegacyName;
        out += "\t";
        out += entry.mConstant.fNameText();
        out += "\n";
    }
}

// The result points into the array and owns nothing, so it must be fetched again after the table
// changes.
tShaderConstantRequirements::tEntries tShaderConstantRequirements::fEntries() const noexcept
{
    tEntries entries;
    entries.mFirst = mConstantEntries.fBegin();
    entries.mCount = mConstantEntries.fCount();
    return entries;
}

void tShaderConstantRequirements::fClear()
{
    mConstantMap.fClear();
    mConstantEntries.fDeleteArray();
}
} // namespace Ekr::Gfx
