#pragma once

// A statistics manager for tests: started without a core, it keeps the records it would post to
// its handler.
#include "nimbral/services/StatsManager.hpp"
#include "nimbral/sonvel/events/StatsEvents.hpp"

#include <initializer_list>
#include <vector>

namespace nimbral::Testing
{
class CapturingStats : public sonvel::stats::StatsManager
{
public:
    explicit CapturingStats(const MillisecondClock& clock) : StatsManager(nullptr, &clock)
    {
        Init(nullptr, nullptr, nullptr);
        Startup(nullptr, nullptr);
    }
    ~CapturingStats() override
    {
        for (Event* event : posted)
            Event::Destroy(event);
    }
    // Handler 7, the filter and the interval, applied by an update; false when one was refused.
    bool Configure(U32 filter, bool detailed, U32 interval)
    {
        namespace in = sonvel::stats::inEvent;
        in::SetStatsHandler handler;
        handler.handlerRefId = 7;
        in::EnableDetailedStats enable;
        enable.enable = detailed;
        in::SetInterval length;
        length.interval = interval;
        in::SetFilter mask;
        mask.filter = filter;
        bool accepted = true;
        for (Event* event : std::initializer_list<Event*>{&handler, &enable, &length, &mask})
            accepted = NetInvoke(*event).GetCode() == EResult::Ok && accepted;
        Update(2);
        return accepted;
    }
    const FrameStats& Record(size_t i) const
    {
        return *static_cast<sonvel::stats::outEvent::RecordEvent*>(posted[i])->GetRecord();
    }
    // One frame of one stream packet whose object stream starts at 0 and ends at the position
    // given; the objects it recorded (a test checks first that one frame was posted).
    void OpenObjectStream()
    {
        PostFrameBegin();
        PostPacketBegin(1, 0, 0, 1);
        PostObjectStreamBegin(0);
    }
    void CloseObjectStream(U32 end)
    {
        PostObjectStreamEnd(end);
        PostPacketEnd(end);
        PostFrameEnd(0, 0, 0, 0, 0, 0);
    }
    const Vorn::Vector<ObjectStats>& Objects() const { return Record(0).packets[0].objectStream.objects; }
    std::vector<Event*> posted;
    std::vector<S32> targets;

protected:
    EResult PostRecord(Event* event, S32 target) noexcept override
    {
        posted.push_back(event);
        targets.push_back(target);
        return EResult::Ok;
    }
};
} // namespace nimbral::Testing
