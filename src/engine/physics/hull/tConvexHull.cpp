/*
 * Builds convex hulls from point clouds and thins them, over three shared arrays: corners, faces
 * that index them, and edges derived from the faces. A build merges close points, spans a
 * tetrahedron on four of them, grows it corner by corner until no point is left far enough
 * outside, then drops unused corners. Simplifying tries each collapse on a copy and keeps it only
 * when the copy passes the validity check. Faces hold bare corner indices, so corners are removed
 * through fRemoveVertex, which renumbers them, and both operations remake the edge list once the
 * faces are settled.
 */
#include "engine/physics/hull/tConvexHull.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/resource/lip/tConvexHull.hpp"

#include <algorithm>
#include <limits>
#include <utility>

namespace Ekr::Math
{
namespace
{
// Read anew at each collapse attempt. An edge must be strictly shorter than this, so 0 switches
// collapsing off.
tDevVarFloat gHullThresh("Physics_HullThresh", 0.2f, 0.f, std::numeric_limits<f32>::max(), 3);

// Input points this close on every axis to an earlier one are the same corner.
constexpr f32 cHullMergeDistance = 0.01f;
// A point must lie at least this far outside the hull to become a corner.
constexpr f32 cHullGrowDistance = 0.005f;
// How far a corner may lie in front of a face before the face counts as turned the wrong way.
constexpr f32 cHullPlaneTolerance = 1e-5f;

// Toggles an edge in the horizon list: an edge already there in either direction goes (the last
// entry taking its slot), a new one is appended in this direction.
void fToggleHorizonEdge(tGrowableArray<tVec2u>& horizon, u32 a, u32 b)
{
    for (u32 i = 0; i < horizon.fCount(); ++i)
    {
        const tVec2u& edge = horizon[i];
        if ((edge.x == a && edge.y == b) || (edge.x == b && edge.y == a))
        {
            horizon.fErase(i);
            return;
        }
    }
    horizon.fPushBack(tVec2u(a, b));
}
} // namespace

void tConvexHull::tFace::fFlip() noexcept
{
    // Exchanging two corners negates the cross product, so fNormal then points the other way.
    std::swap(mA, mB);
}

bool tConvexHull::tFace::fHasEdge(u32 a, u32 b) const noexcept
{
    const auto same = [a, b](u32 p, u32 q) { return (p == a && q == b) || (p == b && q == a); };
    return same(mA, mB) || same(mB, mC) || same(mA, mC);
}

tVec3f tConvexHull::tFace::fNormal(const tConvexHull& hull) const noexcept
{
    const tVec3f& a = hull.mVerts[mA];
    const tVec3f& b = hull.mVerts[mB];
    const tVec3f& c = hull.mVerts[mC];
    return (b - a).fCross(c - b);
}

tVec3f tConvexHull::fUnitNormal(u32 face) const noexcept
{
    const tVec3f normal = mFaces[face].fNormal(*this);
    // The face needs some area, since corners on one line give length 0. fBuild tests its first
    // face for this before calling here.
    return normal / normal.fLength();
}

bool tConvexHull::fFail(const char* reason)
{
    // A build that stops midway leaves corners and faces behind; clearing here gives every failure
    // the same empty hull.
    fClear();
    fLogRaw(LOG_GROUP_PHYSICS, "Warning: convex hull not built: %s\n", reason);
    return false;
}

bool tConvexHull::fBuild(tHullVertices points, const tMat3f& matrix)
{
    fClear();

    // The working points, nearby duplicates merged into the earlier one.
    tGrowableArray<tVec3f> work;
    work.fReserve(points.fCount());
    for (const tVec3f& input : points)
    {
        // Matching comes after the matrix, so the merge distance counts in the hull's units, not
        // the input's.
        const tVec3f p = matrix.fXformPoint(input);
        bool merged = false;
        // Only kept points are compared. Of points at x = 0, 0.006 and 0.012, the second merges
        // into the first and the third stays, because 0.012 is measured from 0.
        for (const tVec3f& q : work)
        {
            if (fWithin(q.x, p.x, cHullMergeDistance) && fWithin(q.y, p.y, cHullMergeDistance) &&
                fWithin(q.z, p.z, cHullMergeDistance))
            {
                merged = true;
                break;
            }
        }
        if (!merged)
        {
            work.fPushBack(p);
        }
    }
    // The three scans below take one point each, so four are needed to leave one for the apex.
    if (work.fCount() < 4)
    {
        return fFail("fewer than four distinct points");
    }

    // The first corner, then the point farthest from it, then the one farthest from their line.
    // Each scan keeps its best point in slot 0 as it goes.
    mVerts.fPushBack(work[0]);
    work.fErase(0);
    f32 best = -cInfinity;
    for (u32 i = 0; i < work.fCount(); ++i)
    {
        const f32 distance = work[i].fDistance(mVerts[0]);
        if (distance > best)
        {
            best = distance;
            std::swap(work[0], work[i]);
        }
    }
    mVerts.fPushBack(work[0]);
    work.fErase(0);
    best = -cInfinity;
    const tVec3f line = mVerts[1] - mVerts[0];
    for (u32 i = 0; i < work.fCount(); ++i)
    {
        // This is the squared distance from the line times the line's squared length. That factor
        // is the same for all points, so comparing needs no root or division.
        const f32 distance = (work[i] - mVerts[0]).fCross(line).fLengthSquared();
        if (distance > best)
        {
            best = distance;
            std::swap(work[0], work[i]);
        }
    }
    mVerts.fPushBack(work[0]);
    work.fErase(0);

    // A tetrahedron on the point farthest from their plane, turned outward.
    mFaces.fPushBack(tFace(0, 1, 2));
    // Tested before fUnitNormal divides by the length. If even the point farthest from the line
    // gives no area, the others lie on it too.
    if (mFaces[0].fNormal(*this).fLengthSquared() == 0.f)
    {
        return fFail("all points lie on one line");
    }
    const tVec3f normal = fUnitNormal(0);
    best = -cInfinity;
    s32 apex = -1;
    f32 apexHeight = 0.f;
    for (u32 i = 0; i < work.fCount(); ++i)
    {
        const f32 height = normal.fDot(work[i] - mVerts[0]);
        // Either side of the plane will do. Because best starts at -infinity, a height of 0 can
        // win, so points in one plane still get an apex and a flat hull. Heights that are not
        // numbers fail the comparison and leave apex at -1.
        if (fAbs(height) > best)
        {
            best = fAbs(height);
            apex = static_cast<s32>(i);
            apexHeight = height;
        }
    }
    if (apex < 0)
    {
        return fFail("points that are not numbers");
    }
    // The normal points towards the apex, which is inward, so the first two corners change places.
    if (apexHeight > 0.f)
    {
        mFaces[0] = tFace(1, 0, 2);
    }
    mVerts.fPushBack(work[static_cast<u32>(apex)]);
    work.fErase(static_cast<u32>(apex));
    mFaces.fPushBack(tFace(0, 1, 3));
    mFaces.fPushBack(tFace(1, 2, 3));
    mFaces.fPushBack(tFace(0, 2, 3));
    for (u32 face = 1; face <= 3; ++face)
    {
        // The apex must already be in mVerts, because each side face is turned by where the fourth
        // corner lies.
        fOrientFace(face);
    }

    // Growth: the point farthest outside becomes a corner, replacing the faces it sees.
    tGrowableArray<tVec3f> normals;
    tGrowableArray<tVec2u> horizon;
    while (work.fCount() != 0)
    {
        // The last pass changed the faces, so the normals are computed again, index for index with
        // mFaces.
        normals.fSetCount(0);
        for (u32 face = 0; face < mFaces.fCount(); ++face)
        {
            normals.fPushBack(fUnitNormal(face));
        }
        // Starting at the grow distance keeps nearer points from winning: a point 0.004 outside
        // leaves bestPoint at -1, one 0.006 outside is taken.
        f32 bestDistance = cHullGrowDistance;
        s32 bestPoint = -1;
        for (u32 i = 0; i < work.fCount();)
        {
            bool inside = true;
            for (u32 face = mFaces.fCount(); face-- > 0;)
            {
                const f32 distance = normals[face].fDot(work[i] - mVerts[mFaces[face].mA]);
                if (distance >= bestDistance)
                {
                    bestDistance = distance;
                    bestPoint = static_cast<s32>(i);
                }
                // Only a point strictly behind every face is dropped here. One on a plane or
                // slightly in front stays in the list and is measured again next pass.
                if (distance >= 0.f)
                {
                    inside = false;
                }
            }
            if (inside)
            {
                // Only points not yet examined move into the slot, so the best point stays put.
                work.fErase(i);
                continue;
            }
            ++i;
        }
        if (bestPoint < 0)
        {
            break;
        }

        const tVec3f point = work[static_cast<u32>(bestPoint)];
        horizon.fSetCount(0);
        // Walking down keeps normals and mFaces in step: fErase fills the slot with a face already
        // visited, so the slots still to come are untouched.
        for (u32 face = mFaces.fCount(); face-- > 0;)
        {
            const tFace f = mFaces[face];
            // A face whose plane holds the point counts as seen and is replaced too.
            if (normals[face].fDot(point - mVerts[f.mA]) >= 0.f)
            {
                // An edge between two removed faces is toggled twice and vanishes, which leaves
                // the rim of the hole. Removing (0, 1, 2) and (0, 2, 3) cancels 0-2 and leaves
                // 0-1, 1-2, 2-3 and 3-0.
                fToggleHorizonEdge(horizon, f.mA, f.mB);
                fToggleHorizonEdge(horizon, f.mB, f.mC);
                fToggleHorizonEdge(horizon, f.mC, f.mA);
                mFaces.fErase(face);
            }
        }
        if (horizon.fCount() != 0)
        {
            // Face indices have 16 bits, so 65,535 is the last corner a face can name.
            if (mVerts.fCount() >= lip::tConvexHull::cMaxVertices)
            {
                return fFail("more than 65536 corners");
            }
            const u32 corner = mVerts.fCount();
            mVerts.fPushBack(point);
            for (const tVec2u& edge : horizon)
            {
                mFaces.fPushBack(tFace(edge.x, edge.y, corner));
                fOrientFace(mFaces.fCount() - 1);
            }
        }
        // The point goes whether or not it became a corner, so each pass shortens the list and the
        // loop ends.
        work.fErase(static_cast<u32>(bestPoint));
    }

    // Corners that no face uses go, from the highest index down.
    tGrowableArray<u32> orphans;
    for (u32 vertex = 0; vertex < mVerts.fCount(); ++vertex)
    {
        orphans.fPushBack(vertex);
    }
    for (const tFace& face : mFaces)
    {
        orphans.fFindAndErase(face.mA);
        orphans.fFindAndErase(face.mB);
        orphans.fFindAndErase(face.mC);
    }
    // fRemoveVertex lowers the indices above the removed one, so the highest must go first. With
    // orphans 2 and 5, removing 2 first would make 5 name the old corner 6.
    std::sort(orphans.begin(), orphans.end());
    for (u32 i = orphans.fCount(); i-- > 0;)
    {
        fRemoveVertex(orphans[i]);
    }

    // Edges come last because the removals above renumber the corners they name.
    fListEdges();
    return true;
}

void tConvexHull::fSetFromMesh(tHullVertices vertices, const u32* indices, u32 indexCount)
{
    fClear();
    for (const tVec3f& vertex : vertices)
    {
        mVerts.fPushBack(vertex);
    }
    // One or two leftover indices form no face: with indexCount 7, i takes 0 and 3 and stops at 6,
    // as 8 is not below 7.
    for (u32 i = 0; i + 2 < indexCount; i += 3)
    {
        mFaces.fPushBack(tFace(indices[i] & 0xFFFFu, indices[i + 1] & 0xFFFFu, indices[i + 2] & 0xFFFFu));
    }
}

void tConvexHull::fSimplify()
{
    bool changed = true;
    while (changed)
    {
        changed = false;
        for (u32 i = mFaces.fCount(); i-- > 0;)
        {
            const tFace face = mFaces[i];
            if (fTryCollapseEdge(i, face.mA, face.mB) || fTryCollapseEdge(i, face.mB, face.mC) ||
                fTryCollapseEdge(i, face.mA, face.mC))
            {
                changed = true;
                // The collapse replaced the faces and renumbered corners, so the scan starts over.
                // Each success removes one corner, which bounds the rounds.
                break;
            }
        }
    }
    // Needed even when nothing collapsed, since a hull taken from a mesh arrives without edges.
    fListEdges();
}

bool tConvexHull::fTryCollapseEdge(u32 face, u32 a, u32 b)
{
    // The negated form also refuses a distance that is not a number.
    if (!(mVerts[b].fDistance(mVerts[a]) < gHullThresh.fValue()))
    {
        return false;
    }
    tConvexHull copy(*this);
    copy.mFaces.fErase(face);
    for (u32 i = copy.mFaces.fCount(); i-- > 0;)
    {
        // Once b becomes a, a face on this edge would name the same corner twice.
        if (copy.mFaces[i].fHasEdge(a, b))
        {
            copy.mFaces.fErase(i);
        }
    }
    for (tFace& f : copy.mFaces)
    {
        f.mA = f.mA == b ? static_cast<u16>(a) : f.mA;
        f.mB = f.mB == b ? static_cast<u16>(a) : f.mB;
        f.mC = f.mC == b ? static_cast<u16>(a) : f.mC;
    }
    // Renaming b must come first: removal moves corner b + 1 into index b, and a face still naming
    // b would jump to it. When a is above b, it drops by one along with the faces that name it.
    copy.fRemoveVertex(b);
    if (!copy.fIsValid())
    {
        return false;
    }
    copy.fListEdges();
    *this = copy;
    return true;
}

bool tConvexHull::fIsValid() const noexcept
{
    for (const tFace& face : mFaces)
    {
        u32 sharing = 0;
        for (const tFace& other : mFaces)
        {
            // The face counts itself, so 2 is normal on a closed surface and 3 is refused.
            sharing += other.fHasEdge(face.mA, face.mB) ? 1 : 0;
        }
        if (sharing > 2)
        {
            return false;
        }
        tVec3f normal = face.fNormal(*this);
        // A face with almost no area has no usable direction, so it is tested along the Y axis
        // instead. A right angle with legs of 0.003 gives a cross product of 9e-6, under the
        // tolerance.
        if (normal.fIsZero(cHullPlaneTolerance))
        {
            normal = tVec3f::cYAxis;
        }
        else
        {
            normal /= normal.fLength();
        }
        const f32 plane = normal.fDot(mVerts[face.mA]);
        for (const tVec3f& vertex : mVerts)
        {
            if (normal.fDot(vertex) - plane > cHullPlaneTolerance)
            {
                return false;
            }
        }
    }
    return true;
}

void tConvexHull::fOrientFace(u32 face) noexcept
{
    const tVec3f normal = fUnitNormal(face);
    const tVec3f& a = mVerts[mFaces[face].mA];
    // The first corner found in front decides, which relies on the hull lying on one side of the
    // face. When all corners share its plane, the winding stays.
    for (const tVec3f& vertex : mVerts)
    {
        if (normal.fDot(vertex - a) >= cHullPlaneTolerance)
        {
            mFaces[face].fFlip();
            return;
        }
    }
}

void tConvexHull::fRemoveVertex(u32 vertex)
{
    // The order is kept because lowering assumes that each later corner moved down by one.
    // Removing 3 turns index 5 into 4 and leaves 2 alone; no face may still name 3.
    mVerts.fEraseOrdered(vertex);
    const auto lower = [vertex](u16& index)
    {
        if (index > vertex)
        {
            --index;
        }
    };
    for (tFace& face : mFaces)
    {
        lower(face.mA);
        lower(face.mB);
        lower(face.mC);
    }
}

u32 tConvexHull::fAddEdge(u32 a, u32 b)
{
    // The whole list is searched, so an edge shared by two faces is stored once, in the direction
    // first seen.
    for (u32 i = 0; i < mEdges.fCount(); ++i)
    {
        const tVec2u& edge = mEdges[i];
        if ((edge.x == a && edge.y == b) || (edge.x == b && edge.y == a))
        {
            return i;
        }
    }
    mEdges.fPushBack(tVec2u(a, b));
    return mEdges.fCount() - 1;
}

void tConvexHull::fListEdges()
{
    mEdges.fSetCount(0);
    for (const tFace& face : mFaces)
    {
        fAddEdge(face.mA, face.mB);
        fAddEdge(face.mB, face.mC);
        fAddEdge(face.mA, face.mC);
    }
}

void tConvexHull::fClear() noexcept
{
    mFaces.fDeleteArray();
    mEdges.fDeleteArray();
    mVerts.fDeleteArray();
}

tConvexHull tConvexHull::fTransformed(const tMat3f& matrix) const
{
    tConvexHull copy(*this);
    // Winding and edges rest on indices alone, which rotation, translation and positive uniform
    // scale leave valid.
    for (tVec3f& vertex : copy.mVerts)
    {
        vertex = matrix.fXformPoint(vertex);
    }
    return copy;
}

tVec3f tConvexHull::fCentroid() const noexcept
{
    // Without corners the mean would divide by zero.
    if (mVerts.fCount() == 0)
    {
        return tVec3f(0.f);
    }
    tVec3f sum(0.f);
    for (const tVec3f& vertex : mVerts)
    {
        sum += vertex;
    }
    return sum / static_cast<f32>(mVerts.fCount());
}

s32 tConvexHull::fSupportIndex(const tVec3f& direction) const noexcept
{
    return fVertices().fSupportIndex(direction);
}

tVec3f tConvexHull::fSupportPoint(const tVec3f& direction) const noexcept
{
    const s32 index = fSupportIndex(direction);
    return index < 0 ? tVec3f(0.f) : mVerts[static_cast<u32>(index)];
}

tTrianglef tConvexHull::fFaceVertices(u32 face) const noexcept
{
    const tFace& f = mFaces[face];
    return tTrianglef(mVerts[f.mA], mVerts[f.mB], mVerts[f.mC]);
}
} // namespace Ekr::Math
