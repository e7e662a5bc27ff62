/*
 * Keeps the reference count of a script value in step with the native handles that name it.
 * Constructors and assignments take a reference through the VM, and release gives it back, but
 * only for owning handles whose VM is still open. Lookups push the value, read from it and restore
 * the stack, so they can be called in the middle of other stack work.
 */
#include "engine/script/tScriptObject.hpp"

#include "engine/script/tScriptFunction.hpp"
#include "engine/script/tScriptVm.hpp"

#include <utility>

namespace Ekr
{
tScriptObject::tScriptObject() noexcept
{
    sq_resetobject(&mObject);
}

tScriptObject::tScriptObject(HSQUIRRELVM vm, bool release) noexcept
    : mVm(vm), mRelease(release), mGeneration(fScriptVmGeneration())
{
    sq_resetobject(&mObject);
}

tScriptObject::tScriptObject(const HSQOBJECT& object, HSQUIRRELVM vm) noexcept
    : mVm(vm), mObject(object), mRelease(true), mGeneration(fScriptVmGeneration())
{
    fAddRef();
}

// sq_getstackobj copies the raw value without counting it, so the reference is taken here, while
// the stack still keeps the value alive.
tScriptObject::tScriptObject(HSQUIRRELVM vm, SQInteger stackIndex) noexcept
    : mVm(vm), mRelease(true), mGeneration(fScriptVmGeneration())
{
    sq_resetobject(&mObject);
    sq_getstackobj(vm, stackIndex, &mObject);
    fAddRef();
}

tScriptObject::tScriptObject(const tScriptObject& other) noexcept
    : mVm(other.mVm), mObject(other.fGetObject()), mRelease(other.mRelease), mGeneration(other.mGeneration)
{
    fAddRef();
}

tScriptObject::tScriptObject(tScriptObject&& other) noexcept
    : mVm(other.mVm), mObject(other.fGetObject()), mRelease(other.mRelease), mGeneration(other.mGeneration)
{
    // When the source's value is its own member, its reference moves over uncounted and the source
    // is nulled, so that its destructor does not release it a second time.
    if (&other.fGetObject() == &other.mObject)
    {
        sq_resetobject(&other.mObject);
    }
    else
    {
        // A binder names a shared value it does not hold: the new object takes its own reference.
        fAddRef();
    }
}

tScriptObject& tScriptObject::operator=(const tScriptObject& other) noexcept
{
    if (this != &other)
    {
        // Everything is copied out of the source before fRelease, so nothing is read from it after
        // the old value may have been freed.
        const HSQOBJECT object = other.fGetObject();
        // Take the new reference before dropping the old, in case both name one value.
        HSQUIRRELVM vm = other.mVm;
        const u32 generation = other.mGeneration;
        const bool release = other.mRelease;
        HSQOBJECT held = object;
        if (release && fScriptVmIsLive(vm, generation))
        {
            sq_addref(vm, &held);
        }
        fRelease();
        mVm = vm;
        mObject = object;
        mRelease = release;
        mGeneration = generation;
    }
    return *this;
}

tScriptObject& tScriptObject::operator=(tScriptObject&& other) noexcept
{
    if (this != &other)
    {
        *this = static_cast<const tScriptObject&>(other);
        // The copy added one reference and this drops the source's, so the count ends where it
        // began.
        other.fRelease();
    }
    return *this;
}

tScriptObject::~tScriptObject()
{
    fRelease();
}

void tScriptObject::fAddRef() noexcept
{
    if (mRelease && fIsLive())
    {
        sq_addref(mVm, &mObject);
    }
}

void tScriptObject::fRelease() noexcept
{
    // A borrowed or stale handle is nulled without a call into the VM. The VM pointer and
    // generation stay, so fIsLive answers as before.
    if (mRelease && fIsLive())
    {
        sq_release(mVm, &mObject);
    }
    sq_resetobject(&mObject);
}

tScriptObject tScriptObject::fGetSlot(const char* name) const
{
    if (!fIsLive())
    {
        return tScriptObject(mVm, true);
    }
    sq_pushobject(mVm, fGetObject());
    sq_pushstring(mVm, name, -1);
    // On success the value replaces the name, leaving two entries to pop; on failure the name is
    // already gone, leaving only the object.
    if (SQ_SUCCEEDED(sq_get(mVm, -2)))
    {
        // The handle takes its reference before the pop removes the stack's.
        tScriptObject found(mVm, -1);
        sq_pop(mVm, 2);
        return found;
    }
    sq_pop(mVm, 1);
    return tScriptObject(mVm, true);
}

void* tScriptObject::fGetInstance() const noexcept
{
    const HSQOBJECT object = fGetObject();
    if (object._type != OT_INSTANCE || !fIsLive())
    {
        return nullptr;
    }
    sq_pushobject(mVm, object);
    SQUserPointer pointer = nullptr;
    // A null type tag skips the class check, so the caller must know which native type the pointer
    // has.
    sq_getinstanceup(mVm, -1, &pointer, nullptr);
    sq_pop(mVm, 1);
    return pointer;
}

tScriptFunction tScriptObject::fGetFunction(const char* name) const
{
    tScriptFunction function(*this, name);
    if (function.fIsNull())
    {
        tScriptVm::fDumpCallstack();
    }
    return function;
}
} // namespace Ekr
