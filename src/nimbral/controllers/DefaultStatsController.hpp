#pragma once

// Collects the library's network statistics while started and writes them to the statistics file.
// It owns its file writer and counters; listeners stay theirs. Main thread only.

#include "nimbral/controllers/ActorHandler.hpp"
#include "nimbral/stats/StatsFileWriter.hpp"

namespace nimbral
{
// Collects the library's network statistics while started: it is the engine's statistics handler
// and the voice engine's counter destination, writes what arrives into the statistics file when
// file output is on, keeps the counters and hands every record to its listeners.
class DefaultStatsController : public ActorHandler
{
public:
    // Counter reports of the voice engine ask for this tag.
    static constexpr U32 COUNTERS_TAG = 56;

    // Files open through the manager given, else on disk; performance counters read the clock given.
    explicit DefaultStatsController(Vorn::FileManager* files = nullptr,
                                    const MillisecondClock* counterClock = nullptr) noexcept;

    // The file start-up opens, and whether an existing one is replaced instead of numbering a new one.
    void EnableFileOutput(const char* name, bool overwrite) noexcept;
    bool IsFileOutput() const noexcept { return mFileOutput; }
    // Opens the named file now (closing one already open); false when it cannot be opened.
    bool SetFileName(const char* name) noexcept;
    void CloseFile() noexcept;

    void SetStatsInterval(U32 interval) noexcept;
    void DisableIntervalStats() noexcept { SetStatsInterval(0); }
    static void EnableDetailedStats(bool enable) noexcept;
    static void SetStatsFilter(U32 filter) noexcept;

    void AddListener(StatsListener* listener) noexcept { mWriter.AddListener(listener); }
    void RemoveListener(StatsListener* listener) noexcept { mWriter.RemoveListener(listener); }

    EResult OnEvent(Event& event) noexcept override;
    EResult OnSyncEvent(const CallRecord&, void*) noexcept override { return EResult::NotImplemented; }

    const StatsFileWriter& GetWriter() const noexcept { return mWriter; }
    bool IsRegistered() const noexcept { return mRegistered; }

protected:
    EResult OnInit(void* argument) noexcept override;
    EResult OnTeardown() noexcept override;
    EResult OnStartup(IProductParamStartup* parameters) noexcept override;
    EResult OnShutdown() noexcept override;
    EResult OnUpdate() noexcept override;

private:
    void WriteCounterLines() noexcept;

    bool mFileOutput = false;
    bool mOverwrite = false;
    Vorn::String mFileName;
    StatsFileWriter mWriter;
    bool mRegistered = false;
};
} // namespace nimbral
