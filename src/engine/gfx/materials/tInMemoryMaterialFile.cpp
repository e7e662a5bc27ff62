/*
 * Copies a material image into an aligned block, places it and builds its run time, in that order;
 * the destructor undoes the steps that were reached, in reverse.
 */
#include "engine/gfx/materials/tInMemoryMaterialFile.hpp"

#include "engine/gfx/materials/tMaterialFile.hpp"

#include <cstdlib>
#include <cstring>

namespace Ekr::Gfx
{
tInMemoryMaterialFile::tInMemoryMaterialFile(tDevice& device, const u8* image, u64 size)
{
    if (image == nullptr || size == 0)
    {
        return;
    }
    // Images lie 16-byte aligned.
    mBlock = static_cast<u8*>(std::aligned_alloc(16, (size + 15) & ~u64(15)));
    if (mBlock == nullptr)
    {
        return;
    }
    std::memcpy(mBlock, image, size);
    mPlaced = fPlaceMaterialFile(mBlock, size, mPins) == lip::tLoadResult::cOk;
    mUsable = mPlaced && fBuildMaterialFileRuntime(*reinterpret_cast<lip::tMaterialFile*>(mBlock), device);
}

tInMemoryMaterialFile::~tInMemoryMaterialFile()
{
    // Tests mPlaced, not mUsable: a file that placed but got no run time must still be unloaded,
    // while a failed placing leaves nothing to unload.
    if (mPlaced)
    {
        lip::tMaterialFile& file = *reinterpret_cast<lip::tMaterialFile*>(mBlock);
        fReleaseMaterialFile(file);
        fUnloadInPlaceFile(file.base, mPins);
    }
    std::free(mBlock);
}

lip::tMaterialFile* tInMemoryMaterialFile::fFile() const noexcept
{
    return mUsable ? reinterpret_cast<lip::tMaterialFile*>(mBlock) : nullptr;
}
} // namespace Ekr::Gfx
