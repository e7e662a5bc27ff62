/*
 * Builds and fills script tables through the VM stack. A setter opens a slot by pushing the table
 * and the name, pushes one value, then closes the slot, which stores the value and restores the
 * stack. When the VM is gone the opening step fails and the setter does nothing, so chained calls
 * still work. The constructors differ in which table they fetch and whether they own a reference
 * to it.
 */
#include "engine/script/tScriptTable.hpp"

namespace Ekr
{
tScriptTable::tScriptTable(HSQUIRRELVM vm) : tScriptObject(vm, true)
{
    sq_newtable(vm);
    // The reference is taken before the pop, since the stack holds the only other one and the new
    // table would be freed with it.
    sq_getstackobj(vm, -1, &mObject);
    fAddRef();
    sq_pop(vm, 1);
}

// After true, the caller must push exactly one value and call fEndSlot; after false, nothing was
// pushed and fEndSlot must not run.
bool tScriptTable::fBeginSlot(const char* name) const
{
    if (!fIsLive())
    {
        return false;
    }
    sq_pushobject(mVm, fGetObject());
    sq_pushstring(mVm, name, -1);
    return true;
}

void tScriptTable::fEndSlot(bool isStatic) const
{
    // The table lies at -3, under the name and the value. sq_newslot takes those two, and the pop
    // removes the table.
    sq_newslot(mVm, -3, isStatic ? SQTrue : SQFalse);
    sq_pop(mVm, 1);
}

tScriptTable& tScriptTable::fBind(const char* name, const tScriptObject& object)
{
    if (fBeginSlot(name))
    {
        sq_pushobject(mVm, object.fGetObject());
        fEndSlot(false);
    }
    return *this;
}

bool tScriptTable::fGetOwnSlot(const char* name, tScriptObject& out) const
{
    if (!fBeginSlot(name))
    {
        return false;
    }
    // A hit replaces the name with the value; a miss removes the name and sets the VM's last
    // error, which is cleared because absence is an ordinary answer. The output is left untouched
    // on a miss.
    const bool found = SQ_SUCCEEDED(sq_rawget(mVm, -2));
    if (found)
    {
        out = tScriptObject(mVm, -1);
        sq_pop(mVm, 1);
    }
    else
    {
        sq_reseterror(mVm);
    }
    sq_pop(mVm, 1);
    return found;
}

bool tScriptTable::fRemoveSlot(const char* name) const
{
    if (!fBeginSlot(name))
    {
        return false;
    }
    const bool removed = SQ_SUCCEEDED(sq_deleteslot(mVm, -2, SQFalse));
    sq_pop(mVm, 1);
    if (!removed)
    {
        sq_reseterror(mVm);
    }
    return removed;
}

tScriptTable& tScriptTable::fSquirrelFunc(const char* name, SQFUNCTION body)
{
    if (fBeginSlot(name))
    {
        sq_newclosure(mVm, body, 0);
        fEndSlot(false);
    }
    return *this;
}

tScriptTable& tScriptTable::fSquirrelFunc(const char* name, SQFUNCTION body, s32 boundInteger)
{
    if (fBeginSlot(name))
    {
        // The integer is pushed before the closure is made, because sq_newclosure takes its one
        // free variable from the top of the stack.
        sq_pushinteger(mVm, boundInteger);
        sq_newclosure(mVm, body, 1);
        fEndSlot(false);
    }
    return *this;
}

tScriptTable& tScriptTable::fSetInt(const char* name, s32 value)
{
    if (fBeginSlot(name))
    {
        sq_pushinteger(mVm, value);
        fEndSlot(false);
    }
    return *this;
}

tScriptTable& tScriptTable::fSetString(const char* name, const char* text, bool isStatic)
{
    if (fBeginSlot(name))
    {
        sq_pushstring(mVm, text, -1);
        fEndSlot(isStatic);
    }
    return *this;
}

tScriptRootTable::tScriptRootTable(HSQUIRRELVM vm) : tScriptTable(vm, true)
{
    sq_pushroottable(vm);
    sq_getstackobj(vm, -1, &mObject);
    fAddRef();
    sq_pop(vm, 1);
}

// One flag decides both whether a table is made and whether the handle owns a reference.
tScriptEnumeration::tScriptEnumeration(HSQUIRRELVM vm, bool makeTable) : tScriptTable(vm, makeTable)
{
    if (makeTable)
    {
        sq_newtable(vm);
        sq_getstackobj(vm, -1, &mObject);
        fAddRef();
        sq_pop(vm, 1);
    }
}

tScriptEnumeration& tScriptEnumeration::fConst(const char* name, const char* text)
{
    fSetString(name, text);
    return *this;
}

tScriptEnumeration& tScriptEnumeration::fConst(const char* name, f32 value)
{
    if (fBeginSlot(name))
    {
        sq_pushfloat(mVm, value);
        fEndSlot(false);
    }
    return *this;
}

tScriptEnumeration& tScriptEnumeration::fConst(const char* name, s32 value)
{
    fSetInt(name, value);
    return *this;
}

// No reference is taken, as the base was told not to release one. Copies of this handle inherit
// that and do not keep the table alive either.
tScriptConstTable::tScriptConstTable(HSQUIRRELVM vm) : tScriptEnumeration(vm)
{
    sq_pushconsttable(vm);
    sq_getstackobj(vm, -1, &mObject);
    sq_pop(vm, 1);
}
} // namespace Ekr
