/*
 * Checks that one set of eight corners behaves alike from two sources: a hull written into an
 * image and fixed up in place, and a hull built at run time. Both become corner views, and one
 * loop holds each view to the same expectations. The fix-up has to succeed before the image's
 * bytes are read as a hull, and the image has to outlive the view into it.
 */
#include "engine/physics/hull/tConvexHull.hpp"
#include "engine/physics/shapes/tConvexHullShape.hpp"
#include "engine/physics/support/tPointCloudSupportMapping.hpp"
#include "engine/resource/lip/tConvexHull.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/resource/lip/tRelocator.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
using Math::tVec3f;

// A stored hull and a hull built from the same corners serve hull shapes and point-cloud
// mappings alike through their corner view.
TEST(HullVertices, StoredAndBuiltHullsServeShapesAndMappingsAlike)
{
    tVec3f corners[8];
    for (u32 i = 0; i < 8; ++i)
    {
        // The three low bits of i pick the x, y and z side, so i = 5 gives (2, -3, 0.5).
        corners[i] = tVec3f((i & 1) ? 2.f : -1.f, (i & 2) ? 1.f : -3.f, (i & 4) ? 0.5f : -0.5f);
    }
    lip::ImageWriter writer;
    const u32 record = writer.fRoot<lip::tConvexHull>();
    const u32 verts = writer.fArray<tVec3f>(record + offsetof(lip::tConvexHull, mVerts), 8);
    for (u32 i = 0; i < 8; ++i)
    {
        // A corner is three 4-byte floats, so corner 2 lands at verts + 24.
        writer.fWrite(verts + i * 12, corners[i]);
    }
    lip::OwnedImage image = writer.fFinishImage();
    tPinList pins;
    ASSERT_EQ(lip::fFixupLoadInPlaceFile(image.fData(), image.fSize(),
                                         Rtti::fDescriptorOf<lip::tConvexHull>(), pins),
              lip::tLoadResult::cOk);
    const auto& stored = *reinterpret_cast<const lip::tConvexHull*>(image.fData());

    Math::tConvexHull built;
    ASSERT_TRUE(built.fBuild(tHullVertices(corners, 8), Math::tMat3f::cIdentity));
    ASSERT_EQ(built.fVerts().fCount(), 8u);

    const tHullVertices views[] = {tHullVertices(stored), built.fVertices()};
    Math::tMat3f local(1.f);
    local.fSetTranslation(tVec3f(0.f, 4.f, 0.f));
    for (const tHullVertices& view : views)
    {
        const Math::tAabbf bounds = view.fVertexBounds();
        EXPECT_EQ(bounds.mMin, tVec3f(-1.f, -3.f, -0.5f));
        EXPECT_EQ(bounds.mMax, tVec3f(2.f, 1.f, 0.5f));

        const tConvexHullShape shape(view, local);
        const f32 margin = shape.fMargin();
        // The local frame lifts y by 4, so -3..1 becomes 1..5 before the margin widens the box.
        EXPECT_EQ(shape.fLocalBox().mMin, tVec3f(-1.f - margin, 1.f - margin, -0.5f - margin));
        EXPECT_EQ(shape.fLocalBox().mMax, tVec3f(2.f + margin, 5.f + margin, 0.5f + margin));

        const auto cloud = tPointCloudSupportMapping::fCreate(view, local, margin);
        ASSERT_TRUE(cloud);
        cloud->fSetTransform(Math::tMat3f::cIdentity);
        EXPECT_EQ(cloud->fSupport(tVec3f(1.f, 1.f, 1.f)).mPoint, tVec3f(2.f, 5.f, 0.5f));
        // Two corners tie here, differing in z alone, so just x is compared.
        EXPECT_EQ(cloud->fSupport(tVec3f(-1.f, -0.1f, 0.f)).mPoint.x, -1.f);
    }
}
} // namespace
} // namespace Ekr
