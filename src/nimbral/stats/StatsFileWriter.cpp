/*
 * Writes statistics as comma-separated rows to one file and keeps the counters whose snapshots go
 * there too. Every row is built in mLine, ended with a carriage return and line feed, and sent out
 * by FlushLine, which leaves the buffer empty for the next row. Frame records are written from the
 * outside in, from frame to packet to the parts of the packet, and then passed to the listeners
 * before being freed. Counter lists create and remove entries in mCounters, counter data feeds
 * them, and UpdateCounters writes them at fixed steps. Without an open file no rows are written,
 * but listeners and counters still receive their data.
 */
#include "nimbral/stats/StatsFileWriter.hpp"

#include "nimbral/log/LogOutput.hpp"

#include "vorn/base/NumberText.hpp"
#include "vorn/files/File.hpp"
#include "vorn/files/FileManager.hpp"

#include <cstring>

namespace nimbral
{
// The running numbers of the rows that carry one: process-wide, never reset, the first row 1.
namespace
{
// Each field holds the number last given out. Writers increment it before use, and child rows then
// read it unchanged to name their parent.
struct RunningNumbers
{
    U32 message = 0;
    U32 object = 0;
    U32 memento = 0;
    U32 objectMessage = 0;
};
// Detailed and interval rows count separately, so writing one sort leaves no gaps in the numbers
// of the other.
RunningNumbers gDetailedNumbers;
RunningNumbers gIntervalNumbers;

const char* PacketKindText(U32 kind) noexcept
{
    switch (kind)
    {
        case PACKET_STREAM:
            return "Stream";
        case PACKET_SESSION:
            return "Session";
        case PACKET_SYSTEM:
            return "System";
        case PACKET_PLAYER:
            return "Player";
        // An unknown kind gives an empty column, so the columns after it keep their positions.
        default:
            return "";
    }
}

const char* LatencyKindText(U32 kind) noexcept
{
    switch (kind)
    {
        case 'M':
            return "memento";
        case 'P':
            return "packing";
        case 'S':
            return "message";
        default:
            return "<...>";
    }
}

// The row being built: each field after a comma.
class StatsRow
{
public:
    // The name goes straight into the line without a comma, so the line must be empty at this
    // point. The row neither ends nor flushes itself: the caller appends the line end and calls
    // FlushLine.
    StatsRow(Vorn::String& line, const char* name) noexcept : mLine(line) { mLine.Append(name); }
    StatsRow& U(U32 value) noexcept
    {
        mLine.Append(',');
        mLine.AppendInt(value);
        return *this;
    }
    // Kept apart from U so that negative values keep their sign: -5 is written as -5, where U
    // would write 4294967291.
    StatsRow& S(S32 value) noexcept
    {
        mLine.Append(',');
        mLine.AppendInt(value);
        return *this;
    }
    StatsRow& R(F32 value) noexcept
    {
        mLine.Append(',');
        mLine.AppendFloat(value);
        return *this;
    }
    StatsRow& T(const Vorn::String& text) noexcept
    {
        mLine.Append(',');
        mLine.Append(text);
        return *this;
    }
    StatsRow& T(const char* text) noexcept
    {
        mLine.Append(',');
        mLine.Append(text);
        return *this;
    }
    // Start, size and end = start + size (wrapping).
    StatsRow& Span(U32 start, U32 size) noexcept { return U(start).U(size).U(start + size); }

private:
    // A reference to the writer's buffer, so a row must be finished before that buffer is flushed
    // or replaced.
    Vorn::String& mLine;
};

void FreeRecord(FrameStats* record) noexcept
{
    DeleteObject(record);
}
} // namespace

// The row names and running numbers of one sort of record. Passing this table down lets the same
// functions write both detailed and interval rows.
struct StatsFileWriter::RowNames
{
    const char* frame;
    const char* packet;
    const char* peerChannel;
    const char* peerChannelMessage;
    const char* objectStream;
    const char* object;
    const char* memento;
    const char* objectMessageStream;
    const char* objectMessage;
    // A reference, so increments made through the constant tables reach the process-wide numbers.
    RunningNumbers& numbers;
};

// A null file manager selects the default one. A null counter clock is kept as it is and makes
// each performance counter use its own timer.
StatsFileWriter::StatsFileWriter(Vorn::FileManager* files, const MillisecondClock* counterClock) noexcept
    : mFiles(files ? files : GetDefaultFileManager()), mCounterClock(counterClock),
      mCounters(GetAllocator(), true), mListeners(GetAllocator(), true)
{
}

StatsFileWriter::~StatsFileWriter()
{
    // Closing takes no last snapshot: samples gathered since the previous one are dropped with the
    // counters.
    CloseFile();
    ClearCounters();
}

// Inserts an underscore and the number, padded to at least four digits, before the extension:
// "logs/stats.csv" with 1 gives "logs/stats_0001.csv", and 12345 gives "_12345" in full.
Vorn::String StatsFileWriter::NumberedName(const char* name, U32 number) noexcept
{
    // Only the file name is numbered: the last "." after the last folder separator that does not
    // start the file name splits it into base and extension.
    const char* file = name;
    for (const char* c = name; *c; ++c)
        if (*c == '/' || *c == '\\')
            file = c + 1;
    // Searching from the file name on ignores dots in folder names: "a.b/stats" has no extension
    // and becomes "a.b/stats_0001".
    const char* dot = std::strrchr(file, '.');
    // A leading dot belongs to the name, so ".stats" becomes ".stats_0001" and not "_0001.stats".
    if (dot == file)
        dot = nullptr;
    const U32 baseLength = dot ? U32(dot - name) : U32(std::strlen(name));
    Vorn::String text(name, baseLength);
    char digits[16];
    Vorn::UIntToText(number, digits, sizeof(digits), 10);
    text.Append('_');
    for (size_t length = std::strlen(digits); length < 4; ++length)
        text.Append('0');
    text.Append(digits);
    if (dot)
        text.Append(dot);
    return text;
}

// Switches output to a new file and returns whether it opened. The previous file is closed first
// in every case, so a null or empty name simply stops the writing. No headers are written here;
// the caller requests them after a successful call.
bool StatsFileWriter::SetFileName(const char* name) noexcept
{
    CloseFile();
    mFileName.Assign(name ? name : "");
    mOpenedName = mFileName;
    if (mFileName.IsEmpty())
        return false;
    Vorn::Path path(mFileName);
    if (mFiles->Exists(path))
    {
        // An existing file is either deleted or left alone, depending on mOverwrite. If it is
        // left, the numbers from 1 upwards are tried until a name is free: with "stats.csv" and
        // "stats_0001.csv" present, "stats_0002.csv" is opened. mFileName keeps the requested name
        // and mOpenedName the one really used.
        if (mOverwrite)
            mFiles->Delete(path);
        else
        {
            for (U32 n = 1;; ++n)
            {
                mOpenedName = NumberedName(mFileName.CStr(), n);
                if (!mFiles->Exists(Vorn::Path(mOpenedName)))
                    break;
            }
        }
    }
    mFile = mFiles->Open(Vorn::Path(mOpenedName), FILE_MODE);
    return mFile != nullptr;
}

bool StatsFileWriter::CloseFile() noexcept
{
    if (!mFile)
        return false;
    // The flush needs mFile, so it comes before the close. The pointer is cleared even when Close
    // reports failure, so the handle is not used again.
    FlushLine();
    const bool closed = mFiles->Close(mFile);
    mFile = nullptr;
    return closed;
}

void StatsFileWriter::FlushLine() noexcept
{
    if (mFile && !mLine.IsEmpty())
    {
        U32 written = 0;
        mFile->Write(mLine.CStr(), mLine.Length(), &written);
    }
    // Released even when there is no file, so text that could not be written does not turn up in
    // front of a later row.
    mLine.Release();
}

void StatsFileWriter::WriteText(const char* text) noexcept
{
    if (!mFile)
        return;
    // No line end is added, so the text must bring its own.
    mLine.Append(text);
    FlushLine();
}

void StatsFileWriter::AddListener(StatsListener* listener) noexcept
{
    if (listener)
        mListeners.Insert(listener);
}

void StatsFileWriter::RemoveListener(StatsListener* listener) noexcept
{
    mListeners.EraseKey(listener);
}

// Takes over the record and frees it at the end. The file comes first, then the listeners, who get
// a reference that is valid only during their callback. They are called even when no file is open.
void StatsFileWriter::TakeDetailedStatistic(FrameStats* record, U32 systemTime) noexcept
{
    if (!record)
        return;
    WriteDetailedStatistic(*record, systemTime);
    for (StatsListener* listener : mListeners)
        listener->OnDetailedStatistic(*record);
    FreeRecord(record);
}

// Works like the detailed variant, including the release of the record, but leaves mFrameNumber
// alone.
void StatsFileWriter::TakeIntervalStatistic(FrameStats* record, U32 systemTime) noexcept
{
    if (!record)
        return;
    WriteIntervalStatistic(*record, systemTime);
    for (StatsListener* listener : mListeners)
        listener->OnIntervalStatistic(*record);
    FreeRecord(record);
}

void StatsFileWriter::WriteDetailedStatistic(const FrameStats& record, U32 systemTime) noexcept
{
    // Set before the check for an open file, because latency and counter rows written later carry
    // this number. Interval records do not change it.
    mFrameNumber = record.number;
    WriteRecord(record, systemTime, false);
}

void StatsFileWriter::WriteIntervalStatistic(const FrameStats& record, U32 systemTime) noexcept
{
    WriteRecord(record, systemTime, true);
}

// Writes the frame row and then its packets. Merge counts, the interval's duration and the posting
// code's values get no column; listeners can read them from the record.
void StatsFileWriter::WriteRecord(const FrameStats& record, U32 systemTime, bool interval) noexcept
{
    if (!mFile)
        return;
    static const RowNames detailed{"Frame",         "Packet",        "PeerChannel", "PeerChannelMessage",
                                   "ObjectStream",  "Object",        "Memento",     "ObjectMessageStream",
                                   "ObjectMessage", gDetailedNumbers};
    static const RowNames summed{
        "FrameInterval",         "PacketInterval", "PeerChannelInterval", "PeerChannelMessageInterval",
        "ObjectStreamInterval",  "ObjectInterval", "MementoInterval",     "ObjectMessageStreamInterval",
        "ObjectMessageInterval", gIntervalNumbers};
    const RowNames& names = interval ? summed : detailed;
    // The column order differs from the field order: valueB comes before valueA, and valueD before
    // valueC.
    StatsRow(mLine, names.frame)
        .U(record.number)
        .U(systemTime)
        .U(record.totalSize)
        .R(record.valueB)
        .R(record.valueA)
        .U(record.valueD)
        .U(record.valueC);
    mLine.Append("\r\n");
    // Flushed before the packets, which build their rows in the same buffer.
    FlushLine();
    for (const PacketStats& packet : record.packets)
        WritePacket(packet, record.number, names, interval);
}

void StatsFileWriter::WritePacket(const PacketStats& packet, U32 frame, const RowNames& names,
                                  bool interval) noexcept
{
    StatsRow(mLine, names.packet)
        .U(packet.number)
        .U(frame)
        .T(PacketKindText(packet.kind))
        .T(packet.peer.ToString(true))
        .U(packet.udpHeader)
        .U(packet.udpData)
        .U(packet.sonvelHeader)
        .U(packet.sonvelData)
        .U(packet.overhead)
        .U(packet.routed)
        .U(packet.begin)
        .U(packet.udpHeader + packet.udpData);
    mLine.Append("\r\n");
    FlushLine();
    // Only stream packets go on to the channel, object and voice parts; the other kinds end with
    // their packet row.
    if (packet.kind != PACKET_STREAM)
        return;

    const PeerChannelStats& channel = packet.peerChannel;
    // The size decides, not the number of messages: a part of size 0 gets no row, and neither does
    // anything inside it.
    if (channel.size != 0)
    {
        StatsRow(mLine, names.peerChannel).U(packet.number).Span(channel.start, channel.size);
        mLine.Append("\r\n");
        FlushLine();
        for (const PeerChannelMessageStats& message : channel.messages)
        {
            StatsRow(mLine, names.peerChannelMessage)
                .U(++names.numbers.message)
                .U(packet.number)
                .Span(message.start, message.size)
                .T(message.names[0])
                .T(message.names[1])
                .T(message.names[2]);
            mLine.Append("\r\n");
            FlushLine();
        }
    }
    if (packet.objectStream.size != 0)
        WriteObjects(packet, names, interval);
    // Voice rows exist only for detailed records, which is why the name is fixed here and absent
    // from RowNames.
    if (!interval && packet.voiceSize != 0)
    {
        StatsRow(mLine, "VoiceChat").U(packet.number).Span(packet.voiceStart, packet.voiceSize);
        mLine.Append("\r\n");
        FlushLine();
    }
}

// Writes the object stream row and, for each object, its mementos and then its messages. The
// object's number stays unchanged until the next object, so the rows below can repeat it: if
// object 8 has two mementos, they might be numbered 21 and 22 and both carry 8.
void StatsFileWriter::WriteObjects(const PacketStats& packet, const RowNames& names, bool interval) noexcept
{
    const ObjectStreamStats& stream = packet.objectStream;
    StatsRow(mLine, names.objectStream).U(packet.number).Span(stream.start, stream.size);
    mLine.Append("\r\n");
    FlushLine();
    RunningNumbers& numbers = names.numbers;
    for (const ObjectStats& object : stream.objects)
    {
        // Formatted once per object and repeated in the rows of its mementos, message stream and
        // messages.
        const Vorn::String id = FormatHexBytes(object.identifier);
        StatsRow(mLine, names.object)
            .U(++numbers.object)
            .U(packet.number)
            .T(id)
            .T(object.name)
            .Span(object.start, object.size);
        mLine.Append("\r\n");
        FlushLine();
        for (const MementoStats& memento : object.mementos)
        {
            StatsRow row(mLine, names.memento);
            row.U(++numbers.memento)
                .U(numbers.object)
                .U(packet.number)
                .T(id)
                .Span(memento.start, memento.size)
                .T(memento.names[0])
                .T(memento.names[1]);
            // Interval rows leave this column out altogether; it is the last one, so no other
            // column moves.
            if (!interval)
                row.T(memento.text);
            mLine.Append("\r\n");
            FlushLine();
        }
        const ObjectMessageStreamStats& messages = object.messageStream;
        // Skips just this object's message rows; its own row and its mementos are already written.
        if (messages.size == 0)
            continue;
        StatsRow(mLine, names.objectMessageStream)
            .U(numbers.object)
            .U(packet.number)
            .T(id)
            .Span(messages.start, messages.size);
        mLine.Append("\r\n");
        FlushLine();
        for (const ObjectMessageStats& message : messages.messages)
        {
            StatsRow(mLine, names.objectMessage)
                .U(++numbers.objectMessage)
                .U(numbers.object)
                .U(packet.number)
                .T(id)
                .Span(message.start, message.size)
                .T(message.names[0])
                .T(message.names[1]);
            mLine.Append("\r\n");
            FlushLine();
        }
    }
}

// Writes the time stamps as the first one followed by the steps between neighbours: 1000, 1010,
// 1025 and 1031 give 1000 and then 10, 15 and 6. The subtraction is unsigned, so a step across the
// 32-bit wrap still comes out right. The frame number is that of the last detailed record.
void StatsFileWriter::WriteLatency(const LatencySample& sample) noexcept
{
    if (!mFile)
        return;
    StatsRow(mLine, "Latency")
        .U(mFrameNumber)
        .T(LatencyKindText(sample.kind))
        .U(sample.time0)
        .U(sample.latencyMs)
        .U(sample.time1 - sample.time0)
        .U(sample.time2 - sample.time1)
        .U(sample.time3 - sample.time2)
        .S(sample.oneWaySessionTime)
        .U(sample.further)
        .T(sample.peer.ToString(false))
        .U(sample.peer.GetPort());
    mLine.Append("\r\n");
    FlushLine();
}

// Brings the counters in line with a module's list, keyed by the identifier's hash. A period of 0
// removes a counter, a known one only gets the new period and keeps its gathered values, and an
// unknown one is created.
EResult StatsFileWriter::OnCounterList(const CounterDescriptorList& list) noexcept
{
    for (U32 i = 0; i < list.GetCount(); ++i)
    {
        const CounterDescriptor& descriptor = *list.At(i);
        auto found = mCounters.Find(descriptor.identifier.hash);
        if (descriptor.samplingPeriod == 0)
        {
            if (found != mCounters.End())
            {
                // The map holds plain pointers, so the counter is destroyed before its entry goes.
                DestroyStatsCounter(found->second);
                mCounters.Erase(found);
            }
            continue;
        }
        if (found != mCounters.End())
        {
            found->second->SetSamplingPeriod(descriptor.samplingPeriod);
            continue;
        }
        StatsCounter* counter = CreateStatsCounter(descriptor, mCounterClock);
        // Unknown kinds give null and are passed over. If the insertion is refused, the map did
        // not take the new counter, so it is destroyed here.
        if (counter && !mCounters.Insert(descriptor.identifier.hash, counter).second)
            DestroyStatsCounter(counter);
    }
    return EResult::Ok;
}

EResult StatsFileWriter::OnCounterData(const CounterDataList& list) noexcept
{
    for (U32 i = 0; i < list.GetCount(); ++i)
    {
        const CounterDataBase& sample = *list.At(i);
        auto found = mCounters.Find(sample.identifier.hash);
        // Samples of counters that were never listed, or were removed since, are dropped.
        if (found == mCounters.End())
            continue;
        found->second->Sample(sample);
        // Must follow Sample, which uses the flag to start its range. Cleared earlier, the range
        // would start from 0 instead of the first value.
        found->second->ClearFirstSample();
    }
    return EResult::Ok;
}

// The map keeps ownership: the pointer is valid until a list stops the counter or ClearCounters
// runs.
StatsCounter* StatsFileWriter::FindCounter(U32 hash) const noexcept
{
    auto found = mCounters.Find(hash);
    return found != mCounters.End() ? found->second : nullptr;
}

// Writes a StatsData row for every counter once a step has passed, at most one round per call.
void StatsFileWriter::UpdateCounters(U32 now) noexcept
{
    if (now < mLastSnapshot + SNAPSHOT_STEP_MS)
        return;
    // Advances by one step rather than to now, so late calls do not shift the schedule. After
    // three missed steps, the next three calls each take a snapshot. The step is also consumed
    // without a file, which prevents a burst of rows once one is opened.
    mLastSnapshot += SNAPSHOT_STEP_MS;
    if (!mFile)
        return;
    Vorn::LocalDateTime local{};
    // Read once, so all rows of a snapshot carry the same time.
    GetLogLocalTime(local);
    for (auto& item : mCounters)
    {
        // Replaces the buffer, which is empty here because every writer flushes its row. The call
        // also resets the counter, so its values must be written now.
        mLine = item.second->WriteStatsDataLine(mFrameNumber, local);
        mLine.Append("\r\n");
        FlushLine();
    }
}

void StatsFileWriter::ClearCounters() noexcept
{
    for (auto& item : mCounters)
        DestroyStatsCounter(item.second);
    // Drops the pointers just destroyed. Later samples are ignored until a new list creates their
    // counters again.
    mCounters.Clear();
}

// Sends two separate lines. As in the other header functions, the first word is the row name,
// which tells the kinds of row sharing the file apart.
void StatsFileWriter::WriteFrameAndPacketHeaders() noexcept
{
    WriteText("Frame,Id,TotalSize\r\n");
    WriteText("Packet,Id,FrameId,Type,PeerId,UDPHeader,UDPData,SonvelHeader,SonvelData,TotalSize\r\n");
}

void StatsFileWriter::WriteBandwidthHeader() noexcept
{
    WriteText("Bandwidth,Frame,Time,Bitrate,GetNominalBitrate,Compression,LossRatio,PacketSize,Overhead,"
              "StarvingPeers,BitrateDemand,VoiceBitrate\r\n");
}

void StatsFileWriter::WriteLatencyHeader() noexcept
{
    WriteText("Latency,Frame,Type,Time,LatencyMs,Serialisation,ReplicaRead,ReplicaSerialisation,"
              "OneWaySessionTime\r\n");
}

void StatsFileWriter::WriteNetObjectHeader() noexcept
{
    WriteText("NetObject,Frame,Time,Upload,NetConnectionPeerId,NetObjectType,NetObjectRefId,NetProtocolEntry,"
              "NetDataContainerType,EntryType,TotalSerializationSizeInBits,SerializationSizeInBits,\r\n");
}

void StatsFileWriter::WriteNetworkTrafficHeader() noexcept
{
    WriteText("NetworkTraffic,Frame,TimeInterval,PacketsSent,PacketsReceived,BytesSent,BytesReceived\r\n");
}

void StatsFileWriter::WriteObjectTrafficHeader() noexcept
{
    WriteText("ObjectTraffic,Frame,Time,ReceivedKbps,SentKbps,ReceivedPacketsPS,AvgReceivedPacketSize,"
              "SentPacketsPS,AvgSentPacketSize\r\n");
}

void StatsFileWriter::WritePeerChannelHeader() noexcept
{
    WriteText("PeerChannel,Frame,SessionRefId,PeerId,ChannelId,NetProtocolEntryId,DataContainerType,"
              "SerializationInBits\r\n");
}

void StatsFileWriter::WritePeerTrafficHeader() noexcept
{
    WriteText(
        "PeerTraffic,Frame,PeerDescritptor,SecureKey,SystemTime,BytesReceived,BytesSent,PacketsReceived,"
        "PacketsSent,RoutedBytesReceived,RoutedBytesSent,RoutedPacketsReceived,RoutedPacketsSent,"
        "AvgBytesReceived,AvgBytesSent,AvgPacketsRecived,AvgPacketsSent,MaxBytesReceived,MaxBytesSent,"
        "MinBytesReceived,MinBytesSent\r\n");
}

// Writes nothing unless a file is open, so call it after SetFileName succeeds and before the first
// rows if the headers are to lead the file.
void StatsFileWriter::WriteAllHeaders() noexcept
{
    WriteLatencyHeader();
    WriteBandwidthHeader();
    WriteNetObjectHeader();
    WritePeerChannelHeader();
    WritePeerTrafficHeader();
    WriteObjectTrafficHeader();
    WriteNetworkTrafficHeader();
    WriteFrameAndPacketHeaders();
}
} // namespace nimbral
