#pragma once

// Handles of script tables: a new table, the VM's root table, enumeration tables and the VM's
// constant table. Script exports place functions, classes, namespaces, named instances and
// constants in them; every setter returns the table for chaining.

#include "engine/script/ScriptThunks.hpp"
#include "engine/script/tScriptObject.hpp"

namespace Ekr
{
class tScriptTable : public tScriptObject
{
public:
    tScriptTable() noexcept = default;
    // A new empty table, referenced.
    explicit tScriptTable(HSQUIRRELVM vm);

    // The other object's value (a class binder gives its class) under the name.
    tScriptTable& fBind(const char* name, const tScriptObject& object);
    tScriptTable& fSetInt(const char* name, s32 value);
    tScriptTable& fSetString(const char* name, const char* text, bool isStatic = false);

    // A native routine as a function of the table; it is called with the table (or whatever
    // script calls it on) as "this" and its arguments after it.
    template <typename F>
    tScriptTable& fFunc(const char* name, F routine)
    {
        if (fBeginSlot(name))
        {
            fPushScriptRoutine(mVm, routine);
            sq_newclosure(mVm, &fScriptStaticThunk<F>, 1);
            fEndSlot(false);
        }
        return *this;
    }

    // The value of the table's own slot of the name (no delegates); false when there is none.
    bool fGetOwnSlot(const char* name, tScriptObject& out) const;
    // Deletes the slot of the name; false when there is none.
    bool fRemoveSlot(const char* name) const;

    // A native routine with its own body, for functions that check their arguments themselves.
    tScriptTable& fSquirrelFunc(const char* name, SQFUNCTION body);
    // The same with an integer bound to the closure, which the body finds at the top of its stack
    // (above its arguments): one body serves many functions that differ by that number.
    tScriptTable& fSquirrelFunc(const char* name, SQFUNCTION body, s32 boundInteger);

    // A native object under the name, as an instance of its class that refers to it.
    template <typename T>
    tScriptTable& fSetInstance(const char* name, T* object)
    {
        fSetInstance(name, object, false);
        return *this;
    }
    template <typename T>
    void fSetInstance(const char* name, T* object, bool isStatic)
    {
        if (fBeginSlot(name))
        {
            fPushScriptInstance(mVm, object);
            fEndSlot(isStatic);
        }
    }

protected:
    tScriptTable(HSQUIRRELVM vm, bool release) noexcept : tScriptObject(vm, release) {}

    // Pushes the table and the name; false when the VM is gone.
    bool fBeginSlot(const char* name) const;
    // Makes the slot from the name and the value pushed after it, and pops the table.
    void fEndSlot(bool isStatic) const;
};

// The VM's root table: global functions, classes outside a namespace, one slot per namespace.
class tScriptRootTable : public tScriptTable
{
public:
    explicit tScriptRootTable(HSQUIRRELVM vm);
};

// A table of named constants.
class tScriptEnumeration : public tScriptTable
{
public:
    // A new empty table when asked for, else a null object.
    tScriptEnumeration(HSQUIRRELVM vm, bool makeTable);

    virtual tScriptEnumeration& fConst(const char* name, const char* text);
    virtual tScriptEnumeration& fConst(const char* name, f32 value);
    virtual tScriptEnumeration& fConst(const char* name, s32 value);

protected:
    tScriptEnumeration(HSQUIRRELVM vm) noexcept : tScriptTable(vm, false) {}
};

// The VM's constant table, which the compiler reads: enumerator constants. The VM owns it.
class tScriptConstTable : public tScriptEnumeration
{
public:
    explicit tScriptConstTable(HSQUIRRELVM vm);
};
} // namespace Ekr
