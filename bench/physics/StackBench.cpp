// The physics world against Bullet (Debian's libbullet) on the same scenes in one run: the same
// box sizes, masses and inertias, gravity, step, friction and damping, each engine with its own
// solver iterations and sleep thresholds. The scenes:
//   pile     1,000 boxes in a block of ten layers, a little apart, each shifted and tilted a
//            little at random, dropped on a ground box: the first 2 s and the first 10 s, while
//            the pile falls, spreads and comes to rest (what a frame pays while a pile is
//            active);
//   poured   240 boxes poured from a point as the physics tests pour them (tPour), one every
//            four steps, then left to settle: each repetition a pile of its own (the same in
//            both engines), and the median of their flanks' slopes printed;
//   boxes    1,000 boxes dropped 3 m apart on a ground box, stepped for 30 s (mostly asleep);
//   pyramid  a 20-row pyramid of 1 m boxes standing on the ground, stepped for 60 s (with a
//            column of ten boxes beside it);
//   rays     200 ray casts a step against 1,000 static boxes, for 100 steps: each engine's step
//            with its world ray query after it, and the ray queries alone (the steps between
//            them untimed), ours through the physics world and through the scene's ray query
//            over the same boxes as shape entities.
// Time per step is compared as a ratio (below 1.00: ours is faster); every benchmark runs seven
// times, interleaved, and the ratio is that of the medians. After the timings the program
// prints, for each engine, what the scenes came to, measured from the bodies' poses alone so
// that both engines are judged alike: boxes still moving above 1 cm/s (their shift over the
// last step), the deepest overlap of two boxes or of a box and the ground (exact, by the
// separating axes of the two boxes), the pyramid's and the column's top heights, how far the
// top of a five-box stack moves in 10 s with sleeping off, and how the rays' hit distances
// compare with an exact ray-box test. The load average is printed before and after.

#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVarBase.hpp"
#include "engine/math/tQuaternion.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/math/tRay.hpp"
#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/physics/shapes/tBoxShape.hpp"
#include "engine/physics/tPhysicsWorld.hpp"
#include "engine/physics/tPileShape_test.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/scene/world/tEntityQueryFilter.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "support/RatioMain.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace Ekr;
using Math::tMat3f;
using Math::tQuatf;
using Math::tVec3f;
using tClock = std::chrono::steady_clock;

constexpr f32 cStep = tPhysicsWorld::cStep;
constexpr f32 cGravity = -11.8f;
constexpr f32 cFriction = 0.5f;
// Our bodies lose 1 % of their speed each step; Bullet's damping is a rate per second.
const f32 cBulletDamping = 1.f - std::pow(0.99f, 1.f / cStep);
constexpr f32 cMovingSpeed = 0.01f;
constexpr u32 cRaysPerStep = 200;
constexpr u32 cRaySteps = 100;
constexpr f32 cRayLength = 10.f;
// A ray whose hit lies farther than this from the exact box test's counts as wrong.
constexpr f32 cRayTolerance = 0.01f;

void fSetVariable(const char* name, const char* value)
{
    if (tDevVarBase* variable = tDevMenu::fInstance().fFindVariable(name))
    {
        variable->fSetItemFromText(0, value);
    }
}

struct tBoxSpec
{
    tVec3f mHalf;
    tVec3f mPosition;
    tQuatf mRotation;
};

struct tScene
{
    // The ground is the first static box.
    std::vector<tBoxSpec> mStatic;
    std::vector<tBoxSpec> mDynamic;
};

tBoxSpec fGround()
{
    return {tVec3f(60.f, 1.f, 60.f), tVec3f(0.f, -1.f, 0.f), tQuatf::cIdentity};
}

tQuatf fRandomRotation(tRandom& random, f32 maxAngle)
{
    const tVec3f axis =
        tVec3f(random.fFloat(-1.f, 1.f), random.fFloat(-1.f, 1.f), random.fFloat(-1.f, 1.f)).fNormalizeSafe();
    return tQuatf(Math::tAxisAnglef(axis, random.fFloat(0.f, maxAngle)));
}

// Ten layers of ten by ten unit boxes 3 m apart, turned at random, dropped from up to 16 m.
tScene fBoxesScene()
{
    tScene scene;
    scene.mStatic.push_back(fGround());
    tRandom random(1000);
    for (u32 layer = 0; layer < 10; ++layer)
    {
        for (u32 i = 0; i < 100; ++i)
        {
            const f32 x = (static_cast<f32>(i % 10) - 4.5f) * 3.f + random.fFloat(-0.5f, 0.5f);
            const f32 z = (static_cast<f32>(i / 10) - 4.5f) * 3.f + random.fFloat(-0.5f, 0.5f);
            const f32 y = 1.f + 1.6f * static_cast<f32>(layer);
            scene.mDynamic.push_back({tVec3f(0.5f), tVec3f(x, y, z), fRandomRotation(random, 3.14f)});
        }
    }
    return scene;
}

bool fOverlap(const tBoxSpec& a, const tBoxSpec& b);

// Ten layers of ten by ten unit boxes 1.5 m apart, each shifted by up to 0.25 m on every axis
// and tilted by up to 0.6 rad, drawn again while it would overlap a box placed before it.
tScene fPileScene()
{
    tScene scene;
    scene.mStatic.push_back(fGround());
    tRandom random(1400);
    for (u32 layer = 0; layer < 10; ++layer)
    {
        for (u32 i = 0; i < 100; ++i)
        {
            const tVec3f at((static_cast<f32>(i % 10) - 4.5f) * 1.5f, 1.f + 1.5f * static_cast<f32>(layer),
                            (static_cast<f32>(i / 10) - 4.5f) * 1.5f);
            tBoxSpec box;
            do
            {
                const tVec3f jitter(random.fFloat(-0.25f, 0.25f), random.fFloat(-0.25f, 0.25f),
                                    random.fFloat(-0.25f, 0.25f));
                box = {tVec3f(0.5f), at + jitter, fRandomRotation(random, 0.6f)};
            } while (std::any_of(scene.mDynamic.begin(), scene.mDynamic.end(),
                                 [&](const tBoxSpec& other) { return fOverlap(box, other); }) ||
                     box.mPosition.y - box.mHalf.fLength() < 0.f);
            scene.mDynamic.push_back(box);
        }
    }
    return scene;
}

// A pyramid of 1 m boxes, 20 at the bottom with 2 cm between them, each row resting on the one
// below; its top box is the last. Then a column of ten boxes at x = 30 (its top box last) and a
// stack of five at x = -30.
constexpr u32 cPyramidRows = 20;
constexpr u32 cColumn = 10;
constexpr u32 cStack = 5;

tScene fPyramidScene()
{
    tScene scene;
    scene.mStatic.push_back(fGround());
    for (u32 row = 0; row < cPyramidRows; ++row)
    {
        const u32 count = cPyramidRows - row;
        for (u32 i = 0; i < count; ++i)
        {
            const f32 x = (static_cast<f32>(i) - 0.5f * static_cast<f32>(count - 1)) * 1.02f;
            scene.mDynamic.push_back(
                {tVec3f(0.5f), tVec3f(x, 0.5f + static_cast<f32>(row), 0.f), tQuatf::cIdentity});
        }
    }
    for (u32 i = 0; i < cColumn; ++i)
    {
        scene.mDynamic.push_back(
            {tVec3f(0.5f), tVec3f(30.f, 0.5f + static_cast<f32>(i), 0.f), tQuatf::cIdentity});
    }
    return scene;
}

tScene fStackScene()
{
    tScene scene;
    scene.mStatic.push_back(fGround());
    for (u32 i = 0; i < cStack; ++i)
    {
        scene.mDynamic.push_back(
            {tVec3f(0.5f), tVec3f(-30.f, 0.5f + static_cast<f32>(i), 0.f), tQuatf::cIdentity});
    }
    return scene;
}

// A thousand static boxes of assorted sizes and turns over 40 m by 40 m, up to 10 m high.
tScene fRayScene()
{
    tScene scene;
    scene.mStatic.push_back(fGround());
    tRandom random(200);
    for (u32 i = 0; i < 1000; ++i)
    {
        const tVec3f half(random.fFloat(0.2f, 1.5f), random.fFloat(0.2f, 1.5f), random.fFloat(0.2f, 1.5f));
        const tVec3f position(random.fFloat(-20.f, 20.f), random.fFloat(0.5f, 10.f),
                              random.fFloat(-20.f, 20.f));
        scene.mStatic.push_back({half, position, fRandomRotation(random, 3.14f)});
    }
    return scene;
}

bool fInside(const tVec3f& point, const tBoxSpec& box)
{
    const tVec3f local = tMat3f(box.mRotation, box.mPosition).fInverseXformVector(point - box.mPosition);
    return std::fabs(local.x) <= box.mHalf.x && std::fabs(local.y) <= box.mHalf.y &&
           std::fabs(local.z) <= box.mHalf.z;
}

// The rays of one step: starts among the boxes (never inside one), unit directions.
void fMakeRays(const tScene& scene, u32 step, std::vector<Math::tRayf>& rays)
{
    tRandom random(7000 + step);
    rays.clear();
    while (rays.size() < cRaysPerStep)
    {
        const tVec3f start(random.fFloat(-22.f, 22.f), random.fFloat(0.f, 12.f), random.fFloat(-22.f, 22.f));
        if (std::any_of(scene.mStatic.begin(), scene.mStatic.end(),
                        [&](const tBoxSpec& box) { return fInside(start, box); }))
        {
            continue;
        }
        const tVec3f direction =
            tVec3f(random.fFloat(-1.f, 1.f), random.fFloat(-1.f, 0.5f), random.fFloat(-1.f, 1.f))
                .fNormalizeSafe();
        rays.emplace_back(start, start + direction * cRayLength);
    }
}

// The distance along the ray to the box, or -1: the slab test in the box's frame.
f32 fExactRayBox(const Math::tRayf& ray, const tBoxSpec& box)
{
    const tMat3f frame(box.mRotation, box.mPosition);
    const tVec3f origin = frame.fInverseXformVector(ray.mOrigin - box.mPosition);
    const tVec3f extent = frame.fInverseXformVector(ray.mExtent);
    f32 enter = 0.f;
    f32 leave = 1.f;
    for (u32 axis = 0; axis < 3; ++axis)
    {
        const f32 o = origin[static_cast<int>(axis)];
        const f32 e = extent[static_cast<int>(axis)];
        const f32 h = box.mHalf[static_cast<int>(axis)];
        if (std::fabs(e) < 1e-12f)
        {
            if (o < -h || o > h)
            {
                return -1.f;
            }
            continue;
        }
        f32 t0 = (-h - o) / e;
        f32 t1 = (h - o) / e;
        if (t0 > t1)
        {
            std::swap(t0, t1);
        }
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave)
        {
            return -1.f;
        }
    }
    return enter * ray.mExtent.fLength();
}

// How deep two boxes overlap: the least overlap over the separating axes of two boxes, 0 when
// one of them separates them.
f32 fBoxOverlap(const tMat3f& a, const tVec3f& ha, const tMat3f& b, const tVec3f& hb)
{
    const tVec3f axesA[3] = {a.fXAxis(), a.fYAxis(), a.fZAxis()};
    const tVec3f axesB[3] = {b.fXAxis(), b.fYAxis(), b.fZAxis()};
    const tVec3f between = b.fTranslation() - a.fTranslation();
    f32 least = 1e30f;
    const auto test = [&](tVec3f axis)
    {
        const f32 length = axis.fLength();
        if (length < 1e-4f)
        {
            return;
        }
        axis /= length;
        f32 reach = 0.f;
        for (u32 i = 0; i < 3; ++i)
        {
            reach += ha[static_cast<int>(i)] * std::fabs(axesA[i].fDot(axis)) +
                     hb[static_cast<int>(i)] * std::fabs(axesB[i].fDot(axis));
        }
        least = std::min(least, reach - std::fabs(between.fDot(axis)));
    };
    for (u32 i = 0; i < 3; ++i)
    {
        test(axesA[i]);
        test(axesB[i]);
        for (u32 j = 0; j < 3; ++j)
        {
            test(axesA[i].fCross(axesB[j]));
        }
    }
    return std::max(least, 0.f);
}

bool fOverlap(const tBoxSpec& a, const tBoxSpec& b)
{
    if (a.mPosition.fDistance(b.mPosition) >= a.mHalf.fLength() + b.mHalf.fLength())
    {
        return false;
    }
    return fBoxOverlap(tMat3f(a.mRotation, a.mPosition), a.mHalf, tMat3f(b.mRotation, b.mPosition), b.mHalf) >
           0.f;
}

// One engine's world of a scene.
class tBenchWorld
{
public:
    virtual ~tBenchWorld() = default;
    virtual void fStep() = 0;
    virtual tMat3f fPose(u32 body) const = 0;
    // Adds a box of unit mass to the running world.
    virtual void fAddBox(const tBoxSpec& spec) = 0;
    // Steps once with the rays cast; each distance is -1 for a miss.
    virtual void fStepWithRays(const std::vector<Math::tRayf>& rays, std::vector<f32>& distances)
    {
        fStep();
        fCastRays(rays, distances);
    }
    // The world's ray query alone.
    virtual void fCastRays(const std::vector<Math::tRayf>& rays, std::vector<f32>& distances) = 0;
};

class tOurWorld : public tBenchWorld
{
public:
    explicit tOurWorld(const tScene& scene) : mWorld(new tPhysicsWorld())
    {
        for (const tBoxSpec& spec : scene.mStatic)
        {
            tBoxShape* shape = new tBoxShape(
                Math::tObbf(tVec3f(0.f), tVec3f::cXAxis, tVec3f::cYAxis, tVec3f::cZAxis, spec.mHalf));
            shape->fTransform(tMat3f(spec.mRotation, spec.mPosition));
            mWorld->fWorldBody()->fAddShape(shape);
        }
        for (const tBoxSpec& spec : scene.mDynamic)
        {
            fAddBody(spec);
        }
    }
    ~tOurWorld() override
    {
        for (tRefCounterPtr<tRigidBody>& body : mBodies)
        {
            mWorld->fRemove(body.fGetRawPtr());
        }
    }

    void fStep() override { mWorld->fUpdate(cStep); }
    tMat3f fPose(u32 body) const override { return mBodies[body]->fTransform(); }
    void fAddBox(const tBoxSpec& spec) override { fAddBody(spec); }

    // The world's own ray query, as Bullet's below.
    void fCastRays(const std::vector<Math::tRayf>& rays, std::vector<f32>& distances) override
    {
        distances.assign(rays.size(), -1.f);
        for (u32 i = 0; i < rays.size(); ++i)
        {
            tPhysicsRayHit hit;
            if (mWorld->fCastRay(rays[i], hit))
            {
                distances[i] = hit.mFraction * cRayLength;
            }
        }
    }

private:
    void fAddBody(const tBoxSpec& spec)
    {
        tRefCounterPtr<tRigidBody> body(new tRigidBody());
        body->fAddShape(new tBoxShape(
            Math::tObbf(tVec3f(0.f), tVec3f::cXAxis, tVec3f::cYAxis, tVec3f::cZAxis, spec.mHalf)));
        body->fSetMassFromShapes(1.f, 1.f);
        body->fSetGravity(cGravity);
        body->fSetFriction(cFriction);
        body->fTeleport(tMat3f(spec.mRotation, spec.mPosition));
        mWorld->fAdd(body.fGetRawPtr());
        mBodies.push_back(body);
    }

    tRefCounterPtr<tPhysicsWorld> mWorld;
    std::vector<tRefCounterPtr<tRigidBody>> mBodies;
};

btVector3 fBt(const tVec3f& v)
{
    return btVector3(v.x, v.y, v.z);
}

btTransform fBt(const tBoxSpec& spec)
{
    return btTransform(btQuaternion(spec.mRotation.x, spec.mRotation.y, spec.mRotation.z, spec.mRotation.w),
                       fBt(spec.mPosition));
}

class tBulletWorld : public tBenchWorld
{
public:
    explicit tBulletWorld(const tScene& scene, bool sleeping = true)
        : mDispatcher(&mConfiguration), mWorld(&mDispatcher, &mBroadPhase, &mSolver, &mConfiguration)
    {
        mWorld.setGravity(btVector3(0.f, cGravity, 0.f));
        // Bodies that do not move keep their bounds, as a user of a world of static boxes sets.
        mWorld.setForceUpdateAllAabbs(false);
        // Bullet multiplies the two bodies' frictions.
        const f32 friction = std::sqrt(cFriction);
        for (const tBoxSpec& spec : scene.mStatic)
        {
            mShapes.emplace_back(new btBoxShape(fBt(spec.mHalf)));
            btRigidBody::btRigidBodyConstructionInfo info(0.f, nullptr, mShapes.back().get());
            info.m_startWorldTransform = fBt(spec);
            info.m_friction = friction;
            mStatic.emplace_back(new btRigidBody(info));
            mWorld.addRigidBody(mStatic.back().get());
        }
        for (const tBoxSpec& spec : scene.mDynamic)
        {
            fAddBody(spec, sleeping);
        }
    }
    ~tBulletWorld() override
    {
        for (auto& body : mBodies)
        {
            mWorld.removeRigidBody(body.get());
        }
        for (auto& body : mStatic)
        {
            mWorld.removeRigidBody(body.get());
        }
    }

    void fStep() override { mWorld.stepSimulation(cStep, 0); }
    void fAddBox(const tBoxSpec& spec) override { fAddBody(spec, true); }
    tMat3f fPose(u32 body) const override
    {
        const btTransform& pose = mBodies[body]->getWorldTransform();
        const btMatrix3x3& r = pose.getBasis();
        const btVector3& t = pose.getOrigin();
        return tMat3f(r[0][0], r[0][1], r[0][2], t.x(), r[1][0], r[1][1], r[1][2], t.y(), r[2][0], r[2][1],
                      r[2][2], t.z());
    }
    void fCastRays(const std::vector<Math::tRayf>& rays, std::vector<f32>& distances) override
    {
        distances.assign(rays.size(), -1.f);
        for (u32 i = 0; i < rays.size(); ++i)
        {
            const btVector3 from = fBt(rays[i].mOrigin);
            const btVector3 to = fBt(rays[i].fEnd());
            btCollisionWorld::ClosestRayResultCallback closest(from, to);
            mWorld.rayTest(from, to, closest);
            if (closest.hasHit())
            {
                distances[i] = closest.m_closestHitFraction * cRayLength;
            }
        }
    }

private:
    void fAddBody(const tBoxSpec& spec, bool sleeping)
    {
        mShapes.emplace_back(new btBoxShape(fBt(spec.mHalf)));
        // Our box bodies take twice a solid box's inertia.
        btVector3 inertia;
        mShapes.back()->calculateLocalInertia(1.f, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(1.f, nullptr, mShapes.back().get(), inertia * 2.f);
        info.m_startWorldTransform = fBt(spec);
        // Bullet multiplies the two bodies' frictions.
        info.m_friction = std::sqrt(cFriction);
        info.m_linearDamping = cBulletDamping;
        info.m_angularDamping = cBulletDamping;
        mBodies.emplace_back(new btRigidBody(info));
        if (!sleeping)
        {
            mBodies.back()->setActivationState(DISABLE_DEACTIVATION);
        }
        mWorld.addRigidBody(mBodies.back().get());
    }

    btDefaultCollisionConfiguration mConfiguration;
    btCollisionDispatcher mDispatcher;
    btDbvtBroadphase mBroadPhase;
    btSequentialImpulseConstraintSolver mSolver;
    btDiscreteDynamicsWorld mWorld;
    std::vector<std::unique_ptr<btCollisionShape>> mShapes;
    std::vector<std::unique_ptr<btRigidBody>> mStatic;
    std::vector<std::unique_ptr<btRigidBody>> mBodies;
};

// The static boxes of a scene as box shape entities of a scene graph (without collision shapes),
// spatial sets as the game makes them, met through the scene's ray query; it has no bodies, and
// its step does nothing.
class tSceneQueryWorld : public tBenchWorld
{
public:
    explicit tSceneQueryWorld(const tScene& scene) : mSceneGraph(new tSceneGraph())
    {
        // The spatial sets over the game's world, 2 km across, six levels deep.
        mSceneGraph->fSetSpatialCube(1000.f, 0.f, 0.f, 0.f, 6);
        tEntity& root = mSceneGraph->fRootEntity();
        for (const tBoxSpec& spec : scene.mStatic)
        {
            auto* box = new tBoxEntity(Math::tAabbf(-spec.mHalf, spec.mHalf), false);
            tMat3f matrix(spec.mRotation, spec.mPosition);
            matrix.fSetColumn(0, matrix.fColumn(0) * spec.mHalf.x);
            matrix.fSetColumn(1, matrix.fColumn(1) * spec.mHalf.y);
            matrix.fSetColumn(2, matrix.fColumn(2) * spec.mHalf.z);
            box->fMoveToXForm(matrix);
            box->fAddGameTags(1);
            box->fAttachAndSpawn(&root);
        }
    }
    ~tSceneQueryWorld() override { mSceneGraph->fClear(); }

    void fStep() override {}
    tMat3f fPose(u32) const override { return tMat3f::cIdentity; }
    void fAddBox(const tBoxSpec&) override {}
    void fCastRays(const std::vector<Math::tRayf>& rays, std::vector<f32>& distances) override
    {
        distances.assign(rays.size(), -1.f);
        for (u32 i = 0; i < rays.size(); ++i)
        {
            tEntityQueryFilter filter(nullptr, 1, 0);
            filter.fQueryRay(*mSceneGraph, rays[i]);
            if (filter.mBestEntity != nullptr)
            {
                distances[i] = filter.mBestT * cRayLength;
            }
        }
    }

private:
    tRefCounterPtr<tSceneGraph> mSceneGraph;
};

enum tEngine : u32
{
    cOurs,
    cBullet,
    cEngines,
    // Only for the rays: ours through the scene's ray query.
    cOursScene = cEngines
};
const char* const cEngineNames[cEngines] = {"ours", "Bullet"};

std::unique_ptr<tBenchWorld> fMakeWorld(u32 engine, const tScene& scene, bool sleeping = true)
{
    if (engine == cOurs)
    {
        return std::make_unique<tOurWorld>(scene);
    }
    if (engine == cOursScene)
    {
        return std::make_unique<tSceneQueryWorld>(scene);
    }
    return std::make_unique<tBulletWorld>(scene, sleeping);
}

// What a scene came to in one engine; -1 where not measured.
struct tOutcome
{
    s32 mMoving10 = -1;
    s32 mMoving30 = -1;
    f32 mDeepest10 = -1.f;
    f32 mDeepest30 = -1.f;
    f32 mTop10 = -1.f;
    f32 mTop60 = -1.f;
    f32 mColumnTop60 = -1.f;
    f32 mStackShift = -1.f;
    s32 mMoving2 = -1;
    f32 mDeepest2 = -1.f;
    u32 mRayMismatches = 0;
    f32 mRayWorstError = -1.f;
    // The box whose height is taken, or -1.
    s32 mTopIndex = -1;
    // The shape at 10 s: the highest box centre, the boxes resting on the ground (centre below
    // 0.9 m: a unit box on the ground holds its centre at 0.5-0.87 m whatever its turn) and the
    // median distance of a box's centre from the vertical through the scene's middle.
    f32 mHighest10 = -1.f;
    s32 mOnGround10 = -1;
    f32 mMedianReach10 = -1.f;
    // The poured pile once settled: its flank's slope (degrees) and highest box centre.
    f32 mFlankDegrees = -1.f;
    f32 mFlankLow = -1.f;
    f32 mFlankHigh = -1.f;
    f32 mPouredHighest = -1.f;
    s32 mPouredOnGround = -1;
};

tOutcome gPile[cEngines];
tOutcome gBoxes[cEngines];
tOutcome gPoured[cEngines];
// The flank of each pour, by engine.
std::vector<f32> gPouredFlanks[cEngines];
tOutcome gPyramid[cEngines];
tOutcome gRays[cEngines];
// The ray queries alone, ours through the world and through the scene, and Bullet's.
tOutcome gRayQueries[cEngines + 1];

std::vector<tMat3f> fPoses(const tBenchWorld& world, u32 count)
{
    std::vector<tMat3f> poses(count);
    for (u32 i = 0; i < count; ++i)
    {
        poses[i] = world.fPose(i);
    }
    return poses;
}

s32 fMovingCount(const std::vector<tMat3f>& before, const std::vector<tMat3f>& after)
{
    s32 moving = 0;
    for (u32 i = 0; i < before.size(); ++i)
    {
        if (before[i].fTranslation().fDistance(after[i].fTranslation()) > cMovingSpeed * cStep)
        {
            ++moving;
        }
    }
    return moving;
}

// The deepest overlap among the boxes and between a box and the ground's top at y = 0.
f32 fDeepest(const tScene& scene, const std::vector<tMat3f>& poses)
{
    f32 deepest = 0.f;
    std::vector<u32> order(poses.size());
    for (u32 i = 0; i < order.size(); ++i)
    {
        order[i] = i;
        const tVec3f& h = scene.mDynamic[i].mHalf;
        for (u32 corner = 0; corner < 8; ++corner)
        {
            const tVec3f local((corner & 1) ? h.x : -h.x, (corner & 2) ? h.y : -h.y,
                               (corner & 4) ? h.z : -h.z);
            deepest = std::max(deepest, -poses[i].fXformPoint(local).y);
        }
    }
    std::sort(order.begin(), order.end(),
              [&](u32 a, u32 b) { return poses[a].fTranslation().x < poses[b].fTranslation().x; });
    for (u32 i = 0; i < order.size(); ++i)
    {
        const tBoxSpec& a = scene.mDynamic[order[i]];
        for (u32 j = i + 1; j < order.size(); ++j)
        {
            const tBoxSpec& b = scene.mDynamic[order[j]];
            const f32 reach = a.mHalf.fLength() + b.mHalf.fLength();
            const tVec3f& pa = poses[order[i]].fTranslation();
            const tVec3f& pb = poses[order[j]].fTranslation();
            if (pb.x - pa.x > reach)
            {
                break;
            }
            if (pa.fDistance(pb) < reach)
            {
                deepest = std::max(deepest, fBoxOverlap(poses[order[i]], a.mHalf, poses[order[j]], b.mHalf));
            }
        }
    }
    return deepest;
}

// Steps the scene's world, timing the steps alone, and takes the moving boxes and the deepest
// overlap at 2 s, 10 s and 30 s; returns the seconds a step took.
f64 fRunScene(tBenchWorld& world, const tScene& scene, u32 steps, tOutcome& outcome)
{
    const u32 count = static_cast<u32>(scene.mDynamic.size());
    f64 seconds = 0.0;
    std::vector<tMat3f> before;
    for (u32 step = 1; step <= steps; ++step)
    {
        const bool measured = step == 60 || step == 300 || step == 900;
        if (measured)
        {
            before = fPoses(world, count);
        }
        const tClock::time_point start = tClock::now();
        world.fStep();
        seconds += std::chrono::duration<f64>(tClock::now() - start).count();
        if (measured)
        {
            const std::vector<tMat3f> after = fPoses(world, count);
            (step == 60    ? outcome.mMoving2
             : step == 300 ? outcome.mMoving10
                           : outcome.mMoving30) = fMovingCount(before, after);
            (step == 60    ? outcome.mDeepest2
             : step == 300 ? outcome.mDeepest10
                           : outcome.mDeepest30) = fDeepest(scene, after);
        }
        if (step == 300)
        {
            const std::vector<tMat3f> poses = fPoses(world, count);
            std::vector<f32> reach;
            outcome.mHighest10 = 0.f;
            outcome.mOnGround10 = 0;
            for (const tMat3f& pose : poses)
            {
                const tVec3f at = pose.fTranslation();
                outcome.mHighest10 = std::max(outcome.mHighest10, at.y);
                outcome.mOnGround10 += at.y < 0.9f ? 1 : 0;
                reach.push_back(std::sqrt(at.x * at.x + at.z * at.z));
            }
            std::nth_element(reach.begin(), reach.begin() + reach.size() / 2, reach.end());
            outcome.mMedianReach10 = reach.empty() ? -1.f : reach[reach.size() / 2];
        }
        if (step == 300 && outcome.mTopIndex >= 0)
        {
            outcome.mTop10 = world.fPose(static_cast<u32>(outcome.mTopIndex)).fTranslation().y;
        }
    }
    return seconds / steps;
}

// The pile for its first range(1) steps.
void fPile(benchmark::State& state)
{
    const u32 engine = static_cast<u32>(state.range(0));
    const u32 steps = static_cast<u32>(state.range(1));
    static const tScene scene = fPileScene();
    for (auto _ : state)
    {
        std::unique_ptr<tBenchWorld> world = fMakeWorld(engine, scene);
        state.SetIterationTime(fRunScene(*world, scene, steps, gPile[engine]));
    }
}

// Boxes poured from a point (as the physics tests pour them) until settled; the step timed.
void fPoured(benchmark::State& state)
{
    const u32 engine = static_cast<u32>(state.range(0));
    tScene scene;
    scene.mStatic.push_back(fGround());
    for (auto _ : state)
    {
        std::unique_ptr<tBenchWorld> world = fMakeWorld(engine, scene);
        // Each repetition pours a pile of its own, the same in both engines.
        std::vector<f32>& flanks = gPouredFlanks[engine];
        PhysicsTest::tPour pour(91 + static_cast<u32>(flanks.size()));
        u32 count = 0;
        f32 highest = 0.f;
        f64 seconds = 0.0;
        for (u32 step = 0; step < PhysicsTest::tPour::cSteps; ++step)
        {
            if (PhysicsTest::tPour::fPoursAt(step))
            {
                const tMat3f pose = pour.fNextPose(highest);
                world->fAddBox({tVec3f(0.5f), pose.fTranslation(), tQuatf(pose)});
                ++count;
            }
            const tClock::time_point start = tClock::now();
            world->fStep();
            seconds += std::chrono::duration<f64>(tClock::now() - start).count();
            highest = 0.f;
            for (u32 i = 0; i < count; ++i)
            {
                highest = std::max(highest, world->fPose(i).fTranslation().y);
            }
        }
        const std::vector<tMat3f> poses = fPoses(*world, count);
        tOutcome& outcome = gPoured[engine];
        flanks.push_back(PhysicsTest::fPileFlankDegrees(poses));
        std::vector<f32> sorted = flanks;
        std::sort(sorted.begin(), sorted.end());
        outcome.mFlankDegrees = sorted[sorted.size() / 2];
        outcome.mFlankLow = sorted.front();
        outcome.mFlankHigh = sorted.back();
        outcome.mPouredHighest = highest;
        outcome.mPouredOnGround = static_cast<s32>(std::count_if(
            poses.begin(), poses.end(), [](const tMat3f& pose) { return pose.fTranslation().y < 0.9f; }));
        state.SetIterationTime(seconds / PhysicsTest::tPour::cSteps);
    }
}

void fBoxes(benchmark::State& state)
{
    const u32 engine = static_cast<u32>(state.range(0));
    const tScene scene = fBoxesScene();
    for (auto _ : state)
    {
        std::unique_ptr<tBenchWorld> world = fMakeWorld(engine, scene);
        state.SetIterationTime(fRunScene(*world, scene, 900, gBoxes[engine]));
    }
}

void fPyramid(benchmark::State& state)
{
    const u32 engine = static_cast<u32>(state.range(0));
    const tScene scene = fPyramidScene();
    const u32 count = static_cast<u32>(scene.mDynamic.size());
    for (auto _ : state)
    {
        std::unique_ptr<tBenchWorld> world = fMakeWorld(engine, scene);
        tOutcome& outcome = gPyramid[engine];
        outcome.mTopIndex = static_cast<s32>(count - cColumn - 1);
        state.SetIterationTime(fRunScene(*world, scene, 1800, outcome));
        outcome.mTop60 = world->fPose(static_cast<u32>(outcome.mTopIndex)).fTranslation().y;
        outcome.mColumnTop60 = world->fPose(count - 1).fTranslation().y;
    }
}

// Compares the distances with the exact ray-box test's.
void fCheckRays(const tScene& scene, const std::vector<Math::tRayf>& rays, const std::vector<f32>& distances,
                tOutcome& outcome)
{
    for (u32 i = 0; i < rays.size(); ++i)
    {
        f32 exact = -1.f;
        for (const tBoxSpec& box : scene.mStatic)
        {
            const f32 distance = fExactRayBox(rays[i], box);
            if (distance >= 0.f && (exact < 0.f || distance < exact))
            {
                exact = distance;
            }
        }
        if ((exact < 0.f) != (distances[i] < 0.f) ||
            (exact >= 0.f && std::fabs(exact - distances[i]) > cRayTolerance))
        {
            ++outcome.mRayMismatches;
        }
        else if (exact >= 0.f)
        {
            outcome.mRayWorstError = std::max(outcome.mRayWorstError, std::fabs(exact - distances[i]));
        }
    }
}

// The rays with the step (range(1) 1) or alone, the steps between them untimed (0).
void fRays(benchmark::State& state)
{
    const u32 engine = static_cast<u32>(state.range(0));
    const bool withStep = state.range(1) != 0;
    static const tScene scene = fRayScene();
    std::vector<Math::tRayf> rays;
    std::vector<f32> distances;
    for (auto _ : state)
    {
        std::unique_ptr<tBenchWorld> world = fMakeWorld(engine, scene);
        tOutcome& outcome = withStep ? gRays[engine] : gRayQueries[engine];
        outcome.mRayMismatches = 0;
        outcome.mRayWorstError = 0.f;
        f64 seconds = 0.0;
        for (u32 step = 0; step < cRaySteps; ++step)
        {
            fMakeRays(scene, step, rays);
            if (!withStep)
            {
                world->fStep();
            }
            const tClock::time_point start = tClock::now();
            if (withStep)
            {
                world->fStepWithRays(rays, distances);
            }
            else
            {
                world->fCastRays(rays, distances);
            }
            seconds += std::chrono::duration<f64>(tClock::now() - start).count();
            fCheckRays(scene, rays, distances, outcome);
        }
        state.SetIterationTime(seconds / cRaySteps);
    }
}

// Sleeping off: how far the top of a five-box stack moves between 10 s and 20 s.
void fMeasureStack()
{
    const tScene scene = fStackScene();
    for (u32 engine = 0; engine < cEngines; ++engine)
    {
        fSetVariable("Physics_RigidBody_Sleeping_Enable", "false");
        std::unique_ptr<tBenchWorld> world = fMakeWorld(engine, scene, false);
        tVec3f settled(0.f);
        for (u32 step = 1; step <= 600; ++step)
        {
            world->fStep();
            if (step == 300)
            {
                settled = world->fPose(cStack - 1).fTranslation();
            }
        }
        gPyramid[engine].mStackShift = settled.fDistance(world->fPose(cStack - 1).fTranslation());
        fSetVariable("Physics_RigidBody_Sleeping_Enable", "true");
    }
}

BENCHMARK(fPile)
    ->Args({cOurs, 60})
    ->Args({cBullet, 60})
    ->Args({cOurs, 300})
    ->Args({cBullet, 300})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(fPoured)->Arg(cOurs)->Arg(cBullet)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(fBoxes)->Arg(cOurs)->Arg(cBullet)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(fPyramid)->Arg(cOurs)->Arg(cBullet)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(fRays)
    ->Args({cOurs, 1})
    ->Args({cBullet, 1})
    ->Args({cOurs, 0})
    ->Args({cOursScene, 0})
    ->Args({cBullet, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void fPrintOutcomes()
{
    const auto number = [](s32 value) { return value < 0 ? std::string("-") : std::to_string(value); };
    std::printf("\nwhat the scenes came to (ours / Bullet):\n");
    std::printf("  %-34s %8s %8s\n", "", cEngineNames[cOurs], cEngineNames[cBullet]);
    const auto row = [&](const char* label, auto value)
    { std::printf("  %-34s %8s %8s\n", label, value(cOurs).c_str(), value(cBullet).c_str()); };
    const auto centimetres = [](f32 metres)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%.2f", metres * 100.f);
        return metres < 0.f ? std::string("-") : std::string(text);
    };
    const auto metres = [](f32 value)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%.3f", value);
        return std::string(text);
    };
    row("pile: moving at 2 s", [&](u32 e) { return number(gPile[e].mMoving2); });
    row("pile: moving at 10 s", [&](u32 e) { return number(gPile[e].mMoving10); });
    row("pile: deepest at 2 s (cm)", [&](u32 e) { return centimetres(gPile[e].mDeepest2); });
    row("pile: deepest at 10 s (cm)", [&](u32 e) { return centimetres(gPile[e].mDeepest10); });
    row("pile: highest centre at 10 s (m)", [&](u32 e) { return metres(gPile[e].mHighest10); });
    row("pile: on the ground at 10 s", [&](u32 e) { return number(gPile[e].mOnGround10); });
    row("pile: median reach at 10 s (m)", [&](u32 e) { return metres(gPile[e].mMedianReach10); });
    row("poured: flank, median of pours (deg)", [&](u32 e) { return metres(gPoured[e].mFlankDegrees); });
    row("poured: flank, least (deg)", [&](u32 e) { return metres(gPoured[e].mFlankLow); });
    row("poured: flank, most (deg)", [&](u32 e) { return metres(gPoured[e].mFlankHigh); });
    row("poured: highest centre (m)", [&](u32 e) { return metres(gPoured[e].mPouredHighest); });
    row("poured: on the ground", [&](u32 e) { return number(gPoured[e].mPouredOnGround); });
    row("boxes: moving at 10 s", [&](u32 e) { return number(gBoxes[e].mMoving10); });
    row("boxes: moving at 30 s", [&](u32 e) { return number(gBoxes[e].mMoving30); });
    row("boxes: deepest at 10 s (cm)", [&](u32 e) { return centimetres(gBoxes[e].mDeepest10); });
    row("boxes: deepest at 30 s (cm)", [&](u32 e) { return centimetres(gBoxes[e].mDeepest30); });
    row("pyramid: moving at 10 s", [&](u32 e) { return number(gPyramid[e].mMoving10); });
    row("pyramid: moving at 30 s", [&](u32 e) { return number(gPyramid[e].mMoving30); });
    row("pyramid: deepest at 30 s (cm)", [&](u32 e) { return centimetres(gPyramid[e].mDeepest30); });
    row("pyramid: top at 10 s (m, from 19.5)", [&](u32 e) { return metres(gPyramid[e].mTop10); });
    row("pyramid: top at 60 s (m, from 19.5)", [&](u32 e) { return metres(gPyramid[e].mTop60); });
    row("column: top at 60 s (m, from 9.5)", [&](u32 e) { return metres(gPyramid[e].mColumnTop60); });
    row("stack, no sleep: top moves in 10 s (mm)",
        [&](u32 e) {
            return gPyramid[e].mStackShift < 0.f ? std::string("-")
                                                 : metres(gPyramid[e].mStackShift * 1000.f);
        });
    row("rays: of 20,000 off the exact by 1 cm",
        [&](u32 e) { return number(static_cast<s32>(gRays[e].mRayMismatches)); });
    row("rays: worst error of the others (cm)", [&](u32 e) { return centimetres(gRays[e].mRayWorstError); });
    row("rays alone: off the exact by 1 cm",
        [&](u32 e) { return number(static_cast<s32>(gRayQueries[e].mRayMismatches)); });
    row("rays alone: worst error (cm)", [&](u32 e) { return centimetres(gRayQueries[e].mRayWorstError); });
    std::printf("  %-34s %8s\n", "scene's rays: off the exact by 1 cm",
                number(static_cast<s32>(gRayQueries[cOursScene].mRayMismatches)).c_str());
    std::printf("  %-34s %8s\n", "scene's rays: worst error (cm)",
                centimetres(gRayQueries[cOursScene].mRayWorstError).c_str());
}

void fPrintLoad(const char* when)
{
    f64 load[3] = {0.0, 0.0, 0.0};
    if (getloadavg(load, 3) == 3)
    {
        std::printf("load average %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
    }
}
} // namespace

int main(int argc, char** argv)
{
    tEntityQueryFilter::fSetRaySets(tShapeEntity::fShapeSpatialSetIndex(), -1, -1);
    fPrintLoad("at the start");
    const int result = GavBench::fRunWithRatios(
        argc, argv, "physics world against Bullet, time per step",
        {{"pile of 1,000 boxes, first 2 s", "fPile/0/60/iterations:1/manual_time",
          "fPile/1/60/iterations:1/manual_time"},
         {"pile of 1,000 boxes, first 10 s", "fPile/0/300/iterations:1/manual_time",
          "fPile/1/300/iterations:1/manual_time"},
         {"240 boxes poured from a point", "fPoured/0/iterations:1/manual_time",
          "fPoured/1/iterations:1/manual_time"},
         {"1,000 boxes 3 m apart, 30 s", "fBoxes/0/iterations:1/manual_time",
          "fBoxes/1/iterations:1/manual_time"},
         {"20-row pyramid and a column", "fPyramid/0/iterations:1/manual_time",
          "fPyramid/1/iterations:1/manual_time"},
         {"200 rays a step, 1,000 static boxes", "fRays/0/1/iterations:1/manual_time",
          "fRays/1/1/iterations:1/manual_time"},
         {"the 200 rays alone, the world's query", "fRays/0/0/iterations:1/manual_time",
          "fRays/1/0/iterations:1/manual_time"},
         {"the 200 rays alone, the scene's query", "fRays/2/0/iterations:1/manual_time",
          "fRays/1/0/iterations:1/manual_time"}});
    if (result == 0)
    {
        fMeasureStack();
        fPrintOutcomes();
        fPrintLoad("at the end");
    }
    return result;
}
