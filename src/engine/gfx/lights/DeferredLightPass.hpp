#pragma once

// The plan of the deferred light pass over a view's lights: lights are taken by type
// (directional first), directional lights in full-screen quad passes of up to six (the first
// light of a group decides whether it is shadowed), point lights one sphere each; the first pass
// overwrites the lit target and every later one adds to it. Each pass names the shader pair of
// the deferred shading material's lists it draws with.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"

namespace Ekr::Gfx
{
struct tDeferredLightInput
{
    // 0 directional, 1 point; other kinds are skipped.
    u32 mKind = 0;
    bool mShadowed = false;
};

struct tDeferredLightPass
{
    enum : u32
    {
        cQuad = 0,
        cSphere = 1,
    };

    // Indices into the lights in pass order (see `mOrder` of the plan).
    u32 mFirst = 0;
    u32 mCount = 0;
    u32 mGeometry = cQuad;
    bool mShadowed = false;
    bool mAdditive = false;
    // Shader list and index of the vertex and the pixel shader.
    u32 mVertexList = 0;
    u32 mVertexIndex = 0;
    u32 mPixelList = 0;
    u32 mPixelIndex = 0;
};

struct tDeferredLightPlan
{
    // The lights' indices sorted by type, directional first (stable).
    tGrowableArray<u32> mOrder;
    tGrowableArray<tDeferredLightPass> mPasses;
};

constexpr u32 cMaxLightsPerDeferredPass = 6;

void fPlanDeferredLightPasses(const tDeferredLightInput* lights, u32 count, bool ambientOcclusion,
                              tDeferredLightPlan& plan);
} // namespace Ekr::Gfx
