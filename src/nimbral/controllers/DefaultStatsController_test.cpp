/*
 * Runs the statistics controller against a recording engine with a settable clock and reads back
 * the requests it posts and the rows it writes to a temporary folder. The tests cover a whole life
 * from start-up to teardown, the timing of counter rows, counting without a file, and the requests
 * that need no start-up. Events are either delivered through the engine to the controller's
 * reference id or passed to OnEvent directly.
 */
#include "nimbral/controllers/DefaultStatsController.hpp"
#include "nimbral/log/LogOutput.hpp"
#include "nimbral/sonvel/events/LatencyEvent.hpp"
#include "nimbral/sonvel/events/StatsEvents.hpp"
#include "nimbral/sonvel/events/VoiceChatEvents.hpp"
#include "nimbral/stats/CounterEvents.hpp"
#include "nimbral/testing/RecordingEngine.hpp"

#include "vorn/files/DiskDevice.hpp"
#include "vorn/files/FileManager.hpp"
#include "vorn/testing/LeakChecked.hpp"
#include "support/TempFolder.hpp"

#include <fstream>
#include <sstream>

namespace nimbral
{
namespace
{
using StatsControllerTest = Vorn::Testing::LeakChecked;
using Testing::RecordingEngine;

// A temporary folder with a file manager that opens files on disk. The folder is declared first
// and so destroyed last, after the device and the manager that work in it.
struct StatsControllerFiles
{
    StatsControllerFiles() { files.RegisterDevice(&disk); }
    ~StatsControllerFiles() { files.UnregisterDevice(&disk); }
    std::string Path(const std::string& name) const { return folder.fString() + "/" + name; }
    // Splits a file at its \r\n ends, so "a\r\nb\r\n" gives a and b and leaves start at 6, the
    // text's length. Text after the last line end fails the test. A file that cannot be opened
    // reads as no lines.
    std::vector<std::string> Lines(const std::string& name) const
    {
        // Binary mode keeps \r\n as written; text mode could translate it on some platforms.
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream stream;
        stream << in.rdbuf();
        const std::string text = stream.str();
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(text.substr(start, end - start));
        EXPECT_EQ(start, text.size()) << "a row without \\r\\n";
        return lines;
    }
    bool Exists(const std::string& name) const { return std::ifstream(Path(name)).good(); }

    TestSupport::tTempFolder folder;
    Vorn::DiskDevice disk;
    Vorn::FileManager files;
};

// A fixed local time in which each field has a different value, so that swapped fields would show
// in a row.
void StatsControllerLocalTime(Vorn::LocalDateTime& out)
{
    out = {};
    out.year = 2026;
    out.month = 1;
    out.day = 2;
    out.hour = 3;
    out.minute = 4;
    out.second = 5;
}

// Makes a record with one session packet, which gives two rows in the file: one for the frame and
// one for the packet. The event built around the record owns it until a controller takes it.
sonvel::stats::FrameStatistics* StatsControllerRecord(U32 frame)
{
    auto* record = NewObject<sonvel::stats::FrameStatistics>();
    record->number = frame;
    sonvel::stats::PacketStatistics packet;
    packet.number = frame;
    packet.kind = PACKET_SESSION;
    packet.udpData = 10;
    record->packets.PushBack(packet);
    return record;
}

// Keeps the last detailed frame number but counts the interval records, whose number is 0
// throughout these tests.
class StatsControllerListener : public StatsListener
{
public:
    void OnDetailedStatistic(const FrameStats& record) noexcept override { lastDetailed = record.number; }
    void OnIntervalStatistic(const FrameStats&) noexcept override { ++intervals; }
    U32 lastDetailed = 0;
    U32 intervals = 0;
};

// The whole life: start-up requests, records from the engine written and freed, a latency row with
// the last frame number, shut-down requests.
TEST_F(StatsControllerTest, RecordsFromTheEngineBecomeRowsAndAreFreed)
{
    // Declared before the controller, so the file manager outlives the writer that uses it.
    StatsControllerFiles files;
    RecordingEngine engine;
    // The clock stands still at 5000, which is why that time appears in the frame rows checked
    // below.
    engine.now = 5000;
    DefaultStatsController stats(&files.files);
    StatsControllerListener listener;
    stats.AddListener(&listener);
    stats.EnableFileOutput(files.Path("net.csv").c_str(), false);
    ASSERT_EQ(stats.Init(&engine.GetCore(), nullptr, nullptr, nullptr).GetCode(), EResult::Ok);
    ASSERT_NE(stats.GetRefId(), -1);
    ASSERT_EQ(stats.Startup(nullptr).GetCode(), EResult::Ok);
    engine.Pump();
    // After the name, a line shows the reply id, with self for the controller's own, and then the
    // two parts of the cookie; 56 is the counters' tag.
    EXPECT_EQ(engine.Lines(stats.GetRefId()),
              (std::vector<std::string>{"SetStatsHandler self/0/0", "EnableCounters self/56/0"}));
    ASSERT_NE(engine.Request<sonvel::stats::inEvent::SetStatsHandler>(0), nullptr);
    EXPECT_EQ(engine.Request<sonvel::stats::inEvent::SetStatsHandler>(0)->handlerRefId, stats.GetRefId());
    const auto* counters = engine.Request<sonvel::voicechat::inEvent::EnableCounters>(1);
    ASSERT_NE(counters, nullptr);
    EXPECT_EQ(counters->period, 1u);
    EXPECT_EQ(counters->destination, stats.GetRefId());
    EXPECT_TRUE(stats.GetWriter().IsOpen());
    engine.Forget();

    // Each turn writes four rows: Frame and Packet for the detailed record, FrameInterval and
    // Packet for the interval record.
    for (U32 frame = 1; frame <= 1000; ++frame)
    {
        sonvel::stats::outEvent::DetailedStatistic detailed(StatsControllerRecord(frame));
        engine.Deliver(detailed, stats.GetRefId());
        sonvel::stats::outEvent::IntervalStatistic interval(StatsControllerRecord(0));
        engine.Deliver(interval, stats.GetRefId());
    }
    sonvel::QOS::outEvent::LatencyEvent latency;
    // The row spells this kind out as message.
    latency.sample.kind = 'S';
    latency.sample.time0 = 10;
    latency.sample.time1 = 12;
    latency.sample.time2 = 15;
    latency.sample.time3 = 19;
    latency.sample.peer = IpAddress("10.1.2.3", 3074);
    engine.Deliver(latency, stats.GetRefId());
    EXPECT_EQ(listener.lastDetailed, 1000u);
    EXPECT_EQ(listener.intervals, 1000u);

    ASSERT_EQ(stats.Shutdown().GetCode(), EResult::Ok);
    engine.Pump();
    // Shut-down posts a single request. Its reply address is still the controller, though its
    // destination is -1.
    EXPECT_EQ(engine.Lines(stats.GetRefId()), (std::vector<std::string>{"EnableCounters self/56/0"}));
    counters = engine.Request<sonvel::voicechat::inEvent::EnableCounters>(0);
    ASSERT_NE(counters, nullptr);
    EXPECT_EQ(counters->period, 0u);
    EXPECT_EQ(counters->destination, -1);
    EXPECT_FALSE(stats.GetWriter().IsOpen());
    EXPECT_FALSE(stats.IsFileOutput());

    const std::vector<std::string> lines = files.Lines("net.csv");
    // 1000 turns of four rows make 4000, and the latency row is the last one.
    ASSERT_EQ(lines.size(), 4001u);
    EXPECT_EQ(lines[0], "Frame,1,5000,0,0.0,0.0,0,0");
    EXPECT_EQ(lines[1], "Packet,1,1,Session,0.0.0.0:0,0,10,0,0,0,0,1,10");
    EXPECT_EQ(lines[2], "FrameInterval,0,5000,0,0.0,0.0,0,0");
    // The last turn starts at row 999 * 4 = 3996.
    EXPECT_EQ(lines[3996], "Frame,1000,5000,0,0.0,0.0,0,0");
    // The 2, 3 and 4 are the steps between the sample's times: 12 - 10, 15 - 12 and 19 - 15. The
    // frame is 1000 although an interval record numbered 0 came later, so interval records do not
    // change it.
    EXPECT_EQ(lines[4000], "Latency,1000,message,10,0,2,3,4,0,0,10.1.2.3,3074");

    // Records keep coming after shut-down: no file, yet the listeners see them and they are freed.
    sonvel::stats::outEvent::DetailedStatistic late(StatsControllerRecord(1001));
    engine.Deliver(late, stats.GetRefId());
    EXPECT_EQ(listener.lastDetailed, 1001u);
    // A record that no controller takes goes with its event; a copy takes the record along.
    sonvel::stats::outEvent::IntervalStatistic untaken(StatsControllerRecord(0));
    sonvel::stats::outEvent::DetailedStatistic moved(StatsControllerRecord(0));
    Event* copy = moved.Clone();
    // Cloning moves the record instead of sharing it; with two owners it would be freed twice.
    EXPECT_EQ(moved.GetRecord(), nullptr);
    EXPECT_NE(static_cast<sonvel::stats::outEvent::DetailedStatistic*>(copy)->GetRecord(), nullptr);
    Event::Destroy(copy);

    // A new start-up without file output opens nothing.
    ASSERT_EQ(stats.Startup(nullptr).GetCode(), EResult::Ok);
    EXPECT_FALSE(stats.GetWriter().IsOpen());
    // Overwriting is off, so opening net.csv again would have made a numbered file beside it.
    EXPECT_FALSE(files.Exists("net_0001.csv"));
    EXPECT_EQ(stats.Teardown().GetCode(), EResult::Ok);
    EXPECT_EQ(stats.GetRefId(), -1);
    EXPECT_FALSE(stats.IsRegistered());
    // The listener is declared after the controller and destroyed before it, so it is taken off
    // the list first.
    stats.RemoveListener(&listener);
}

// Follows one counter from its announcement through six timed updates to its removal, and compares
// the rows left in the file.
TEST_F(StatsControllerTest, CounterStepsFollowTheEngineClock)
{
    // The rows carry local time, so it is fixed here. The source is global and has to be put back
    // at the end of the test.
    SetLocalTimeSource(&StatsControllerLocalTime);
    StatsControllerFiles files;
    RecordingEngine engine;
    // Start-up takes this as the starting point, so the first rows are due at 1000 + 25000 =
    // 26000.
    engine.now = 1000;
    // Built from the same names and index as the descriptor below, so that samples with this id
    // find its counter.
    const CounterId decode = CounterId::Of("VoiceEngine", "Decode", 0);
    {
        // The inner scope destroys the controller and its writer before the file is read.
        DefaultStatsController stats(&files.files);
        stats.EnableFileOutput(files.Path("counters.csv").c_str(), false);
        stats.Init(&engine.GetCore(), nullptr, nullptr, nullptr);
        stats.Startup(nullptr);

        CounterListEvent list(nullptr, 16);
        for (U32 kind : {U32(COUNTER_PROFILING), 5u})
        {
            CounterDescriptor descriptor(kind, "VoiceEngine", kind == 5 ? "Odd" : "Decode", 0);
            descriptor.samplingPeriod = 1;
            list.Add(descriptor);
        }
        engine.Deliver(list, stats.GetRefId());
        EXPECT_EQ(stats.GetWriter().GetCounterCount(), 1u); // kind 5 makes nothing
        CounterDataEvent data(nullptr, 1);
        data.Add(CounterDataDual(decode, 7, 0));
        engine.Deliver(data, stats.GetRefId());

        // The first update 25000 ms after start-up writes, so does the next; then not before 31000.
        for (U32 now : {26000u, 26016u, 26032u, 30999u, 31000u, 31016u})
        {
            engine.now = now;
            stats.Update();
        }
        // Period 0 removes the counter; its later samples are skipped.
        CounterListEvent off(nullptr, 16);
        // The sampling period is not set here, and its default is the 0 that removes the counter.
        CounterDescriptor descriptor(COUNTER_PROFILING, "VoiceEngine", "Decode", 0);
        off.Add(descriptor);
        engine.Deliver(off, stats.GetRefId());
        EXPECT_EQ(stats.GetWriter().FindCounter(decode.hash), nullptr);
        // The same sample as before, now for a counter that is gone; it must neither bring the
        // counter back nor add a row.
        engine.Deliver(data, stats.GetRefId());
        stats.Teardown();
    }
    SetLocalTimeSource(nullptr);
    const std::string first = "StatsData,0,2026-01-02 03:04:05,\"ProfilingUnit\",\"VoiceEngine.Decode\",0,7";
    const std::string next = "StatsData,0,2026-01-02 03:04:05,\"ProfilingUnit\",\"VoiceEngine.Decode\",0,0";
    // Six updates give three rows, at 26000, 26016 and 31000. The first holds the sample of 7; the
    // later ones hold 0, because writing a row resets the counter.
    EXPECT_EQ(files.Lines("counters.csv"), (std::vector<std::string>{first, next, next}));
}

// The controller gets no file name, so the counters exist only in memory; the events go straight
// to OnEvent.
TEST_F(StatsControllerTest, WithoutAFileCountersCollectButAreNeverReset)
{
    RecordingEngine engine;
    DefaultStatsController stats;
    stats.Init(&engine.GetCore(), nullptr, nullptr, nullptr);
    stats.Startup(nullptr);
    EXPECT_FALSE(stats.GetWriter().IsOpen());
    const CounterId decode = CounterId::Of("VoiceEngine", "Decode", 0);
    CounterListEvent list(nullptr, 16);
    CounterDescriptor descriptor(COUNTER_PROFILING, "VoiceEngine", "Decode", 0);
    descriptor.samplingPeriod = 1;
    list.Add(descriptor);
    EXPECT_EQ(stats.OnEvent(list).GetCode(), EResult::Ok);
    CounterDataEvent data(nullptr, 1);
    data.Add(CounterDataDual(decode, 7, 0));
    stats.OnEvent(data);
    engine.now = 20000;
    stats.Update();
    // The second 7 is added to the first, although an update lies between them.
    stats.OnEvent(data);
    Vorn::String line = stats.GetWriter().FindCounter(decode.hash)->WriteStatsDataLine(0, {});
    // Compares the last three characters of the row, the separator and the sum 7 + 7 = 14.
    EXPECT_EQ(std::string(line.CStr()).substr(line.Length() - 3), ",14");

    // Replies are Ok even when they carry a failure; anything else is not for this controller.
    ResultEvent failed(EResult::Failed, MakeCookie(56, 0));
    EXPECT_EQ(stats.OnEvent(failed).GetCode(), EResult::Ok);
    Event other;
    // A plain event matches none of the types the controller tests for.
    EXPECT_EQ(stats.OnEvent(other).GetCode(), EResult::NotImplemented);
    EXPECT_EQ(stats.OnSyncEvent(CallRecord{}, nullptr).GetCode(), EResult::NotImplemented);
    stats.Teardown();
}

// Startup is left out on purpose: it would add its own two requests to the four compared here.
TEST_F(StatsControllerTest, ClassLevelRequests)
{
    RecordingEngine engine;
    DefaultStatsController stats;
    stats.Init(&engine.GetCore(), nullptr, nullptr, nullptr);
    DefaultStatsController::EnableDetailedStats(true);
    DefaultStatsController::SetStatsFilter(9);
    stats.SetStatsInterval(250);
    stats.DisableIntervalStats();
    engine.Pump();
    // The static requests show -1 as the reply id, the others the controller's own. The second
    // SetInterval comes from DisableIntervalStats, which sends an interval of 0.
    EXPECT_EQ(engine.Lines(stats.GetRefId()),
              (std::vector<std::string>{"EnableDetailedStats -1/0/0", "SetFilter -1/0/0",
                                        "SetInterval self/0/0", "SetInterval self/0/0"}));
    EXPECT_TRUE(engine.Request<sonvel::stats::inEvent::EnableDetailedStats>(0)->enable);
    EXPECT_EQ(engine.Request<sonvel::stats::inEvent::SetFilter>(1)->filter, 9u);
    EXPECT_EQ(engine.Request<sonvel::stats::inEvent::SetInterval>(2)->interval, 250u);
    EXPECT_EQ(engine.Request<sonvel::stats::inEvent::SetInterval>(3)->interval, 0u);
    // The voice engine refuses a counter report without a destination.
    EXPECT_EQ(sonvel::voicechat::inEvent::PostEnableCounters(1, -1, -1, 0).GetCode(), EResult::Failed);
    stats.Teardown();
}
} // namespace
} // namespace nimbral
