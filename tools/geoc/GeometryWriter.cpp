/*
 * Turns OBJ text into a mesh with fReadObj, wraps it as a tGeometrySource with fGeometryFromObj
 * and serialises such a source with fWriteGeometryFile. The reader merges equal face corners into
 * one 36-byte vertex, whose byte order must agree with the elements listed by fObjVertexElements.
 * The writer lays out the records through lip::ImageWriter first and appends the raw buffers
 * afterwards, since their offsets depend on the finished size of the records. Places in the image
 * are kept as offsets rather than pointers, because the image grows while it is filled.
 */
#include "geoc/GeometryWriter.hpp"

#include "engine/gfx/formats/tVertexFormat.hpp"
#include "engine/gfx/geometry/GeometryFileRecords.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <charconv>
#include <cstring>

namespace Ekr::Tools
{
namespace
{
// Rounds up to a multiple of 16: 200 becomes 215, whose low four bits are cleared to give 208, and
// 208 stays 208. The result must fit a u32.
u32 fAlign16(u64 value)
{
    return static_cast<u32>((value + 15) & ~u64(15));
}

// A buffer whose pointer record exists but whose bytes are not placed yet. mBytes borrows the
// vector from the source, which must stay unchanged until the write ends.
struct tPending
{
    // Offset of the record in the image. Vertex and index records are both patched through
    // tGeometryBufferPointer, so both must begin with its fields.
    u32 mPointer;
    const std::vector<u8>* mBytes;
};
} // namespace

std::vector<u8> fWriteGeometryFile(const tGeometrySource& source)
{
    lip::ImageWriter writer;
    const u32 root = writer.fRoot<lip::tGeometryFile>();
    writer.fFileHeader(Rtti::FixedId::tGeometryFile, lip::cGeometryFileVersion);
    std::vector<tPending> pending;

    const u32 vertexBuffers =
        writer.fArray<lip::tGeometryPointer>(root + offsetof(lip::tGeometryFile, mGeometryPointers),
                                             static_cast<u32>(source.mVertexBuffers.size()));
    for (u32 i = 0; i < source.mVertexBuffers.size(); ++i)
    {
        const tGeometryVertexBuffer& buffer = source.mVertexBuffers[i];
        const u32 at = vertexBuffers + i * static_cast<u32>(sizeof(lip::tGeometryPointer));
        const u32 vram = at + offsetof(lip::tGeometryPointer, mVRamBuffer);
        const u32 elements = writer.fArray<lip::tVertexElement>(
            vram + offsetof(lip::tGeometryBufferVRam, mFormat), static_cast<u32>(buffer.mElements.size()));
        // The format works out the elements' offsets and sizes, so the elements are written from
        // it and not from the source; the stride below comes from the same object and agrees with
        // them.
        const Gfx::tVertexFormat format(buffer.mElements.data(), static_cast<u32>(buffer.mElements.size()));
        for (u32 e = 0; e < format.fCount(); ++e)
        {
            writer.fWrite(elements + e * 8, format[e]);
        }
        writer.fWrite<u32>(vram + offsetof(lip::tGeometryBufferVRam, mNumVerts), buffer.mNumVerts);
        writer.fWrite<u32>(vram + offsetof(lip::tGeometryBufferVRam, mAllocFlags), buffer.mAllocFlags);
        writer.fWrite<u32>(vram + offsetof(lip::tGeometryBufferVRam, mStride), format.fVertexSize());
        pending.push_back({at, &buffer.mBytes});
    }

    const u32 indexLists = writer.fArray<lip::tIndexListPointer>(
        root + offsetof(lip::tGeometryFile, mIndexListPointers), static_cast<u32>(source.mIndexLists.size()));
    for (u32 i = 0; i < source.mIndexLists.size(); ++i)
    {
        const tGeometryIndexList& list = source.mIndexLists[i];
        const u32 at = indexLists + i * static_cast<u32>(sizeof(lip::tIndexListPointer));
        const u32 vram = at + offsetof(lip::tIndexListPointer, mVRamBuffer);
        lip::tIndexFormat format{list.mStorageType, list.mPrimitiveType,
                                 static_cast<u16>(list.mStorageType == 0 ? 2 : 4), list.mMaxValue};
        writer.fWrite(vram + offsetof(lip::tIndexBufferVRam, mFormat), format);
        writer.fWrite<u32>(vram + offsetof(lip::tIndexBufferVRam, mNumIndices), list.mNumIndices);
        writer.fWrite<u32>(vram + offsetof(lip::tIndexBufferVRam, mNumPrimitives), list.mNumPrimitives);
        pending.push_back({at, &list.mBytes});
    }

    const u32 groups = writer.fArray<lip::tIndexLodGroup>(root + offsetof(lip::tGeometryFile, mIndexGroups),
                                                          static_cast<u32>(source.mGroups.size()));
    for (u32 g = 0; g < source.mGroups.size(); ++g)
    {
        const tGeometryLodGroup& group = source.mGroups[g];
        const u32 at = groups + g * static_cast<u32>(sizeof(lip::tIndexLodGroup));
        u32 total = 0;
        const u32 lods = writer.fArray<lip::tIndexLod>(at + offsetof(lip::tIndexLodGroup, mLods),
                                                       static_cast<u32>(group.mLods.size()));
        for (u32 l = 0; l < group.mLods.size(); ++l)
        {
            // Levels and windows are both 8-byte records, so level 2 starts 16 bytes into its run.
            // A window holds its first index at 0, the face count at 4 and the vertex count at 6.
            const u32 windows = writer.fArray<lip::tIndexWindow>(
                lods + l * 8 + offsetof(lip::tIndexLod, mWindows), static_cast<u32>(group.mLods[l].size()));
            for (u32 w = 0; w < group.mLods[l].size(); ++w)
            {
                const tGeometryWindow& window = group.mLods[l][w];
                writer.fWrite<u32>(windows + w * 8, window.mFirstIndex);
                writer.fWrite<u16>(windows + w * 8 + 4, window.mNumFaces);
                writer.fWrite<u16>(windows + w * 8 + 6, window.mNumVerts);
                ++total;
            }
        }
        writer.fWrite<u16>(at + offsetof(lip::tIndexLodGroup, mPointerStart), group.mPointerStart);
        writer.fWrite<u16>(at + offsetof(lip::tIndexLodGroup, mTotalWindowCount), static_cast<u16>(total));
    }

    std::vector<u8> bytes = writer.fFinish();
    const u32 headerSize = fAlign16(bytes.size());
    bytes.resize(headerSize, 0);
    // Asks for bytes.data() on each call, because the insertions below can move the storage.
    const auto put = [&bytes](u32 offset, u32 value) { std::memcpy(bytes.data() + offset, &value, 4); };
    put(root + offsetof(lip::tGeometryFile, mHeaderSize), headerSize);
    for (const tPending& buffer : pending)
    {
        // With a header of 208 bytes, a first buffer of 36 bytes lies at 208 and ends at 244, and
        // the next begins at 256. The stored size is the unpadded 36.
        const u32 at = fAlign16(bytes.size());
        bytes.resize(at, 0);
        bytes.insert(bytes.end(), buffer.mBytes->begin(), buffer.mBytes->end());
        put(buffer.mPointer + offsetof(lip::tGeometryBufferPointer, mBufferOffset), at);
        put(buffer.mPointer + offsetof(lip::tGeometryBufferPointer, mBufferSize),
            static_cast<u32>(buffer.mBytes->size()));
    }
    return bytes;
}

// Works in one pass, so a face can refer only to entries from lines above it. The output is reset
// first and can be left partly filled when a line fails.
bool fReadObj(std::string_view text, tObjMesh& out, std::string& error)
{
    std::vector<Math::tVec3f> positions, normals;
    std::vector<Math::tVec3f> uvs;
    // The indices of a face corner, counted from 1, with 0 for a missing texture coordinate or
    // normal. The same position with another normal is another key and gets a vertex of its own.
    struct tKey
    {
        s64 v, t, n;
        bool operator==(const tKey&) const = default;
    };
    // Grows in step with the output's vertices, so a key's place here is the number of its vertex.
    std::vector<tKey> keys;
    out = tObjMesh();
    u32 lineNumber = 0;
    while (!text.empty())
    {
        ++lineNumber;
        // On a last line without a newline find gives npos, which the minimum turns into the end
        // of the text; the minimum below keeps remove_prefix within bounds.
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        std::vector<std::string_view> words;
        while (!line.empty())
        {
            const std::size_t start = line.find_first_not_of(" \t\r");
            if (start == std::string_view::npos)
            {
                break;
            }
            line.remove_prefix(start);
            const std::size_t stop = std::min(line.find_first_of(" \t\r"), line.size());
            words.push_back(line.substr(0, stop));
            line.remove_prefix(stop);
        }
        if (words.empty() || words[0][0] == '#')
        {
            continue;
        }
        // Accepts a word only when from_chars has used all of it, so "1.5x" is refused.
        const auto number = [&](std::string_view word, f32& value)
        {
            const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
            return ec == std::errc() && ptr == word.data() + word.size();
        };
        const auto fail = [&](const char* why)
        {
            error = "line " + std::to_string(lineNumber) + ": " + why;
            return false;
        };
        if (words[0] == "v" || words[0] == "vn" || words[0] == "vt")
        {
            // Words past the needed ones are ignored; for "vt" the third number stays 0.
            const std::size_t needed = words[0] == "vt" ? 2 : 3;
            f32 c[3] = {0.f, 0.f, 0.f};
            if (words.size() < needed + 1)
            {
                return fail("too few numbers");
            }
            for (std::size_t k = 0; k < needed; ++k)
            {
                if (!number(words[k + 1], c[k]))
                {
                    return fail("not a number");
                }
            }
            (words[0] == "v" ? positions : words[0] == "vn" ? normals : uvs).emplace_back(c[0], c[1], c[2]);
        }
        else if (words[0] == "f")
        {
            if (words.size() < 4)
            {
                return fail("a face needs three corners");
            }
            std::vector<u32> corners;
            for (std::size_t k = 1; k < words.size(); ++k)
            {
                // Position, texture coordinate, normal: "7//3" gives 7, 0, 3 and "7" gives 7, 0,
                // 0. A written 0 is refused, which leaves 0 free to mean an omitted part.
                s64 parts[3] = {0, 0, 0};
                std::string_view rest = words[k];
                for (int p = 0; p < 3 && !rest.empty(); ++p)
                {
                    const std::size_t slash = std::min(rest.find('/'), rest.size());
                    const std::string_view part = rest.substr(0, slash);
                    if (!part.empty())
                    {
                        const auto [ptr, ec] =
                            std::from_chars(part.data(), part.data() + part.size(), parts[p]);
                        if (ec != std::errc() || ptr != part.data() + part.size() || parts[p] == 0)
                        {
                            return fail("a broken corner");
                        }
                    }
                    rest.remove_prefix(std::min(slash + 1, rest.size()));
                }
                const std::size_t sizes[3] = {positions.size(), uvs.size(), normals.size()};
                for (int p = 0; p < 3; ++p)
                {
                    if (parts[p] < 0)
                    {
                        // Counts back from the latest entry: with 8 positions read so far, -1
                        // becomes 8 and -8 becomes 1.
                        parts[p] += static_cast<s64>(sizes[p]) + 1;
                    }
                    if ((p == 0 && parts[p] == 0) || parts[p] < 0 || parts[p] > static_cast<s64>(sizes[p]))
                    {
                        return fail("an index out of range");
                    }
                }
                const tKey key{parts[0], parts[1], parts[2]};
                u32 index = 0;
                while (index < keys.size() && !(keys[index] == key))
                {
                    ++index;
                }
                if (index == keys.size())
                {
                    keys.push_back(key);
                    const Math::tVec3f& p = positions[key.v - 1];
                    const Math::tVec3f n = key.n != 0 ? normals[key.n - 1] : Math::tVec3f(0.f, 1.f, 0.f);
                    const Math::tVec3f t = key.t != 0 ? uvs[key.t - 1] : Math::tVec3f(0.f, 0.f, 0.f);
                    out.mPositions.push_back(p);
                    const f32 front[6] = {p.x, p.y, p.z, n.x, n.y, n.z};
                    const u32 white = 0xFFFFFFFFu;
                    // Flips the vertical coordinate: 0.25 is stored as 0.75, and a corner without
                    // a texture coordinate gets 0 and 1.
                    const f32 uv[2] = {t.x, 1.f - t.y};
                    const u8* parts[3] = {reinterpret_cast<const u8*>(front),
                                          reinterpret_cast<const u8*>(&white),
                                          reinterpret_cast<const u8*>(uv)};
                    // 24 + 4 + 8 bytes make the 36 of cVertexSize, by which fVertexCount divides,
                    // so a change to the layout must be made there too.
                    const std::size_t sizes[3] = {sizeof(front), sizeof(white), sizeof(uv)};
                    for (int part = 0; part < 3; ++part)
                    {
                        out.mVertices.insert(out.mVertices.end(), parts[part], parts[part] + sizes[part]);
                    }
                }
                corners.push_back(index);
            }
            // Fans the polygon around its first corner: a quad 0 1 2 3 gives 0 1 2 and 0 2 3, and
            // n corners give n - 2 triangles.
            for (std::size_t k = 1; k + 1 < corners.size(); ++k)
            {
                out.mIndices.insert(out.mIndices.end(), {corners[0], corners[k], corners[k + 1]});
            }
        }
    }
    // Text with points but no face ends here, with the one message that has no line number.
    if (out.mIndices.empty())
    {
        error = "no faces";
        return false;
    }
    return true;
}

// Must keep the order in which fReadObj appends the fields; their sizes are 12, 12, 4 and 8 bytes.
std::vector<Gfx::tVertexElement> fObjVertexElements()
{
    return {Gfx::tVertexElement(Gfx::cSemanticPosition, Gfx::cFormatFloat3),
            Gfx::tVertexElement(Gfx::cSemanticNormal, Gfx::cFormatFloat3),
            Gfx::tVertexElement(Gfx::cSemanticColor, Gfx::cFormatColor),
            Gfx::tVertexElement(Gfx::cSemanticTexCoord, Gfx::cFormatFloat2)};
}

// The indices must be below vertexCount, because the width is chosen from that count and not from
// the indices themselves.
tGeometryIndexList fTriangleList(const std::vector<u32>& indices, u32 vertexCount)
{
    tGeometryIndexList list;
    // 65536 vertices still fit 16 bits, as the highest index is then 65535; one vertex more
    // switches to 4 bytes an index.
    const bool small = vertexCount <= 0x10000;
    list.mStorageType = small ? 0 : 1;
    list.mNumIndices = static_cast<u32>(indices.size());
    list.mNumPrimitives = list.mNumIndices / 3;
    for (const u32 index : indices)
    {
        list.mMaxValue = std::max(list.mMaxValue, index);
        if (small)
        {
            const u16 value = static_cast<u16>(index);
            list.mBytes.insert(list.mBytes.end(), reinterpret_cast<const u8*>(&value),
                               reinterpret_cast<const u8*>(&value) + 2);
        }
        else
        {
            list.mBytes.insert(list.mBytes.end(), reinterpret_cast<const u8*>(&index),
                               reinterpret_cast<const u8*>(&index) + 4);
        }
    }
    return list;
}

// The vertex bytes are copied, so the result does not depend on the mesh afterwards. No stride is
// set here, since fWriteGeometryFile derives it from the elements.
tGeometrySource fGeometryFromObj(const tObjMesh& mesh)
{
    tGeometrySource source;
    tGeometryVertexBuffer& vertices = source.mVertexBuffers.emplace_back();
    vertices.mElements = fObjVertexElements();
    vertices.mNumVerts = mesh.fVertexCount();
    vertices.mBytes = mesh.mVertices;

    const tGeometryIndexList& list =
        source.mIndexLists.emplace_back(fTriangleList(mesh.mIndices, mesh.fVertexCount()));
    tGeometryLodGroup& group = source.mGroups.emplace_back();
    group.mLods.push_back({tGeometryWindow{0, static_cast<u16>(std::min<u32>(list.mNumPrimitives, 0xFFFF)),
                                           static_cast<u16>(std::min<u32>(mesh.fVertexCount(), 0xFFFF))}});
    return source;
}
} // namespace Ekr::Tools
