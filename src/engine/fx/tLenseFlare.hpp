#pragma once

// A lens flare as the project file lists it: a key, a name and its elements, each a sprite with
// a texture, a place on the line from the light through the screen's centre (0 on the light,
// 1 on the centre), a size and a colour. Members are named after the file's elements.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/math/tVector.hpp"

#include <string>

namespace Ekr
{
struct tLenseFlareElement
{
    // The flare's texture.
    tFilePathPtr t;
    // The position along the flare line.
    f32 p = 0.0f;
    // The size.
    Math::tVec2f s{0.0f, 0.0f};
    // The colour.
    Math::tVec4f c{0.0f, 0.0f, 0.0f, 0.0f};
};

struct tLenseFlare
{
    u32 Key = 0xFFFFFFFFu;
    std::string Name;
    tGrowableArray<tLenseFlareElement> Data;
};
} // namespace Ekr
