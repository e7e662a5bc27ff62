/*
 * Builds, compares and fires tutorial events and exposes them to the level scripts. Native senders
 * go through fFire, which passes the event to the current level if there is one. Script calls to
 * Construct go through fConstruct, a heap copy from the shared pool, and fMakeOwnedInstance, which
 * ties that copy's reference count to the life of the script instance. Matching from script or
 * native code ends in fCompare, where the argument is the pattern and its fields may be wildcards.
 */
#include "game/level/tTutorialEvent.hpp"

#include "game/level/tLevelLogic.hpp"

#include "engine/scene/world/EntityScriptExports.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptTable.hpp"
#include "engine/script/tScriptVm.hpp"

#include <new>

namespace Gav
{
using namespace Ekr;

namespace
{
// Drops the reference that fMakeOwnedInstance took, when the script instance is released.
SQInteger fReleaseOwnedEvent(SQUserPointer object, SQInteger)
{
    static_cast<tTutorialEvent*>(object)->fRelease();
    return 1;
}

// "Construct"(kind, value): a new event owned by the instance returned.
SQInteger fScriptConstruct(HSQUIRRELVM vm)
{
    SQInteger kind = -1;
    SQInteger value = -1;
    // Slot 1 holds the call's own object, so the two arguments sit in slots 2 and 3 and a top
    // below 3 means one is absent.
    if (sq_gettop(vm) < 3 || SQ_FAILED(sq_getinteger(vm, 2, &kind)) ||
        SQ_FAILED(sq_getinteger(vm, 3, &value)))
    {
        return sq_throwerror(vm, "Construct takes an event kind and a value");
    }
    // No cleanup is needed after this line, because fMakeOwnedInstance either ties the event to an
    // instance or deletes it.
    tTutorialEvent* event =
        new tTutorialEvent(tTutorialEvent::fConstruct(static_cast<s32>(kind), static_cast<s32>(value)));
    const tScriptObject instance = tTutorialEvent::fMakeOwnedInstance(vm, event);
    sq_pushobject(vm, instance.fGetObject());
    return 1;
}

// "Convert"(object): the object when it is a tutorial event, else null.
SQInteger fScriptConvert(HSQUIRRELVM vm)
{
    if (sq_gettop(vm) >= 2 && fScriptInstancePointer<tTutorialEvent>(vm, 2) != nullptr)
    {
        sq_push(vm, 2);
    }
    else
    {
        sq_pushnull(vm);
    }
    return 1;
}

// A null pattern compares as false, since fCompare takes a reference.
bool fCompareScript(tTutorialEvent* event, tTutorialEvent* pattern)
{
    return pattern != nullptr && event->fCompare(*pattern);
}

tScriptObject fEntityScript(tTutorialEvent* event)
{
    return fEntityScriptObject(event->fEntity());
}

void fSetEntityScript(tTutorialEvent* event, tEntity* entity)
{
    event->fSetEntity(entity);
}
} // namespace

// Platform name, weapon, combo, extra, flags, killer logic and control profile keep their in-class
// defaults.
tTutorialEvent::tTutorialEvent(s32 kind, s32 value, const tStringPtr& unitId, s32 shellCamera, s32 unitType,
                               tEntity* entity, const tScriptObject& player)
    : mEventId(kind), mEventValue(value), mCurrentUnitId(unitId), mEventUnitType(unitType), mShellCaming(shellCamera),
      mPlayer(player)
{
    fSetEntity(entity);
}

namespace
{
tObjectPool& fEventPool()
{
    // The pool is held through a pointer that is not deleted, so events freed while other statics
    // are being destroyed still have a pool to return to.
    static tObjectPool* const pool = new tObjectPool(sizeof(tTutorialEvent), 32, 1, "tTutorialEvent", nullptr);
    return *pool;
}
} // namespace

void* tTutorialEvent::operator new(std::size_t size)
{
    // Slots have the size of tTutorialEvent; a larger derived class gets no slot and ends in
    // bad_alloc instead of overrunning one.
    void* const slot = size <= fEventPool().fObjectSize() ? fEventPool().fAlloc() : nullptr;
    if (slot == nullptr)
    {
        throw std::bad_alloc();
    }
    return slot;
}

void tTutorialEvent::operator delete(void* slot) noexcept
{
    if (slot != nullptr)
    {
        fEventPool().fFree(slot);
    }
}

const tObjectPool& tTutorialEvent::fPool()
{
    return fEventPool();
}

tTutorialEvent tTutorialEvent::fConstruct(s32 kind, s32 value)
{
    tTutorialEvent event;
    event.mEventId = kind;
    event.mEventValue = value;
    return event;
}

// The test is one-sided: an event with value 3 matches a pattern with value -1, but with the roles
// swapped the result is false.
bool tTutorialEvent::fCompare(const tTutorialEvent& pattern) const noexcept
{
    if (mEventId != pattern.mEventId)
    {
        return false;
    }
    const auto matches = [](const auto& wildcard, const auto& mine, const auto& theirs)
    { return theirs == wildcard || theirs == mine; };
    const auto matchesText = [](const tStringPtr& mine, const tStringPtr& theirs)
    { return theirs.fEmpty() || theirs == mine; };
    // Shell camera uses 0 as its wildcard, unlike the other numbers, so a pattern holding 0 also
    // matches an event holding 1.
    return matches(-1, mEventValue, pattern.mEventValue) &&
           matchesText(mCurrentUnitId, pattern.mCurrentUnitId) &&
           matches(-1, mEventUnitType, pattern.mEventUnitType) &&
           matches(0, mShellCaming, pattern.mShellCaming) &&
           matchesText(mPlatformName, pattern.mPlatformName) &&
           matches(-1, mControlProfile, pattern.mControlProfile);
}

bool tTutorialEvent::fCheckFlag(s32 bit) const noexcept
{
    // The cast to unsigned keeps the shift in range for negative bits too: -1 reads bit 31.
    return ((mFlags >> (static_cast<u32>(bit) & 31u)) & 1u) != 0;
}

void tTutorialEvent::fSetEntity(tEntity* entity) noexcept
{
    mEntity.fReset(entity);
}

void tTutorialEvent::fFire(const tTutorialEvent& event)
{
    if (tLevelLogic* level = tLevelLogic::fCurrent())
    {
        level->fReceiveTutorialEvent(event);
    }
}

tScriptObject tTutorialEvent::fMakeOwnedInstance(HSQUIRRELVM vm, tTutorialEvent* event)
{
    // The event is consumed on this path as well, so the caller must not use it after a null
    // result.
    if (vm == nullptr || !fScriptClassData<tTutorialEvent>().fIsMade())
    {
        delete event;
        return tScriptObject();
    }
    // This reference belongs to the script instance, and the release hook set below gives it back.
    event->fAddRef();
    fPushScriptInstance<tTutorialEvent>(vm, event);
    sq_setreleasehook(vm, -1, &fReleaseOwnedEvent);
    // The handle must be taken while the instance is still on the stack; the pop then restores the
    // stack height the caller had.
    tScriptObject instance(vm, SQInteger{-1});
    sq_pop(vm, 1);
    return instance;
}

void tTutorialEvent::fExportScriptInterface(tScriptVm& vm)
{
    // Entity is bound as a property because its field is a private weak pointer. The flag word has
    // no script field and can only be read there through CheckFlag.
    vm.fRootTable().fBind("TutorialEvent",
                          tScriptClass<tTutorialEvent, tScriptCountedAlloc<tTutorialEvent>>(vm.fVm())
                              .fVar("EventID", &tTutorialEvent::mEventId)
                              .fVar("EventValue", &tTutorialEvent::mEventValue)
                              .fVar("CurrentUnitID", &tTutorialEvent::mCurrentUnitId)
                              .fVar("EventUnitType", &tTutorialEvent::mEventUnitType)
                              .fVar("ShellCaming", &tTutorialEvent::mShellCaming)
                              .fProp("Entity", &fEntityScript, &fSetEntityScript)
                              .fVar("Player", &tTutorialEvent::mPlayer)
                              .fVar("PlatformName", &tTutorialEvent::mPlatformName)
                              .fVar("WeaponID", &tTutorialEvent::mWeaponId)
                              .fVar("Combo", &tTutorialEvent::mCombo)
                              .fVar("Extra", &tTutorialEvent::mExtra)
                              .fVar("PlayerKillerLogic", &tTutorialEvent::mPlayerKillerLogic)
                              .fVar("ControlProfile", &tTutorialEvent::mControlProfile)
                              .fFunc("Compare", &fCompareScript)
                              .fFunc("CheckFlag", &tTutorialEvent::fCheckFlag)
                              .fSquirrelFunc("Construct", &fScriptConstruct)
                              .fSquirrelFunc("Convert", &fScriptConvert));
}
} // namespace Gav
