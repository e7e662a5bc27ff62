/*
 * Builds convex hull images in memory, runs them through the load-in-place fix-up and checks
 * either the triangles made from the loaded hull or the load's result code. tHullContents says
 * what goes into an image, fHullImage lays it out and fLoad fixes it up with the hull's own type
 * descriptor. The loaded hull is read straight from the image's memory, so the image must be
 * loaded first and must outlive the hull.
 */
#include "engine/resource/lip/ConvexHullTriangles.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/resource/lip/tRelocator.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Ekr::lip
{
namespace
{
// Input for fHullImage. Indices are written just as given, so a test can name corners that the
// hull lacks.
struct tHullContents
{
    u32 mVertexCount = 4;
    std::vector<tConvexHull::tFace> mFaces;
    std::vector<Math::tVec2u> mEdges;
};

// A hull whose first four corners are a tetrahedron's (the rest lie at the origin).
OwnedImage fHullImage(const tHullContents& contents)
{
    ImageWriter writer;
    const u32 hull = writer.fRoot<tConvexHull>();
    const Math::tVec3f corners[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const u32 verts =
        writer.fArray<Math::tVec3f>(hull + offsetof(tConvexHull, mVerts), contents.mVertexCount);
    // Both bounds matter: the count may be 0 or far above 4, and a hull with fewer corners must
    // not get writes past its array.
    for (u32 i = 0; i < contents.mVertexCount && i < 4; ++i)
    {
        writer.fWrite(verts + i * 12, corners[i]);
    }
    if (!contents.mFaces.empty())
    {
        const u32 count = static_cast<u32>(contents.mFaces.size());
        const u32 items = writer.fArray<tConvexHull::tFace>(hull + offsetof(tConvexHull, mFaces), count);
        for (u32 i = 0; i < count; ++i)
        {
            // A face takes 6 bytes, three 16-bit indices, so face 2 starts at items + 12; an edge
            // below takes 8.
            writer.fWrite(items + i * 6, contents.mFaces[i]);
        }
    }
    if (!contents.mEdges.empty())
    {
        const u32 count = static_cast<u32>(contents.mEdges.size());
        const u32 items = writer.fArray<Math::tVec2u>(hull + offsetof(tConvexHull, mEdges), count);
        for (u32 i = 0; i < count; ++i)
        {
            writer.fWrite(items + i * 8, contents.mEdges[i]);
        }
    }
    return writer.fFinishImage();
}

tLoadResult fLoad(OwnedImage& image)
{
    tPinList pins;
    return fFixupLoadInPlaceFile(image.fData(), image.fSize(), Rtti::fDescriptorOf<tConvexHull>(), pins);
}

TEST(ConvexHullTriangles, OneTriangleForEachFaceInOrderCarriedByTheMatrix)
{
    for (const bool withFaces : {true, false})
    {
        tHullContents contents;
        if (withFaces)
        {
            contents.mFaces = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}};
        }
        OwnedImage image = fHullImage(contents);
        ASSERT_EQ(fLoad(image), tLoadResult::cOk);
        const auto& hull = *reinterpret_cast<const tConvexHull*>(image.fData());
        // Scales by 2, then moves 5 along z: corner 2 at (0, 1, 0) lands on (0, 2, 5), and corner
        // 3 at (0, 0, 1) on (0, 0, 7).
        Math::tMat3f m(2.f);
        m.fSetTranslation(Math::tVec3f(0.f, 0.f, 5.f));
        tGrowableArray<Math::tTrianglef> triangles;
        Math::fConvexHullTriangles(hull, m, triangles);
        if (!withFaces)
        {
            EXPECT_EQ(triangles.fCount(), 0u);
            continue;
        }
        ASSERT_EQ(triangles.fCount(), 3u);
        EXPECT_EQ(triangles[0].mA, Math::tVec3f(0.f, 0.f, 5.f));
        EXPECT_EQ(triangles[0].mB, Math::tVec3f(0.f, 2.f, 5.f));
        EXPECT_EQ(triangles[0].mC, Math::tVec3f(2.f, 0.f, 5.f));
        EXPECT_EQ(triangles[1].mC, Math::tVec3f(0.f, 0.f, 7.f));
    }
}

TEST(ConvexHullRecord, AHullNamingACornerItLacksOrWithTooManyCornersIsRefused)
{
    struct tCase
    {
        const char* mName;
        tHullContents mContents;
        tLoadResult mResult;
    };
    // With 4 corners the valid indices are 0 to 3, so a 4 is refused, and with no corners even
    // index 0 is. The last two cases bracket the corner limit: cMaxVertices still loads, one more
    // fails although no face or edge is given.
    const tCase cases[] = {
        {"sound", {4, {{0, 1, 2}, {1, 2, 3}}, {{0, 1}, {3, 2}}}, tLoadResult::cOk},
        {"face past the corners", {4, {{0, 1, 2}, {1, 4, 3}}, {}}, tLoadResult::cBadContents},
        {"edge past the corners", {4, {{0, 1, 2}}, {{0, 1}, {2, 4}}}, tLoadResult::cBadContents},
        {"edge far past the corners", {4, {}, {{0xFFFFFFFFu, 0}}}, tLoadResult::cBadContents},
        {"faces without corners", {0, {{0, 0, 0}}, {}}, tLoadResult::cBadContents},
        {"as many corners as indices reach",
         {tConvexHull::cMaxVertices, {{0, 1, 0xFFFF}}, {}},
         tLoadResult::cOk},
        {"one corner more", {tConvexHull::cMaxVertices + 1, {}, {}}, tLoadResult::cBadContents},
    };
    for (const tCase& c : cases)
    {
        OwnedImage image = fHullImage(c.mContents);
        EXPECT_EQ(fLoad(image), c.mResult) << c.mName;
    }
}
} // namespace
} // namespace Ekr::lip
