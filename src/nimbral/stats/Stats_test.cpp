/*
 * Checks the statistics counters and the statistics file by feeding them known values and
 * comparing the resulting text exactly. Counter tests pass descriptor and sample lists to a
 * writer, then look up each counter and read its columns under a clock the test sets. File tests
 * open a writer on a temporary folder, hand it records built here, close it or let it go out of
 * scope, and then read the file back. Records come from NewObject because the writer takes them
 * over and frees them. Two things outlast a single test: the local time source, which must be put
 * back, and the running row numbers.
 */
#include "nimbral/stats/StatsFileWriter.hpp"

#include "nimbral/log/LogOutput.hpp"

#include "vorn/files/DiskDevice.hpp"
#include "vorn/files/FileManager.hpp"
#include "vorn/testing/LeakChecked.hpp"
#include "support/TempFolder.hpp"

#include <cmath>
#include <sys/stat.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace nimbral
{
namespace
{
using StatsTest = Vorn::Testing::LeakChecked;

// A clock the test moves by hand. The writer keeps a pointer to it, so it is declared before the
// writer and outlives it. Counters made before the test moves it are created at 1000 ms.
class StatsClock : public MillisecondClock
{
public:
    U32 GetElapsedMilliseconds() const noexcept override { return now; }
    U32 now = 1000;
};

// Has the signature SetLocalTimeSource takes, so it can stand in for the real clock: StatsData
// lines then carry 2026-03-04 05:06:17 and can be compared as fixed text.
void StatsFixedLocalTime(Vorn::LocalDateTime& out)
{
    out = {};
    out.year = 2026;
    out.month = 3;
    out.day = 4;
    out.hour = 5;
    out.minute = 6;
    out.second = 17;
}

// A disk-backed file manager and a temporary folder for the test's files.
struct StatsFiles
{
    StatsFiles() { files.RegisterDevice(&disk); }
    // Runs before the members are destroyed, while disk and files both still exist. Tests declare
    // their writer after this object, so its file is closed by then.
    ~StatsFiles() { files.UnregisterDevice(&disk); }
    std::string Path(const std::string& name) const { return folder.fString() + "/" + name; }
    std::string Read(const std::string& name) const
    {
        // Binary mode keeps the "\r\n" row ends as they were written. A file that cannot be opened
        // reads as empty text.
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void Touch(const std::string& name) const
    {
        std::ofstream out(Path(name));
        out << "old";
    }

    TestSupport::tTempFolder folder;
    Vorn::DiskDevice disk;
    Vorn::FileManager files;
};

// Splits at "\r\n" and fails the test when text is left after the last one. For "a\r\nb\r\n" start
// goes 0, 3, 6, and 6 is the size, so two lines come back; empty text gives none.
std::vector<std::string> StatsLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "a row without \\r\\n";
    return lines;
}

TEST_F(StatsTest, CounterListsAndSamples)
{
    CounterDescriptorList list(16);
    for (U32 i = 0; i < 16; ++i)
        ASSERT_TRUE(list.Add(CounterDescriptor(COUNTER_WATER_MARK, "VoiceEngine", "Samples", i)));
    EXPECT_EQ(list.GetCapacity(), 16u);
    ASSERT_TRUE(list.Add(CounterDescriptor(COUNTER_PERF, "VoiceEngine", "Encoded", 0)));
    EXPECT_EQ(list.GetCapacity(), 32u);
    EXPECT_EQ(list.GetCount(), 17u);
    // 17 entries have the indexes 0 to 16, so this is the first one past the end.
    EXPECT_EQ(list.At(17), nullptr);
    // The identifier is the case-kept hash of module.name.instance.
    EXPECT_EQ(list.At(3)->identifier.hash, CounterId::Of("VoiceEngine", "Samples", 3).hash);
    EXPECT_NE(list.At(3)->identifier.hash, CounterId::Of("voiceengine", "Samples", 3).hash);

    CounterDescriptorList copy(list.GetCapacity());
    list.CopyTo(copy);
    ASSERT_EQ(copy.GetCount(), 17u);
    for (U32 i = 0; i < 17; ++i)
    {
        EXPECT_EQ(copy.At(i)->identifier.hash, list.At(i)->identifier.hash);
        // Equal addresses mean the copy shares the text of the name with the original instead of
        // duplicating it.
        EXPECT_EQ(copy.At(i)->name.BufferAddress(), list.At(i)->name.BufferAddress());
    }

    const CounterId id = CounterId::Of("M", "c", 0);
    CounterDataList data(1);
    EXPECT_TRUE(data.Add(CounterDataSingle(id, 5)));
    EXPECT_TRUE(data.Add(CounterDataDual(id, 3, 4)));
    EXPECT_FALSE(data.Add(CounterDataBase(id)));
    ASSERT_EQ(data.GetCount(), 2u);
    // Growth adds 16 places: 1 becomes 17 here. The step from 16 to 32 above would fit doubling as
    // well.
    EXPECT_EQ(data.GetCapacity(), 17u);
    // The temporaries passed to Add are gone by now, so the list must hold its own objects, each
    // with its derived type kept. The check comes first because the cast below relies on it.
    ASSERT_TRUE(IsA<CounterDataDual>(*data.At(1)));
    EXPECT_EQ(static_cast<CounterDataDual*>(data.At(1))->secondValue, 4u);
}

TEST_F(StatsTest, CounterSnapshots)
{
    StatsClock clock;
    StatsFileWriter writer(nullptr, &clock);
    CounterDescriptorList list(4);
    CounterDescriptor water(COUNTER_WATER_MARK, "VoiceEngine", "LocalCapturedSamples", 3);
    CounterDescriptor perf(COUNTER_PERF, "VoiceEngine", "Encoded", 0);
    CounterDescriptor profiling(COUNTER_PROFILING, "VoiceEngine", "Decode", 0);
    CounterDescriptor unknown(5, "VoiceEngine", "Odd", 0);
    for (CounterDescriptor* d : {&water, &perf, &profiling, &unknown})
    {
        d->samplingPeriod = 1;
        list.Add(*d);
    }
    ASSERT_EQ(writer.OnCounterList(list).GetCode(), EResult::Ok);
    // Four descriptors give three counters: the one of kind 5 creates none, and the list as a
    // whole still reports Ok.
    EXPECT_EQ(writer.GetCounterCount(), 3u);

    // Sends each value in a list of its own, so every sample arrives in a separate OnCounterData
    // call at the clock's current time.
    auto feed = [&writer](std::initializer_list<U32> values, const CounterId& id)
    {
        for (U32 value : values)
        {
            CounterDataList samples(1);
            samples.Add(CounterDataSingle(id, value));
            writer.OnCounterData(samples);
        }
    };
    Vorn::LocalDateTime now{};
    StatsFixedLocalTime(now);

    // A water mark: a first snapshot, then 5, 9, 2.
    StatsCounter* mark = writer.FindCounter(water.identifier.hash);
    ASSERT_NE(mark, nullptr);
    feed({100, 1}, water.identifier);
    // Called for its side effect: it ends the snapshot, so the 100 and the 1 must not show up as
    // extremes in the next line.
    mark->WriteStatsDataLine(0, now);
    feed({5, 9, 2}, water.identifier);
    // 12 is the frame number passed in and the first 3 after the name is the instance. Of the
    // samples 5, 9, 2 the highest is 9, and the lowest and the last are both 2.
    EXPECT_STREQ(
        mark->WriteStatsDataLine(12, now).CStr(),
        "StatsData,12,2026-03-04 05:06:17,\"WaterMark\",\"VoiceEngine.LocalCapturedSamples\",3,9,2,2");

    // A performance counter created at 1000 ms: samples at +500 (start 500 - 2 × 1) and +700.
    StatsCounter* timed = writer.FindCounter(perf.identifier.hash);
    clock.now = 1500;
    feed({5}, perf.identifier);
    clock.now = 1700;
    feed({9}, perf.identifier);
    Vorn::String columns;
    timed->WriteColumns(columns);
    // The highest is 9, the lowest 5 and the sum 14. The span runs from the adjusted start 500 - 2
    // = 498 to the last sample at 700, which gives 202.
    EXPECT_STREQ(columns.CStr(), ",9,5,14,202");
    // The returned text is not needed; the call starts the counter afresh, which reading the
    // columns alone is not relied on to do.
    timed->WriteStatsDataLine(0, now);
    // No sample in the next snapshot: the span is 0, not 0 minus the start.
    columns.Release();
    timed->WriteColumns(columns);
    EXPECT_STREQ(columns.CStr(), ",0,0,0,0");

    // A profiling unit sums the first values of dual samples only.
    StatsCounter* unit = writer.FindCounter(profiling.identifier.hash);
    CounterDataList mixed(2);
    mixed.Add(CounterDataSingle(profiling.identifier, 7));
    mixed.Add(CounterDataDual(profiling.identifier, 3, 4));
    writer.OnCounterData(mixed);
    columns.Release();
    unit->WriteColumns(columns);
    // Of the values 7, 3 and 4 just the 3 counts: the 7 came in a single sample and the 4 is a
    // second value.
    EXPECT_STREQ(columns.CStr(), ",3");

    // Period 0 removes a counter; its later samples are skipped.
    CounterDescriptorList off(1);
    // The descriptor is used again because its identifier is what finds the counter to remove. The
    // pointer mark must not be used once the list has been handed over.
    water.samplingPeriod = 0;
    off.Add(water);
    writer.OnCounterList(off);
    EXPECT_EQ(writer.FindCounter(water.identifier.hash), nullptr);
    feed({4}, water.identifier);
    // Still two: the late sample did not bring the removed counter back.
    EXPECT_EQ(writer.GetCounterCount(), 2u);
}

TEST_F(StatsTest, NumberedFileNames)
{
    // The number goes before the extension, and a dot starts an extension only inside the last
    // path part and not as its first character. So ".csv" and "a/.hidden" get the number at the
    // end, and the dot of "logs.old" is ignored. Numbers are padded to four digits but not cut:
    // 12345 keeps all five.
    const struct
    {
        const char* name;
        U32 number;
        const char* expected;
    } cases[] = {
        {"net.csv", 1, "net_0001.csv"},           {"net.csv", 2, "net_0002.csv"},
        {"netstats", 1, "netstats_0001"},         {".csv", 1, ".csv_0001"},
        {"logs.old/net", 1, "logs.old/net_0001"}, {"logs.old/net.csv", 12345, "logs.old/net_12345.csv"},
        {"a/.hidden", 3, "a/.hidden_0003"},
    };
    for (const auto& item : cases)
        EXPECT_STREQ(StatsFileWriter::NumberedName(item.name, item.number).CStr(), item.expected)
            << item.name;

    StatsFiles files;
    StatsFileWriter writer(&files.files);
    files.Touch("net.csv");
    ASSERT_TRUE(writer.SetFileName(files.Path("net.csv").c_str()));
    EXPECT_EQ(std::string(writer.GetOpenedName().CStr()), files.Path("net_0001.csv"));
    // This closes net_0001.csv, which now exists beside net.csv, so the search for a free name
    // goes on to 2.
    ASSERT_TRUE(writer.SetFileName(files.Path("net.csv").c_str()));
    EXPECT_EQ(std::string(writer.GetOpenedName().CStr()), files.Path("net_0002.csv"));

    // The folder is made here because the stream in Touch does not create folders.
    ASSERT_EQ(::mkdir(files.Path("logs.old").c_str(), 0777), 0);
    files.Touch("logs.old/net");
    ASSERT_TRUE(writer.SetFileName(files.Path("logs.old/net").c_str()));
    EXPECT_EQ(std::string(writer.GetOpenedName().CStr()), files.Path("logs.old/net_0001"));

    // Overwrite replaces the file; a folder that does not exist is made.
    writer.SetOverwrite(true);
    ASSERT_TRUE(writer.SetFileName(files.Path("net.csv").c_str()));
    writer.WriteLatencyHeader();
    // Opening another name closes net.csv first, so its header row is complete when it is read
    // below.
    ASSERT_TRUE(writer.SetFileName(files.Path("new/deeper/net.csv").c_str()));
    EXPECT_TRUE(writer.CloseFile());
    EXPECT_FALSE(writer.CloseFile());
    // Comparing the whole content also shows that the "old" put there by Touch is gone.
    EXPECT_EQ(files.Read("net.csv"), "Latency,Frame,Type,Time,LatencyMs,Serialisation,ReplicaRead,"
                                     "ReplicaSerialisation,OneWaySessionTime\r\n");
    EXPECT_EQ(files.Read("new/deeper/net.csv"), "");
}

// Builds a record with one session packet, one stream packet with every nested part filled, and
// one nearly empty packet. The caller owns the result until a Take call, which frees it.
FrameStats* StatsSampleFrame(U32 number, F32 a, F32 b)
{
    auto* frame = NewObject<FrameStats>();
    frame->number = number;
    frame->totalSize = 900;
    frame->valueA = a;
    frame->valueB = b;
    frame->valueC = 3;
    frame->valueD = 4;

    PacketStats session;
    session.number = 1;
    session.kind = PACKET_SESSION;
    session.udpHeader = 28;
    session.udpData = 100;
    session.peer = IpAddress("10.0.0.2", 3074);
    // The expected rows hold no PeerChannel row for this session packet, although its channel has
    // a size.
    session.peerChannel.size = 40;
    frame->packets.PushBack(session);

    PacketStats stream;
    stream.number = 2;
    stream.kind = PACKET_STREAM;
    stream.udpHeader = 28;
    stream.udpData = 200;
    stream.sonvelHeader = 16;
    stream.sonvelData = 180;
    stream.overhead = 4;
    stream.routed = 1;
    stream.peer = IpAddress("10.0.0.3", 3075);
    stream.peerChannel.start = 16;
    stream.peerChannel.size = 48;
    PeerChannelMessageStats message;
    message.start = 20;
    message.size = 30;
    message.names[0].Assign("Chat");
    // Names go into the row as they are: the unset middle name leaves an empty field, and this
    // comma is not quoted, so the row ends in "Chat,,x,y".
    message.names[2].Assign("x,y");
    stream.peerChannel.messages.PushBack(message);
    stream.objectStream.start = 64;
    stream.objectStream.size = 100;
    ObjectStats object;
    // Printed as "0AFF": two upper-case hexadecimal digits a byte, with the leading zero kept.
    const U8 id[] = {0x0A, 0xFF};
    object.identifier.PushBack(id[0]);
    object.identifier.PushBack(id[1]);
    object.name.Assign("Tower");
    object.start = 70;
    object.size = 50;
    MementoStats memento;
    memento.start = 75;
    memento.size = 20;
    memento.names[0].Assign("Motion");
    memento.names[1].Assign("Full");
    // Appears in the Memento row of a detailed record and is left out of the MementoInterval row.
    memento.text.Assign("t");
    object.mementos.PushBack(memento);
    object.messageStream.start = 100;
    object.messageStream.size = 10;
    ObjectMessageStats objectMessage;
    objectMessage.start = 101;
    objectMessage.size = 9;
    objectMessage.names[0].Assign("Fire");
    objectMessage.names[1].Assign("Now");
    object.messageStream.messages.PushBack(objectMessage);
    stream.objectStream.objects.PushBack(object);
    // Start plus size passes 32 bits on purpose: 4294967280 + 32 wraps to 16, the end the
    // VoiceChat row shows. Interval records write no such row.
    stream.voiceStart = 0xFFFFFFF0;
    stream.voiceSize = 0x20;
    frame->packets.PushBack(stream);

    // Objects listed, but no object stream written: no Object rows.
    PacketStats empty;
    empty.number = 3;
    empty.peer = IpAddress("10.0.0.4", 1);
    empty.objectStream.objects.PushBack(object);
    frame->packets.PushBack(empty);
    return frame;
}

class StatsCountingListener : public StatsListener
{
public:
    void OnDetailedStatistic(const FrameStats& record) noexcept override
    {
        // Reads the record, which must therefore still be alive when listeners get it; a record
        // numbered 0 is not counted.
        detailed += record.number ? 1 : 0;
    }
    void OnIntervalStatistic(const FrameStats&) noexcept override { ++interval; }
    U32 detailed = 0;
    U32 interval = 0;
};

// The only test of this program that writes rows with running numbers: the first of each carries 1.
// The numbers are the process's and never reset: a repeated run (--gtest_repeat) finds them past
// the one row of each kind that every earlier run of this test wrote.
TEST_F(StatsTest, RowsOfRecordsAndLatency)
{
    static U32 runs = 0;
    // The same number is expected in detailed and interval rows, because each row kind, such as
    // Object and ObjectInterval, counts on its own.
    const std::string n = std::to_string(++runs);
    StatsFiles files;
    StatsFileWriter writer(&files.files);
    ASSERT_TRUE(writer.SetFileName(files.Path("rows.csv").c_str()));
    StatsCountingListener listener;
    writer.AddListener(&listener);

    writer.TakeDetailedStatistic(StatsSampleFrame(7, 2.5f, 3.0f), 123456);
    FrameStats* interval = StatsSampleFrame(0, std::nanf(""), 0.125f);
    // The record belongs to the writer from here on, so the pointer must not be used again.
    writer.TakeIntervalStatistic(interval, 99);

    LatencySample latency;
    // A kind without a name is written as "<...>"; the 'M' below gives "memento".
    latency.kind = 88;
    // The row holds time0 itself and then differences: 1005 - 1000 = 5, 1004 - 1005 = -1, which as
    // an unsigned value prints 4294967295, and 1010 - 1004 = 6. The one-way time stays signed and
    // prints -3.
    latency.time0 = 1000;
    latency.latencyMs = 12;
    latency.time1 = 1005;
    latency.time2 = 1004;
    latency.time3 = 1010;
    latency.oneWaySessionTime = -3;
    latency.further = 8;
    latency.peer = IpAddress("192.168.1.9", 4000);
    // The row carries frame 7 from the detailed record; the interval record numbered 0 came later
    // and did not replace it.
    writer.WriteLatency(latency);
    latency.kind = 'M';
    writer.WriteLatency(latency);
    writer.CloseFile();
    EXPECT_EQ(listener.detailed, 1u);
    EXPECT_EQ(listener.interval, 1u);

    // Rows follow the nesting, each part directly after its parent. Frame rows print valueB,
    // valueA, valueD, valueC in that order. The last column of a packet adds UDP header and data,
    // 28 + 200 = 228, and stream and object rows end in start plus size, such as 16 + 48 = 64 or
    // 70 + 50 = 120.
    const std::vector<std::string> expected = {
        "Frame,7,123456,900,3.0,2.5,4,3",
        "Packet,1,7,Session,10.0.0.2:3074,28,100,0,0,0,0,1,128",
        "Packet,2,7,Stream,10.0.0.3:3075,28,200,16,180,4,1,1,228",
        "PeerChannel,2,16,48,64",
        "PeerChannelMessage," + n + ",2,20,30,50,Chat,,x,y",
        "ObjectStream,2,64,100,164",
        "Object," + n + ",2,0AFF,Tower,70,50,120",
        "Memento," + n + "," + n + ",2,0AFF,75,20,95,Motion,Full,t",
        "ObjectMessageStream," + n + ",2,0AFF,100,10,110",
        "ObjectMessage," + n + "," + n + ",2,0AFF,101,9,110,Fire,Now",
        "VoiceChat,2,4294967280,32,16",
        "Packet,3,7,Stream,10.0.0.4:1,0,0,0,0,0,0,1,0",
        "FrameInterval,0,99,900,0.125,nan,4,3",
        "PacketInterval,1,0,Session,10.0.0.2:3074,28,100,0,0,0,0,1,128",
        "PacketInterval,2,0,Stream,10.0.0.3:3075,28,200,16,180,4,1,1,228",
        "PeerChannelInterval,2,16,48,64",
        "PeerChannelMessageInterval," + n + ",2,20,30,50,Chat,,x,y",
        "ObjectStreamInterval,2,64,100,164",
        "ObjectInterval," + n + ",2,0AFF,Tower,70,50,120",
        "MementoInterval," + n + "," + n + ",2,0AFF,75,20,95,Motion,Full",
        "ObjectMessageStreamInterval," + n + ",2,0AFF,100,10,110",
        "ObjectMessageInterval," + n + "," + n + ",2,0AFF,101,9,110,Fire,Now",
        "PacketInterval,3,0,Stream,10.0.0.4:1,0,0,0,0,0,0,1,0",
        "Latency,7,<...>,1000,12,5,4294967295,6,-3,8,192.168.1.9,4000",
        "Latency,7,memento,1000,12,5,4294967295,6,-3,8,192.168.1.9,4000",
    };
    EXPECT_EQ(StatsLines(files.Read("rows.csv")), expected);
}

TEST_F(StatsTest, CounterLinesEveryTenSeconds)
{
    // The source is shared by the whole process, so it is set back to null below, after the writer
    // has gone.
    SetLocalTimeSource(&StatsFixedLocalTime);
    StatsFiles files;
    {
        // Lives in an inner scope so that its destructor has closed the file before the lines are
        // read.
        StatsFileWriter writer(&files.files);
        ASSERT_TRUE(writer.SetFileName(files.Path("counters.csv").c_str()));
        CounterDescriptorList list(1);
        CounterDescriptor descriptor(COUNTER_PROFILING, "VoiceEngine", "Decode", 1);
        descriptor.samplingPeriod = 1;
        list.Add(descriptor);
        writer.OnCounterList(list);
        writer.StartSnapshots(0);
        // The first update 25000 ms after start-up catches up one step per update.
        for (U32 now : {25000u, 25016u, 25032u, 29999u, 30000u, 30016u})
            writer.UpdateCounters(now);
    }
    SetLocalTimeSource(nullptr);
    const std::string line = "StatsData,0,2026-03-04 05:06:17,\"ProfilingUnit\",\"VoiceEngine.Decode\",1,0";
    // From 0, the update at 25000 moves the step to 10000 and the one at 25016 to 20000. 25032 and
    // 29999 are then too early, by 4968 ms and 1 ms; 30000 is exactly due and writes the third
    // line, and 30016 writes none.
    EXPECT_EQ(StatsLines(files.Read("counters.csv")), std::vector<std::string>(3, line));

    // Without a file the steps pass and nothing is written or reset.
    StatsFileWriter silent(&files.files);
    silent.UpdateCounters(10000);
    EXPECT_FALSE(silent.IsOpen());
}

// Runs the same load with and without a file, because records must be freed and reach the listener
// in both cases. The listener is declared outside the loop and outlives both writers.
TEST_F(StatsTest, ManyRecordsLeaveNothingAlive)
{
    StatsFiles files;
    StatsCountingListener listener;
    for (bool withFile : {true, false})
    {
        StatsFileWriter writer(&files.files);
        if (withFile)
        {
            ASSERT_TRUE(writer.SetFileName(files.Path("many.csv").c_str()));
        }
        writer.AddListener(&listener);
        for (U32 frame = 1; frame <= 1000; ++frame)
        {
            FrameStats* record = NewObject<FrameStats>();
            record->number = frame;
            PacketStats packet;
            packet.number = frame;
            record->packets.PushBack(packet);
            writer.TakeDetailedStatistic(record, frame);
            writer.TakeIntervalStatistic(NewObject<FrameStats>(), frame);
        }
        writer.RemoveListener(&listener);
        // With no listener left the record is still written, when a file is open, and freed.
        writer.TakeDetailedStatistic(NewObject<FrameStats>(), 0);
    }
    // 1000 frames in each of the two passes.
    EXPECT_EQ(listener.detailed, 2000u);
    EXPECT_EQ(listener.interval, 2000u);
    const std::vector<std::string> lines = StatsLines(files.Read("many.csv"));
    // Per frame a Frame, a Packet and a FrameInterval row, then the last Frame row.
    ASSERT_EQ(lines.size(), 3001u);
    EXPECT_EQ(lines[1], "Packet,1,1,Stream,0.0.0.0:0,0,0,0,0,0,0,1,0");
    // Each frame takes three rows, so frame 1000 starts at index 3 × 999 = 2997.
    EXPECT_EQ(lines[2997], "Frame,1000,1000,0,0.0,0.0,0,0");
}
} // namespace
} // namespace nimbral
