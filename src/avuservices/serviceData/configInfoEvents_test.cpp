#include "avuservices/serviceData/configInfoEvents.hpp"

#include "avuservices/json/jsonReader.hpp"
#include "avuservices/testSupport/libraryScope.hpp"
#include "avuservices/testSupport/textMutation.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace avuservices
{
namespace
{

using testing::LibraryScope;
using testing::text;

TEST(ConfigInfoEventsReading, PeriodsTagsAndRefusals)
{
    LibraryScope library;
    struct Case
    {
        std::string answer;
        bool read;
        uint32_t period;
        std::vector<std::string> tags;
        std::string logged;
    };
    const uint32_t manual = ConfigInfoEvents::kManualPeriod;
    const Case cases[] = {
        {R"({"config":{"sendPeriodSeconds":30,"tags":["game.start","player.start"]}})",
         true,
         30,
         {"game.start", "player.start"},
         ""},
        {R"({"config":{"sendPeriodSeconds":0.5,"tags":[]}})",
         true,
         1,
         {},
         "ConfigInfoEvents: 'sendPeriodSeconds' value (0) is below the minimum supported period (1). "
         "'sendPeriodSeconds' for this queue will be configured to 1"},
        {R"({"config":{"sendPeriodSeconds":-1,"tags":[]}})", true, manual, {}, ""},
        {R"({"config":{"sendPeriodSeconds":-5,"tags":[]}})", true, manual, {}, "value (-5) is negative"},
        // Case twins and duplicates are kept once, in the spelling read first.
        {R"({"config":{"tags":["Game.Start","game.start","a","a"],"sendPeriodSeconds":2,"other":1}})",
         true,
         2,
         {"a", "Game.Start"},
         ""},
        {R"({"config":{"sendPeriodSeconds":5,"tags":["a",3,"b"]}})",
         false,
         manual,
         {"a"},
         "ConfigInfoEvents: List of tags should only contain strings"},
        {R"({"config":{"sendPeriodSeconds":"5","tags":{}}})",
         false,
         manual,
         {},
         "ConfigInfoEvents: Could not find the following JSON member(s): sendPeriodSeconds, tags,  from: "},
        {R"({"config":{"tags":[]}})",
         false,
         manual,
         {},
         R"(ConfigInfoEvents: Could not find the following JSON member(s): sendPeriodSeconds,  from: {"config":{"tags":[]}})"},
        {R"({"settings":{}})",
         false,
         manual,
         {},
         R"(ConfigInfoEvents: Could not find the following JSON member(s): config from: {"settings":{}})"},
        {"[]", false, manual, {}, "Cannot retrieve events config, json is incorrect."},
        {"{\"config\":", false, manual, {}, "Cannot retrieve events config, json is incorrect."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer);
        library.lines().clear();
        ConfigInfoEvents events;
        EXPECT_EQ(events.parseJson(JsonReader(String(c.answer.c_str()))), c.read);
        EXPECT_TRUE(events.isParsed);
        EXPECT_EQ(events.sendPeriodSeconds, c.period);
        std::vector<std::string> tags;
        for (const String& tag : events.tags)
            tags.push_back(text(tag));
        EXPECT_EQ(tags, c.tags);
        if (!c.logged.empty())
            EXPECT_TRUE(library.lines().contains(c.logged));
        else
            EXPECT_TRUE(library.lines().get().empty());
    }
}

// Damaged downloads: a document either reads whole or is refused; a read one never has the
// period 0, which would send without pause.
TEST(ConfigInfoEventsReading, MutatedDocumentsReadWholeOrNotAtAll)
{
    LibraryScope library;
    const std::string valid = R"({"config":{"sendPeriodSeconds":30,"tags":["custom.score","Player.Start"]}})";
    std::mt19937 random(114);
    for (int n = 0; n < 400; ++n)
    {
        const std::string text = testing::mutateText(valid, random, testing::kJsonMutationAlphabet);
        ConfigInfoEvents events;
        const JsonReader reader(String(text.c_str()));
        if (events.parseJson(reader))
            EXPECT_NE(events.sendPeriodSeconds, 0u) << text;
        else
            EXPECT_EQ(events.sendPeriodSeconds, ConfigInfoEvents::kManualPeriod) << text;
    }
}

} // namespace
} // namespace avuservices
