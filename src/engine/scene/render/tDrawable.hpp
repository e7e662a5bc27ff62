#pragma once

// What the renderer may ask of the object it draws, through its render instance: for now its
// transition objects (up to four 16-byte records that blended materials read). The object's
// logic answers; an object without one has none.

#include "engine/base/core/Types.hpp"
#include "engine/math/tVector.hpp"

namespace Ekr::Gfx
{
class tDrawable
{
public:
    static constexpr u32 cMaxTransitionObjects = 4;

    // Fills up to `maximum` records and gives their number.
    virtual u32 fTransitionObjects(Math::tVec4f* objects, u32 maximum) const
    {
        (void)objects;
        (void)maximum;
        return 0;
    }

protected:
    ~tDrawable() = default;
};
} // namespace Ekr::Gfx
