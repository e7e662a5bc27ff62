#pragma once

// The comma-separated statistics file of a run, the counters whose snapshots go into it, and the
// listener interface every record reaches. The writer owns its file and counters and is used by the
// statistics controller on the main thread; listeners are their owners' and must not keep a record.

#include "nimbral/stats/FrameStats.hpp"
#include "nimbral/stats/StatsCounter.hpp"

#include "vorn/containers/Map.hpp"

namespace Vorn
{
class File;
class FileManager;
} // namespace Vorn

namespace nimbral
{
// Receives every statistics record; it must not keep the record.
class StatsListener
{
public:
    virtual void OnDetailedStatistic(const FrameStats& record) noexcept = 0;
    virtual void OnIntervalStatistic(const FrameStats& record) noexcept = 0;

protected:
    ~StatsListener() = default;
};

// The comma-separated statistics file of a run and the counters whose snapshots go into it. Each
// row is assembled in one line buffer and reaches the file in one write, ended by "\r\n". Without
// an open file rows are skipped; records still reach the listeners and are freed.
class StatsFileWriter
{
public:
    static constexpr U32 SNAPSHOT_STEP_MS = 10000;
    // Write access, created anew, random access.
    static constexpr U32 FILE_MODE = 38;

    // Files open through the manager given, else through a disk-backed one of the library's.
    explicit StatsFileWriter(Vorn::FileManager* files = nullptr,
                             const MillisecondClock* counterClock = nullptr) noexcept;
    ~StatsFileWriter();
    StatsFileWriter(const StatsFileWriter&) = delete;
    StatsFileWriter& operator=(const StatsFileWriter&) = delete;

    // With overwrite set an existing file of the name is replaced, else the first free numbered
    // name is taken ("net.csv" -> "net_0001.csv").
    void SetOverwrite(bool overwrite) noexcept { mOverwrite = overwrite; }
    // Keeps the name and opens the file (closing one already open); false when it cannot be opened.
    bool SetFileName(const char* name) noexcept;
    // Writes what the line buffer holds, closes the file and forgets it; false without a file.
    bool CloseFile() noexcept;
    bool IsOpen() const noexcept { return mFile != nullptr; }
    const Vorn::String& GetFileName() const noexcept { return mFileName; }
    // The name the file was opened under.
    const Vorn::String& GetOpenedName() const noexcept { return mOpenedName; }

    // The first name of the numbered series for a name ("logs.old/net" -> "logs.old/net_0001").
    static Vorn::String NumberedName(const char* name, U32 number) noexcept;

    void AddListener(StatsListener* listener) noexcept;
    void RemoveListener(StatsListener* listener) noexcept;

    // Takes the record over: writes its rows, hands it to the listeners and frees it (a record from
    // the library's allocator).
    void TakeDetailedStatistic(FrameStats* record, U32 systemTime) noexcept;
    void TakeIntervalStatistic(FrameStats* record, U32 systemTime) noexcept;
    // The rows alone. A detailed record's frame number becomes the frame number of later rows.
    void WriteDetailedStatistic(const FrameStats& record, U32 systemTime) noexcept;
    void WriteIntervalStatistic(const FrameStats& record, U32 systemTime) noexcept;
    void WriteLatency(const LatencySample& sample) noexcept;
    U32 GetFrameNumber() const noexcept { return mFrameNumber; }

    // Creates, updates and removes counters as a counter list describes them.
    EResult OnCounterList(const CounterDescriptorList& list) noexcept;
    // Feeds each sample to its counter; samples without one are skipped.
    EResult OnCounterData(const CounterDataList& list) noexcept;
    StatsCounter* FindCounter(U32 hash) const noexcept;
    U32 GetCounterCount() const noexcept { return mCounters.Count(); }
    // Counter snapshots are due every 10000 ms from the given start.
    void StartSnapshots(U32 now) noexcept { mLastSnapshot = now; }
    // One step per call at most: when 10000 ms have passed since the last step, the step moves on by
    // 10000 ms and, with a file open, every counter writes its StatsData line (and starts afresh).
    void UpdateCounters(U32 now) noexcept;

    // Column titles, for callers that want them.
    void WriteFrameAndPacketHeaders() noexcept;
    void WriteBandwidthHeader() noexcept;
    void WriteLatencyHeader() noexcept;
    void WriteNetObjectHeader() noexcept;
    void WriteNetworkTrafficHeader() noexcept;
    void WriteObjectTrafficHeader() noexcept;
    void WritePeerChannelHeader() noexcept;
    void WritePeerTrafficHeader() noexcept;
    void WriteAllHeaders() noexcept;

private:
    struct RowNames;
    void WriteRecord(const FrameStats& record, U32 systemTime, bool interval) noexcept;
    void WritePacket(const PacketStats& packet, U32 frame, const RowNames& names, bool interval) noexcept;
    void WriteObjects(const PacketStats& packet, const RowNames& names, bool interval) noexcept;
    void WriteText(const char* text) noexcept;
    // Hands the line buffer to the file (when open) and empties it.
    void FlushLine() noexcept;
    void ClearCounters() noexcept;

    Vorn::FileManager* mFiles;
    const MillisecondClock* mCounterClock;
    Vorn::File* mFile = nullptr;
    bool mOverwrite = false;
    Vorn::String mFileName;
    Vorn::String mOpenedName;
    Vorn::String mLine;
    Vorn::Map<U32, StatsCounter*> mCounters;
    Vorn::Set<StatsListener*> mListeners;
    U32 mLastSnapshot = 0;
    U32 mFrameNumber = 0;
};
} // namespace nimbral
