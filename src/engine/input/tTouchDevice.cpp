/*
 * Turns touch messages of a window into per-frame snapshots that game code can query. A message is
 * decoded once and handed to each device registered for that window, which folds the records into
 * its live slots (mSlots). fUpdate, meant to run once a frame, copies those slots into a history
 * ring, measures drags and then clears the one-frame flags. Flag and position queries read the
 * ring, not the live slots, so their answers hold still between updates even while messages
 * arrive. A release is judged as a tap or double tap when its message comes, against snapshots
 * already in the ring.
 */
#include "engine/input/tTouchDevice.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/containers/tHashTable.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"
#include "platform/window/Window.hpp"

#include <cmath>

namespace Ekr
{
// One touch record of a message, in client pixels.
struct tTouchRecord
{
    tTouchPoint mPosition;
    u32 mId;
    // The platform's cTouchEvent bits, not the TOUCH_FLAG_ bits kept in the slots.
    u32 mFlags;
};

namespace
{
tDevVarBool gMultitouch("Input_Multitouch", true);
tDevVarBool gTouchRequireFocus("Input_Touch_RequireFocus", true);
tDevVarU32 gTouchDragThreshold("Input_Touch_DragThreshold", 20);
// Counted in history snapshots, that is in updates, not in seconds.
tDevVarU32 gDoubleTapTime("Input_Touch_DoubleTapTime", 10);
tDevVarFloat gDoubleTapDistance("Input_Touch_DoubleTapDistance", 10.0f, 10.0f, 100.0f, 0);
tDevVarBool gDetectBadFinger("Input_Touch_Workaround_DetectBadFinger", false);
tDevVarFloat gBadFingerTimeout("Input_Touch_Workaround_BadFingerTimeout", 0.5f, 0.2f, 10.0f, 1);
tDevVarFloat gBadFingerHotzone("Input_Touch_Workaround_BadFingerHotzone", 1.8f, 0.0f, 10.0f, 1);
tDevVarBool gSpam("Input_Touch_Spam", false);
u32 gSpamCount = 0;

// Tolerance per axis, in pixels, below which two positions count as equal.
constexpr f32 cSamePosition = 1e-5f;
// True of a touch from its press up to and including the frame of its release.
constexpr u16 cHeldOrUp = TOUCH_FLAG_HELD | TOUCH_FLAG_UP;

using tRegistry = tHashTable<void*, tGrowableArray<tTouchDevice*>>;

// Maps a window to the devices listening to it. The lists hold bare pointers and keep no device
// alive, so a device has to take itself out before it goes, which its destructor does.
tRegistry& fRegistry()
{
    static tNeverDestroyed<tRegistry> registry;
    return registry.fGet();
}

f32 fDistanceSquared(tTouchPoint a, f32 x, f32 y) noexcept
{
    const f32 dx = a.mX - x;
    const f32 dy = a.mY - y;
    return dx * dx + dy * dy;
}

const tTouchSlot cEmptySlot;
} // namespace

// Two snapshots are the least that fNewest and fPrevious need; fUpdate enlarges the ring to the
// double-tap time.
tTouchDevice::tTouchDevice() : mHistory(2) {}

tTouchDevice::~tTouchDevice()
{
    fDetachWindow();
}

tRefCounterPtr<tTouchDevice> tTouchDevice::fInstance()
{
    static tNeverDestroyed<tRefCounterPtr<tTouchDevice>> device(new tTouchDevice);
    return device.fGet();
}

tTouchDevice& tTouchDevice::fNull()
{
    static tNeverDestroyed<tRefCounterPtr<tTouchDevice>> device(new tTouchDevice);
    return *device.fGet();
}

// Registers the device for the window's touch messages; a null window just detaches. Detaching
// first keeps a device in one list at a time, so attaching twice to the same window does not
// deliver each message twice. The null device refuses, which keeps its slots empty.
void tTouchDevice::fAttachWindow(void* window)
{
    if (this == &fNull())
    {
        return;
    }
    fDetachWindow();
    mTouchWindow = window;
    if (window != nullptr)
    {
        fRegistry().fFindOrAdd(window)->fPushBack(this);
        Platform::fRegisterTouchWindow(static_cast<Platform::tWindow>(window));
    }
}

void tTouchDevice::fDetachWindow()
{
    if (mTouchWindow == nullptr)
    {
        return;
    }
    // The window's entry stays in the registry even when its list runs empty, so fOnTouchMessage
    // checks the count as well as the pointer.
    if (tGrowableArray<tTouchDevice*>* devices = fRegistry().fFind(mTouchWindow))
    {
        if (tTouchDevice** found = devices->fFind(this))
        {
            devices->fErase(static_cast<u32>(found - devices->fBegin()));
        }
    }
    mTouchWindow = nullptr;
}

void tTouchDevice::fOnTouchMessage(void* window, std::uintptr_t wParam, std::intptr_t lParam)
{
    // The low word of wParam is the number of touch points; lParam is the touch input handle,
    // which each way out of this function has to close.
    const u32 count = static_cast<u32>(wParam & 0xFFFF);
    tGrowableArray<tTouchDevice*>* devices = fRegistry().fFind(window);
    if (devices == nullptr || devices->fCount() == 0 || count == 0)
    {
        Platform::fCloseTouchInputHandle(lParam);
        return;
    }
    tGrowableArray<Platform::tTouchInput> inputs;
    inputs.fSetCount(count);
    if (inputs.fCount() != count || !Platform::fGetTouchInputInfo(lParam, count, inputs.fBegin()))
    {
        Platform::fCloseTouchInputHandle(lParam);
        return;
    }
    // Client (0, 0) in screen pixels, subtracted below to make positions relative to the window.
    // With the origin at 100, a raw x of 15000 becomes 150 - 100 = 50.
    s32 originX = 0, originY = 0;
    Platform::fClientToScreen(static_cast<Platform::tWindow>(window), originX, originY);
    tGrowableArray<tTouchRecord> records;
    records.fReserve(count);
    for (const Platform::tTouchInput& input : inputs)
    {
        // The operating system gives hundredths of a screen pixel.
        const tTouchPoint position{static_cast<f32>(input.mX) / 100.0f - static_cast<f32>(originX),
                                   static_cast<f32>(input.mY) / 100.0f - static_cast<f32>(originY)};
        records.fPushBack({position, input.mId, input.mFlags});
    }
    // A device may detach itself from inside; work on a copy of the list.
    const tGrowableArray<tTouchDevice*> targets(*devices);
    for (tTouchDevice* device : targets)
    {
        device->fOnTouchInputs(records.fBegin(), records.fCount());
    }
    Platform::fCloseTouchInputHandle(lParam);
    if (gSpam)
    {
        ++gSpamCount;
    }
}

// Folds one message into the live slots. Several messages may arrive between two updates; the
// flags gather until fUpdate has copied them.
void tTouchDevice::fOnTouchInputs(const tTouchRecord* records, u32 count)
{
    // Slots without flags are free. Resetting them drops the ids of ended touches, so the search
    // by id below cannot mistake a new touch for an old one.
    for (tTouchSlot& slot : mSlots)
    {
        if (slot.mFlags == 0)
        {
            slot = cEmptySlot;
        }
    }
    for (u32 r = 0; r < count; ++r)
    {
        const tTouchRecord& record = records[r];
        const bool down = (record.mFlags & Platform::cTouchEventDown) != 0;
        const bool up = (record.mFlags & Platform::cTouchEventUp) != 0;
        const bool move = (record.mFlags & Platform::cTouchEventMove) != 0;
        // Has to come before the slot search: the returning finger carries a new id and would
        // otherwise claim a second slot. The resumed touch keeps its flags and gets no new DOWN.
        if (down && fReattachLostTouch(record.mId, record.mPosition))
        {
            continue;
        }
        // With multitouch off, the primary contact alone is followed, in slot 0, and no id is
        // stored.
        if (!gMultitouch)
        {
            if ((record.mFlags & Platform::cTouchEventPrimary) == 0)
            {
                continue;
            }
            if (down)
            {
                fBeginTouch(0);
            }
            else if (up)
            {
                fEndTouch(0, record.mPosition);
            }
            mSlots[0].mX = record.mPosition.mX;
            mSlots[0].mY = record.mPosition.mY;
            continue;
        }
        u32 slot = cTouchSlotCount;
        for (u32 i = 0; i < cTouchSlotCount && slot == cTouchSlotCount; ++i)
        {
            if (mSlots[i].mId == record.mId)
            {
                slot = i;
            }
        }
        // A touch released since the last update still carries UP, so its slot is not free yet and
        // a different finger cannot overwrite the release before it is reported.
        for (u32 i = 0; i < cTouchSlotCount && slot == cTouchSlotCount; ++i)
        {
            if (mSlots[i].mFlags == 0)
            {
                slot = i;
            }
        }
        if (slot == cTouchSlotCount)
        {
            return; // more touches than slots: the rest of this message is ignored
        }
        if (down || move)
        {
            mSlots[slot].mId = record.mId;
        }
        if (down)
        {
            fBeginTouch(slot);
        }
        // Tested apart from the press, so a record with both bits begins and ends the touch. The
        // slot's position is written only afterwards because fEndTouch compares the release with
        // the last known position.
        if (up)
        {
            fEndTouch(slot, record.mPosition);
        }
        mSlots[slot].mX = record.mPosition.mX;
        mSlots[slot].mY = record.mPosition.mY;
    }
}

// Drops what the slot's previous touch left behind. UP is kept, so a release and a new press of
// one slot within a frame both reach the snapshot.
void tTouchDevice::fBeginTouch(u32 slot) noexcept
{
    u16& flags = mSlots[slot].mFlags;
    flags = static_cast<u16>((flags & ~(TOUCH_FLAG_TAP | TOUCH_FLAG_DOUBLE_TAP | TOUCH_FLAG_DRAGGED)) |
                             TOUCH_FLAG_DOWN | TOUCH_FLAG_HELD);
}

// Ends a touch and decides whether it was a tap. With bad-finger detection on, a release exactly
// where the finger last was is held back: the slot stays HELD and waits in mLostTouches until
// fReattachLostTouch resumes it or fUpdate lets it time out.
void tTouchDevice::fEndTouch(u32 slot, tTouchPoint position)
{
    tTouchSlot& touch = mSlots[slot];
    if (gDetectBadFinger && std::fabs(position.mX - touch.mX) <= cSamePosition &&
        std::fabs(position.mY - touch.mY) <= cSamePosition)
    {
        mLostTouches.fPushBack({slot, 0.0f});
        return;
    }
    touch.mFlags = static_cast<u16>((touch.mFlags & ~TOUCH_FLAG_HELD) | TOUCH_FLAG_UP);
    if ((touch.mFlags & TOUCH_FLAG_DRAGGED) == 0)
    {
        // Set for double taps too, so a third quick tap nearby finds the second and is a double
        // tap again. The search reads the history, which does not contain this release yet, so a
        // tap cannot match itself.
        touch.mFlags |= TOUCH_FLAG_TAP;
        if (fTapNearby({touch.mX, touch.mY}, static_cast<u32>(gDoubleTapTime.mValue),
                       gDoubleTapDistance.mValue))
        {
            touch.mFlags |= TOUCH_FLAG_DOUBLE_TAP;
        }
    }
}

// Gives a new press to a held-back touch if it lands closer than the hotzone radius. Distances are
// compared squared: with the default 1.8 the limit is 3.24, so a press 1 pixel off on both axes
// (2) resumes the touch and one 2 pixels off (4) does not.
bool tTouchDevice::fReattachLostTouch(u32 id, tTouchPoint position)
{
    if (!gDetectBadFinger)
    {
        return false;
    }
    const f32 hotzone = gBadFingerHotzone.mValue * gBadFingerHotzone.mValue;
    for (u32 i = 0; i < mLostTouches.fCount(); ++i)
    {
        tTouchSlot& slot = mSlots[mLostTouches[i].mSlot];
        if (fDistanceSquared(position, slot.mX, slot.mY) < hotzone)
        {
            slot.mId = id;
            slot.mX = position.mX;
            slot.mY = position.mY;
            mLostTouches.fErase(i);
            return true;
        }
    }
    return false;
}

// Looks for a tap closer than the distance in the recent snapshots, of any slot, since the second
// tap may land in another one. Index 0 is the oldest. In a full ring of 30 with a depth of 10 the
// scan covers indices 19 to 28 and leaves out the newest, 29.
bool tTouchDevice::fTapNearby(tTouchPoint position, u32 depth, f32 distance) const noexcept
{
    const u32 capacity = mHistory.fCapacity();
    if (mHistory.fCount() == 0 || capacity < 2)
    {
        return false;
    }
    const u32 first = capacity > depth + 1 ? capacity - depth - 1 : 0;
    for (u32 i = first; i + 2 <= capacity && i < mHistory.fCount(); ++i)
    {
        for (const tTouchSlot& slot : mHistory[i].mSlots)
        {
            if ((slot.mFlags & TOUCH_FLAG_TAP) != 0 &&
                fDistanceSquared(position, slot.mX, slot.mY) < distance * distance)
            {
                return true;
            }
        }
    }
    return false;
}

void tTouchDevice::fSetHistoryDepth(u32 depth)
{
    mHistory.fSetCapacity(depth < 2 ? 2 : depth);
}

// Publishes the frame. The order matters: expired touches are ended first so that the snapshot
// shows their release, and the one-frame flags are cleared last, after the snapshot has them.
void tTouchDevice::fUpdate(f32 frameTime, bool hasFocus)
{
    for (u32 i = 0; i < mLostTouches.fCount();)
    {
        tLostTouch& lost = mLostTouches[i];
        lost.mSeconds += frameTime;
        if (lost.mSeconds < gBadFingerTimeout.mValue)
        {
            ++i;
            continue;
        }
        u16& flags = mSlots[lost.mSlot].mFlags;
        flags = static_cast<u16>((flags & ~TOUCH_FLAG_HELD) | TOUCH_FLAG_UP);
        if ((flags & TOUCH_FLAG_DRAGGED) == 0)
        {
            flags |= TOUCH_FLAG_TAP;
        }
        // The index stays put, because the next entry moves into the erased place.
        mLostTouches.fEraseOrdered(i);
    }

    tSnapshot snapshot;
    // Without the required focus the snapshot stays empty and queries see no touches. The live
    // slots still lose their one-frame flags below, so a tap made meanwhile does not turn up
    // later.
    if (hasFocus || !gTouchRequireFocus)
    {
        for (u32 i = 0; i < cTouchSlotCount; ++i)
        {
            snapshot.mSlots[i] = mSlots[i];
        }
    }
    // The ring grows here but does not shrink; after the variable is lowered, the depth passed to
    // fTapNearby limits the search instead.
    const u32 depth = gDoubleTapTime.mValue > 2 ? static_cast<u32>(gDoubleTapTime.mValue) : 2;
    if (mHistory.fCapacity() < depth)
    {
        fSetHistoryDepth(depth);
    }
    mHistory.fPushBack(snapshot); // a full ring drops its oldest snapshot

    // Drags are measured from the press position, squared and strictly above the threshold. With
    // 20, a move of (12, 16) gives 400 and is no drag, while (12, 17) gives 433 and is one. The
    // flag goes to the live slot, so queries see it from the next snapshot on.
    const f32 threshold = static_cast<f32>(gTouchDragThreshold.mValue);
    for (u32 i = 0; i < cTouchSlotCount; ++i)
    {
        const tTouchSlot& newest = snapshot.mSlots[i];
        tOrigin& origin = mOrigins[i];
        if ((newest.mFlags & cHeldOrUp) == 0)
        {
            origin.mDelta = {};
            continue;
        }
        if ((newest.mFlags & TOUCH_FLAG_DOWN) != 0)
        {
            origin.mOrigin = {newest.mX, newest.mY};
        }
        origin.mDelta = {newest.mX - origin.mOrigin.mX, newest.mY - origin.mOrigin.mY};
        if ((newest.mFlags & (TOUCH_FLAG_UP | TOUCH_FLAG_DRAGGED)) == 0 &&
            origin.mDelta.mX * origin.mDelta.mX + origin.mDelta.mY * origin.mDelta.mY > threshold * threshold)
        {
            mSlots[i].mFlags |= TOUCH_FLAG_DRAGGED;
        }
    }
    for (tTouchSlot& slot : mSlots)
    {
        // Tested while UP is still set, so DRAGGED survives the update of the release and is
        // dropped by the one after it.
        if ((slot.mFlags & cHeldOrUp) == 0)
        {
            slot.mFlags &= static_cast<u16>(~TOUCH_FLAG_DRAGGED);
        }
        slot.mFlags &=
            static_cast<u16>(~(TOUCH_FLAG_DOWN | TOUCH_FLAG_UP | TOUCH_FLAG_TAP | TOUCH_FLAG_DOUBLE_TAP));
    }
}

const tTouchDevice::tSnapshot& tTouchDevice::fNewest() const noexcept
{
    static const tSnapshot empty;
    return mHistory.fCount() > 0 ? mHistory[mHistory.fCount() - 1] : empty;
}

const tTouchDevice::tSnapshot& tTouchDevice::fPrevious() const noexcept
{
    static const tSnapshot empty;
    return mHistory.fCount() > 1 ? mHistory[mHistory.fCount() - 2] : empty;
}

// cTouchAnySlot asks whether at least one slot has the flag; any other index out of range answers
// false.
bool tTouchDevice::fHasFlag(u32 slot, u16 flag) const noexcept
{
    if (slot == cTouchAnySlot)
    {
        return fFirstSlotWith(flag) != cTouchNoSlot;
    }
    return slot < cTouchSlotCount && (fNewest().mSlots[slot].mFlags & flag) != 0;
}

u32 tTouchDevice::fFirstSlotWith(u16 flag) const noexcept
{
    for (u32 i = 0; i < cTouchSlotCount; ++i)
    {
        if ((fNewest().mSlots[i].mFlags & flag) != 0)
        {
            return i;
        }
    }
    return cTouchNoSlot;
}

u32 tTouchDevice::fHeldCount() const noexcept
{
    u32 count = 0;
    for (const tTouchSlot& slot : fNewest().mSlots)
    {
        count += (slot.mFlags & TOUCH_FLAG_HELD) != 0 ? 1 : 0;
    }
    return count;
}

tTouchPoint tTouchDevice::fPosition(u32 slot) const noexcept
{
    if (slot == cTouchAnySlot)
    {
        slot = fFirstSlotWith(TOUCH_FLAG_HELD);
    }
    // When nothing is held, the slot is now cTouchNoSlot; it fails this test and the default point
    // is returned.
    if (!fHasFlag(slot, TOUCH_FLAG_HELD))
    {
        return {};
    }
    const tTouchSlot& touch = fNewest().mSlots[slot];
    return {touch.mX, touch.mY};
}

// Tests held touches, with all four edges belonging to the rectangle.
bool tTouchDevice::fInRect(u32 slot, const tTouchRect& rect) const noexcept
{
    for (u32 i = 0; i < cTouchSlotCount; ++i)
    {
        const tTouchSlot& touch = fNewest().mSlots[i];
        if ((slot == i || slot == cTouchAnySlot) && (touch.mFlags & TOUCH_FLAG_HELD) != 0 &&
            touch.mX >= rect.mLeft && touch.mX <= rect.mRight && touch.mY >= rect.mTop &&
            touch.mY <= rect.mBottom)
        {
            return true;
        }
    }
    return false;
}

// Measures a single slot when kind is a slot index, otherwise averages over the held or the
// dragged touches. Touches pressed this frame are left out of the held mean, as they have not
// moved yet and would pull it towards zero. Deltas of (4, 0) and (2, 6) give (3, 3); no counted
// touch, or an unknown kind, gives the default point.
template <typename tMeasure>
tTouchPoint tTouchDevice::fMean(u32 kind, tMeasure measure) const noexcept
{
    if (kind < cTouchSlotCount)
    {
        return measure(kind);
    }
    tTouchPoint sum;
    u32 count = 0;
    for (u32 i = 0; i < cTouchSlotCount && (kind == cTouchMeanOfHeld || kind == cTouchMeanOfDragged); ++i)
    {
        const u16 flags = fNewest().mSlots[i].mFlags;
        const bool counted = kind == cTouchMeanOfHeld
                                 ? (flags & TOUCH_FLAG_HELD) != 0 && (flags & TOUCH_FLAG_DOWN) == 0
                                 : (flags & TOUCH_FLAG_DRAGGED) != 0;
        if (counted)
        {
            const tTouchPoint delta = measure(i);
            sum.mX += delta.mX;
            sum.mY += delta.mY;
            ++count;
        }
    }
    if (count == 0)
    {
        return {};
    }
    return {sum.mX / static_cast<f32>(count), sum.mY / static_cast<f32>(count)};
}

// Total movement since the press, as the last fUpdate measured it.
tTouchPoint tTouchDevice::fDragDelta(u32 kind) const noexcept
{
    return fMean(kind, [this](u32 slot) { return mOrigins[slot].mDelta; });
}

tTouchPoint tTouchDevice::fFrameDelta(u32 kind) const noexcept
{
    return fMean(kind,
                 [this](u32 slot)
                 {
                     // On the frame of the press the previous snapshot holds no earlier position
                     // of this touch, so the difference would be a false jump. The frame of the
                     // release still reports its last movement.
                     const tTouchSlot& newest = fNewest().mSlots[slot];
                     if ((newest.mFlags & TOUCH_FLAG_DOWN) != 0 || (newest.mFlags & cHeldOrUp) == 0)
                     {
                         return tTouchPoint{};
                     }
                     const tTouchSlot& previous = fPrevious().mSlots[slot];
                     return tTouchPoint{newest.mX - previous.mX, newest.mY - previous.mY};
                 });
}

// Compares the newest two snapshots slot by slot; a touch held perfectly still is no change, which
// is why fActive also asks for the held count.
bool tTouchDevice::fChanged() const noexcept
{
    for (u32 i = 0; i < cTouchSlotCount; ++i)
    {
        const tTouchSlot& a = fNewest().mSlots[i];
        const tTouchSlot& b = fPrevious().mSlots[i];
        if (a.mFlags != b.mFlags || a.mId != b.mId || std::fabs(a.mX - b.mX) > cSamePosition ||
            std::fabs(a.mY - b.mY) > cSamePosition)
        {
            return true;
        }
    }
    return false;
}

bool tTouchDevice::fActive() const noexcept
{
    return fChanged() || fHeldCount() != 0;
}
} // namespace Ekr
