#include "engine/resource/lip/ConvexHullTriangles.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/resource/lip/tRelocator.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <gtest/gtest.h>

namespace Ekr::lip
{
namespace
{
// A tetrahedron's hull with a face that names a corner the hull lacks.
OwnedImage fHullImage(bool withFaces)
{
    ImageWriter writer;
    const u32 hull = writer.fRoot<tConvexHull>();
    const Math::tVec3f corners[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const u32 verts = writer.fArray<Math::tVec3f>(hull + offsetof(tConvexHull, mVerts), 4);
    for (u32 i = 0; i < 4; ++i)
    {
        writer.fWrite(verts + i * 12, corners[i]);
    }
    if (withFaces)
    {
        const tConvexHull::tFace faces[3] = {{0, 2, 1}, {0, 1, 4}, {1, 2, 3}};
        const u32 items = writer.fArray<tConvexHull::tFace>(hull + offsetof(tConvexHull, mFaces), 3);
        for (u32 i = 0; i < 3; ++i)
        {
            writer.fWrite(items + i * 6, faces[i]);
        }
    }
    return writer.fFinishImage();
}

TEST(ConvexHullTriangles, OneTriangleForEachFaceInOrderCarriedByTheMatrix)
{
    for (const bool withFaces : {true, false})
    {
        OwnedImage image = fHullImage(withFaces);
        tPinList pins;
        ASSERT_EQ(
            fFixupLoadInPlaceFile(image.fData(), image.fSize(), Rtti::fDescriptorOf<tConvexHull>(), pins),
            tLoadResult::cOk);
        const auto& hull = *reinterpret_cast<const tConvexHull*>(image.fData());
        Math::tMat3f m(2.f);
        m.fSetTranslation(Math::tVec3f(0.f, 0.f, 5.f));
        tGrowableArray<Math::tTrianglef> triangles;
        Math::fConvexHullTriangles(hull, m, triangles);
        if (!withFaces)
        {
            EXPECT_EQ(triangles.fCount(), 0u);
            continue;
        }
        // The face naming corner 4 is skipped.
        ASSERT_EQ(triangles.fCount(), 2u);
        EXPECT_EQ(triangles[0].mA, Math::tVec3f(0.f, 0.f, 5.f));
        EXPECT_EQ(triangles[0].mB, Math::tVec3f(0.f, 2.f, 5.f));
        EXPECT_EQ(triangles[0].mC, Math::tVec3f(2.f, 0.f, 5.f));
        EXPECT_EQ(triangles[1].mC, Math::tVec3f(0.f, 0.f, 7.f));
    }
}
} // namespace
} // namespace Ekr::lip
