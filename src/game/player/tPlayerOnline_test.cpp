/*
 * Checks how the web backend address is picked out of a search result, and that a player's online
 * calls do nothing harmful when no services exist. The first test goes through fAddress, which
 * packs name and text pairs into the services' result form and returns the chosen address as plain
 * text. The second drives a real player's online object directly.
 */
#include "game/player/tPlayerOnline.hpp"
#include "game/player/tPlayer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
namespace
{
struct tEntity
{
    const char* mName;
    // Owns its text, since the tests build some of these strings on the spot and the search entry
    // is given only a pointer to it.
    std::string mObject;
};

std::string fAddress(const std::vector<tEntity>& entities, bool succeeded = true)
{
    std::vector<Online::tSearchEntry> entries;
    // Taken by reference: c_str() must point into the caller's strings, not into a copy that ends
    // with each pass.
    for (const tEntity& entity : entities)
    {
        entries.push_back({"5a5a5a5a-1111-2222-3333-444444444444", entity.mName, entity.mObject.c_str()});
    }
    Online::tSearchResult result;
    result.mSucceeded = succeeded;
    result.mEntries = entries.data();
    result.mCount = static_cast<Ekr::u32>(entries.size());
    return std::string(tPlayerOnline::fAddressOf(result).fView());
}

// The address is the "appServUrl" text of the first entity named "loadbalancerUrl" that has a
// usable one; anything else the services send leaves it empty (the profile's host is used).
TEST(PlayerOnline, TheWebBackendAddressComesFromTheFirstUsableAddressEntity)
{
    const std::string good = R"({"appServUrl":"https://backend.example"})";
    EXPECT_EQ(fAddress({{"loadbalancerUrl", good}}), "https://backend.example");
    EXPECT_EQ(fAddress({{"loadbalancerUrl", good}}, false), "") << "a failed search";
    // With no entities the count is 0 and data() may be null.
    EXPECT_EQ(fAddress({}), "");
    EXPECT_EQ(fAddress({{"other", good}}), "") << "another entity";
    EXPECT_EQ(fAddress({{nullptr, good}}), "");
    const struct
    {
        const char* mObject;
        const char* mWhy;
    } unusable[] = {
        {"not json", "not JSON"},
        {R"(["appServUrl"])", "not an object"},
        {R"({"appServUrl":7})", "not a text"},
        {R"({"appServUrl":""})", "empty"},
        {R"({"AppServUrl":"https://backend.example"})", "names differ by letter case"},
        {R"({"appServUrl":"https://backend.example")", "cut short"},
    };
    // Each text is tried alone and then ahead of a good one, which shows that a bad entity is
    // passed over and does not end the search.
    for (const auto& entry : unusable)
    {
        EXPECT_EQ(fAddress({{"loadbalancerUrl", entry.mObject}}), "") << entry.mWhy;
        EXPECT_EQ(fAddress({{"loadbalancerUrl", entry.mObject}, {"loadbalancerUrl", good}}),
                  "https://backend.example")
            << entry.mWhy << ": the next entity is taken";
    }
    const std::string longest(tPlayerOnline::cMaxAddressLength, 'a');
    EXPECT_EQ(fAddress({{"loadbalancerUrl", R"({"appServUrl":")" + longest + R"("})"}}), longest);
    // The extra "a" before the closing quote makes the address cMaxAddressLength + 1 long, one
    // past the limit accepted above.
    EXPECT_EQ(fAddress({{"loadbalancerUrl", R"({"appServUrl":")" + longest + R"(a"})"}}), "") << "too long";
}

// Without the online layer running a player binds no online objects and its login asks nothing.
TEST(PlayerOnline, NothingIsMadeWhileTheOnlineLayerIsOff)
{
    const tPlayerPtr player(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
    tPlayerOnline& online = player->fOnline();
    EXPECT_EQ(online.fServices(), nullptr);
    // These calls run with fServices() null, so they must get by without it.
    online.fLogin();
    online.fRefreshCaches();
    online.fTick(1000.0f);
    EXPECT_FALSE(online.fIsOnline());
}
} // namespace
} // namespace Gav
