#pragma once

// A material file made in code rather than loaded: a copy of its image in a block of its own,
// placed, with its run time built on a device. A material may own one; it goes with the material.

#include "engine/base/core/Types.hpp"
#include "engine/resource/lip/tPinList.hpp"

namespace Ekr
{
class tDevice;
namespace lip
{
struct tMaterialFile;
} // namespace lip
} // namespace Ekr

namespace Ekr::Gfx
{
class tInMemoryMaterialFile
{
public:
    // A copy of the image; fUsable tells whether it placed and its run time was built.
    tInMemoryMaterialFile(tDevice& device, const u8* image, u64 size);
    virtual ~tInMemoryMaterialFile();
    tInMemoryMaterialFile(const tInMemoryMaterialFile&) = delete;
    tInMemoryMaterialFile& operator=(const tInMemoryMaterialFile&) = delete;

    bool fUsable() const noexcept { return mUsable; }
    // Null unless usable.
    lip::tMaterialFile* fFile() const noexcept;

private:
    u8* mBlock = nullptr;
    tPinList mPins;
    bool mPlaced = false;
    bool mUsable = false;
};
} // namespace Ekr::Gfx
