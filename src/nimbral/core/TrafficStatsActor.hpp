#pragma once

// The network half's traffic statistics table as a child actor. It owns the table and runs on the
// network thread.

#include "nimbral/actors/Actor.hpp"
#include "nimbral/net/TrafficStats.hpp"

namespace nimbral
{
// The network half's traffic statistics table as a child actor: its shutdown drops the entries and
// zeroes the totals.
class TrafficStatsActor : public PlainActor
{
public:
    explicit TrafficStatsActor(const MillisecondClock* clock) noexcept : mTable(clock) {}
    TrafficStatsTable& GetTable() noexcept { return mTable; }

protected:
    EResult OnShutdown() noexcept override
    {
        mTable.ResetAll();
        return EResult::Ok;
    }

private:
    TrafficStatsTable mTable;
};
} // namespace nimbral
