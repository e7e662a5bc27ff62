#pragma once

// One-shot timers and per-update callbacks on the network thread, and the client interface that
// arms them. The actor owns its timer records (a client's are killed when the client goes) and the
// clock when it made its own; network thread only.

#include "nimbral/actors/Actor.hpp"
#include "nimbral/base/Timer.hpp"
#include "vorn/containers/List.hpp"

namespace nimbral
{
class TimerActor;

// Something that arms timers. Destroying it kills whatever it still has armed.
class TimerClient
{
public:
    TimerClient() noexcept = default;
    virtual ~TimerClient();
    TimerClient(const TimerClient&) = delete;
    TimerClient& operator=(const TimerClient&) = delete;

    // The location given when the timer was armed; its value names the timer.
    virtual void OnTimer(const U32* idLocation) noexcept = 0;

private:
    friend class TimerActor;
    TimerActor* mTimerActor = nullptr;
};

// One-shot timers and per-update callbacks on the network thread, read from a millisecond clock.
// Expiry tests take the clock's wrap into account. A client may kill or re-arm timers from inside
// its OnTimer: records are only marked during a pass and freed at its end.
class TimerActor : public PlainActor
{
public:
    // Without a clock the actor makes its own.
    explicit TimerActor(const MillisecondClock* clock = nullptr) noexcept;
    ~TimerActor() override;

    // Duration 0 calls the client on every update until killed. Otherwise re-arms the client's
    // pending timer with the same id, or adds one; answers the expiry time.
    U32 SetTimer(TimerClient* client, const U32* idLocation, U32 milliseconds) noexcept;
    void KillTimer(TimerClient* client, const U32* idLocation) noexcept;
    void KillAllTimers(TimerClient* client) noexcept;
    U32 GetTimerCount() const noexcept { return mTimers.Count() + mEveryUpdate.Count(); }

protected:
    EResult OnUpdate(U32 flags) noexcept override;
    // Frees every record without calling anybody.
    EResult OnShutdown() noexcept override;

private:
    struct Record
    {
        TimerClient* client;
        const U32* idLocation;
        U32 duration;
        U32 start;
        U32 expiry;
        bool done;
    };
    static bool Matches(const Record* record, TimerClient* client, const U32* idLocation) noexcept
    {
        return record->client == client && (!idLocation || *record->idLocation == *idLocation);
    }
    // True when a comes before b on the wrapping 32-bit clock.
    static bool Before(U32 a, U32 b) noexcept { return S32(a - b) < 0; }
    void Lower(U32 expiry) noexcept;
    void Kill(TimerClient* client, const U32* idLocation, bool all) noexcept;
    static void Sweep(Vorn::List<Record*>& records) noexcept;
    static void FreeAll(Vorn::List<Record*>& records) noexcept;

    Vorn::List<Record*> mTimers;
    Vorn::List<Record*> mEveryUpdate;
    const MillisecondClock* mClock;
    bool mOwnClock;
    bool mHasEarliest = false;
    U32 mEarliest = 0;
    bool mUpdating = false;
};
} // namespace nimbral
