/*
 * Checks how the filter is edited and how it judges entities. The first test drives the pair list
 * and the active flag through adds and removals, without needing a scene. The second links a
 * parent and a child and runs each filter directly and inherited, so a differing result shows what
 * came from the parent. Must-have pairs are tried last, on a group whose other conditions are
 * loose enough that only those pairs can turn an entity away.
 */
#include "engine/scene/proximity/tProximityPropertyGroup.hpp"

#include "engine/scene/world/tEntity.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
using tProperty = tProximityPropertyGroup::tProperty;

TEST(ProximityPropertyGroup, EditingKeepsOneCopyAndAnyChangeActivates)
{
    tProximityPropertyGroup group;
    EXPECT_FALSE(group.fIsActive());
    EXPECT_FALSE(group.fRemoveProperty(1, 1));
    EXPECT_FALSE(group.fIsActive());
    // Clearing a tag bit activates the group even though the bit was never set, whereas the failed
    // pair removal above left it inactive.
    group.fRemoveTag(0x4);
    EXPECT_TRUE(group.fIsActive());

    group.fAddProperty(1, 10);
    group.fAddProperty(2, 20);
    group.fAddProperty(3, 30);
    group.fAddProperty(2, 20);
    // The second (2, 20) was not stored, so the list is (1, 10), (2, 20), (3, 30). Removing the
    // first pair puts the last one in its slot, so list order is not stable across removals.
    EXPECT_TRUE(group.fRemoveProperty(1, 10));
    ASSERT_EQ(group.fProperties().fCount(), 2u);
    EXPECT_EQ(group.fProperties()[0], (tProperty{3, 30}));
    EXPECT_EQ(group.fProperties()[1], (tProperty{2, 20}));

    // Emptied again it stays active and rejects everything.
    group.fRemoveProperty(2, 20);
    group.fRemoveProperty(3, 30);
    tEntity entity;
    // The group's mask is 0 by now, so even an entity with eight tag bits shares none with it.
    entity.fAddGameTags(0xFF);
    EXPECT_TRUE(group.fIsActive());
    EXPECT_FALSE(group.fPasses(entity, false));
    EXPECT_FALSE(group.fPasses(entity, true));
}

TEST(ProximityPropertyGroup, DirectAndInheritedTests)
{
    // parent: tag 0x1, enum 5 = 2; child: no tags, no values; other: enum 5 = 3.
    tRefCounterPtr<tEntity> parent(new tEntity());
    tRefCounterPtr<tEntity> child(new tEntity());
    tRefCounterPtr<tEntity> other(new tEntity());
    parent->fAddChild(child.fGetRawPtr());
    parent->fAddGameTags(0x1);
    parent->fSetEnumValue(5, 2);
    other->fSetEnumValue(5, 3);

    tProximityPropertyGroup tag;
    tag.fAddTag(0x1);
    tProximityPropertyGroup anyValue;
    anyValue.fAddProperty(5, -1);
    tProximityPropertyGroup two;
    two.fAddProperty(5, 2);
    tProximityPropertyGroup mustNotHave;
    // No entity here has a value of type 9, so (9, -1) lets each of them through the plain test,
    // even those without tags. A rejection below can then come only from the must-have pair.
    mustNotHave.fAddMustHaveProperty(5, -1);
    mustNotHave.fAddTag(0xFFFFFFFFu);
    mustNotHave.fAddProperty(9, -1);

    struct tCase
    {
        const char* mName;
        const tProximityPropertyGroup* mGroup;
        const tEntity* mEntity;
        bool mDirect, mInherited;
    };
    const tCase cases[] = {
        {"tag on the parent", &tag, child.fGetRawPtr(), false, true},
        {"tag on the entity", &tag, parent.fGetRawPtr(), true, true},
        // Directly, -1 wants an entity without the value; inherited, it takes every entity.
        {"-1 on an entity with a value", &anyValue, other.fGetRawPtr(), false, true},
        {"-1 on an entity without", &anyValue, child.fGetRawPtr(), true, true},
        {"value through the parent", &two, child.fGetRawPtr(), false, true},
        {"other value", &two, other.fGetRawPtr(), false, false},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        EXPECT_EQ(c.mGroup->fPasses(*c.mEntity, false), c.mDirect);
        EXPECT_EQ(c.mGroup->fPasses(*c.mEntity, true), c.mInherited);
    }
    // A must-have (5, -1) turns away every entity with a value of type 5.
    EXPECT_FALSE(mustNotHave.fPassesWithMustHave(*other, false));
    EXPECT_TRUE(mustNotHave.fPassesWithMustHave(*child, false));
    // Inherited, the child takes the value 2 from its parent, so it no longer counts as lacking
    // type 5.
    EXPECT_FALSE(mustNotHave.fPassesWithMustHave(*child, true));
    // The plain test ignores the must-have list.
    EXPECT_TRUE(mustNotHave.fPasses(*other, false));
    // Locals are destroyed in reverse order, the child's pointer before the parent's, so the link
    // is undone while both are still held.
    parent->fRemoveChild(child.fGetRawPtr());
}
} // namespace Ekr
