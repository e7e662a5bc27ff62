/*
 * Collects debug lines as packed vertices and debug shapes as reference-counted renderables, and
 * files both into a viewport's lists when fRender runs. Line adders end in fAddLineLocked, which
 * relies on the caller holding mLock, while most shape adders end in fAddShape, which takes the
 * lock itself. The mutex is not recursive, so code that holds it must not call a method that takes
 * it. fCreateDeviceResources builds the shared unit meshes whose batches the shapes borrow. fClear
 * empties the collection but leaves those meshes standing, and fReleaseDeviceResources takes them
 * down as well.
 */
#include "engine/gfxscene/tDebugGeometry.hpp"

#include "engine/gfx/drawing/MaterialKinds.hpp"
#include "engine/gfx/drawing/tDefaultAllocators.hpp"
#include "engine/gfx/formats/VertexFormats.hpp"
#include "engine/math/Math.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "engine/scene/render/tViewport.hpp"

namespace Ekr::Gfx
{
namespace
{
// The engine's default render state at start-up, which the debug meshes draw with.
constexpr tRenderState cDefaultRenderState{0x3C, 0x00, 0x32, 0, 0};

// A zero vector comes back unchanged, which avoids a division by zero and the NaN coordinates it
// would put into the vertex list.
Math::tVec3f fUnit(const Math::tVec3f& v) noexcept
{
    const f32 length = v.fLength();
    return length > 0.0f ? v / length : v;
}
} // namespace

// The line entity exists from construction on, so fLineRenderable can dereference mLines even
// before there is a device.
tDebugGeometry::tDebugGeometry() : mRenderState(cDefaultRenderState), mLines(new tDebugLineEntity()) {}

tDebugGeometry::~tDebugGeometry()
{
    // Inside a destructor the virtual fClear reached from here resolves to this class's own
    // version, so the shapes and lines are still emptied properly.
    fReleaseDeviceResources();
}

void tDebugGeometry::fReleaseDeviceResources()
{
    // Runs before the lock is taken because fClear locks mLock itself. It also has to come first
    // so that the shapes, which use batches of the meshes below, are gone before those meshes are
    // reset.
    fClear();
    std::lock_guard<std::mutex> lock(mLock);
    // A fresh entity replaces the old one instead of leaving a null pointer, so mLines stays valid
    // for fRender and fLineRenderable.
    mLines = new tDebugLineEntity();
    mBox.fReset(nullptr, nullptr, nullptr, nullptr);
    mSphere.fReset(nullptr, nullptr, nullptr, nullptr);
    mCylinder.fReset(nullptr, nullptr, nullptr, nullptr);
    // The meshes and the line entity let go of the allocators above, before the slices are
    // released here. The check lets this method run when nothing was created, or a second time
    // from the destructor.
    if (mVertices)
    {
        mVertices->fReleaseSlices();
        mVertices.fRelease();
    }
    if (mIndices)
    {
        mIndices->fReleaseSlices();
        mIndices.fRelease();
    }
    if (mQuadVertices)
    {
        mQuadVertices->fReleaseSlices();
        mQuadVertices.fRelease();
    }
    if (mQuadIndices)
    {
        mQuadIndices->fReleaseSlices();
        mQuadIndices.fRelease();
    }
    mMaterial.fRelease();
    mMaterialFile.fRelease();
}

void tDebugGeometry::fCreateDeviceResources(tResourceDepot& depot, tDevice& device)
{
    mMaterialFile = depot.fQuery(
        {Rtti::FixedId::tMaterialFile,
         tFilePathPtr(tDefaultAllocators::cMaterialFilePaths[tDefaultAllocators::cSolidColorFile])});
    // The query may yield nothing. The material is then still made, with a null file resource, and
    // the device objects are built all the same.
    if (mMaterialFile)
    {
        mMaterialFile->fLoadDefault(this);
    }
    // This local reference keeps the new material alive until the overload below has stored its
    // own in mMaterial. The lock is left to that overload, since taking it here too would
    // deadlock.
    tRefCounterPtr<tSolidColorMaterial> material(new tSolidColorMaterial());
    material->fSetMaterialFileResource(mMaterialFile.fGetRawPtr());
    fCreateDeviceResources(device, material.fGetRawPtr());
}

void tDebugGeometry::fCreateDeviceResources(tDevice& device, tMaterial* material)
{
    std::lock_guard<std::mutex> lock(mLock);
    mMaterial = material;
    mVertices = new tGeometryBufferVRamAllocator();
    mVertices->fAllocate(device, VertexFormats::fPositionColor(), cVertexCount, tVRamBuffer::cLockable);
    // Sixteen-bit indices are wide enough because the vertex buffer holds 20,000 vertices, below
    // the 65,536 that such an index can tell apart.
    mIndices = new tIndexBufferVRamAllocator();
    mIndices->fAllocate(device, tIndexFormat::fMake(cIndexStorage16, cPrimitiveTriangleList), cIndexCount,
                        cIndexCount / 3, tVRamBuffer::cLockable);
    mQuadVertices = new tGeometryBufferVRamAllocator();
    mQuadVertices->fAllocate(device, VertexFormats::fPositionColorTexCoord(), cQuadVertexCount,
                             tVRamBuffer::cLockable);
    mQuadIndices = new tIndexBufferVRamAllocator();
    mQuadIndices->fAllocate(device, tIndexFormat::fMake(cIndexStorage16, cPrimitiveTriangleList),
                            cQuadIndexCount, cQuadIndexCount / 3, tVRamBuffer::cLockable);
    tDebugPrimitive* const meshes[] = {&mBox, &mSphere, &mCylinder};
    for (tDebugPrimitive* mesh : meshes)
    {
        // Each mesh needs its device, material and allocators before fBuild can take ranges from
        // them, so this loop comes ahead of the three builds.
        mesh->fReset(&device, material, mVertices.fGetRawPtr(), mIndices.fGetRawPtr());
        mesh->fSetRenderStateOverride(&mRenderState);
    }
    // The meshes are built at unit size. Each box, sphere or cylinder gets its real dimensions
    // from the matrix of its renderable, so one mesh serves any number of them.
    mBox.fBuild(1.0f);
    mSphere.fBuild(1.0f);
    mCylinder.fBuild(1.0f, 1.0f);
    // The entity is given a pointer to mRenderState, not a copy made here, so that member has to
    // live as long as the entity uses it.
    mLines->fReset(material, mVertices.fGetRawPtr(), mIndices.fGetRawPtr(), &mRenderState);
}

// Lines ----------------------------------------------------------------------------------------

void tDebugGeometry::fAddLineLocked(const Math::tVec3f& from, const Math::tVec3f& to, u32 colour)
{
    // Two vertices go in per segment, so the list length stays even and each pair can be drawn as
    // a line of its own.
    mLineVertices.fPushBack({from.x, from.y, from.z, colour});
    mLineVertices.fPushBack({to.x, to.y, to.z, colour});
}

void tDebugGeometry::fAddLine(const Math::tVec3f& from, const Math::tVec3f& to, const Math::tVec4f& colour)
{
    // The base call is made before locking and keeps the interface's counts in step. The other
    // overriding adders follow the same order.
    tDebugDraw::fAddLine(from, to, colour);
    std::lock_guard<std::mutex> lock(mLock);
    fAddLineLocked(from, to, fPackDebugColour(colour));
}

void tDebugGeometry::fAddPoint(const Math::tSegmentf& pair, const Math::tVec4f& colour)
{
    // The pair is drawn as an ordinary line between its two positions. No lock is taken here
    // because fAddLine takes it.
    fAddLine(pair.mA, pair.mB, colour);
}

void tDebugGeometry::fAddRay(const Math::tRayf& ray, const Math::tVec4f& colour)
{
    tDebugDraw::fAddRay(ray, colour);
    std::lock_guard<std::mutex> lock(mLock);
    // The extent is an offset from the origin, not an end point: origin (0, 0, 5) with extent (0,
    // 1, 0) draws a line to (0, 1, 5).
    fAddLineLocked(ray.mOrigin, ray.mOrigin + ray.mExtent, fPackDebugColour(colour));
}

void tDebugGeometry::fAddTriangle(const Math::tTrianglef& triangle, const Math::tVec4f& colour)
{
    tDebugDraw::fAddTriangle(triangle, colour);
    std::lock_guard<std::mutex> lock(mLock);
    const u32 packed = fPackDebugColour(colour);
    fAddLineLocked(triangle.mA, triangle.mB, packed);
    fAddLineLocked(triangle.mB, triangle.mC, packed);
    fAddLineLocked(triangle.mC, triangle.mA, packed);
}

void tDebugGeometry::fAddPlane(const Math::tVec3f& normal, const Math::tVec3f& centre, f32 halfSize,
                               const Math::tVec4f& colour)
{
    tDebugDraw::fAddPlane(normal, centre, halfSize, colour);
    // A normal along the up axis (either way) takes z as its second axis.
    const f32 along = Math::fAbs(normal.fDot(Math::tVec3f(0.0f, 1.0f, 0.0f)));
    // The cross product below vanishes when the normal is parallel to the chosen axis, hence the
    // switch to z. The comparison with 1 reads the dot product as a cosine, so it presumes a
    // normal of unit length.
    const Math::tVec3f up = along > 0.99999f && along < 1.00001f ? Math::tVec3f(0.0f, 0.0f, 1.0f)
                                                                 : Math::tVec3f(0.0f, 1.0f, 0.0f);
    // Both half-axes lie in the plane. For normal (0, -1, 0) and half-size 2, up is z, a is (-2,
    // 0, 0) and b is (0, 0, -2), which puts the corners at x and z of plus or minus 2.
    const Math::tVec3f a = fUnit(normal.fCross(up)) * halfSize;
    const Math::tVec3f b = fUnit(normal.fCross(a)) * halfSize;
    const Math::tVec3f corners[4] = {centre - a - b, centre + a - b, centre + a + b, centre - a + b};
    // Two triangles' edges.
    std::lock_guard<std::mutex> lock(mLock);
    const u32 packed = fPackDebugColour(colour);
    // The passes draw triangles 0-1-2 and 0-2-3. The shared diagonal 0-2 is therefore drawn twice,
    // and a plane costs six lines or twelve vertices.
    for (const u32 first : {1u, 2u})
    {
        fAddLineLocked(corners[0], corners[first], packed);
        fAddLineLocked(corners[first], corners[first + 1], packed);
        fAddLineLocked(corners[first + 1], corners[0], packed);
    }
}

void tDebugGeometry::fAddTriangleMesh(const Math::tTrianglef* triangles, u32 count,
                                      const Math::tMat3f& matrix, const Math::tVec4f& colour)
{
    tDebugDraw::fAddTriangleMesh(triangles, count, matrix, colour);
    std::lock_guard<std::mutex> lock(mLock);
    const u32 packed = fPackDebugColour(colour);
    const u32 green = fPackDebugColour(Math::tVec4f(0.0f, 1.0f, 0.0f, 0.5f));
    for (u32 i = 0; i < count; ++i)
    {
        // Points are transformed first and the normal is taken from the results, so it stays
        // perpendicular to the drawn triangle even under uneven scaling.
        const Math::tVec3f p0 = matrix.fXformPoint(triangles[i].mA);
        const Math::tVec3f p1 = matrix.fXformPoint(triangles[i].mB);
        const Math::tVec3f p2 = matrix.fXformPoint(triangles[i].mC);
        fAddLineLocked(p0, p1, packed);
        fAddLineLocked(p1, p2, packed);
        fAddLineLocked(p2, p0, packed);
        Math::tVec3f normal = (p1 - p0).fCross(p2 - p0);
        // The cross product's length is twice the triangle's area, so very small triangles count
        // as degenerate too: legs of 0.001 at a right angle give 0.000001, and the marker points
        // along +y.
        const bool degenerate = Math::fAbs(normal.x) <= 0.00001f && Math::fAbs(normal.y) <= 0.00001f &&
                                Math::fAbs(normal.z) <= 0.00001f;
        normal = degenerate ? Math::tVec3f(0.0f, 1.0f, 0.0f) : fUnit(normal);
        const Math::tVec3f centroid = (p0 + p1 + p2) / 3.0f;
        // The normal starts at the centroid and is one unit long whatever the triangle's size.
        // With it, each triangle adds four lines, or eight vertices.
        fAddLineLocked(centroid, centroid + normal, green);
    }
}

void tDebugGeometry::fAddAxes(const Math::tMat3f& matrix, f32 length, f32 alpha)
{
    tDebugDraw::fAddAxes(matrix, length, alpha);
    std::lock_guard<std::mutex> lock(mLock);
    const Math::tVec3f origin = matrix.fTranslation();
    const Math::tVec4f colours[3] = {
        {1.0f, 0.0f, 0.0f, alpha}, {0.0f, 1.0f, 0.0f, alpha}, {0.0f, 0.0f, 1.0f, alpha}};
    for (u32 column = 0; column < 3; ++column)
    {
        // The axes are the matrix's columns, gathered across its rows. They are not normalised, so
        // a matrix scaled by 2 with length 0.5 draws axes one unit long.
        const Math::tVec3f axis(matrix.mRow0[column], matrix.mRow1[column], matrix.mRow2[column]);
        fAddLineLocked(origin, origin + axis * length, fPackDebugColour(colours[column]));
    }
}

// Shapes ---------------------------------------------------------------------------------------

void tDebugGeometry::fAddShape(tDebugShapeRenderable* shape)
{
    std::lock_guard<std::mutex> lock(mLock);
    // The list holds a counted reference, which keeps the new shape alive until fClear drops it.
    mShapes.fPushBack(tRefCounterPtr<tDebugShapeRenderable>(shape));
}

void tDebugGeometry::fAddBox(const Math::tAabbf& box, const Math::tVec4f& colour)
{
    tDebugDraw::fAddBox(box, colour);
    fAddShape(new tDebugBoxRenderable(mBox.fBatch(), box, colour));
}

void tDebugGeometry::fAddShapeRenderable(const Math::tObbf& box, const Math::tVec4f& colour)
{
    tDebugDraw::fAddShapeRenderable(box, colour);
    fAddShape(new tDebugBoxRenderable(mBox.fBatch(), box, colour));
}

void tDebugGeometry::fAddSphere(const Math::tSpheref& sphere, const Math::tVec4f& colour)
{
    tDebugDraw::fAddSphere(sphere, colour);
    fAddShape(new tDebugSphereRenderable(mSphere.fBatch(), sphere, Math::tMat3f::cIdentity, colour));
}

void tDebugGeometry::fAddOrientedSphere(const Math::tSpheref& sphere, const Math::tMat3f& orientation,
                                        const Math::tVec4f& colour)
{
    tDebugDraw::fAddOrientedSphere(sphere, orientation, colour);
    fAddShape(new tDebugSphereRenderable(mSphere.fBatch(), sphere, orientation, colour));
}

void tDebugGeometry::fAddCapsule(const Math::tCapsulef& capsule, const Math::tVec4f& colour)
{
    tDebugDraw::fAddCapsule(capsule, colour);
    // Its own mesh takes ranges from the allocators the shared meshes use.
    std::lock_guard<std::mutex> lock(mLock);
    // The capsule's constructor builds the mesh, so the construction itself has to happen under
    // the lock. Going through fAddShape would lock the mutex a second time. A mesh per capsule is
    // needed because stretching a unit capsule to another ratio of length to radius would distort
    // its round ends.
    mShapes.fPushBack(tRefCounterPtr<tDebugShapeRenderable>(
        new tDebugCapsuleRenderable(mSphere, &mRenderState, capsule, colour)));
}

void tDebugGeometry::fAddCylinder(const Math::tCylinderf& cylinder, const Math::tVec4f& colour)
{
    tDebugDraw::fAddCylinder(cylinder, colour);
    fAddShape(new tDebugCylinderRenderable(mCylinder.fBatch(), cylinder, colour));
}

// Drawing and clearing -------------------------------------------------------------------------

void tDebugGeometry::fRender(const tViewport& viewport, tRenderableLists& lists)
{
    std::lock_guard<std::mutex> lock(mLock);
    // With no lines the entity may still hold the batch of an earlier frame; skipping the whole
    // block keeps that from being drawn again.
    if (mLineVertices.fCount() != 0)
    {
        // The whole list is handed over for each viewport, so lines added between two viewports
        // show up in the later one. The last argument asks for separate segments, not a connected
        // strip.
        mLines->fSetLines(mLineVertices.fBegin(), mLineVertices.fCount(), false);
        // The batch is null when the lines found no room, and then nothing is filed.
        if (mLines->fRenderBatch())
        {
            mLines->fAddToRenderLists(viewport, lists);
        }
    }
    // The buffers are the collector's own: what was written into them (this frame's lines, a
    // capsule's mesh) reaches the device now, not at the next frame's start.
    if (mVertices)
    {
        mVertices->fSendPendingWrites();
    }
    if (mIndices)
    {
        mIndices->fSendPendingWrites();
    }
    const Math::tFrustumf& frustum = viewport.fRenderCamera().fFrustum();
    for (const tRefCounterPtr<tDebugShapeRenderable>& shape : mShapes)
    {
        // A shape without a batch is passed over before its cull box is tested.
        if (shape->fRenderBatch() && fAabbInFrustum(frustum, shape->fCullBox()))
        {
            shape->fAddToRenderLists(viewport, lists);
        }
    }
}

void tDebugGeometry::fClear()
{
    tDebugDraw::fClear();
    std::lock_guard<std::mutex> lock(mLock);
    // Dropping the references lets go of the capsules along with the meshes they own, while the
    // shared meshes stay for the next frame.
    mShapes.fDeleteArray();
    mLineVertices.fSetCount(0);
}

std::vector<tDebugVertex> tDebugGeometry::fLineVertices() const
{
    std::lock_guard<std::mutex> lock(mLock);
    // Returns a copy made under the lock, so the caller can read it while other threads go on
    // adding.
    return std::vector<tDebugVertex>(mLineVertices.fBegin(), mLineVertices.fEnd());
}

u32 tDebugGeometry::fShapeCount() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mShapes.fCount();
}
} // namespace Ekr::Gfx
