#pragma once

// The collision agents of a convex shape or a ray (shape A) against a height field or a mesh
// (shape B). They collide with one triangle at a time, out of a cache of the triangles near
// shape A that the source is asked for again only when shape A's box leaves the cache's box.
// Each agent keeps its own cache, so agents may collide on different workers at once; the
// source answers their triangle queries concurrently.

#include "engine/math/tRay.hpp"
#include "engine/math/tTriangle.hpp"
#include "engine/physics/agents/tManifoldAgent.hpp"
#include "engine/physics/queries/tGjkQuery.hpp"
#include "engine/physics/queries/tGjkRaycast.hpp"
#include "engine/physics/shapes/tTriangleSource.hpp"

namespace Ekr
{
class tMeshAgent : public tManifoldAgent
{
public:
    ~tMeshAgent() override;

    // Keeps the cache while every side of the box lies within the cached box; otherwise the
    // cached box becomes the box grown by `Physics_Collision_TriCacheSize` and the source
    // refills the triangles.
    void fUpdateTriangleCache(const Math::tAabbf& queryBox);

    const tGrowableArray<Math::tTrianglef>& fTriangles() const noexcept { return mTriangles; }
    const Math::tAabbf& fCachedBox() const noexcept { return mCachedBox; }

protected:
    tMeshAgent(tCollisionShape* shapeA, tCollisionShape* shapeB, tTriangleSource* source);

    // Works in world space: its corners are written before each query.
    tSupportMappingPtr mTriangleMapping;
    tTriangleSource* mSource;
    tGrowableArray<Math::tTrianglef> mTriangles;
    Math::tAabbf mCachedBox{Math::tVec3f(0.f), Math::tVec3f(0.f)};
};

class tConvexMeshAgent : public tMeshAgent
{
public:
    tConvexMeshAgent(tCollisionShape* shapeA, tCollisionShape* shapeB, tSupportMapping* mappingA,
                     tTriangleSource* source);

    // One contact per cached triangle, near or far, with the triangle's face normal; the
    // manifold keeps what it wants.
    void fCollide(f32 step) override;
    void fAddContacts(f32 step) override;
    void fRefreshShapes() override;

    const tGrowableArray<tNewContact>& fContacts() const noexcept { return mContacts; }

    // The face normal (b - a) x (c - b), normalised; up when every component is within 1e-5.
    static Math::tVec3f fFaceNormal(const Math::tTrianglef& triangle) noexcept;

private:
    tGjkQuery mQuery;
    tGrowableArray<tNewContact> mContacts;
    tSupportMappingPtr mMappingA;
};

class tRayMeshAgent : public tMeshAgent
{
public:
    // Shape A is the ray.
    tRayMeshAgent(tCollisionShape* ray, tCollisionShape* shapeB, tTriangleSource* source);

    // The nearest hit of the cached triangles; of equal fractions the earlier triangle's.
    void fCollide(f32 step) override;
    void fAddContacts(f32 step) override;

    bool fHit() const noexcept { return mHit != 0; }
    const tNewContact& fBestHit() const noexcept { return mBestHit; }

private:
    tGjkRaycast mCast;
    Math::tRayf mLocalRay;
    tNewContact mBestHit;
    s32 mHit = 0;
};
} // namespace Ekr
