/*
 * Checks the frames against axes worked out by hand, then checks an entity tree after it has been
 * oriented with them. The query is process-wide state, so the second test installs it for one call
 * and takes it out again, and its first step relies on none being installed yet.
 */
#include "engine/scene/world/SpawnOrientation.hpp"

#include "engine/scene/world/tEntity.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace Ekr
{
namespace
{
::testing::AssertionResult fNear(const Math::tVec3f& value, const Math::tVec3f& expected)
{
    if ((value - expected).fLength() <= 1e-5f)
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << value.x << ", " << value.y << ", " << value.z << ") is not (" << expected.x << ", "
           << expected.y << ", " << expected.z << ")";
}

const f32 s = 1.0f / std::sqrt(2.0f);

TEST(SpawnOrientation, FramesFromTheTwoDirections)
{
    // A along +Z, B between +X and +Z (worked by hand from the cross products).
    const tSpawnFrames frames = fSpawnFrames(Math::tVec3f(0, 0, 2), Math::tVec3f(1, 0, 1));
    // Rows follow the frame index, row 0 being unused, and hold the X, Y and Z axes. For frame 3,
    // Y = (s, 0, s) and +X x Y = (0, -s, 0), which normalises to Z = (0, -1, 0); then X = Y x Z =
    // (s, 0, -s).
    const Math::tVec3f expected[4][3] = {{},
                                         {{s, 0, -s}, {0, 1, 0}, {s, 0, s}},
                                         {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                                         {{s, 0, -s}, {s, 0, s}, {0, -1, 0}}};
    for (u32 i = 1; i < 4; ++i)
    {
        EXPECT_TRUE(fNear(frames.mFrames[i].fXAxis(), expected[i][0])) << i;
        EXPECT_TRUE(fNear(frames.mFrames[i].fYAxis(), expected[i][1])) << i;
        EXPECT_TRUE(fNear(frames.mFrames[i].fZAxis(), expected[i][2])) << i;
    }
    // Zero directions fall back to +Y: frame 2 is then upright.
    const tSpawnFrames none = fSpawnFrames(Math::tVec3f(0, 0, 0), Math::tVec3f(0, 0, 0));
    EXPECT_TRUE(fNear(none.mFrames[2].fYAxis(), Math::tVec3f(0, 1, 0)));
    EXPECT_TRUE(fNear(none.mFrames[2].fZAxis(), Math::tVec3f(0, 0, 1)));
}

// The query is a plain function pointer, so its lambda can capture nothing; the kinds therefore
// sit in a global map keyed by entity address.
std::map<const tEntity*, u32> gKinds;

TEST(SpawnOrientation, EffectSystemsTakeTheFrameTheyAskFor)
{
    const Math::tVec3f at(5, 6, 7);
    tRefCounterPtr<tEntity> root(new tEntity());
    tRefCounterPtr<tEntity> parts[4];
    for (u32 kind = 0; kind < 4; ++kind)
    {
        parts[kind] = new tEntity();
        root->fAddChild(parts[kind].fGetRawPtr());
        parts[kind]->fMoveTo(at);
        // Part 0 asks for 7, a value outside 1 to 3; the root is not in the map and reads 0.
        gKinds[parts[kind].fGetRawPtr()] = kind == 0 ? 7 : kind;
    }
    const Math::tVec3f a(0, 0, 2);
    const Math::tVec3f b(1, 0, 1);
    fOrientSpawned(*root, a, b);
    EXPECT_TRUE(fNear(parts[2]->fGetMatrix().fYAxis(), Math::tVec3f(0, 1, 0)))
        << "nothing turns without a query";

    fSetSurfaceOrientationQuery(
        [](const tEntity& entity)
        {
            const auto found = gKinds.find(&entity);
            return found != gKinds.end() ? found->second : 0u;
        });
    fOrientSpawned(*root, a, b);
    fSetSurfaceOrientationQuery(nullptr);
    const tSpawnFrames frames = fSpawnFrames(a, b);
    EXPECT_TRUE(fNear(parts[1]->fGetMatrix().fZAxis(), frames.mFrames[1].fZAxis()));
    EXPECT_TRUE(fNear(parts[1]->fGetMatrix().fTranslation(), Math::tVec3f(0, 0, 0)))
        << "frame 1 is the whole matrix";
    for (u32 kind : {2u, 3u})
    {
        EXPECT_TRUE(fNear(parts[kind]->fGetMatrix().fYAxis(), frames.mFrames[kind].fYAxis())) << kind;
        EXPECT_TRUE(fNear(parts[kind]->fGetMatrix().fTranslation(), at)) << kind;
    }
    EXPECT_TRUE(fNear(parts[0]->fGetMatrix().fYAxis(), Math::tVec3f(0, 1, 0)))
        << "other values keep their matrix";
    EXPECT_TRUE(fNear(parts[0]->fGetMatrix().fTranslation(), at));
    // The keys are addresses of entities this test lets go of on return, so none may stay behind.
    gKinds.clear();
}
} // namespace
} // namespace Ekr
