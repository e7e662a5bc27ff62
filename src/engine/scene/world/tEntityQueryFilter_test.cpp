/*
 * Drives the filter directly on hand-made entities with known boxes, tags and ray fractions, so
 * the shared ray sets play no part. The first test goes through fVisit and reads the best hit it
 * leaves behind; the second asks fTestBox alone, where true means rejected.
 */
#include "engine/scene/world/tEntityQueryFilter.hpp"

#include "engine/scene/world/tSpatialTestEntity_test.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
using SceneTest::fBox;
using SceneTest::tTestSpatialEntity;

TEST(EntityQueryFilter, RulesDecideWhichEntitiesMayBeHit)
{
    // An entity with tag 0x2 and enum 7 = 3, hit at 0.5 by a segment along x through its box.
    tRefCounterPtr<tTestSpatialEntity> e(new tTestSpatialEntity(fBox(4, 0, 0, 6, 1, 1)));
    // The segment enters the box at 0.4 (x = 4 of 10), so a best of 0.5 shows that the fraction
    // came from the entity's own ray test and not from its box.
    e->mRayFraction = 0.5f;
    e->fAddGameTags(0x2);
    e->fSetEnumValue(7, 3);
    const Math::tRayf ray(Math::tVec3f(0, 0.5f, 0.5f), Math::tVec3f(10, 0.5f, 0.5f));
    struct tCase
    {
        const char* mName;
        u32 mAccept, mReject, mEnumType;
        s32 mEnumValue;
        bool mHit;
    };
    // Accept mask 0x1 shares no bit with the entity's 0x2, so in those rows the enum value alone
    // decides.
    const tCase cases[] = {
        {"nothing accepted", 0, 0, 0xFFFFFFFFu, 0, false},
        {"accepted tag", 0x2, 0, 0xFFFFFFFFu, 0, true},
        {"reject beats accept", 0x2, 0x2, 0xFFFFFFFFu, 0, false},
        {"enum without tags", 0x1, 0, 7, 3, true},
        {"other enum value", 0x1, 0, 7, 4, false},
        {"reject beats enum", 0, 0x2, 7, 3, false},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // A fresh filter per row: a kept best of 0.5 would refuse the next hit at 0.5.
        tEntityQueryFilter filter(nullptr, c.mAccept, c.mReject, c.mEnumType, c.mEnumValue);
        filter.fVisit(ray, e->fSpatialObject());
        EXPECT_EQ(filter.mBestEntity, c.mHit ? e.fGetRawPtr() : nullptr);
        EXPECT_EQ(filter.mBestT, c.mHit ? 0.5f : 1e10f);
        EXPECT_EQ(filter.mBestNormal, c.mHit ? Math::tVec3f(1, 0, 0) : Math::tVec3f(0, 1, 0));
    }
}

TEST(EntityQueryFilter, IgnoredSubtreeAndBoxTest)
{
    // Equal boxes and equal tags leave ancestry as the only thing that can tell the three apart.
    tRefCounterPtr<tTestSpatialEntity> parent(new tTestSpatialEntity(fBox(4, 0, 0, 6, 1, 1)));
    tRefCounterPtr<tTestSpatialEntity> ignored(new tTestSpatialEntity(fBox(4, 0, 0, 6, 1, 1)));
    tRefCounterPtr<tTestSpatialEntity> grandchild(new tTestSpatialEntity(fBox(4, 0, 0, 6, 1, 1)));
    parent->fAddChild(ignored.fGetRawPtr());
    ignored->fAddChild(grandchild.fGetRawPtr());
    for (tTestSpatialEntity* e : {parent.fGetRawPtr(), ignored.fGetRawPtr(), grandchild.fGetRawPtr()})
    {
        e->fAddGameTags(1);
    }
    const Math::tRayf ray(Math::tVec3f(0, 0.5f, 0.5f), Math::tVec3f(10, 0.5f, 0.5f));
    const tEntityQueryFilter filter(ignored.fGetRawPtr(), 1, 0);
    // Ignoring reaches downwards only, so the parent can still be hit.
    EXPECT_FALSE(filter.fTestBox(ray, parent->fSpatialObject()));
    EXPECT_TRUE(filter.fTestBox(ray, ignored->fSpatialObject()));
    EXPECT_TRUE(filter.fTestBox(ray, grandchild->fSpatialObject()));

    // Axis-parallel segments, one starting inside the box pointing away, one passing beside it.
    const tEntityQueryFilter any(nullptr, 1, 0);
    // Only x changes along this segment, and its start at x = 5 already lies between 4 and 6.
    EXPECT_FALSE(any.fTestBox(Math::tRayf(Math::tVec3f(5, 0.5f, 0.5f), Math::tVec3f(-20, 0.5f, 0.5f)),
                              parent->fSpatialObject()));
    // y stays at 2, above the box's top at 1.
    EXPECT_TRUE(any.fTestBox(Math::tRayf(Math::tVec3f(0, 2, 0.5f), Math::tVec3f(10, 2, 0.5f)),
                             parent->fSpatialObject()));
    // Ending exactly on the near face counts; stopping short does not.
    EXPECT_FALSE(any.fTestBox(Math::tRayf(Math::tVec3f(0, 0.5f, 0.5f), Math::tVec3f(4, 0.5f, 0.5f)),
                              parent->fSpatialObject()));
    EXPECT_TRUE(any.fTestBox(Math::tRayf(Math::tVec3f(0, 0.5f, 0.5f), Math::tVec3f(3.9f, 0.5f, 0.5f)),
                             parent->fSpatialObject()));
}
} // namespace Ekr
