#pragma once

// What the application fills before the screen is made; the screen keeps a copy, which the
// graphics settings change as they apply (shadows, vertical sync, texture detail).

#include "engine/base/core/Types.hpp"
#include "engine/gfx/drawing/tDefaultAllocatorSizes.hpp"
#include "engine/math/tVector.hpp"
#include "platform/window/Window.hpp"

namespace Ekr
{
class tResourceDepot;

namespace Gfx
{
struct tScreenCreateOpts
{
    Platform::tWindow mWindow = nullptr;
    u32 mFullScreen = 0;
    u32 mWidth = 0;
    u32 mHeight = 0;
    u32 mFlags = 1;
    // The adapter the screen uses unless told otherwise.
    u32 mAdapter = 0;
    // The shadow split distances and layer count of the project settings.
    f32 mShadowDistances[4] = {};
    u32 mShadowLayerCount = 4;
    // The side of the square shadow maps (0 is taken as 1).
    u32 mShadowResolution = 1024;
    // Shadow maps are rendered; the graphics settings write it.
    u32 mShadowsEnabled = 1;
    // The extent covered by shadow layers 0 to 3, and their depth biases.
    f32 mShadowViewPlaneSizes[4] = {50.0f, 150.0f, 200.0f, 450.0f};
    f32 mShadowDepthBiases[4] = {0.55f, 2.0f, 3.0f, 4.0f};
    // The first argument of every present; the graphics settings' vertical sync writes it.
    u32 mSyncInterval = 1;
    // The multisample level the back buffers start with: 0 none, 1 two samples, 2 four (larger
    // values are taken as 2). The application takes it from `tScreen::fDefaultMultiSample`.
    u32 mMultiSample = 0;
    // Mip levels textures drop.
    u32 mTextureDetail = 0;
    // The budgets of the shared geometry buffers.
    tDefaultAllocatorSizes mAllocatorSizes;
    Math::tVec4f mClearColour{0.0f, 0.0f, 0.0f, 0.0f};
    // The device's created-with-defaults byte.
    u32 mDeviceDefaults = 1;
    tResourceDepot* mDepot = nullptr;
};
} // namespace Gfx
} // namespace Ekr
