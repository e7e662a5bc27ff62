#pragma once

// The navigation library's debug-draw interface over the engine's debug geometry: vertices
// collect between begin and end (up to 4096 at a time) and go out as lines (triangles and
// quads as their outlines) or small spheres for points.

#include "engine/base/core/Types.hpp"
#include "engine/math/tVector.hpp"

#include <recastnavigation/DebugDraw.h>

#include <vector>

namespace Ekr
{
class tDebugDraw;
}

namespace Ekr::Pathfinding
{
class tNavMeshDebugDraw final : public duDebugDraw
{
public:
    static constexpr u32 cMaxVertices = 4096;

    explicit tNavMeshDebugDraw(tDebugDraw& geometry, f32 opacity = 1.f);

    void depthMask(bool) override {}
    void texture(bool) override {}
    void begin(duDebugDrawPrimitives prim, float size = 1.0f) override;
    void vertex(const float* pos, unsigned int color) override;
    void vertex(const float x, const float y, const float z, unsigned int color) override;
    void vertex(const float* pos, unsigned int color, const float* uv) override;
    void vertex(const float x, const float y, const float z, unsigned int color, const float u,
                const float v) override;
    void end() override;

    // The library's packed colour (red in the low byte) as the engine's.
    Math::tVec4f fColour(u32 colour) const noexcept;

private:
    struct tVertex
    {
        Math::tVec3f mPosition;
        u32 mColour;
    };
    void fFlush();

    tDebugDraw& mGeometry;
    f32 mOpacity;
    duDebugDrawPrimitives mPrimitive = DU_DRAW_LINES;
    f32 mSize = 1.f;
    std::vector<tVertex> mVertices;
};
} // namespace Ekr::Pathfinding
