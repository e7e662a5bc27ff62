/*
 * Turns polled XInput data into a history of gamepad states that can be queried by age.
 * fScanDevices fills the slots that own the pads; fUpdateAll then takes the listed pads through
 * fUpdate, which reads the device, shapes the sticks, derives extra button bits and appends one
 * state. A state is appended even when nothing was read, so the newest and the previous entry
 * always belong to consecutive updates. Two static containers are shared: the slots hold counted
 * references, while the list holds plain pointers that the constructors and the destructor
 * maintain.
 */
#include "engine/input/tGamepad.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "platform/xinput/XInput.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace Ekr
{
namespace
{
tDevVarBool gEnabled("Input_Gamepad_Enabled", true);
tDevVarBool gRequireFocus("Input_Gamepad_RequireFocus", false);
tDevVarBool gNoRumble("Input_Gamepad_Debug_NoRumble", false);
// Trigger values up to and including this one read as released. At the default of 0 the slightest
// pull counts.
tDevVarU32 gTriggerThreshold("Input_Gamepad_Config_TriggerThresh", 0, 0, 255, 1);
tDevVarFloat gDeadZoneMin("Input_Gamepad_Config_StickDeadzoneMin", 0.24f, 0.0f, 1.0f, 2);
tDevVarFloat gDeadZoneMax("Input_Gamepad_Config_StickDeadzoneMax", 0.97f, 0.0f, 1.0f, 2);
tDevVarFloat gMinMagnitude("Input_Gamepad_Sensitivity_MinMag", 0.01f, 0.0f, 1.0f, 2);
tDevVarFloat gMaxMagnitude("Input_Gamepad_Sensitivity_MaxMag", 0.95f, 0.0f, 1.0f, 2);
tDevVarFloat gDirectionMagnitude("Input_Gamepad_Sensitivity_DirMag", 0.2f, 0.0f, 1.0f, 2);
// How long a pad waits after a failed poll before it asks the device again, in the unit of
// fUpdate's frameTime.
tDevVarFloat gQueryThrottle("Input_Gamepad_QueryNewDeviceThrottle", 5.0f, 0.0f,
                            std::numeric_limits<f32>::max(), 3);

constexpr f32 cZeroLength = 0.000001f;

tGrowableArray<tGamepad*>& fList()
{
    // The pointers do not own their pads; a pad removes itself in its destructor. The container
    // itself outlives static destruction, so a pad released late can still reach it.
    static tNeverDestroyed<tGrowableArray<tGamepad*>> list;
    return list.fGet();
}

tRefCounterPtr<tGamepad>* fSlots()
{
    // These references keep the device pads alive until fReleaseDevices.
    static tNeverDestroyed<tRefCounterPtr<tGamepad>[tGamepad::cSlotCount]> slots;
    return slots.fGet();
}

bool fNearZero(f32 value) noexcept
{
    return value >= -cZeroLength && value <= cZeroLength;
}

// The direction bits of one stick's scaled vector.
u32 fDirectionBits(const Math::tVec2f& scaled, u32 right, u32 up, u32 left, u32 down) noexcept
{
    // Both axes are tested independently, so a diagonal sets two bits: with the default limit of
    // 0.2, (0.5, -0.3) gives right and down.
    const f32 limit = gDirectionMagnitude;
    u32 bits = 0;
    bits |= scaled.x > limit ? right : 0;
    bits |= scaled.y > limit ? up : 0;
    bits |= scaled.x < -limit ? left : 0;
    bits |= scaled.y < -limit ? down : 0;
    return bits;
}

// Length of the shaped vector, which becomes its unit direction.
f32 fToDirection(Math::tVec2f& stick) noexcept
{
    const f32 length = std::sqrt(stick.x * stick.x + stick.y * stick.y);
    // A centred stick is left as it is, which avoids dividing by zero.
    if (!fNearZero(length))
    {
        stick.x /= length;
        stick.y /= length;
    }
    return length;
}

f32 fStickAngle(const Math::tVec2f& direction) noexcept
{
    f32 angle = std::atan2(direction.y, direction.x);
    // atan2 returns negative angles for the lower half. A stick pointing straight down gives -π/2
    // and becomes 3π/2; a centred one gives 0.
    if (angle < 0.0f)
    {
        angle += Math::c2Pi;
    }
    return angle;
}

struct tButtonName
{
    tStringPtr mName;
    u32 mButtons;
};

struct tButtonNames
{
    tGrowableArray<tButtonName> mNames;
    std::unordered_map<u32, s32> mIndex;

    tButtonNames()
    {
        // The position in this table is the index that fIndexFromButtons and fButtonsFromIndex
        // exchange, so reordering rows changes those numbers. The array has a fixed size: a
        // surplus row does not compile, and a missing one leaves a null name.
        const struct
        {
            const char* mName;
            u32 mButtons;
        } names[tGamepad::cButtonNameCount] = {
            {"START", 0x10},
            {"SELECT", 0x20},
            {"A", 0x1000},
            {"B", 0x2000},
            {"X", 0x4000},
            {"Y", 0x8000},
            {"DPADRIGHT", 0x8},
            {"DPADUP", 0x1},
            {"DPADDOWN", 0x2},
            {"DPADLEFT", 0x4},
            {"LSHOULDER", 0x100},
            {"LTHUMB", 0x40},
            {"LTRIGGER", 0x20000},
            {"LTHUMBMAXMAG", 0x80000},
            {"LTHUMBMINMAG", 0x200000},
            {"RSHOULDER", 0x200},
            {"RTHUMB", 0x80},
            {"RTRIGGER", 0x10000},
            {"RTHUMBMAXMAG", 0x40000},
            {"RTHUMBMINMAG", 0x100000},
            {"LSTICKRIGHT", 0x400000},
            {"LSTICKUP", 0x800000},
            {"LSTICKLEFT", 0x1000000},
            {"LSTICKDOWN", 0x2000000},
            {"RSTICKRIGHT", 0x4000000},
            {"RSTICKUP", 0x8000000},
            {"RSTICKLEFT", 0x10000000},
            {"RSTICKDOWN", 0x20000000},
        };
        for (const auto& name : names)
        {
            mNames.fPushBack({tStringPtr(name.mName), name.mButtons});
        }
        // The reverse lookup from mask to position; 0x1000, for example, maps to 2, the row of A.
        for (u32 i = 0; i < mNames.fCount(); ++i)
        {
            mIndex[mNames[i].mButtons] = static_cast<s32>(i);
        }
    }
};

const tButtonNames& fButtonNames()
{
    static tNeverDestroyed<tButtonNames> names;
    return names.fGet();
}

// Built before the program starts, as the bindings loader expects.
[[maybe_unused]] const tButtonNames& gButtonNamesBuilt = fButtonNames();
} // namespace

tGamepad::tGamepad() : tGamepad(0, cHistorySize)
{
    // The delegated constructor has already listed the pad, so it is taken out again. fUpdateAll
    // therefore skips default pads, and the destructor must not look for them.
    fList().fFindAndErase(this);
    mListed = false;
}

tGamepad::tGamepad(s32 userIndex, u32 historySize)
    : mStates(historySize), mUserIndex(userIndex), mRumble(new tGamepadRumble)
{
    // Always full, so that every query finds a newest and a previous state.
    for (u32 i = 0; i < historySize; ++i)
    {
        mStates.fPushBack(tGamepadState{});
    }
    fAddToList();
}

tGamepad::tGamepad(tUser* owner, u32 historySize) : tGamepad(0, historySize)
{
    mOwner = owner;
}

tGamepad::~tGamepad()
{
    // Without this the shared list would keep a dangling pointer for fUpdateAll to follow.
    if (mListed)
    {
        tGrowableArray<tGamepad*>& list = fList();
        if (tGamepad** const found = list.fFind(this))
        {
            list.fErase(static_cast<u32>(found - list.fBegin()));
        }
    }
}

void tGamepad::fAddToList()
{
    fList().fPushBack(this);
    mListed = true;
}

tRefCounterPtr<tGamepad> tGamepad::fCreateForUser(s32 userIndex)
{
    // The cast turns a negative index into a huge one, so -1 is refused by the same comparison.
    // The caller then gets an empty pointer.
    if (static_cast<u32>(userIndex) >= cSlotCount)
    {
        return {};
    }
    return tRefCounterPtr<tGamepad>(new tGamepad(userIndex, cHistorySize));
}

tRefCounterPtr<tGamepad> tGamepad::fCreateDefault()
{
    return tRefCounterPtr<tGamepad>(new tGamepad);
}

tGamepad& tGamepad::fNull()
{
    // Built from an unlisted pad, so fUpdateAll never appends to it and its history keeps the
    // blank states it was created with.
    static tNeverDestroyed<tRefCounterPtr<tGamepad>> null(fCreateDefault());
    return *null.fGet();
}

const tGrowableArray<tGamepad*>& tGamepad::fAllGamepads() noexcept
{
    return fList();
}

tGamepad* tGamepad::fSlot(u32 userIndex) noexcept
{
    return userIndex < cSlotCount ? fSlots()[userIndex].fGetRawPtr() : nullptr;
}

bool tGamepad::fScanDevices()
{
    bool changed = false;
    for (u32 index = 0; index < cSlotCount; ++index)
    {
        Platform::XInput::tState state;
        const bool connected = Platform::XInput::fGetState(index, state) == 0;
        tRefCounterPtr<tGamepad>& slot = fSlots()[index];
        // A pad is created the first time its slot answers and is kept after a disconnect, so
        // references held elsewhere stay good when the device returns.
        if (connected && !slot)
        {
            slot = fCreateForUser(static_cast<s32>(index));
            changed = true;
        }
        if (slot)
        {
            // Compared before the flag is overwritten. A new pad has already set changed above.
            changed = changed || slot->fConnected() != connected;
            slot->fSetConnected(connected);
        }
    }
    return changed;
}

bool tGamepad::fUpdateAll(f32 frameTime, bool hasFocus)
{
    bool changed = false;
    const tGrowableArray<tGamepad*>& list = fList();
    for (u32 i = 0; i < list.fCount(); ++i)
    {
        tGamepad* const gamepad = list[i];
        // Saved because fUpdate may rewrite the flag while it polls.
        const u8 before = gamepad->mConnected;
        gamepad->fUpdate(frameTime, hasFocus);
        changed = changed || gamepad->mConnected != before;
    }
    return changed;
}

void tGamepad::fReleaseDevices()
{
    for (u32 index = 0; index < cSlotCount; ++index)
    {
        // Drops only the slot's reference; a pad that is still referenced elsewhere lives on and
        // stays in the list.
        fSlots()[index].fRelease();
    }
}

void tGamepad::fUpdate(f32 frameTime, bool hasFocus)
{
    tGamepadState state;
    // When focus is required and absent, the blank state is appended, so held buttons read as
    // released.
    if (hasFocus || !gRequireFocus)
    {
        fReadDevice(state, frameTime);
    }
    mStates.fPushBack(state);
}

void tGamepad::fReadDevice(tGamepadState& state, f32 frameTime)
{
    // Waiting out the delay leaves the caller's blank state in place. With a delay of 5 and a
    // frameTime of 0.5, ten calls return here and the eleventh polls again.
    if (mQueryDelay > 0.0f)
    {
        mQueryDelay -= frameTime;
        return;
    }
    state = tGamepadState{};
    mConnected = 0;
    Platform::XInput::tState raw;
    // XInput reports success as 0. The cast excludes negative user indices before they reach the
    // call.
    if (static_cast<u32>(mUserIndex) < cSlotCount &&
        Platform::XInput::fGetState(static_cast<u32>(mUserIndex), raw) == 0)
    {
        mConnected = 1;
    }
    // Turning input off takes this path too, although mConnected stays 1 in that case.
    if (mConnected == 0 || !gEnabled)
    {
        mQueryDelay = gQueryThrottle;
        return;
    }

    Platform::XInput::tVibration vibration;
    // The rumble is advanced first, so its effects still run out while gNoRumble suppresses the
    // output.
    if (mRumble->fUpdate(frameTime) && !gNoRumble)
    {
        const f32 left = std::clamp(mRumble->fLeft(), 0.0f, 1.0f);
        const f32 right = std::clamp(mRumble->fRight(), 0.0f, 1.0f);
        // Rounds to the nearest motor step: 0.5 becomes 32768 and 1.0 becomes 65535.
        vibration.mLeftMotorSpeed = fTruncateSaturated<u16>(std::floor(left * 65535.0f + 0.5f));
        vibration.mRightMotorSpeed = fTruncateSaturated<u16>(std::floor(right * 65535.0f + 0.5f));
    }
    // Sent on each successful poll, with a default vibration when no rumble is active.
    Platform::XInput::fSetState(static_cast<u32>(mUserIndex), vibration);

    const Platform::XInput::tGamepad& pad = raw.mGamepad;
    state.mButtons = pad.mButtons;
    const s32 threshold = gTriggerThreshold;
    // Above the threshold the raw value passes unchanged: with a threshold of 30, 30 reads as 0
    // and 31 stays 31.
    state.mLeftTrigger = pad.mLeftTrigger > threshold ? pad.mLeftTrigger : 0;
    state.mRightTrigger = pad.mRightTrigger > threshold ? pad.mRightTrigger : 0;
    state.mLeftStick = fShapeStick(pad.mThumbLX, pad.mThumbLY);
    state.mRightStick = fShapeStick(pad.mThumbRX, pad.mThumbRY);
    // Splits the shaped stick into a unit direction and a magnitude, the form fFinishState
    // expects.
    state.mLeftMagnitude = fToDirection(state.mLeftStick);
    state.mRightMagnitude = fToDirection(state.mRightStick);
    fFinishState(state);
}

void tGamepad::fFinishState(tGamepadState& state) noexcept
{
    // The trigger bits are rebuilt from the trigger values, so whatever the incoming mask held
    // there is overwritten. The bits added further down are only ever set, never cleared.
    state.mButtons = state.mLeftTrigger != 0 ? state.mButtons | GAMEPAD_BUTTON_LTRIGGER
                                             : state.mButtons & ~u32(GAMEPAD_BUTTON_LTRIGGER);
    state.mButtons = state.mRightTrigger != 0 ? state.mButtons | GAMEPAD_BUTTON_RTRIGGER
                                              : state.mButtons & ~u32(GAMEPAD_BUTTON_RTRIGGER);
    state.mLeftAngle = fStickAngle(state.mLeftStick);
    state.mRightAngle = fStickAngle(state.mRightStick);

    const f32 maxMagnitude = gMaxMagnitude;
    const f32 minMagnitude = gMinMagnitude;
    // MINMAG says that the stick has left its centre, and MAXMAG that it is nearly at the rim.
    // With the defaults, a magnitude of 0.5 sets the first alone, while 0.96 sets both.
    state.mButtons |= state.mRightMagnitude > maxMagnitude ? u32(GAMEPAD_BUTTON_RTHUMB_MAXMAG) : 0u;
    state.mButtons |= state.mLeftMagnitude > maxMagnitude ? u32(GAMEPAD_BUTTON_LTHUMB_MAXMAG) : 0u;
    state.mButtons |= state.mRightMagnitude > minMagnitude ? u32(GAMEPAD_BUTTON_RTHUMB_MINMAG) : 0u;
    state.mButtons |= state.mLeftMagnitude > minMagnitude ? u32(GAMEPAD_BUTTON_LTHUMB_MINMAG) : 0u;

    // On entry the sticks are unit directions; on return they carry their magnitude. Running this
    // twice on one state would therefore scale them twice.
    const Math::tVec2f left(state.mLeftStick.x * state.mLeftMagnitude,
                            state.mLeftStick.y * state.mLeftMagnitude);
    const Math::tVec2f right(state.mRightStick.x * state.mRightMagnitude,
                             state.mRightStick.y * state.mRightMagnitude);
    state.mButtons |= fDirectionBits(left, GAMEPAD_BUTTON_LSTICK_RIGHT, GAMEPAD_BUTTON_LSTICK_UP,
                                     GAMEPAD_BUTTON_LSTICK_LEFT, GAMEPAD_BUTTON_LSTICK_DOWN);
    state.mButtons |= fDirectionBits(right, GAMEPAD_BUTTON_RSTICK_RIGHT, GAMEPAD_BUTTON_RSTICK_UP,
                                     GAMEPAD_BUTTON_RSTICK_LEFT, GAMEPAD_BUTTON_RSTICK_DOWN);
    state.mLeftStick = left;
    state.mRightStick = right;

    // A consumed button stays hidden while it is held, and is forgotten once it is not.
    mConsumed &= state.mButtons;
    // If A is consumed and stays down, each finished state loses A. The first one read with A up
    // drops it from mConsumed, so the next press shows. Blank states appended without a poll do
    // not pass through here and leave mConsumed as it was.
    state.mButtons &= ~mConsumed;
}

void tGamepad::fSetCapacity(u32 capacity)
{
    // Two is the least that still holds a newest and a previous state.
    capacity = std::max(capacity, 2u);
    if (capacity == mStates.fCapacity())
    {
        return;
    }
    tRingBuffer<tGamepadState> states(capacity);
    const u32 kept = std::min(mStates.fCount(), capacity);
    // Blanks go in first so that they count as the oldest entries and the buffer stays full.
    // Growing from 2 to 4 gives two blanks followed by both old states; shrinking from 4 to 2
    // keeps the last two.
    for (u32 i = kept; i < capacity; ++i)
    {
        states.fPushBack(tGamepadState{});
    }
    for (u32 i = 0; i < kept; ++i)
    {
        states.fPushBack(mStates[mStates.fCount() - kept + i]);
    }
    mStates = std::move(states);
}

bool tGamepad::fButtonHeldFor(u32 mask, s32 frames) const noexcept
{
    // The upper bound is included, so frames = 2 examines three states, and a negative count
    // returns true. One bit of the mask is enough in each state, and it need not be the same bit
    // throughout.
    for (s32 k = 0; k <= frames; ++k)
    {
        if ((mask & fState(static_cast<u32>(k)).mButtons) == 0)
        {
            return false;
        }
    }
    return true;
}

void tGamepad::fConsumeButtons(u32 mask) noexcept
{
    mConsumed |= mask;
    // The newest state has already been finished, so it is edited directly to hide the buttons
    // from later queries in this frame; mConsumed covers the updates that follow.
    tGamepadState& newest = const_cast<tGamepadState&>(fState(0));
    newest.mButtons &= ~mask;
}

s32 tGamepad::fDirection() const noexcept
{
    // The pad's buttons go before the stick, and left, right, up, down is the order of precedence
    // when several are pressed together. They report a press, whereas the stick below reports for
    // as long as it is deflected.
    if (fButtonDown(GAMEPAD_BUTTON_DPAD_LEFT))
    {
        return GAMEPAD_DIRECTION_LEFT;
    }
    if (fButtonDown(GAMEPAD_BUTTON_DPAD_RIGHT))
    {
        return GAMEPAD_DIRECTION_RIGHT;
    }
    if (fButtonDown(GAMEPAD_BUTTON_DPAD_UP))
    {
        return GAMEPAD_DIRECTION_UP;
    }
    if (fButtonDown(GAMEPAD_BUTTON_DPAD_DOWN))
    {
        return GAMEPAD_DIRECTION_DOWN;
    }
    const Math::tVec2f stick = fState(0).mLeftStick;
    const f32 x = std::fabs(stick.x);
    const f32 y = std::fabs(stick.y);
    // The larger axis wins. Equal axes, which include a stick inside the dead zone, match neither
    // test and give no direction.
    if (y > x)
    {
        return stick.y > 0.0f ? GAMEPAD_DIRECTION_UP : GAMEPAD_DIRECTION_DOWN;
    }
    if (y < x)
    {
        return stick.x > 0.0f ? GAMEPAD_DIRECTION_RIGHT : GAMEPAD_DIRECTION_LEFT;
    }
    return GAMEPAD_DIRECTION_NONE;
}

bool tGamepad::fStateChanged() const noexcept
{
    const tGamepadState& newest = fState(0);
    const tGamepadState& previous = fState(1);
    // The tolerance hides rounding noise. Angles and magnitudes are not compared, because they
    // follow from the same stick data.
    const auto differs = [](f32 a, f32 b) { return std::fabs(a - b) > 0.00001f; };
    return newest.mButtons != previous.mButtons || newest.mLeftTrigger != previous.mLeftTrigger ||
           newest.mRightTrigger != previous.mRightTrigger ||
           differs(newest.mLeftStick.x, previous.mLeftStick.x) ||
           differs(newest.mLeftStick.y, previous.mLeftStick.y) ||
           differs(newest.mRightStick.x, previous.mRightStick.x) ||
           differs(newest.mRightStick.y, previous.mRightStick.y);
}

Math::tVec2f tGamepad::fShapeStick(s16 rawX, s16 rawY) noexcept
{
    const f32 x = static_cast<f32>(rawX) / 32767.0f;
    const f32 y = static_cast<f32>(rawY) / 32767.0f;
    const f32 length = std::sqrt(x * x + y * y);
    // A radial dead zone: the length is rescaled and the direction kept. With the defaults, raw
    // (16384, 0) has length 0.5 and gives (0.5 - 0.24) / 0.73, about 0.356; raw (6000, 0) falls
    // below 0.24 and gives 0; full deflection is cut to 1.
    f32 t = (length - gDeadZoneMin) / (gDeadZoneMax - gDeadZoneMin);
    // Written so that a result that is not a number reads as full deflection.
    t = t < 1.0f ? t : 1.0f;
    t = t > 0.0f ? t : 0.0f;
    // The division by length below needs this exit for a stick exactly at rest.
    if (fNearZero(length))
    {
        return {0.0f, 0.0f};
    }
    return {x / length * t, y / length * t};
}

Math::tVec2f tGamepad::fCircleToSquare(const Math::tVec2f& vector, u32 power) noexcept
{
    const f32 length = std::sqrt(vector.x * vector.x + vector.y * vector.y);
    Math::tVec2f c = vector;
    if (length > 1.0f)
    {
        c = {vector.x / length, vector.y / length};
    }
    // Shifted by π so that the angle runs from 0 to 2π and the four sectors can be tested in
    // ascending order.
    const f32 a = std::atan2(c.y, c.x) + Math::cPi;
    const f32 quarter = Math::cPi / 4.0f;
    f32 k;
    if (a <= quarter || a > 7.0f * quarter)
    {
        k = std::cos(a);
    }
    else if (a <= 3.0f * quarter)
    {
        k = std::sin(a);
    }
    else if (a <= 5.0f * quarter)
    {
        k = -std::cos(a);
    }
    else
    {
        k = -std::sin(a);
    }
    // k is the larger of |cos| and |sin| of the vector's angle, so it never falls below about
    // 0.707, and a zero vector divides by 1. Unit vector (0.707, 0.707) is pushed out to the
    // corner (1, 1), while (1, 0) stays put.
    const Math::tVec2f s(c.x / k, c.y / k);
    if (power == 0)
    {
        return {s.x * length, s.y * length};
    }
    // The weight of the square form. It is 1 on the unit circle and falls towards 0 near the
    // centre, faster for a higher power.
    const f32 h = std::pow(std::sqrt(c.x * c.x + c.y * c.y), static_cast<f32>(power));
    return {(c.x + (s.x - c.x) * h) * length, (c.y + (s.y - c.y) * h) * length};
}

u32 tGamepad::fButtonsFromName(const tStringPtr& name) noexcept
{
    for (const tButtonName& entry : fButtonNames().mNames)
    {
        if (entry.mName == name)
        {
            return entry.mButtons;
        }
    }
    return 0;
}

const tStringPtr& tGamepad::fNameFromButtons(u32 buttons) noexcept
{
    // Returned by reference, so the fallback has to outlive the call.
    static tNeverDestroyed<tStringPtr> empty("");
    for (const tButtonName& entry : fButtonNames().mNames)
    {
        // The whole mask has to match, so a combination such as 0x3000 finds no name although A
        // and B each have one.
        if (entry.mButtons == buttons)
        {
            return entry.mName;
        }
    }
    return empty.fGet();
}

s32 tGamepad::fIndexFromButtons(u32 buttons) noexcept
{
    const auto& index = fButtonNames().mIndex;
    const auto found = index.find(buttons);
    return found != index.end() ? found->second : -1;
}

u32 tGamepad::fButtonsFromIndex(u32 index) noexcept
{
    const auto& names = fButtonNames().mNames;
    return index < names.fCount() ? names[index].mButtons : 0;
}

void tGamepad::fDumpStatus(tFixedString& text) const noexcept
{
    text.fAppend("[");
    const tGrowableArray<tGamepad*>& list = fList();
    // A pad that is not listed, such as one from fCreateDefault, is shown with a question mark
    // instead of a position.
    if (tGamepad* const* const found = list.fFind(const_cast<tGamepad*>(this)))
    {
        text.fAppendInt(tFormatInt(static_cast<s32>(found - list.fBegin())));
    }
    else
    {
        text.fAppend("?");
    }
    text.fAppend("] = { ");
    // Both texts are twelve characters wide, which keeps the columns of several pads aligned.
    text.fAppend(mConnected != 0 ? "CONNECTED   " : "disconnected");
    text.fAppend(" Id=");
    if (mOwner == nullptr)
    {
        text.fAppend("null");
    }
    else if (mUserIndex == -1)
    {
        text.fAppend("xxxx");
    }
    else
    {
        text.fAppendPadded(tFormatPadded(tFormatInt(mUserIndex), ' ', 4, cAlignRight));
    }
    text.fAppend(" }");
    for (const tButtonName& entry : fButtonNames().mNames)
    {
        const char* mark = nullptr;
        // Tested before held, because a newly pressed button is held as well and would otherwise
        // be shown with the equals sign. Idle buttons are left out.
        if (fButtonDown(entry.mButtons))
        {
            mark = " V";
        }
        else if (fButtonUp(entry.mButtons))
        {
            mark = " ^";
        }
        else if (fButtonHeld(entry.mButtons) != 0)
        {
            mark = " =";
        }
        if (mark != nullptr)
        {
            text.fAppend(mark);
            text.fAppend(entry.mName.fCStr());
        }
    }
}
} // namespace Ekr
