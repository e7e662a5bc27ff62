#pragma once

// Touch input: the window's touch messages become per-frame state of up to 16 simultaneous
// touches. The window procedure hands every touch message to `tTouchDevice::fOnTouchMessage`,
// which updates the current slots of every device registered for that window; once a frame
// `fUpdate` files a snapshot of the slots into a short history, derives movement and drags and
// clears the one-frame flags. The queries read the newest snapshot.
//
// Two workarounds for unreliable touch hardware are built in (off by default): a touch that
// ends without having moved is kept alive for a while as a lost touch, and a new touch that
// starts close to it continues it. Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/containers/tRingBuffer.hpp"

#include <cstdint>

namespace Ekr
{
enum eTouchFlag : u16
{
    TOUCH_FLAG_DOWN = 0x01,       // began this frame
    TOUCH_FLAG_UP = 0x02,         // ended this frame
    TOUCH_FLAG_TAP = 0x04,        // ended without having been dragged
    TOUCH_FLAG_DOUBLE_TAP = 0x08, // that tap follows a recent tap close by
    TOUCH_FLAG_HELD = 0x10,       // being touched
    TOUCH_FLAG_DRAGGED = 0x20,    // moved beyond the drag threshold since it began
};

constexpr u32 cTouchSlotCount = 16;
// Slot arguments beyond the 16 slots.
constexpr u32 cTouchAnySlot = 17;
constexpr u32 cTouchNoSlot = 18;
constexpr u32 cTouchMeanOfHeld = 19;
constexpr u32 cTouchMeanOfDragged = 20;

struct tTouchPoint
{
    f32 mX = 0.0f;
    f32 mY = 0.0f;
    bool operator==(const tTouchPoint& other) const noexcept = default;
};

struct tTouchRect
{
    f32 mTop;
    f32 mLeft;
    f32 mBottom;
    f32 mRight;
};

// A touch in client pixels; a slot is free while its flags are 0.
struct tTouchSlot
{
    f32 mX = 0.0f;
    f32 mY = 0.0f;
    u32 mId = 0;
    u16 mFlags = 0;
};

class tTouchDevice : public tRefCounter
{
public:
    tTouchDevice();
    ~tTouchDevice() override;

    // The device of the process, made on first use.
    static tRefCounterPtr<tTouchDevice> fInstance();
    // The device of users without touch: never attached nor updated, so it reports nothing.
    static tTouchDevice& fNull();

    // Registers the device (and the window, with the operating system) for the window's touch
    // messages; null detaches.
    void fAttachWindow(void* window);
    void fDetachWindow();

    // The window procedure's handler of a touch message.
    static void fOnTouchMessage(void* window, std::uintptr_t wParam, std::intptr_t lParam);
    // Once a frame. Without focus (while focus is required) the snapshot is empty, although
    // the slots keep tracking.
    void fUpdate(f32 frameTime, bool hasFocus);
    // Keeps the newest snapshots; at least 2.
    void fSetHistoryDepth(u32 depth);

    // Queries on the newest snapshot; slot cTouchAnySlot stands for any slot.
    bool fHasFlag(u32 slot, u16 flag) const noexcept;
    // cTouchNoSlot when no slot has the flag.
    u32 fFirstSlotWith(u16 flag) const noexcept;
    u32 fHeldCount() const noexcept;
    // The position of a held slot (any slot: the first held one); (0, 0) otherwise.
    tTouchPoint fPosition(u32 slot) const noexcept;
    // Whether a held slot (any slot: some held slot) lies inside, bounds included.
    bool fInRect(u32 slot, const tTouchRect& rect) const noexcept;
    // A slot's movement since its touch began; cTouchMeanOfHeld: the mean over the held slots
    // that did not begin this frame; cTouchMeanOfDragged: over the dragged slots.
    tTouchPoint fDragDelta(u32 kind) const noexcept;
    // The same for the movement since the previous snapshot.
    tTouchPoint fFrameDelta(u32 kind) const noexcept;
    // Whether any slot differs between the two newest snapshots.
    bool fChanged() const noexcept;
    bool fActive() const noexcept;

    const tTouchSlot& fCurrentSlot(u32 slot) const noexcept { return mSlots[slot]; }
    u32 fHistoryDepth() const noexcept { return mHistory.fCapacity(); }

private:
    struct tOrigin
    {
        tTouchPoint mOrigin;
        tTouchPoint mDelta;
    };
    struct tSnapshot
    {
        tTouchSlot mSlots[cTouchSlotCount];
    };
    struct tLostTouch
    {
        u32 mSlot;
        f32 mSeconds;
    };

    void fOnTouchInputs(const struct tTouchRecord* records, u32 count);
    void fBeginTouch(u32 slot) noexcept;
    void fEndTouch(u32 slot, tTouchPoint position);
    bool fReattachLostTouch(u32 id, tTouchPoint position);
    bool fTapNearby(tTouchPoint position, u32 depth, f32 distance) const noexcept;
    const tSnapshot& fNewest() const noexcept;
    const tSnapshot& fPrevious() const noexcept;
    template <typename tMeasure>
    tTouchPoint fMean(u32 kind, tMeasure measure) const noexcept;

    tOrigin mOrigins[cTouchSlotCount] = {};
    tRingBuffer<tSnapshot> mHistory;
    tTouchSlot mSlots[cTouchSlotCount] = {};
    void* mTouchWindow = nullptr;
    // Touches kept alive by the bad-finger workaround.
    tGrowableArray<tLostTouch> mLostTouches;
};
} // namespace Ekr
