/*
 * Builds telemetry events and batches, writes them as JSON, reads that text back and compares the
 * result as text, since two records count as equal when they write the same wire form. The helpers
 * at the top pin the stamp, sequence number and contexts of a record so that the expected text can
 * be spelled out exactly. Records with missing or mistyped members are then read to check what is
 * dropped and which log line appears. Each test opens a LibraryScope before it creates events;
 * where logging matters, the lines are read back from that scope. The last test feeds randomly
 * damaged batches through the same reader and writer.
 */
#include "avuservices/serviceData/eventInfo.hpp"

#include "avuservices/log/stringStream.hpp"
#include "avuservices/serviceData/configInfoEvents.hpp"
#include "avuservices/testSupport/libraryScope.hpp"
#include "avuservices/testSupport/textMutation.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

namespace avuservices
{
namespace
{

using testing::AssertRecorder;
using testing::LibraryScope;
using testing::text;

// 2026-01-02T03:04:05 UTC in seconds since 1970 (calendar.timegm).
const uint64_t kStampNs = 1767323045ull * 1000000000ull;
// The text form of kStampNs; the two must change together. The stamp is a whole number of seconds
// because the wire form writes ".000Z", so a fraction would be lost and the timestamp comparison
// after reading back would fail.
const char kDate[] = "2026-01-02T03:04:05.000Z";

std::string compact(const JsonWriter& writer)
{
    return text(writer.renderContent(0));
}

// Gives an empty pointer when the record is dropped, so callers check the result before they use
// it.
SmartPointer<EventInfoBase> readEvent(const std::string& json)
{
    return EventInfoBase::fromJson(JsonReader(String(json.c_str())));
}

// An event as the queue holds it: stamped, numbered and with one open context.
SmartPointer<EventInfoBase> queued(EventInfoBase* record)
{
    SmartPointer<EventInfoBase> event(record);
    // Replaces the stamp taken from the clock at construction, which would differ on every run.
    // Passing false marks it as a server stamp.
    event->restoreTimestamp(kStampNs, false);
    event->seqId = 7;
    event->contexts = {2};
    return event;
}

// Mirrors queued(): seqId 7 and contexts [2] are the values set there, so a change in one needs
// the other. Member order matters because the comparison is on text. `typeData` is JSON already
// and goes in unquoted; an empty string leaves the member out, as for custom events.
std::string expectedWire(const std::string& type, const std::string& typeData)
{
    std::string wire =
        R"({"type":")" + type + R"(","createdDate":")" + kDate + R"(","seqId":7,"contexts":[2])";
    if (!typeData.empty())
        wire += R"(,"typeData":)" + typeData;
    return wire + "}";
}

// Takes one record per row through write, read, write again and clone. The second text must equal
// the first even where the kind changes on the way, because both kinds write the same name and
// members.
TEST(EventRecords, WireFormReadsBackAsTheKindItNames)
{
    LibraryScope library;
    PopulationInfo population;
    population.subject = "shop";
    population.name = "blue";
    struct Case
    {
        // A factory rather than a finished record, so that the loop creates each event just before
        // queued() takes it. std::function is needed because the player.start row captures the
        // population.
        std::function<EventInfoBase*()> make;
        std::string type;
        std::string typeData;
        // Kept apart from the written name because the kind may change: an achievement unlock has
        // type 0 but reads back as 1, and a game progression has 8 but reads back as 9.
        uint32_t typeReadBack;
    };
    // The achievement id 4000000000 lies above 2147483647, so writing it through a signed 32-bit
    // integer would show up as a wrong number in the text.
    const Case cases[] = {
        // Achievements and game progressions are written under the player's name and come back
        // as the player kinds.
        {[] { return AVU_NEW EventInfoAchievementUnlock(4000000000u); }, "player.achievement",
         R"({"achievementId":4000000000})", 1},
        {[] { return AVU_NEW EventInfoGameStart("m", "b", "g"); }, "game.start",
         R"({"machineId":"m","buildVersion":"b","gameVersion":"g"})", 2},
        {[&] { return AVU_NEW EventInfoPlayerStart(List<PopulationInfo>{population}); }, "player.start",
         R"({"abtesting":{"shop.blue":{}}})", 3},
        {[] { return AVU_NEW EventInfoContextStop("level", "forest", 250, 3); }, "context.stop",
         R"({"contextType":"level","contextName":"forest","contextDuration":250,"contextId":3})", 5},
        {[] { return AVU_NEW EventInfoPlayerStat("kills", 3); }, "player.stat.kills", R"({"value":3})", 6},
        // Subtitles state 2 is written disabled and comes back as 1.
        {[] { return AVU_NEW EventInfoGameLocalization("fr", 2, "de", "fr-FR"); }, "game.localization",
         R"({"gameLanguage":"fr","areSubtitlesEnabled":false,"subtitlesLanguage":"de","platformLocale":"fr-FR"})",
         7},
        {[] { return AVU_NEW EventInfoGameProgression("wave", "12"); }, "player.progression",
         R"({"progressionType":"wave","progressionValue":"12"})", 9},
        {[] {
             return AVU_NEW EventInfoPlayerDlc(List<DlcInfo>{{"a"}, {"b"}});
         },
         "player.dlc", R"({"dlcs":[{"id":"a"},{"id":"b"}]})", 10},
        {[] { return AVU_NEW EventInfoCustom("walletTransaction"); }, "custom.walletTransaction", "", 11},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        const SmartPointer<EventInfoBase> event = queued(c.make());
        const std::string wire = compact(event->toJson());
        EXPECT_EQ(wire, expectedWire(c.type, c.typeData));

        const SmartPointer<EventInfoBase> back = readEvent(wire);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->getType(), c.typeReadBack);
        EXPECT_EQ(back->getTimestamp(), kStampNs);
        EXPECT_EQ(compact(back->toJson()), wire);

        // A clone is a separate record with the same form.
        const SmartPointer<EventInfoBase> copy(event->clone());
        EXPECT_NE(copy.get(), event.get());
        // Compared with the source and not with typeReadBack: a clone keeps the exact kind, so
        // type 0 stays 0 here although reading the text back gives 1.
        EXPECT_EQ(copy->getType(), event->getType());
        EXPECT_EQ(compact(copy->toJson()), wire);
    }
    // The table cannot show this conversion, since states 1 and 2 both write false. Only the
    // member itself tells that a disabled state comes back as 1.
    const SmartPointer<EventInfoBase> subtitles =
        readEvent(expectedWire("game.localization", R"({"gameLanguage":"fr","areSubtitlesEnabled":false,)"
                                                    R"("subtitlesLanguage":"de","platformLocale":"fr-FR"})"));
    ASSERT_TRUE(subtitles);
    EXPECT_EQ(static_cast<EventInfoGameLocalization*>(subtitles.get())->subtitlesValue, 1);
    // Covers all the reads and writes above, which must log nothing. It has to stand before the
    // next read, which logs two warnings on purpose.
    EXPECT_TRUE(library.lines().get().empty());

    // Populations are named subject "." name: other member names are skipped with a Warning.
    const SmartPointer<EventInfoBase> mapped = readEvent(
        expectedWire("player.start", R"({"abtesting":{"a.b.c":{},"plain":{},"x.y":{},"shop.":{}}})"));
    ASSERT_TRUE(mapped);
    const List<PopulationInfo>& populations = static_cast<EventInfoPlayerStart*>(mapped.get())->populations;
    // Two of the four names have exactly one dot: "x.y" and "shop.". "a.b.c" has two and "plain"
    // has none, so they are skipped without dropping the event. The list follows the order of the
    // document, with "x" ahead of "shop".
    ASSERT_EQ(populations.size(), 2u);
    EXPECT_EQ(text(populations.front().subject), "x");
    EXPECT_EQ(text(populations.front().name), "y");
    EXPECT_EQ(text(populations.back().subject), "shop");
    EXPECT_EQ(text(populations.back().name), "");
    EXPECT_EQ(library.lines().countContaining("Unexpected JSON format. Ignoring mapping: "), 2u);
}

TEST(EventRecords, NamesCustomDataAndConfiguredSpelling)
{
    LibraryScope library;
    SmartPointer<EventInfoBase> custom(AVU_NEW EventInfoCustom("walletTransaction"));
    EXPECT_EQ(text(custom->getTypeName()), "walletTransaction");
    EXPECT_EQ(text(custom->getEventName()), "custom.walletTransaction");

    // "custom" alone reads as a custom event without a name and is written back as "custom.".
    const SmartPointer<EventInfoBase> bare =
        readEvent(R"({"type":"custom","createdDate":"2026-01-02T03:04:05.000Z","seqId":1,"contexts":[]})");
    ASSERT_TRUE(bare);
    EXPECT_EQ(text(bare->getTypeName()), "");
    // rfind with position 0 can match only at the start, which makes this a prefix test. The
    // closing quote and comma in the pattern prove that nothing follows "custom.".
    EXPECT_EQ(compact(bare->toJson()).rfind(R"({"type":"custom.",)", 0), 0u);

    // An unqueued event writes the largest sequence id; "{}" is no custom data.
    SmartPointer<EventInfoBase> stat(AVU_NEW EventInfoPlayerStat("hp", 1));
    stat->restoreTimestamp(kStampNs, false);
    stat->obj = JsonReader(String("{}"));
    EXPECT_EQ(compact(stat->toJson()), std::string(R"({"type":"player.stat.hp","createdDate":")") + kDate +
                                           R"(","seqId":4294967295,"contexts":[],"typeData":{"value":1}})");
    // 4294967295 does not fit a signed 32-bit integer, so this checks that the unnumbered marker
    // survives reading as well as writing.
    const SmartPointer<EventInfoBase> unqueued =
        EventInfoBase::fromJson(JsonReader(stat->toJson().renderContent(0)));
    ASSERT_TRUE(unqueued);
    EXPECT_EQ(unqueued->seqId, 0xFFFFFFFFu);
    stat->obj = JsonReader(String(R"({"k":5})"));
    // The trailing comma in the pattern shows that "obj" is followed by another member, here
    // "typeData".
    EXPECT_NE(compact(stat->toJson()).find(R"("obj":{"k":5},)"), std::string::npos);

    // The configured spelling of a name goes on the wire, with a Warning.
    ConfigInfoEvents configuration;
    // Differs from the stored name "player.start" in letter case only, which is what makes the
    // configured spelling apply.
    configuration.tags.insert("Player.Start");
    SmartPointer<EventInfoBase> start(AVU_NEW EventInfoPlayerStart());
    // Only the beginning is compared, because this event keeps its clock stamp and its date
    // changes from run to run.
    EXPECT_EQ(compact(start->toJson(&configuration)).rfind(R"({"type":"Player.Start",)", 0), 0u);
    EXPECT_TRUE(library.lines().contains("Event Name does not match with server configuration: player.start "
                                         "(client) versus Player.Start (server)"));

    // The event still carries {"k":5} from above, yet the block shows just name, type, timestamp
    // and sequence.
    StringStream form;
    stat->writeText(form);
    EXPECT_EQ(text(form.getString()), std::string("\n>>>> Event [BEGIN] <<<<\nName: player.stat.hp\nType: 6\n"
                                                  "Timestamp: ") +
                                          kDate + "\nSequence:4294967295\n\n>>>> Event [END] <<<<\n");
}

// Each row breaks a record in one way and expects both an empty result and its own log line.
TEST(EventRecords, EventsThatDoNotReadWholeAreDropped)
{
    LibraryScope library;
    AssertRecorder asserts;
    const std::string date = std::string(R"("createdDate":")") + kDate + R"(")";
    struct Case
    {
        std::string json;
        std::string logged;
    };
    // In order: two base members missing and named in one line; a text element among the context
    // ids, which makes the whole "contexts" member count as not found; no "typeData" for a kind
    // that needs it; a contextId given as text instead of a number; "Type" with a capital, as
    // member names are case sensitive; and a name that belongs to no kind.
    const Case cases[] = {
        {R"({"type":"player.stat.hp",)" + date + R"(,"typeData":{"value":1}})",
         R"(EventInfoBase: Could not find the following JSON member(s): seqId, contexts,  from: {"type")"},
        {R"({"type":"custom.a",)" + date + R"(,"seqId":1,"contexts":[1,2,"x"]})",
         "EventInfoBase: Could not find the following JSON member(s): contexts,  from: "},
        {R"({"type":"game.start",)" + date + R"(,"seqId":1,"contexts":[]})",
         "EventInfoBase parseJson: Couldn't find typeData field, despite requested by the type of the "
         "current event"},
        {R"({"type":"context.start",)" + date +
             R"(,"seqId":1,"contexts":[],"typeData":{"contextType":"a","contextId":"1"}})",
         "EventInfoContextStart: Could not find the following JSON member(s): contextName, contextId,  "
         "from: "},
        {R"({"Type":"custom.a",)" + date + R"(,"seqId":1,"contexts":[]})",
         "JSON value does not match an event structure. Parsing not done"},
        {R"({"type":"player.unknown",)" + date + R"(,"seqId":1,"contexts":[]})",
         "The event type specified does not match any valid types: player.unknown"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.json);
        // Without this, a line left by an earlier row could satisfy the check of a later one.
        library.lines().clear();
        EXPECT_FALSE(readEvent(c.json));
        EXPECT_TRUE(library.lines().contains(c.logged));
    }
    // A custom event ignores a "typeData" member with an Info line.
    library.lines().clear();
    EXPECT_TRUE(readEvent(R"({"type":"custom.a",)" + date + R"(,"seqId":1,"contexts":[],"typeData":{}})"));
    EXPECT_TRUE(library.lines().contains("Current type of event does not have typeData information"));
}

TEST(PoppedEventsRecord, TextRoundTripAndOlderForm)
{
    LibraryScope library;
    AssertRecorder asserts;
    PoppedEvents popped;
    popped.gameSessionId = "game";
    popped.playerSessionId = "player";
    popped.areEventsOnline = true;
    popped.events.push_back({queued(AVU_NEW EventInfoCustom("a"))});
    popped.events.push_back({queued(AVU_NEW EventInfoAchievementUnlock(9))});
    const String json = popped.getJson();

    PoppedEvents back;
    EXPECT_TRUE(back.parseJson(JsonReader(json)));
    EXPECT_EQ(text(back.gameSessionId), "game");
    EXPECT_EQ(text(back.playerSessionId), "player");
    EXPECT_TRUE(back.areEventsOnline);
    ASSERT_EQ(back.events.size(), 2u);
    EXPECT_EQ(back.events.back().event->getType(), 1u);
    // The texts match although the achievement went in as type 0 and came back as type 1.
    EXPECT_EQ(text(back.getJson()), text(json));

    // An element naming no kind is left out; the rest of the batch stays.
    PoppedEvents mixed;
    // Written by hand so that a broken element comes before a good one; this shows that reading
    // goes on after the failure.
    const std::string mixedJson =
        R"({"gameSessionId":"g","playerSessionId":"p","areEventsOnline":false,"eventsList":[{"type":"nothing"},)" +
        compact(popped.events.front().getJson()) + "]}";
    // Still true: a dropped element does not make the batch fail, it only shortens the list from
    // two to one.
    EXPECT_TRUE(mixed.parseJson(JsonReader(String(mixedJson.c_str()))));
    EXPECT_EQ(mixed.events.size(), 1u);
    EXPECT_TRUE(
        library.lines().contains(R"(Couldn't build an EventInfo structure from : {"type":"nothing"})"));

    PoppedEvents older;
    EXPECT_TRUE(older.parseJson(JsonReader(String(
        R"({"sessionIdTimestamp":"2026-01-02T03:04:05.000Z","areEventsOnline":false,"eventsList":[]})"))));
    // The single older member becomes the game session id as plain text, without being read as a
    // date; the player session id stays empty and is not counted as missing.
    EXPECT_EQ(text(older.gameSessionId), kDate);
    EXPECT_EQ(text(older.playerSessionId), "");
    EXPECT_TRUE(library.lines().contains(
        "[avuservices::PoppedEvents::parseJson] Using a deprecated poppedEvents format."));

    PoppedEvents missing;
    // "areEventsOnline" is present but holds the number 1, not a boolean, so it is listed as not
    // found next to the absent "playerSessionId".
    EXPECT_FALSE(missing.parseJson(
        JsonReader(String(R"({"gameSessionId":"g","areEventsOnline":1,"eventsList":[]})"))));
    EXPECT_TRUE(library.lines().contains(
        R"(PoppedEvents: Could not find the following JSON member(s): areEventsOnline, playerSessionId from: {)"));
    // The one report comes from the batch that failed as a whole. The left-out element and the
    // older form are logged without being reported.
    EXPECT_EQ(AssertRecorder::count(), 1u);
}

TEST(PoppedEventsRecord, ListTextShowsTenEvents)
{
    LibraryScope library;
    List<EventInfoContainer> events;
    StringStream empty;
    writeEventListText(empty, events);
    // An empty list still writes its frame and size, with no line about further events.
    EXPECT_EQ(text(empty.getString()),
              "\n>>>> List<EventInfoContainer> [BEGIN] <<<<\nSize: 0\n---- Events [BEGIN] ----\n"
              "\n---- Events [END] ----\n\n>>>> List<EventInfoContainer> [END] <<<<\n");
    for (int index = 0; index < 12; ++index)
        events.push_back({queued(AVU_NEW EventInfoCustom("e"))});
    StringStream listed;
    writeEventListText(listed, events);
    const std::string form = text(listed.getString());
    size_t blocks = 0;
    // The pattern includes "Name: e" so that the list's own "[BEGIN]" heading, which is followed
    // by "Size:", is not counted. Searching on from at + 1 keeps the loop from finding the same
    // block again.
    for (size_t at = form.find("[BEGIN] <<<<\nName: e"); at != std::string::npos;
         at = form.find("[BEGIN] <<<<\nName: e", at + 1))
        ++blocks;
    EXPECT_EQ(blocks, 10u);
    EXPECT_NE(form.find("Size: 12\n"), std::string::npos);
    // 12 events less the 10 shown leave 2, and that line comes after the last block, right before
    // the closing mark.
    EXPECT_NE(form.find("<<<<\n2 more events in the list...\n---- Events [END] ----"), std::string::npos);
}

TEST(PoppedEventsRecord, MutatedBatchesAreReadSafely)
{
    LibraryScope library(LogLevel::Error);
    AssertRecorder asserts;
    // The four kinds give the damage different shapes to hit: numbers, a list of objects, a name
    // mapping and a boolean.
    PoppedEvents popped;
    popped.events.push_back({queued(AVU_NEW EventInfoContextStop("a", "b", 1, 2))});
    popped.events.push_back({queued(AVU_NEW EventInfoPlayerDlc(List<DlcInfo>{{"x"}}))});
    popped.events.push_back({queued(AVU_NEW EventInfoPlayerStart())});
    popped.events.push_back({queued(AVU_NEW EventInfoGameLocalization("a", 0, "b", "c"))});
    const std::string seed = text(popped.getJson());
    // The fixed seed makes the generator yield the same sequence on every run, so a failing round
    // can be repeated.
    std::mt19937 random(114);
    for (int round = 0; round < 400; ++round)
    {
        const std::string mutated = testing::mutateText(seed, random, testing::kJsonMutationAlphabet);
        PoppedEvents read;
        // The result is ignored because a damaged batch may read whole or not. What was read stays
        // in the list either way, and the checks below apply to that.
        read.parseJson(JsonReader(String(mutated.c_str())));
        // Whatever was kept writes out again.
        for (const EventInfoContainer& container : read.events)
            EXPECT_TRUE(container.event) << mutated;
        // The text is not compared; the call only has to get through whatever values survived the
        // damage.
        read.getJson();
    }
}

} // namespace
} // namespace avuservices
