#include "vorn/containers/ObjectRegistry.hpp"

#include "vorn/testing/LeakChecked.hpp"

namespace Vorn
{
namespace
{
using ObjectRegistryTest = Testing::LeakChecked;

TEST_F(ObjectRegistryTest, NamesAreUniqueAndParentsNamed)
{
    ObjectRegistry registry;
    int world = 0, tank = 0;
    ObjectRecord* root = registry.Register("World", &world);
    ASSERT_NE(root, nullptr);
    ObjectRecord* child = registry.Register("Tank", &tank, root);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(registry.Register("Tank", &world), nullptr) << "names are unique";
    EXPECT_EQ(registry.Register("", &world), nullptr);
    EXPECT_EQ(registry.Register(nullptr, &world), nullptr);

    EXPECT_EQ(registry.Find("Tank"), child);
    EXPECT_EQ(registry.Find("Tank")->object, &tank);
    EXPECT_EQ(registry.Find("tank"), nullptr);
    EXPECT_STREQ(ParentName(child), "World");
    EXPECT_STREQ(ParentName(root), "ROOT");

    // Many names stay findable whatever order their CRCs sort in.
    char name[8] = "obj000";
    for (int i = 0; i < 200; ++i)
    {
        name[3] = char('0' + i / 100);
        name[4] = char('0' + i / 10 % 10);
        name[5] = char('0' + i % 10);
        ASSERT_NE(registry.Register(name, nullptr, child), nullptr) << name;
    }
    EXPECT_NE(registry.Find("obj137"), nullptr);
    EXPECT_EQ(registry.Count(), 202u);

    EXPECT_FALSE(registry.Unregister(child)) << "still a parent";
    for (int i = 0; i < 200; ++i)
    {
        name[3] = char('0' + i / 100);
        name[4] = char('0' + i / 10 % 10);
        name[5] = char('0' + i % 10);
        ASSERT_TRUE(registry.Unregister(registry.Find(name)));
    }
    EXPECT_TRUE(registry.Unregister(child));
    EXPECT_FALSE(registry.Unregister(child)) << "no longer registered";
    EXPECT_EQ(registry.Find("Tank"), nullptr);
    EXPECT_NE(registry.Register("Tank", &tank), nullptr) << "a freed name can be taken again";
}
} // namespace
} // namespace Vorn
