#include "vorn/startup/StartUp.hpp"

#include "vorn/system/CoreSystem.hpp"
#include "vorn/testing/LeakChecked.hpp"
#include "vorn/threads/TlsSlotManager.hpp"

namespace Vorn
{
namespace
{
using CoreSystemTest = Testing::LeakChecked;

TEST_F(CoreSystemTest, ServicesAreNullThenLiveThenTornDown)
{
    ASSERT_FALSE(CoreSystem::IsInitialized());
    {
        StartUp first;
        EXPECT_TRUE(CoreSystem::IsLive(CoreSystem::GetRandom()));
        EXPECT_TRUE(CoreSystem::IsLive(CoreSystem::GetTlsSlotManager()));
        EXPECT_TRUE(CoreSystem::IsLive(CoreSystem::GetThreadRegistry()));
        {
            StartUp second;
            EXPECT_EQ(StartUp::GetCount(), 2u);
            EXPECT_FALSE(CoreSystem::Initialize());
        }
        EXPECT_TRUE(CoreSystem::IsInitialized());
        // The registry's two slots are taken from the core's slot manager.
        EXPECT_TRUE(CoreSystem::GetTlsSlotManager()->IsTaken(0));
        EXPECT_TRUE(CoreSystem::GetTlsSlotManager()->IsTaken(1));
    }
    EXPECT_FALSE(CoreSystem::IsInitialized());
    const uintptr_t allBits = ~uintptr_t(0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(CoreSystem::GetRandom()), allBits);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(CoreSystem::GetTlsSlotManager()), allBits);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(CoreSystem::GetThreadRegistry()), allBits);
}
} // namespace
} // namespace Vorn
