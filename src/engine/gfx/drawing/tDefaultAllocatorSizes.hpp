#pragma once

// The budgets of the shared geometry buffers (`tDefaultAllocators`), which the screen's
// creation options carry.

#include "engine/base/core/Types.hpp"

namespace Ekr::Gfx
{
// Budgets in MiB (1 MiB = 1,048,576 bytes).
struct tDefaultAllocatorSizes
{
    f32 mFontMB = 1.5f;
    f32 mFullBrightMB = 4.7f;
    f32 mSolidColorMB = 3.0f;
    f32 mParticleMB = 6.0f;
    f32 mDecalMB = 5.0f;
    f32 mProjCursorMB = 0.01f;
    f32 mPositionMB = 0.2f;
    f32 mIndexMB = 3.0f;
};
} // namespace Ekr::Gfx
