#pragma once

// What the VM knows of one bound native class: its class object, its two accessor tables and
// how a value of it is copied into a new instance. There is one record per native class, shared
// by every binder of the class; its address is also the type tag of the class object, so that
// native code can tell an instance of the class (or of a class derived from it) from any other.
//
// The class object belongs to the VM it was made in: when that VM is reset or closed the
// record forgets it, and the next binder makes it again in the new VM.

#include "engine/script/tScriptObject.hpp"

namespace Ekr
{
struct tScriptClassData
{
    tScriptClassData() noexcept
    {
        sq_resetobject(&mClass);
        sq_resetobject(&mSetTable);
        sq_resetobject(&mGetTable);
    }

    bool fIsMade() const noexcept { return fScriptVmIsLive(mVm, mGeneration); }
    SQUserPointer fTypeTag() noexcept { return this; }

    HSQOBJECT mClass;
    HSQOBJECT mSetTable;
    HSQOBJECT mGetTable;
    HSQUIRRELVM mVm = nullptr;
    u32 mGeneration = 0;
    // Gives the fresh instance at the stack index a copy of the value; null when the class
    // binds no copy (the instance then has no native object).
    void (*mCopy)(HSQUIRRELVM vm, SQInteger index, const void* value) = nullptr;
};

template <typename T>
tScriptClassData& fScriptClassData() noexcept
{
    static tScriptClassData data;
    return data;
}

// Called by the VM before it closes: every made class drops its handles.
void fForgetScriptClasses() noexcept;
// Lists a class whose object was just made, so that the VM can forget it.
void fListScriptClass(tScriptClassData& data);
} // namespace Ekr
