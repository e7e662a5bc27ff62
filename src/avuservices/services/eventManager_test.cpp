#include "avuservices/services/eventManager.hpp"

#include "avuservices/core/instancesManager.hpp"
#include "avuservices/serviceData/eventInfo.hpp"
#include "avuservices/testSupport/libraryScope.hpp"

#include <gtest/gtest.h>

namespace avuservices
{
namespace
{

using testing::LibraryScope;
using testing::text;

const char kSession[] = "6f1c2a4e-3b7d-4c9a-8e21-0d5f6a7b8c9d";
const char kOtherSession[] = "11111111-2222-3333-4444-555555555555";

TEST(EventManagerTelemetry, TagFilterFollowsTheFirstConfiguration)
{
    LibraryScope library;
    EventManager& manager = *InstancesManager::getInstance()->getEventManager();
    EventInfoCustom wallet("walletTransaction");
    EventInfoPlayerStat kills("kills", 1);
    EventInfoPlayerStart start;

    EXPECT_EQ(manager.getEventsConfig(), nullptr);
    EXPECT_TRUE(manager.isTagAllowed(kills));
    EXPECT_TRUE(library.lines().contains(
        "EventClient: Online configuration has not been retrieved, all events tags are allowed."));

    ConfigInfoEvents configuration;
    configuration.sendPeriodSeconds = 30;
    configuration.tags.insert("Custom.WalletTransaction");
    EXPECT_TRUE(manager.applyEventsConfig(configuration));
    ConfigInfoEvents later;
    later.sendPeriodSeconds = 5;
    later.tags.insert("player.stat.kills");
    EXPECT_FALSE(manager.applyEventsConfig(later));
    ASSERT_NE(manager.getEventsConfig(), nullptr);
    EXPECT_EQ(manager.getEventsConfig()->sendPeriodSeconds, 30u);

    EXPECT_TRUE(manager.isTagAllowed(wallet));
    EXPECT_TRUE(manager.isTagAllowed(start));
    library.lines().clear();
    EXPECT_FALSE(manager.isTagAllowed(kills));
    EXPECT_TRUE(library.lines().contains("EventClient: Tag is not present in configuration. Therefore this "
                                         "tag is not allowed: player.stat.kills"));
}

TEST(EventManagerTelemetry, TheFirstValidSessionIdIsTheGameSession)
{
    LibraryScope library;
    EventManager& manager = *InstancesManager::getInstance()->getEventManager();
    const std::pair<const char*, const char*> steps[] = {
        {"not-a-guid", "not-a-guid"},
        {"00000000-0000-0000-0000-000000000000", "00000000-0000-0000-0000-000000000000"},
        {kSession, kSession},
        {kOtherSession, kSession},
        {"", kSession},
    };
    for (const auto& [given, kept] : steps)
    {
        manager.setGameSessionId(given);
        EXPECT_EQ(text(manager.getGameSessionId()), kept) << given;
    }
}

} // namespace
} // namespace avuservices
