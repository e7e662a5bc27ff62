#pragma once

// The handle through which native code holds a script value: the VM it lives in, the value,
// and whether the handle owns one strong reference to it. Native code never keeps raw VM
// values; it keeps these, and every push of one onto the VM stack goes through `fGetObject`
// so that a class binder can stand for its class.
//
// A handle made in a VM that has since been closed or reset is stale: it is never used to
// touch the VM again, and destroying it is harmless.

#include "engine/base/core/Types.hpp"
#include "squirrel/squirrel.h"

namespace Ekr
{
class tScriptFunction;

// The open VM and the number of VMs opened so far; handles remember both.
HSQUIRRELVM fCurrentScriptVm() noexcept;
u32 fScriptVmGeneration() noexcept;
// Whether a handle made in `vm` while `generation` was current may still touch it.
inline bool fScriptVmIsLive(HSQUIRRELVM vm, u32 generation) noexcept
{
    return vm != nullptr && vm == fCurrentScriptVm() && generation == fScriptVmGeneration();
}

class tScriptObject
{
public:
    // No VM, a null value, owning.
    tScriptObject() noexcept;
    tScriptObject(HSQUIRRELVM vm, bool release) noexcept;
    // The value, with one reference.
    tScriptObject(const HSQOBJECT& object, HSQUIRRELVM vm) noexcept;
    // The value at a stack slot, with one reference; the stack is not changed.
    tScriptObject(HSQUIRRELVM vm, SQInteger stackIndex) noexcept;
    tScriptObject(const tScriptObject& other) noexcept;
    tScriptObject(tScriptObject&& other) noexcept;
    tScriptObject& operator=(const tScriptObject& other) noexcept;
    tScriptObject& operator=(tScriptObject&& other) noexcept;
    virtual ~tScriptObject();

    // The value that stands for this object in the VM.
    virtual const HSQOBJECT& fGetObject() const noexcept { return mObject; }
    HSQOBJECT fGetObjectCopy() const noexcept { return fGetObject(); }

    bool fIsNull() const noexcept { return fGetObjectCopy()._type == OT_NULL; }
    HSQUIRRELVM fVm() const noexcept { return mVm; }
    bool fIsLive() const noexcept { return fScriptVmIsLive(mVm, mGeneration); }

    // The value under a name (delegates and class members included); a null object, with the
    // stack unchanged, when there is none.
    tScriptObject fGetSlot(const char* name) const;
    // The native pointer of a class instance; null for anything else.
    void* fGetInstance() const noexcept;
    // The function under a name, called on this object. A missing one is reported with the
    // script call stack and comes back null all the same.
    tScriptFunction fGetFunction(const char* name) const;

    // Drops the reference and becomes null.
    void fRelease() noexcept;

protected:
    void fAddRef() noexcept;

    HSQUIRRELVM mVm = nullptr;
    HSQOBJECT mObject;
    bool mRelease = true;
    u32 mGeneration = 0;
};
} // namespace Ekr
