/*
 * Builds the shared vertex layouts on demand. Each accessor holds a function-local static, which
 * C++ initialises once even when threads race, and later calls return the same object. The formats
 * live on the heap and are shared by reference, so code that needs a variant copies one first, as
 * fSkinned and fInstanced do.
 */
#include "engine/gfx/formats/VertexFormats.hpp"

#include <array>

namespace Ekr::Gfx::VertexFormats
{
namespace
{
using E = tVertexElement;

// N is deduced from the braced list, so the element count passed on can't disagree with the table.
template <u32 N>
const tVertexFormat& fMake(const tVertexElement (&table)[N]) noexcept
{
    // Never destroyed: materials and buffers may refer to it until the process ends.
    return *new tVertexFormat(table, N);
}

// Adds the skinning elements to a heap copy, leaving the plain format as it was for its other
// users.
const tVertexFormat& fSkinned(const tVertexFormat& plain) noexcept
{
    auto* skinned = new tVertexFormat(plain);
    skinned->fAddSkinning();
    return *skinned;
}
} // namespace

const tVertexFormat& fInstanceMatrix() noexcept
{
    // Semantic indices 1 to 3 number the rows, and stream 1 keeps them apart from the mesh
    // elements above, which are on stream 0 by default. Three float4 rows of 16 bytes make 48
    // bytes per instance.
    static const tVertexFormat& format =
        fMake({E(cSemanticObjToWorld, cFormatFloat4, 1, 1), E(cSemanticObjToWorld, cFormatFloat4, 2, 1),
               E(cSemanticObjToWorld, cFormatFloat4, 3, 1)});
    return format;
}

tVertexFormat fInstanced(const tVertexFormat* mesh)
{
    // A copy by value, because fAppend would otherwise alter the shared instance-matrix format.
    // The rows come first and the mesh elements after them.
    tVertexFormat elements = fInstanceMatrix();
    if (mesh != nullptr)
    {
        elements.fAppend(*mesh);
    }
    return elements;
}

const tVertexFormat& fPosition() noexcept
{
    static const tVertexFormat& format = fMake({E(cSemanticPosition, cFormatFloat3)});
    return format;
}

const tVertexFormat& fPositionTexCoord() noexcept
{
    static const tVertexFormat& format =
        fMake({E(cSemanticPosition, cFormatFloat3), E(cSemanticTexCoord, cFormatFloat2)});
    return format;
}

const tVertexFormat& fPositionNormalColor() noexcept
{
    static const tVertexFormat& format =
        fMake({E(cSemanticPosition, cFormatFloat3), E(cSemanticNormal, cFormatFloat3),
               E(cSemanticColor, cFormatColor)});
    return format;
}

const tVertexFormat& fPositionColor() noexcept
{
    static const tVertexFormat& format =
        fMake({E(cSemanticPosition, cFormatFloat3), E(cSemanticColor, cFormatColor)});
    return format;
}

const tVertexFormat& fPositionColorTexCoord() noexcept
{
    static const tVertexFormat& format =
        fMake({E(cSemanticPosition, cFormatFloat3), E(cSemanticColor, cFormatColor),
               E(cSemanticTexCoord, cFormatFloat2)});
    return format;
}

const tVertexFormat& fParticle() noexcept
{
    static const tVertexFormat& format =
        fMake({E(cSemanticPosition, cFormatFloat3), E(cSemanticColor, cFormatColor),
               E(cSemanticTexCoord, cFormatFloat4)});
    return format;
}

const tVertexFormat& fDecal() noexcept
{
    // The sizes add up as 12 + 12 + 16 + 8 + 4 = 52 bytes. Mesh format 3 lists the same elements
    // but is a separate object, so the two have different addresses.
    static const tVertexFormat& format =
        fMake({E(cSemanticPosition, cFormatFloat3), E(cSemanticNormal, cFormatFloat3),
               E(cSemanticTangent, cFormatFloat4), E(cSemanticTexCoord, cFormatFloat2),
               E(cSemanticColor, cFormatColor)});
    return format;
}

const tVertexFormat& fHalfPositionNormal() noexcept
{
    static const tVertexFormat& format =
        fMake({E(cSemanticPosition, cFormatHalf4), E(cSemanticNormal, cFormatHalf2)});
    return format;
}

const tVertexFormat& fPositionNormal() noexcept
{
    static const tVertexFormat& format =
        fMake({E(cSemanticPosition, cFormatFloat3), E(cSemanticNormal, cFormatFloat3)});
    return format;
}

const tVertexFormat& fMesh(u32 index) noexcept
{
    // The lambda fills the whole table during the static's initialisation, so no caller sees it
    // half built.
    static const std::array<const tVertexFormat*, cMeshVertexFormatCount> formats = []
    {
        std::array<const tVertexFormat*, cMeshVertexFormatCount> made{};
        made[0] = &fMake({E(cSemanticPosition, cFormatFloat3), E(cSemanticNormal, cFormatFloat3),
                          E(cSemanticColor, cFormatColor)});
        made[1] = &fMake({E(cSemanticPosition, cFormatFloat3), E(cSemanticTexCoord, cFormatFloat2),
                          E(cSemanticColor, cFormatColor)});
        made[2] = &fMake({E(cSemanticPosition, cFormatFloat3), E(cSemanticNormal, cFormatFloat3),
                          E(cSemanticTexCoord, cFormatFloat2), E(cSemanticColor, cFormatColor)});
        made[3] = &fMake({E(cSemanticPosition, cFormatFloat3), E(cSemanticNormal, cFormatFloat3),
                          E(cSemanticTangent, cFormatFloat4), E(cSemanticTexCoord, cFormatFloat2),
                          E(cSemanticColor, cFormatColor)});
        for (u32 i = 0; i < 4; ++i)
        {
            // Needs entries 0 to 3 in place, as each skinned form copies its plain one: index 6 is
            // the skinned form of index 2.
            made[i + 4] = &fSkinned(*made[i]);
        }
        for (u32 i = 8; i < cMeshVertexFormatCount; ++i)
        {
            // Real empty formats rather than null pointers, because the return below dereferences
            // any entry under the count.
            made[i] = new tVertexFormat();
        }
        return made;
    }();
    static const tVertexFormat& empty = *new tVertexFormat();
    return index < cMeshVertexFormatCount ? *formats[index] : empty;
}
} // namespace Ekr::Gfx::VertexFormats
