/*
 * Builds, compares and merges vertex layouts. Element tables from code go through fSetElements,
 * which checks, copies and works out offsets; fAppend and fAddSkinning assemble a joined table on
 * the stack and pass it there too. The record constructor and fKeepCommon assign the array
 * directly, so their offsets stay as they were. Refusals from all formats share one log flag.
 */
#include "engine/gfx/formats/tVertexFormat.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/gfx/formats/GeometryBufferRecords.hpp"

#include <atomic>
#include <cstring>

namespace Ekr::Gfx
{
namespace
{
std::atomic<bool> gRefusalLogged{false};

void fLogRefusal(u32 count) noexcept
{
    // exchange returns the old value, so with several threads too, just the first refusal of the
    // process is printed.
    if (!gRefusalLogged.exchange(true))
    {
        fLogPrint(LOG_GROUP_GRAPHICS,
                  "A vertex format of %u elements was refused: at most 16 elements on streams 0 to 15.\n",
                  count);
    }
}
} // namespace

tVertexFormat::tVertexFormat(const tVertexElement* table, u32 count)
{
    fSetElements(table, count);
}

tVertexFormat::tVertexFormat(const lip::tVertexFormat& record)
{
    const u32 count = record.mVertexElements.fCount();
    static_assert(sizeof(lip::tVertexElement) == sizeof(tVertexElement));
    tVertexElement table[cMaxVertexElements];
    // Tested before the copy, because the stack table has room for 16 elements; fAcceptable can
    // look at the streams only after it.
    if (count > cMaxVertexElements)
    {
        fLogRefusal(count);
        return;
    }
    std::memcpy(static_cast<void*>(table), record.mVertexElements.fBegin(), count * sizeof(tVertexElement));
    if (!fAcceptable(table, count))
    {
        fLogRefusal(count);
        return;
    }
    mElements.fAssign(table, count);
}

bool tVertexFormat::fAcceptable(const tVertexElement* table, u32 count) noexcept
{
    if (count > cMaxVertexElements)
    {
        return false;
    }
    for (u32 i = 0; i < count; ++i)
    {
        if (table[i].mStreamIndex >= cMaxVertexStreams)
        {
            return false;
        }
    }
    return true;
}

bool tVertexFormat::fSetElements(const tVertexElement* table, u32 count)
{
    if (!fAcceptable(table, count))
    {
        fLogRefusal(count);
        return false;
    }
    if (!mElements.fAssign(table, count))
    {
        return false;
    }
    u32 offsets[cMaxVertexStreams] = {};
    for (tVertexElement& element : mElements)
    {
        // The offset is taken before the size is added: float3 then float2 on stream 0 get 0 and
        // 12, and the stream's sum ends at 20.
        element.mOffsetFromBase = static_cast<u16>(offsets[element.mStreamIndex]);
        offsets[element.mStreamIndex] += element.mSize;
    }
    return true;
}

u32 tVertexFormat::fVertexSize() const noexcept
{
    u32 size = 0;
    for (const tVertexElement& element : mElements)
    {
        // The size comes from the format code, while fSetElements adds up mSize.
        size += tVertexElement::fFormatSize(element.mFormat);
    }
    return size;
}

const tVertexElement* tVertexFormat::fFindElement(const tVertexElement& key) const noexcept
{
    for (const tVertexElement& element : mElements)
    {
        if (element.fSameSlot(key))
        {
            return &element;
        }
    }
    return nullptr;
}

bool tVertexFormat::fEquals(const tVertexFormat& other) const noexcept
{
    if (fCount() != other.fCount())
    {
        return false;
    }
    for (u32 i = 0; i < fCount(); ++i)
    {
        if (!(mElements[i] == other.mElements[i]))
        {
            return false;
        }
    }
    return true;
}

bool tVertexFormat::fSameSemantics(const tVertexFormat& other) const noexcept
{
    if (fCount() != other.fCount())
    {
        return false;
    }
    for (u32 i = 0; i < fCount(); ++i)
    {
        if (!mElements[i].fSameSlot(other.mElements[i]))
        {
            return false;
        }
    }
    return true;
}

bool tVertexFormat::fAppend(const tVertexFormat& other)
{
    // The table is filled first and assigned last, so a refusal halfway leaves this format
    // untouched.
    tVertexElement joined[cMaxVertexElements * 2];
    u32 count = 0;
    for (const tVertexElement& element : mElements)
    {
        joined[count++] = element;
    }
    for (const tVertexElement& element : other.mElements)
    {
        // The search covers this format's own elements, so a slot that occurs twice in the other
        // format is appended twice.
        if (fFindElement(element) != nullptr)
        {
            continue;
        }
        if (count == cMaxVertexElements)
        {
            fLogRefusal(count + 1);
            return false;
        }
        joined[count++] = element;
    }
    return fSetElements(joined, count);
}

void tVertexFormat::fKeepCommon(const tVertexFormat& other)
{
    tVertexElement kept[cMaxVertexElements];
    u32 count = 0;
    for (const tVertexElement& element : mElements)
    {
        // Offsets are not worked out again, so the kept elements still fit a buffer laid out for
        // the full format.
        if (other.fFindElement(element) != nullptr && count < cMaxVertexElements)
        {
            kept[count++] = element;
        }
    }
    mElements.fAssign(kept, count);
}

bool tVertexFormat::fAddSkinning()
{
    // Tested before joined is filled, which holds 16: with 15 elements the pair would make 17.
    if (fCount() + 2 > cMaxVertexElements)
    {
        fLogRefusal(fCount() + 2);
        return false;
    }
    tVertexElement joined[cMaxVertexElements];
    u32 count = 0;
    for (const tVertexElement& element : mElements)
    {
        joined[count++] = element;
    }
    joined[count++] = tVertexElement(cSemanticBlendWeight, cFormatUByte4Norm);
    joined[count++] = tVertexElement(cSemanticBlendIndices, cFormatUByte4);
    return fSetElements(joined, count);
}
} // namespace Ekr::Gfx
