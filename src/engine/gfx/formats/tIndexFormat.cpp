/*
 * Maps primitive types to device topologies and index counts through two switches that must cover
 * the same types.
 */
#include "engine/gfx/formats/tIndexFormat.hpp"

#include "platform/gfx/D3d11.hpp"

namespace Ekr::Gfx
{
u32 fTopologyOfPrimitiveType(u32 type) noexcept
{
    namespace D3d = Platform::D3d11;
    switch (type)
    {
        case cPrimitiveTriangleList:
            return D3d::cTopologyTriangleList;
        case cPrimitiveTriangleStrip:
            return D3d::cTopologyTriangleStrip;
        case cPrimitiveLineList:
            return D3d::cTopologyLineList;
        case cPrimitiveLineStrip:
            return D3d::cTopologyLineStrip;
        default:
            return D3d::cTopologyUndefined;
    }
}

u32 fIndexCountOfPrimitives(u32 type, u32 n) noexcept
{
    switch (type)
    {
        case cPrimitiveTriangleList:
            return 3 * n;
        case cPrimitiveTriangleStrip:
            // Each strip triangle after the first reuses two indices: 10 triangles take 12 here
            // but 30 as a list. With n = 0 this still gives 2.
            return n + 2;
        case cPrimitiveLineList:
            return 2 * n;
        case cPrimitiveLineStrip:
            return n + 1;
        default:
            return 0;
    }
}
} // namespace Ekr::Gfx
