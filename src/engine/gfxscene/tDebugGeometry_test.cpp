/*
 * Checks the debug geometry through what it collects and what it files into a recording list,
 * without drawing to a screen. The fixture builds the collector on a device, with a plain material
 * in place of one loaded from a depot. Tests add lines or shapes, then either read fLineVertices
 * directly or call fRender and inspect the records. Expected values rest on the order of
 * insertion: two vertices per line, in the order the adder emits its segments.
 */
#include "engine/gfxscene/tDebugGeometry.hpp"

#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/drawing/MaterialKinds.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "engine/scene/world/tSpatialTestEntity_test.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace Ekr::Gfx
{
namespace
{
// Lists that keep every record filed into them.
class tRecordingLists : public tRenderableLists
{
public:
    void fAddInstance(const tRenderRecord& record) override { mRecords.push_back(record); }
    std::vector<tRenderRecord> mRecords;
};

// Gives the packed colour's bytes in memory order, which the expectations below list as red,
// green, blue, alpha.
std::vector<u8> fColourBytes(u32 colour)
{
    std::vector<u8> bytes(4);
    std::memcpy(bytes.data(), &colour, 4);
    return bytes;
}

// The collector on the recording device, and a viewport whose camera sits at the origin looking
// along +z (near 0.1, far 1000, a 90 degree view).
class DebugGeometry : public SceneTest::tSpatialSceneTest
{
protected:
    DebugGeometry()
    {
        Platform::D3d11::fResetMachine();
        mDevice = new tDevice();
        mGeometry = std::make_unique<tDebugGeometry>();
        // The material is handed over as a raw pointer; the collector keeps it alive through its
        // own counted reference.
        mGeometry->fCreateDeviceResources(*mDevice, new tSolidColorMaterial());
        Gfx::tTripod tripod;
        tripod.mLookAt = Math::tVec3f(0.0f, 0.0f, 1.0f);
        mViewport->fSetCamera(tCamera(tLens::fPerspective(0.1f, 1000.0f, 1.0f, 1.5707964f), tripod));
    }
    ~DebugGeometry() override
    {
        // The installed instance is cleared before the collector is destroyed, since otherwise the
        // global pointer would outlive the object. The collector then goes before the device its
        // buffers were made on.
        tDebugDraw::fSetInstance(nullptr);
        mGeometry.reset();
        mSceneGraph.fRelease();
        mDevice.fRelease();
        Platform::D3d11::fResetMachine();
    }
    // The vertex counts of the line batches and the number of shapes filed for the viewport.
    std::vector<u32> fLinesDrawn(const tRecordingLists& lists) const
    {
        std::vector<u32> counts;
        for (const tRenderRecord& record : lists.mRecords)
        {
            // Line batches are told apart from shapes by the address of the instance that filed
            // them.
            if (record.mInstance == &mGeometry->fLineRenderable())
            {
                counts.push_back(record.mBatch->fDesc().mVertexCount);
            }
        }
        return counts;
    }

    tRefCounterPtr<tDevice> mDevice;
    std::unique_ptr<tDebugGeometry> mGeometry;
    tRefCounterPtr<tViewport> mViewport{new tViewport(0, nullptr)};
};

TEST_F(DebugGeometry, LineColoursAreClampedAndTruncated)
{
    const Math::tVec3f a(0.0f, 0.0f, 5.0f), b(1.0f, 0.0f, 5.0f);
    mGeometry->fAddLine(a, b, Math::tVec4f(1.5f, -0.5f, 0.5f, 1.0f));
    const std::vector<tDebugVertex> lines = mGeometry->fLineVertices();
    ASSERT_EQ(lines.size(), 2u);
    // Out-of-range channels are clamped first: 1.5 becomes 255 and -0.5 becomes 0. Then 0.5 * 255
    // = 127.5 loses its fraction and gives 127.
    EXPECT_EQ(fColourBytes(lines[0].mColour), (std::vector<u8>{255, 0, 127, 255}));
    EXPECT_EQ(lines[1].mX, 1.0f);
}

TEST_F(DebugGeometry, ShapesAreCulledAgainstTheViewportFrustum)
{
    const Math::tVec4f red(1.0f, 0.0f, 0.0f, 1.0f);
    // Behind the camera; across the left plane (x = z); in front.
    mGeometry->fAddBox(Math::tAabbf(Math::tVec3f(-1.0f, -1.0f, -12.0f), Math::tVec3f(1.0f, 1.0f, -10.0f)),
                       red);
    // The near corner column at x = 9, z = 10 is inside the view because 9 is less than 10, while
    // x = 12 is outside, so the box straddles the plane and has to be kept.
    mGeometry->fAddBox(Math::tAabbf(Math::tVec3f(9.0f, -1.0f, 9.0f), Math::tVec3f(12.0f, 1.0f, 10.0f)), red);
    mGeometry->fAddSphere(Math::tSpheref(Math::tVec3f(0.0f, 0.0f, 20.0f), 1.0f), red);
    mGeometry->fAddSphere(Math::tSpheref(Math::tVec3f(0.0f, 0.0f, -20.0f), 1.0f), red);
    mGeometry->fAddCylinder(
        Math::tCylinderf(Math::tVec3f(0.0f, 0.0f, 30.0f), Math::tVec3f(0.0f, 1.0f, 0.0f), 2.0f, 1.0f), red);
    mGeometry->fAddCapsule(
        Math::tCapsulef(Math::tVec3f(0.0f, 0.0f, 30.0f), Math::tVec3f(1.0f, 0.0f, 0.0f), 2.0f, 1.0f), red);
    tRecordingLists lists;
    mGeometry->fRender(*mViewport, lists);
    // Six shapes were added, and the box and the sphere at negative z are dropped, which leaves
    // four.
    ASSERT_EQ(lists.mRecords.size(), 4u);
    for (const tRenderRecord& record : lists.mRecords)
    {
        const auto* shape = dynamic_cast<const tDebugShapeRenderable*>(record.mInstance);
        ASSERT_NE(shape, nullptr);
        EXPECT_GT(shape->fCullBox().mMax.z, 0.0f) << "nothing behind the camera";
        EXPECT_EQ(record.fTint(), red);
    }
    EXPECT_TRUE(fLinesDrawn(lists).empty()) << "no lines, no line draw";
}

TEST_F(DebugGeometry, LinesAddedBetweenViewportsAppearOnlyInTheLater)
{
    mGeometry->fAddLine(Math::tVec3f(0.0f, 0.0f, 5.0f), Math::tVec3f(1.0f, 0.0f, 5.0f),
                        Math::tVec4f(1, 1, 1, 1));
    tRecordingLists first;
    mGeometry->fRender(*mViewport, first);
    mGeometry->fAddRay(Math::tRayf(Math::tVec3f(0.0f, 0.0f, 5.0f), Math::tVec3f(0.0f, 1.0f, 5.0f)),
                       Math::tVec4f(1, 1, 1, 1));
    // The screen reaches it through the installed debug drawing.
    tDebugDraw& installed = *mGeometry;
    tRecordingLists second;
    installed.fRender(*mViewport, second);
    EXPECT_EQ(fLinesDrawn(first), std::vector<u32>{2});
    // The second pass draws the first line again together with the ray, hence four vertices and
    // not two.
    EXPECT_EQ(fLinesDrawn(second), std::vector<u32>{4});
}

TEST_F(DebugGeometry, SceneGraphClearsEachTickUnlessAPauseIsAsked)
{
    tDebugDraw::fSetInstance(mGeometry.get());
    const Math::tVec4f white(1.0f, 1.0f, 1.0f, 1.0f);
    mSceneGraph->fSetPauseMask(1);
    for (int frame = 0; frame < 3; ++frame)
    {
        // The tick comes before the adds, so whatever it cleared would be missing from the totals.
        // With the pause mask set, three rounds of one line and one sphere leave six vertices and
        // three shapes.
        mSceneGraph->fTick(1.0f / 60.0f);
        mGeometry->fAddLine(Math::tVec3f(0, 0, 0), Math::tVec3f(1, 0, 0), white);
        mGeometry->fAddSphere(Math::tSpheref(Math::tVec3f(0, 0, 5), 1.0f), white);
    }
    EXPECT_EQ(mGeometry->fLineVertices().size(), 6u) << "accumulated while paused";
    EXPECT_EQ(mGeometry->fShapeCount(), 3u);
    mSceneGraph->fSetPauseMask(0);
    // The first tick without a pause request empties both collections at once.
    mSceneGraph->fTick(1.0f / 60.0f);
    EXPECT_TRUE(mGeometry->fLineVertices().empty());
    EXPECT_EQ(mGeometry->fShapeCount(), 0u);
}

TEST_F(DebugGeometry, TriangleMeshesDrawTheirNormals)
{
    const Math::tTrianglef triangles[] = {
        {Math::tVec3f(0, 0, 0), Math::tVec3f(0, 0, 3), Math::tVec3f(3, 0, 0)},
        // Degenerate: its normal is drawn along (0, 1, 0).
        {Math::tVec3f(0, 0, 0), Math::tVec3f(1, 1, 1), Math::tVec3f(2, 2, 2)},
    };
    Math::tMat3f moved(1.0f);
    moved.fSetTranslation(Math::tVec3f(0.0f, 0.0f, 10.0f));
    mGeometry->fAddTriangleMesh(triangles, 2, moved, Math::tVec4f(1, 0, 0, 1));
    // A count of zero adds no lines, so the total below comes from the first call alone: two
    // triangles of four lines, with two vertices each.
    mGeometry->fAddTriangleMesh(triangles, 0, moved, Math::tVec4f(1, 0, 0, 1));
    const std::vector<tDebugVertex> lines = mGeometry->fLineVertices();
    ASSERT_EQ(lines.size(), 16u) << "three edges and a normal each";
    // (0, 0, 3) x (3, 0, 0) points along +y.
    EXPECT_EQ(lines[6].mX, 1.0f);
    // Vertices 0 to 5 are the edges and 6 and 7 the normal. The centroid of the first triangle is
    // (1, 0, 1), which the translation moves to (1, 0, 11).
    EXPECT_EQ(lines[6].mZ, 11.0f);
    EXPECT_FLOAT_EQ(lines[7].mY, 1.0f);
    // The normal is half-transparent green although the mesh was added in red.
    EXPECT_EQ(fColourBytes(lines[7].mColour), (std::vector<u8>{0, 255, 0, 127}));
    // Vertices 14 and 15 are the second triangle's normal; their difference is checked, so its
    // position does not matter.
    EXPECT_EQ(lines[15].mX - lines[14].mX, 0.0f);
    EXPECT_EQ(lines[15].mY - lines[14].mY, 1.0f);
    EXPECT_EQ(lines[15].mZ - lines[14].mZ, 0.0f);
}

TEST_F(DebugGeometry, PlanesAndAxesBecomeLines)
{
    // This normal is antiparallel to the up axis, the case in which the plane code has to pick z
    // as its helper.
    mGeometry->fAddPlane(Math::tVec3f(0, -1, 0), Math::tVec3f(0, 0, 0), 2.0f, Math::tVec4f(1, 1, 1, 1));
    std::vector<tDebugVertex> lines = mGeometry->fLineVertices();
    ASSERT_EQ(lines.size(), 12u) << "two triangles' edges";
    for (const tDebugVertex& v : lines)
    {
        EXPECT_EQ(v.mY, 0.0f) << "a plane facing down lies flat too";
        EXPECT_EQ(std::fabs(v.mX), 2.0f);
        EXPECT_EQ(std::fabs(v.mZ), 2.0f);
    }
    // Empties the list so that the indices below count from the first axis.
    mGeometry->fClear();
    Math::tMat3f axes(2.0f);
    axes.fSetTranslation(Math::tVec3f(1, 2, 3));
    // A scale of 2 times a length of 0.5 makes each axis one unit long, so from (1, 2, 3) the tips
    // are (2, 2, 3), (1, 3, 3) and (1, 2, 4). They sit at the odd indices.
    mGeometry->fAddAxes(axes, 0.5f, 0.5f);
    lines = mGeometry->fLineVertices();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1].mX, 2.0f);
    EXPECT_EQ(lines[3].mY, 3.0f);
    EXPECT_EQ(lines[5].mZ, 4.0f);
    EXPECT_EQ(fColourBytes(lines[5].mColour), (std::vector<u8>{0, 0, 255, 127}));
}
} // namespace
} // namespace Ekr::Gfx
