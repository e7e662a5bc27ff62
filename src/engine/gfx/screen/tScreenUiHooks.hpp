#pragma once

// The Flash UI's part in the screen's 2-D layer, installed by the UI layer above the renderer:
// told when the layer begins, asked whether it draws every movie at once in place of the
// screen-space list, and told when the layer ends, each frame. Without hooks the screen draws
// its list and nothing else.
//
// Each frame, once the layer's items are filed (in the order they are drawn), the screen asks
// whether the layer would draw what it drew the frame before: true only when the UI draws
// every item and each of its movies would draw the same again. Over a world kept from the
// frame before, such a frame draws nothing: the back buffer holds its picture already.

#include "engine/base/core/Types.hpp"

namespace Ekr::Gfx
{
class tScreen;
struct tRenderRecord;

struct tScreenUiHooks
{
    void (*mBeginFrame)(void* user) noexcept = nullptr;
    bool (*mGroupRendering)(void* user) noexcept = nullptr;
    void (*mDraw)(void* user, tScreen& screen) = nullptr;
    void (*mEndFrame)(void* user, tScreen& screen) = nullptr;
    bool (*mRepeatsLastFrame)(void* user, const tRenderRecord* items, u32 count) = nullptr;
    void* mUser = nullptr;
};

// Replaces the hooks (all null: none).
void fSetScreenUiHooks(const tScreenUiHooks& hooks) noexcept;
const tScreenUiHooks& fScreenUiHooks() noexcept;
} // namespace Ekr::Gfx
