#pragma once

// A vertex layout: an ordered list of elements. Within each stream an element's offset is the
// sum of the sizes of the stream's earlier elements; streams are independent. Vertex buffers
// take their stride from a format, input layouts are built from its elements. A format of more
// than 16 elements, or with an element on a stream above 15, is refused: the operation that
// would make it fails and leaves the format as it was.

#include "engine/base/containers/tDynamicArray.hpp"
#include "engine/gfx/formats/tVertexElement.hpp"

namespace Ekr
{
namespace lip
{
struct tVertexFormat;
} // namespace lip

namespace Gfx
{
class tVertexFormat
{
public:
    tVertexFormat() noexcept = default;
    // The elements of the table with their offsets worked out (an empty format when refused).
    tVertexFormat(const tVertexElement* table, u32 count);
    // A stored format as it was loaded, offsets included.
    explicit tVertexFormat(const lip::tVertexFormat& record);

    // Replaces the elements by a copy of the table and works out every offset; false (nothing
    // changed) when the table is refused.
    bool fSetElements(const tVertexElement* table, u32 count);
    // Bytes of one vertex of every stream together.
    u32 fVertexSize() const noexcept;
    // The first element with the key's semantic and semantic index, or null.
    const tVertexElement* fFindElement(const tVertexElement& key) const noexcept;
    // Same count and every element equal in all eight bytes.
    bool fEquals(const tVertexFormat& other) const noexcept;
    // Same count and, position by position, the same semantic and semantic index.
    bool fSameSemantics(const tVertexFormat& other) const noexcept;
    // Appends the other format's elements whose slot this format lacks, then works out the
    // offsets; false (nothing changed) when the result would be refused.
    bool fAppend(const tVertexFormat& other);
    // Keeps only the elements whose slot the other format has, in order; offsets stay.
    void fKeepCommon(const tVertexFormat& other);
    // Appends blend weights (ubyte4 normalised) and blend indices (ubyte4) on stream 0.
    bool fAddSkinning();

    u32 fCount() const noexcept { return mElements.fCount(); }
    const tVertexElement* fElements() const noexcept { return mElements.begin(); }
    const tVertexElement& operator[](u32 index) const noexcept { return mElements[index]; }

    // Whether a table may become a format.
    static bool fAcceptable(const tVertexElement* table, u32 count) noexcept;

private:
    tDynamicArray<tVertexElement> mElements;
};
} // namespace Gfx
} // namespace Ekr
