/*
 * Buffers the vertices the navigation library sends and turns them into lines and spheres for the
 * engine. A batch opens with begin, which empties the buffer and fixes the primitive; the vertex
 * overloads all end in the one that stores a position and a colour, and texture coordinates are
 * dropped. Both a full buffer and end lead to fFlush, so the tail of a batch is drawn only once
 * end is called.
 */
#include "engine/nav/mesh/tNavMeshDebugDraw.hpp"

#include "engine/math/tSphere.hpp"
#include "engine/scene/render/tDebugDraw.hpp"

namespace Ekr::Pathfinding
{
tNavMeshDebugDraw::tNavMeshDebugDraw(tDebugDraw& geometry, f32 opacity)
    : mGeometry(geometry), mOpacity(opacity)
{
    // A flush at cMaxVertices leaves at most three vertices behind, so the buffer does not outgrow
    // this one allocation.
    mVertices.reserve(cMaxVertices);
}

// Opacity scales alpha alone: 0x800000FF at opacity 0.5 gives red 1, green and blue 0, and alpha
// 128 / 255 * 0.5, about 0.25.
Math::tVec4f tNavMeshDebugDraw::fColour(u32 colour) const noexcept
{
    return Math::tVec4f(static_cast<f32>(colour & 0xFFu) / 255.f,
                        static_cast<f32>((colour >> 8) & 0xFFu) / 255.f,
                        static_cast<f32>((colour >> 16) & 0xFFu) / 255.f,
                        static_cast<f32>((colour >> 24) & 0xFFu) / 255.f * mOpacity);
}

void tNavMeshDebugDraw::begin(duDebugDrawPrimitives prim, float size)
{
    mVertices.clear();
    mPrimitive = prim;
    mSize = size;
}

void tNavMeshDebugDraw::vertex(const float* pos, unsigned int color)
{
    vertex(pos[0], pos[1], pos[2], color);
}

void tNavMeshDebugDraw::vertex(const float* pos, unsigned int color, const float*)
{
    vertex(pos[0], pos[1], pos[2], color);
}

void tNavMeshDebugDraw::vertex(const float x, const float y, const float z, unsigned int color, const float,
                               const float)
{
    vertex(x, y, z, color);
}

void tNavMeshDebugDraw::vertex(const float x, const float y, const float z, unsigned int color)
{
    mVertices.push_back({Math::tVec3f(x, y, z), color});
    // A full buffer goes out in whole primitives; a started one waits for the next.
    if (mVertices.size() >= cMaxVertices)
    {
        fFlush();
    }
}

void tNavMeshDebugDraw::end()
{
    fFlush();
}

void tNavMeshDebugDraw::fFlush()
{
    const size_t corners = mPrimitive == DU_DRAW_POINTS  ? 1
                           : mPrimitive == DU_DRAW_LINES ? 2
                           : mPrimitive == DU_DRAW_TRIS  ? 3
                                                         : 4;
    // Triangles do not divide 4096 evenly: 1365 of them use 4095 vertices, and the one left over
    // becomes the first corner of the next triangle.
    const size_t count = mVertices.size() - mVertices.size() % corners;
    switch (mPrimitive)
    {
        case DU_DRAW_POINTS:
            for (size_t i = 0; i < count; ++i)
            {
                mGeometry.fAddSphere(Math::tSpheref(mVertices[i].mPosition, 0.02f * mSize),
                                     fColour(mVertices[i].mColour));
            }
            break;
        case DU_DRAW_LINES:
            for (size_t i = 0; i + 1 < count; i += 2)
            {
                mGeometry.fAddLine(mVertices[i].mPosition, mVertices[i + 1].mPosition,
                                   fColour(mVertices[i].mColour));
            }
            break;
        case DU_DRAW_TRIS:
        case DU_DRAW_QUADS:
            for (size_t i = 0; i + corners <= count; i += corners)
            {
                for (size_t k = 0; k < corners; ++k)
                {
                    const tVertex& a = mVertices[i + k];
                    // The index wraps to 0 after the last corner, which closes the outline.
                    const tVertex& b = mVertices[i + (k + 1) % corners];
                    mGeometry.fAddLine(a.mPosition, b.mPosition, fColour(a.mColour));
                }
            }
            break;
    }
    // Anything still here after end is an unfinished primitive, which the next begin discards.
    mVertices.erase(mVertices.begin(), mVertices.begin() + static_cast<std::ptrdiff_t>(count));
}
} // namespace Ekr::Pathfinding
