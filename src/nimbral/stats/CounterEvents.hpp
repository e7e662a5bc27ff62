#pragma once

// The events a reporting module sends to its counter destination: the list of its counters and the
// samples of one report. Each event owns copies of what it carries and, posted, belongs to the
// dispatcher that delivers it to the statistics controller on the main thread.

#include "nimbral/events/Event.hpp"
#include "nimbral/stats/CounterDescriptor.hpp"

namespace nimbral
{
// The events a reporting module sends to its counter destination.
class CounterEvent : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(CounterEvent, "nimbral::CounterEvent", Event)

    Event* Clone() const noexcept override = 0;

protected:
    explicit CounterEvent(LogContext* sender) noexcept { SetSender(sender); }
    CounterEvent(const CounterEvent&) noexcept = default;
};

// The descriptors of a module's counters: sent when counting starts, changes period or stops.
class CounterListEvent : public CounterEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(CounterListEvent, "nimbral::CounterListEvent", CounterEvent)

    explicit CounterListEvent(LogContext* sender = nullptr, U32 capacity = 0) noexcept
        : CounterEvent(sender), mDescriptors(capacity)
    {
    }
    // Copies every descriptor, with the same capacity.
    CounterListEvent(const CounterListEvent& other) noexcept
        : CounterEvent(other), mDescriptors(other.mDescriptors.GetCapacity())
    {
        other.mDescriptors.CopyTo(mDescriptors);
    }
    Event* Clone() const noexcept override { return CloneAs(*this); }

    bool Add(const CounterDescriptor& descriptor) noexcept { return mDescriptors.Add(descriptor); }
    U32 GetCount() const noexcept { return mDescriptors.GetCount(); }
    U32 GetCapacity() const noexcept { return mDescriptors.GetCapacity(); }
    // Null at or beyond the count.
    CounterDescriptor* At(U32 index) const noexcept { return mDescriptors.At(index); }
    const CounterDescriptorList& GetDescriptors() const noexcept { return mDescriptors; }

private:
    CounterDescriptorList mDescriptors;
};

// The samples of one report: single or dual samples, each copied with its own type.
class CounterDataEvent : public CounterEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(CounterDataEvent, "nimbral::CounterDataEvent", CounterEvent)

    explicit CounterDataEvent(LogContext* sender = nullptr, U32 capacity = 0) noexcept
        : CounterEvent(sender), mSamples(capacity)
    {
    }
    CounterDataEvent(const CounterDataEvent& other) noexcept
        : CounterEvent(other), mSamples(other.mSamples.GetCapacity())
    {
        other.mSamples.CopyTo(mSamples);
    }
    Event* Clone() const noexcept override { return CloneAs(*this); }

    // Samples of another kind are ignored.
    bool Add(const CounterDataBase& sample) noexcept { return mSamples.Add(sample); }
    U32 GetCount() const noexcept { return mSamples.GetCount(); }
    U32 GetCapacity() const noexcept { return mSamples.GetCapacity(); }
    CounterDataBase* At(U32 index) const noexcept { return mSamples.At(index); }
    const CounterDataList& GetSamples() const noexcept { return mSamples; }

private:
    CounterDataList mSamples;
};
} // namespace nimbral
