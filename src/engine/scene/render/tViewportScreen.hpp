#pragma once

// What a viewport reads of the screen that owns it: the back buffer's size and the list of
// viewports. The screen implements it; users, renderable entities and the viewports hold it.

#include "engine/base/core/Types.hpp"

namespace Ekr::Gfx
{
class tViewport;

class tViewportScreen
{
public:
    virtual u32 fBackBufferWidth() const = 0;
    virtual u32 fBackBufferHeight() const = 0;
    virtual u32 fViewportCount() const = 0;
    virtual const tViewport* fViewport(u32 index) const = 0;

protected:
    ~tViewportScreen() = default;
};
} // namespace Ekr::Gfx
