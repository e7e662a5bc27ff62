#pragma once

// The Flash UI's part in the screen's 2-D layer, installed by the UI layer above the renderer:
// told when the layer begins, asked whether it draws every movie at once in place of the
// screen-space list, and told when the layer ends, each frame. Without hooks the screen draws
// its list and nothing else.

namespace Ekr::Gfx
{
class tScreen;

struct tScreenUiHooks
{
    void (*mBeginFrame)(void* user) noexcept = nullptr;
    bool (*mGroupRendering)(void* user) noexcept = nullptr;
    void (*mDraw)(void* user, tScreen& screen) = nullptr;
    void (*mEndFrame)(void* user, tScreen& screen) = nullptr;
    void* mUser = nullptr;
};

// Replaces the hooks (all null: none).
void fSetScreenUiHooks(const tScreenUiHooks& hooks) noexcept;
const tScreenUiHooks& fScreenUiHooks() noexcept;
} // namespace Ekr::Gfx
