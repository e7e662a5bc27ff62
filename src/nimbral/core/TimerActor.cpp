#include "nimbral/core/TimerActor.hpp"

#include "nimbral/memory/AllocatorAccess.hpp"

namespace nimbral
{
TimerClient::~TimerClient()
{
    if (mTimerActor)
        mTimerActor->KillAllTimers(this);
}

TimerActor::TimerActor(const MillisecondClock* clock) noexcept
    : mClock(clock ? clock : NewObject<Timer>()), mOwnClock(clock == nullptr)
{
}

TimerActor::~TimerActor()
{
    FreeAll(mTimers);
    FreeAll(mEveryUpdate);
    if (mOwnClock)
        DeleteObject(const_cast<MillisecondClock*>(mClock));
}

void TimerActor::FreeAll(Vorn::List<Record*>& records) noexcept
{
    for (Record* record : records)
    {
        if (record->client && record->client->mTimerActor)
            record->client->mTimerActor = nullptr;
        DeleteObject(record);
    }
    records.Clear();
}

void TimerActor::Sweep(Vorn::List<Record*>& records) noexcept
{
    for (auto it = records.Begin(); it != records.End();)
    {
        if ((*it)->done)
        {
            DeleteObject(*it);
            it = records.Erase(it);
        }
        else
            ++it;
    }
}

void TimerActor::Lower(U32 expiry) noexcept
{
    if (!mHasEarliest || Before(expiry, mEarliest))
    {
        mEarliest = expiry;
        mHasEarliest = true;
    }
}

U32 TimerActor::SetTimer(TimerClient* client, const U32* idLocation, U32 milliseconds) noexcept
{
    if (!client || !idLocation || !mClock)
        return ~0u;
    client->mTimerActor = this;
    if (milliseconds == 0)
    {
        Record* record = NewObject<Record>(Record{client, idLocation, 0, ~0u, ~0u, false});
        if (record)
            mEveryUpdate.PushBack(record);
        return ~0u;
    }
    Record* record = nullptr;
    for (Record* candidate : mTimers)
    {
        if (!candidate->done && Matches(candidate, client, idLocation))
        {
            record = candidate;
            break;
        }
    }
    if (!record)
    {
        record = NewObject<Record>(Record{client, idLocation, 0, ~0u, ~0u, false});
        if (!record)
            return ~0u;
        mTimers.PushBack(record);
    }
    record->idLocation = idLocation;
    record->duration = milliseconds;
    record->start = mClock->GetElapsedMilliseconds();
    record->expiry = record->start + milliseconds;
    Lower(record->expiry);
    return record->expiry;
}

void TimerActor::KillTimer(TimerClient* client, const U32* idLocation) noexcept
{
    if (idLocation)
        Kill(client, idLocation, false);
}

void TimerActor::KillAllTimers(TimerClient* client) noexcept
{
    Kill(client, nullptr, true);
    if (client && client->mTimerActor == this)
        client->mTimerActor = nullptr;
}

void TimerActor::Kill(TimerClient* client, const U32* idLocation, bool all) noexcept
{
    for (Record* record : mEveryUpdate)
    {
        if (Matches(record, client, idLocation))
            record->done = true;
    }
    for (auto it = mTimers.Begin(); it != mTimers.End();)
    {
        Record* record = *it;
        if (record->done || !Matches(record, client, idLocation))
        {
            ++it;
            continue;
        }
        record->done = true;
        if (mUpdating)
            ++it; // freed at the end of the pass that is running
        else
        {
            DeleteObject(record);
            it = mTimers.Erase(it);
        }
        if (!all)
            break;
    }
    if (!mUpdating)
        Sweep(mEveryUpdate);
}

EResult TimerActor::OnUpdate(U32) noexcept
{
    mUpdating = true;
    // Records armed during the pass are appended and wait for the next one.
    U32 count = mEveryUpdate.Count();
    for (auto it = mEveryUpdate.Begin(); count > 0 && it != mEveryUpdate.End(); ++it, --count)
    {
        if (!(*it)->done)
            (*it)->client->OnTimer((*it)->idLocation);
    }
    Sweep(mEveryUpdate);

    const U32 now = mClock->GetElapsedMilliseconds();
    if (mHasEarliest && Before(mEarliest, now))
    {
        mHasEarliest = false;
        count = mTimers.Count();
        for (auto it = mTimers.Begin(); count > 0 && it != mTimers.End(); ++it, --count)
        {
            Record* record = *it;
            if (record->done)
                continue;
            if (Before(record->expiry, now))
            {
                record->done = true;
                record->client->OnTimer(record->idLocation);
            }
            else
                Lower(record->expiry);
        }
        // Timers re-armed during the pass count towards the next earliest expiry.
        for (Record* record : mTimers)
        {
            if (!record->done)
                Lower(record->expiry);
        }
    }
    Sweep(mTimers);
    mUpdating = false;
    return EResult::Ok;
}

EResult TimerActor::OnShutdown() noexcept
{
    FreeAll(mTimers);
    FreeAll(mEveryUpdate);
    mHasEarliest = false;
    return EResult::Ok;
}
} // namespace nimbral
