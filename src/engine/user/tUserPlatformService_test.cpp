#include "engine/user/tUserPlatformService.hpp"

#include "platform/userservice/UserService.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
class UserPlatformService : public ::testing::Test
{
protected:
    void SetUp() override { tUserPlatformService::fShutdown(); }
    void TearDown() override
    {
        Platform::UserService::Test::fFailOpens(0);
        tUserPlatformService::fShutdown();
    }
};

TEST_F(UserPlatformService, MadeOnceWithTheHandleOfItsValue)
{
    EXPECT_EQ(tUserPlatformService::fInstance(), nullptr);
    ASSERT_TRUE(tUserPlatformService::fCreate(1));
    tUserPlatformService* const service = tUserPlatformService::fInstance();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->fHandle(), 1u);
    EXPECT_EQ(service->fDirty(), 0u);
    EXPECT_EQ(service->fTime(), 0.0f);
    ASSERT_EQ(service->fSlotCount(), 4u);
    for (u32 i = 0; i < service->fSlotCount(); ++i)
    {
        EXPECT_EQ(service->fSlot(i).mActive, 0u) << i;
        EXPECT_EQ(service->fSlot(i).mMask, 0u) << i;
        EXPECT_EQ(service->fSlot(i).mPending, 0u) << i;
    }

    // Made again: the same object, whatever the value.
    EXPECT_TRUE(tUserPlatformService::fCreate(7));
    EXPECT_EQ(tUserPlatformService::fInstance(), service);
    EXPECT_EQ(service->fHandle(), 1u);
}

TEST_F(UserPlatformService, ARefusedOpenMakesNothing)
{
    Platform::UserService::Test::fFailOpens(1);
    EXPECT_FALSE(tUserPlatformService::fCreate(1));
    EXPECT_EQ(tUserPlatformService::fInstance(), nullptr);
    EXPECT_TRUE(tUserPlatformService::fCreate(1)) << "the next open succeeds";
    EXPECT_NE(tUserPlatformService::fInstance(), nullptr);
}

// The layer without a back end finds no data: settings read empty, stored data not at all.
TEST(UserServiceLayer, FindsNoData)
{
    using namespace Platform::UserService;
    std::uint32_t handle = 0;
    ASSERT_TRUE(fOpen(9, handle));
    EXPECT_EQ(handle, 9u);
    fClose(handle);
    EXPECT_EQ(handle, 0u);

    // Only the readable kind reads, as an empty setting.
    const std::uint8_t stale = 3;
    tSettingRecord setting{5, 6, &stale, 1};
    EXPECT_TRUE(fReadUserSetting(0, 2, setting));
    EXPECT_EQ(setting.mType, 0u);
    EXPECT_EQ(setting.mValue, 0u);
    EXPECT_EQ(setting.mData, nullptr);
    EXPECT_EQ(setting.mDataSize, 0u);
    setting = tSettingRecord{5, 6, &stale, 1};
    for (std::uint32_t kind : {0u, 1u, 3u})
    {
        EXPECT_FALSE(fReadUserSetting(0, kind, setting)) << kind;
        EXPECT_EQ(setting.mValue, 6u) << kind;
    }

    tStoredDataRecord stored{7, &stale, 1};
    EXPECT_EQ(fReadStoredData(1, nullptr, 0, stored), 0u);
    EXPECT_EQ(stored.mKind, 7u) << "nothing read";
    EXPECT_EQ(fQueryStoredData(1, nullptr), 0u);
}
} // namespace
} // namespace Ekr
