// The sq_* C API over the VM.

#include "squirrel/Array.hpp"
#include "squirrel/BaseLib.hpp"
#include "squirrel/Closure.hpp"
#include "squirrel/ClosureStream.hpp"
#include "squirrel/FuncProto.hpp"
#include "squirrel/Table.hpp"
#include "squirrel/UserData.hpp"
#include "squirrel/VM.hpp"
#include "squirrel/squirrel.h"

#include <cstring>
#include <new>

using namespace Sq;

namespace
{

// The type bits a parameter-check letter allows; 0 allows anything.
bool typeMaskBits(char c, std::uint32_t& bits)
{
    // Bits are OR-ed into what the caller already holds, so letters joined by '|' add up to one
    // set. An unknown letter returns false and leaves `bits` as it was.
    switch (c)
    {
        case 'o':
            bits |= _RT_NULL;
            return true;
        case 'i':
            bits |= _RT_INTEGER;
            return true;
        case 'f':
            bits |= _RT_FLOAT;
            return true;
        case 'n':
            bits |= _RT_INTEGER | _RT_FLOAT;
            return true;
        case 's':
            bits |= _RT_STRING;
            return true;
        case 't':
            bits |= _RT_TABLE;
            return true;
        case 'a':
            bits |= _RT_ARRAY;
            return true;
        case 'u':
            bits |= _RT_USERDATA;
            return true;
        case 'c':
            bits |= _RT_CLOSURE | _RT_NATIVECLOSURE;
            return true;
        case 'g':
            bits |= _RT_GENERATOR;
            return true;
        case 'p':
            bits |= _RT_USERPOINTER;
            return true;
        case 'v':
            bits |= _RT_THREAD;
            return true;
        case 'x':
            bits |= _RT_INSTANCE;
            return true;
        case 'y':
            bits |= _RT_CLASS;
            return true;
        case 'b':
            bits |= _RT_BOOL;
            return true;
        case 'w':
            bits |= _RT_WEAKREF;
            return true;
        case '.':
            // This assigns rather than ORs: once every bit is set, further alternatives for the
            // same parameter change nothing. sq_setparamscheck looks for exactly this value and
            // stores it as 0.
            bits = 0xFFFFFFFFu;
            return true;
        default:
            return false;
    }
}

// An absolute stack position for a C API index.
std::uint32_t position(HSQUIRRELVM v, SQInteger idx)
{
    // Positive indices count from 1 at the frame's base, negative ones back from the top. With
    // mStackBase 10 and mTop 15, index 1 gives 10 and index -1 gives 14.
    return idx >= 0 ? v->mStackBase + static_cast<std::uint32_t>(idx) - 1
                    : v->mTop + static_cast<std::uint32_t>(static_cast<std::int32_t>(idx));
}

} // namespace

// Builds the shared state first and the VM on top of it. Running out of memory at any step undoes
// what was built and returns null; success hands the host a reference that sq_close gives back.
HSQUIRRELVM sq_open(SQInteger initialstacksize)
{
    SharedState* shared = nullptr;
    SQVM* v = nullptr;
    try
    {
        shared = new SharedState();
        v = new SQVM(shared);
        v->addRef(); // the host's
        // The starting stack is kept between 64 slots and cMaxStackSize: a request of 10, or a
        // negative one, gives 64.
        const std::uint32_t size = initialstacksize > 64 ? static_cast<std::uint32_t>(initialstacksize) : 64;
        v->mStack.resize(size < cMaxStackSize ? size : cMaxStackSize);
        v->mRootTable = ObjectPtr(OT_TABLE, Table::create(shared, 0));
        registerBaseLib(v);
        return v;
    }
    catch (const std::bad_alloc&)
    {
        // The VM goes before the shared state it was created on. If the shared state itself could
        // not be allocated, both pointers are still null and nothing is released.
        if (v != nullptr)
            v->release();
        delete shared;
        return nullptr;
    }
}

void sq_close(HSQUIRRELVM v)
{
    // Read before the release, which may destroy the VM and the pointer kept in it.
    SharedState* shared = v->mShared;
    v->release();
    // Frees what cycles kept alive; release hooks that have not run yet run now.
    delete shared;
}

void sq_setprintfunc(HSQUIRRELVM v, SQPRINTFUNCTION printfunc)
{
    // Stored in the shared state, not in this VM, so it applies to whatever VM uses the same
    // state. The compiler error handler is kept the same way, while the runtime error handler
    // belongs to one VM.
    v->mShared->mPrintFunc = printfunc;
}

SQPRINTFUNCTION sq_getprintfunc(HSQUIRRELVM v)
{
    return v->mShared->mPrintFunc;
}

void sq_setcompilererrorhandler(HSQUIRRELVM v, SQCOMPILERERROR f)
{
    v->mShared->mCompilerErrorHandler = f;
}

void sq_seterrorhandler(HSQUIRRELVM v)
{
    const ObjectPtr handler = v->at(-1);
    // A value that is neither callable nor null leaves the current handler in place, without an
    // error; null removes it. The value is popped in each case, so the caller's stack stays
    // balanced.
    if (handler._type == OT_CLOSURE || handler._type == OT_NATIVECLOSURE || handler._type == OT_NULL)
        v->mErrorHandler = handler;
    v->pop(1);
}

void sq_newclosure(HSQUIRRELVM v, SQFUNCTION func, SQUnsignedInteger nfreevars)
{
    // Held in an ObjectPtr from the start, so the new closure has an owner while the free
    // variables are copied and popped.
    ObjectPtr closure(OT_NATIVECLOSURE, NativeClosure::create(v->mShared, func, nfreevars));
    NativeClosure* c = closure._unVal.pNativeClosure;
    // Free variables keep the order in which they were pushed. With mTop 8 and two of them, slots
    // 6 and 7 become outers 0 and 1. They must be copied before the pop below gives the slots up.
    for (SQUnsignedInteger i = 0; i < nfreevars; ++i)
        c->mOuters[i] = v->mStack[v->mTop - nfreevars + i];
    v->pop(nfreevars);
    v->push(closure);
}

// Works on the native closure at the top of the stack and leaves it there. The mask becomes one
// entry per parameter in mTypeCheck; a null mask means that only the count is checked.
SQRESULT sq_setparamscheck(HSQUIRRELVM v, SQInteger nparamscheck, const SQChar* typemask)
{
    const ObjectPtr& o = v->at(-1);
    if (o._type != OT_NATIVECLOSURE)
        return sq_throwerror(v, "native closure expected");
    NativeClosure* c = o._unVal.pNativeClosure;
    c->mParamsCheck = nparamscheck;
    c->mTypeCheck.clear();
    if (typemask == nullptr)
        return SQ_OK;
    std::uint32_t bits = 0;
    for (const char* p = typemask;; ++p)
    {
        if (*p == '|')
            continue;
        if (*p == ' ')
            continue;
        if (*p == 0)
            break;
        if (!typeMaskBits(*p, bits))
        {
            c->mTypeCheck.clear();
            return sq_throwerror(v, "invalid typemask");
        }
        // An entry is complete unless a '|' follows the letter directly. "ts|a." gives three
        // entries: table, string or array, and 0 for anything. 's' sees the '|' and keeps its bit
        // for 'a' to join.
        if (p[1] != '|')
        {
            c->mTypeCheck.push_back(bits == 0xFFFFFFFFu ? 0 : bits);
            bits = 0;
        }
    }
    // The mask may describe fewer parameters than the count but not more. This comparison is made
    // only for a positive count.
    if (nparamscheck > 0 && c->mTypeCheck.size() > static_cast<std::size_t>(nparamscheck))
    {
        c->mTypeCheck.clear();
        return sq_throwerror(v, "invalid typemask");
    }
    return SQ_OK;
}

SQRESULT sq_setnativeclosurename(HSQUIRRELVM v, SQInteger idx, const SQChar* name)
{
    const ObjectPtr& o = v->at(idx);
    if (o._type != OT_NATIVECLOSURE)
        return sq_throwerror(v, "the object is not a nativeclosure");
    o._unVal.pNativeClosure->mName = v->mShared->string(name);
    return SQ_OK;
}

void sq_pushroottable(HSQUIRRELVM v)
{
    v->push(v->mRootTable);
}

void sq_pushconsttable(HSQUIRRELVM v)
{
    v->push(v->mShared->mConstTable);
}

void sq_newtable(HSQUIRRELVM v)
{
    v->push(ObjectPtr(OT_TABLE, Table::create(v->mShared, 0)));
}

void sq_newarray(HSQUIRRELVM v, SQInteger size)
{
    // A negative size counts as 0. When no array of the requested size can be made, an empty one
    // is pushed instead, so the stack grows by one either way.
    Array* a = Array::create(v->mShared, size > 0 ? static_cast<std::uint32_t>(size) : 0);
    if (a == nullptr)
        a = Array::create(v->mShared, 0);
    v->push(ObjectPtr(OT_ARRAY, a));
}

SQRESULT sq_arrayappend(HSQUIRRELVM v, SQInteger idx)
{
    // Both are copied before the pop because `idx` is counted with the value still on the stack:
    // an array at -2 would be at -1 afterwards. The value is popped even when the append fails.
    const ObjectPtr self = v->at(idx);
    const ObjectPtr value = v->at(-1);
    v->pop(1);
    if (self._type != OT_ARRAY)
        return sq_throwerror(v, "the index is not an array");
    return self._unVal.pArray->append(value) ? SQ_OK : sq_throwerror(v, "the array is full");
}

void sq_push(HSQUIRRELVM v, SQInteger idx)
{
    // A copy rather than a reference into the stack, so the push does not read from a slot of the
    // stack it is changing.
    const ObjectPtr o = v->at(idx);
    v->push(o);
}

void sq_pop(HSQUIRRELVM v, SQInteger nelemstopop)
{
    if (nelemstopop > 0)
        v->pop(static_cast<std::uint32_t>(nelemstopop));
}

void sq_remove(HSQUIRRELVM v, SQInteger idx)
{
    // Closes the gap by moving each higher value down one slot, then drops the leftover top slot.
    // For the top value itself the loop does not run and only the pop is left.
    for (std::uint32_t i = position(v, idx); i + 1 < v->mTop; ++i)
        v->mStack[i] = std::move(v->mStack[i + 1]);
    v->pop(1);
}

SQInteger sq_gettop(HSQUIRRELVM v)
{
    // Counts the current call's values only. With mStackBase 10 and mTop 13 the answer is 3, which
    // is also the positive index of the top value.
    return static_cast<SQInteger>(v->mTop - v->mStackBase);
}

void sq_settop(HSQUIRRELVM v, SQInteger newtop)
{
    // Grows with nulls or shrinks by popping: from 1 to 3 pushes two nulls, from 3 to 1 pops two
    // values. A negative `newtop` does nothing.
    const SQInteger top = sq_gettop(v);
    if (newtop > top)
    {
        for (SQInteger i = top; i < newtop; ++i)
            v->pushNull();
    }
    else if (newtop >= 0)
    {
        v->pop(static_cast<std::uint32_t>(top - newtop));
    }
}

void sq_pushstring(HSQUIRRELVM v, const SQChar* s, SQInteger len)
{
    // A null pointer pushes a script null, not a string, so the caller still finds one new value
    // on the stack.
    if (s == nullptr)
    {
        v->pushNull();
        return;
    }
    // A negative length means the text is zero-terminated and gets measured. With an explicit
    // length the text needs no terminator.
    const std::size_t length = len < 0 ? std::strlen(s) : static_cast<std::size_t>(len);
    v->push(v->mShared->string(std::string_view(s, length)));
}

void sq_pushinteger(HSQUIRRELVM v, SQInteger n)
{
    v->push(makeInteger(n));
}

void sq_pushfloat(HSQUIRRELVM v, SQFloat f)
{
    v->push(makeFloat(f));
}

void sq_pushbool(HSQUIRRELVM v, SQBool b)
{
    v->push(ObjectPtr(b != 0));
}

void sq_pushnull(HSQUIRRELVM v)
{
    v->pushNull();
}

void sq_pushuserpointer(HSQUIRRELVM v, SQUserPointer p)
{
    v->push(ObjectPtr::userPointer(p));
}

void sq_pushobject(HSQUIRRELVM v, HSQOBJECT obj)
{
    v->push(obj);
}

// The host's handle is a plain value that holds no reference. To keep the object after it leaves
// the stack, the host must call sq_addref on the handle and later sq_release.
SQRESULT sq_getstackobj(HSQUIRRELVM v, SQInteger idx, HSQOBJECT* po)
{
    *po = v->at(idx);
    return SQ_OK;
}

void sq_addref(HSQUIRRELVM v, HSQOBJECT* po)
{
    v->mShared->addRef(*po);
}

SQBool sq_release(HSQUIRRELVM v, HSQOBJECT* po)
{
    return v->mShared->releaseRef(*po) ? SQTrue : SQFalse;
}

void sq_resetobject(HSQOBJECT* po)
{
    // Overwrites the fields without giving up a reference, so a handle that was passed to
    // sq_addref needs its sq_release first.
    po->_type = OT_NULL;
    po->_unVal.raw = 0;
}

SQRESULT sq_newslot(HSQUIRRELVM v, SQInteger idx, SQBool bstatic)
{
    // Copied before the pop, since `idx` is counted with key and value on top. From here on both
    // are gone from the stack, whether the slot is made or refused.
    const ObjectPtr self = v->at(idx);
    const ObjectPtr key = v->at(-2);
    const ObjectPtr value = v->at(-1);
    v->pop(2);
    if (self._type != OT_TABLE && self._type != OT_CLASS)
        return sq_throwerror(v, "invalid type");
    if (key._type == OT_NULL)
        return sq_throwerror(v, "null is not a valid key");
    return v->newSlot(self, key, value, bstatic != 0) ? SQ_OK : SQ_ERROR;
}

// Replaces the key at the top with the value found. On failure the key is popped, so the stack
// ends one value shorter than on success.
SQRESULT sq_get(HSQUIRRELVM v, SQInteger idx)
{
    const ObjectPtr self = v->at(idx);
    const ObjectPtr key = v->at(-1);
    ObjectPtr value;
    switch (v->get(self, key, value, false))
    {
        case SQVM::Lookup::Found:
            v->at(-1) = value;
            return SQ_OK;
        case SQVM::Lookup::Missing:
            v->pop(1);
            return sq_throwerror(v, "the index doesn't exist");
        // Unlike a missing key, this case sets no message of its own here and just reports the
        // failure.
        case SQVM::Lookup::Error:
            break;
    }
    v->pop(1);
    return SQ_ERROR;
}

SQRESULT sq_rawget(HSQUIRRELVM v, SQInteger idx)
{
    const ObjectPtr self = v->at(idx);
    const ObjectPtr key = v->at(-1);
    ObjectPtr value;
    if (self._type == OT_TABLE || self._type == OT_CLASS || self._type == OT_INSTANCE)
    {
        // The last argument asks for a raw lookup, where sq_get passes false. Every result other
        // than Found is reported as a missing index.
        if (v->get(self, key, value, true) == SQVM::Lookup::Found)
        {
            v->at(-1) = value;
            return SQ_OK;
        }
        v->pop(1);
        return sq_throwerror(v, "the index doesn't exist");
    }
    v->pop(1);
    return sq_throwerror(v, "rawget works only on tables, classes and instances");
}

// Takes the key from the top of the stack. On success the removed value takes the key's place if
// `pushval` is set; otherwise, and on every failure, the key is simply popped.
SQRESULT sq_deleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval)
{
    const ObjectPtr self = v->at(idx);
    const ObjectPtr key = v->at(-1);
    if (self._type != OT_TABLE)
    {
        v->pop(1);
        return sq_throwerror(v, "wrong type");
    }
    if (key._type == OT_NULL)
    {
        v->pop(1);
        return sq_throwerror(v, "null is not a valid key");
    }
    ObjectPtr removed;
    if (!v->deleteSlot(self, key, removed))
    {
        v->pop(1);
        return SQ_ERROR;
    }
    if (pushval)
        v->at(-1) = removed;
    else
        v->pop(1);
    return SQ_OK;
}

SQObjectType sq_gettype(HSQUIRRELVM v, SQInteger idx)
{
    return v->at(idx)._type;
}

SQRESULT sq_getinteger(HSQUIRRELVM v, SQInteger idx, SQInteger* i)
{
    const ObjectPtr& o = v->at(idx);
    // Integers and floats share the numeric bit, so either is accepted and converted. On failure
    // these simple getters leave the output untouched and return SQ_ERROR without raising an
    // error, so the VM's last error is not changed.
    if (!(o._type & SQOBJECT_NUMERIC))
        return SQ_ERROR;
    *i = toInteger(o);
    return SQ_OK;
}

SQRESULT sq_getfloat(HSQUIRRELVM v, SQInteger idx, SQFloat* f)
{
    const ObjectPtr& o = v->at(idx);
    if (!(o._type & SQOBJECT_NUMERIC))
        return SQ_ERROR;
    *f = toFloat(o);
    return SQ_OK;
}

SQRESULT sq_getbool(HSQUIRRELVM v, SQInteger idx, SQBool* b)
{
    const ObjectPtr& o = v->at(idx);
    if (o._type != OT_BOOL)
        return SQ_ERROR;
    *b = o._unVal.nInteger != 0 ? SQTrue : SQFalse;
    return SQ_OK;
}

SQRESULT sq_getstring(HSQUIRRELVM v, SQInteger idx, const SQChar** c)
{
    // The pointer handed out belongs to the VM's string, not to the caller. It must not be freed,
    // and it is good only while something keeps that string alive.
    const ObjectPtr& o = v->at(idx);
    if (o._type != OT_STRING)
        return SQ_ERROR;
    *c = o._unVal.pString->c_str();
    return SQ_OK;
}

SQRESULT sq_getuserpointer(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p)
{
    const ObjectPtr& o = v->at(idx);
    if (o._type != OT_USERPOINTER)
        return SQ_ERROR;
    *p = o._unVal.pUserPointer;
    return SQ_OK;
}

// Applies the script's idea of truth to a value of whatever type, so there is no failure to
// report; sq_getbool accepts only a real bool.
void sq_tobool(HSQUIRRELVM v, SQInteger idx, SQBool* b)
{
    *b = isFalse(v->at(idx)) ? SQFalse : SQTrue;
}

void sq_tostring(HSQUIRRELVM v, SQInteger idx)
{
    const ObjectPtr o = v->at(idx);
    ObjectPtr text;
    // If the conversion fails, the plain text form stands in, so exactly one value is pushed
    // either way. The original stays where it is.
    if (!v->toString(o, text))
        text = v->plainString(o);
    v->push(text);
}

// Returns SQ_ERROR so that a native function can raise and leave in one statement, as the
// functions here do with `return sq_throwerror(...)`.
SQRESULT sq_throwerror(HSQUIRRELVM v, const SQChar* err)
{
    v->raiseValue(v->mShared->string(err != nullptr ? err : ""));
    return SQ_ERROR;
}

void sq_getlasterror(HSQUIRRELVM v)
{
    const ObjectPtr error = v->mLastError;
    v->push(error);
}

void sq_reseterror(HSQUIRRELVM v)
{
    v->mLastError.setNull();
}

// Calls the function lying just below its `params` arguments, which include the `this` object. The
// arguments are popped on success and failure alike, the callee stays, and a wanted result is
// pushed above it.
SQRESULT sq_call(HSQUIRRELVM v, SQInteger params, SQBool retval, SQBool raiseerror)
{
    // The callee must lie inside the current frame. With mStackBase 10 and mTop 15, four
    // parameters put it at slot 10, while five would put it at 9 and are refused. The 64-bit sum
    // keeps a large count from wrapping round.
    if (params < 0 ||
        static_cast<std::int64_t>(v->mTop) - params - 1 < static_cast<std::int64_t>(v->mStackBase))
        return sq_throwerror(v, "invalid parameter count");
    const std::uint32_t count = static_cast<std::uint32_t>(params);
    // A copy, so the callee keeps a reference of its own whatever the call does to the stack.
    const ObjectPtr callee = v->mStack[v->mTop - count - 1];
    ObjectPtr result;
    const bool ok = v->call(callee, count, v->mTop - count, result, raiseerror != 0);
    v->pop(count);
    if (!ok)
        return SQ_ERROR;
    if (retval)
        v->push(result);
    return SQ_OK;
}

SQRESULT sq_compilebuffer(HSQUIRRELVM v, const SQChar* s, SQInteger size, const SQChar* sourcename,
                          SQBool raiseerror)
{
    // A negative size requires zero-terminated source text, because its length is then measured.
    const std::string_view source(s, size < 0 ? std::strlen(s) : static_cast<std::size_t>(size));
    ObjectPtr closure;
    CompileError error;
    // On failure the compiler's message becomes the VM's error and nothing is pushed. `raiseerror`
    // is only passed on to the compiler; the error value is set whatever it says.
    if (!compileClosure(v, source, sourcename != nullptr ? sourcename : "", raiseerror != 0, closure, error))
    {
        v->raiseValue(v->mShared->string(error.mMessage));
        return SQ_ERROR;
    }
    v->push(closure);
    return SQ_OK;
}

void sq_weakref(HSQUIRRELVM v, SQInteger idx)
{
    const ObjectPtr o = v->at(idx);
    // Only reference-counted objects can have a weak reference. Values such as integers are pushed
    // as they are, so the caller gets one new value in both cases.
    if (isRefCounted(o._type))
        v->push(ObjectPtr(OT_WEAKREF, WeakRef::of(o)));
    else
        v->push(o);
}

SQInteger sq_collectgarbage(HSQUIRRELVM v)
{
    return static_cast<SQInteger>(v->mShared->collectGarbage());
}

// ---- Classes, instances and user data ---------------------------------------------------------------

SQRESULT sq_newclass(HSQUIRRELVM v, SQBool hasbase)
{
    Class* base = nullptr;
    if (hasbase)
    {
        // With `hasbase` the base class is expected at the top. It stays there while the new class
        // is created and is popped only afterwards; a value of another type is left on the stack
        // with the error.
        const ObjectPtr& b = v->at(-1);
        if (b._type != OT_CLASS)
            return sq_throwerror(v, "invalid base type");
        base = b._unVal.pClass;
    }
    ObjectPtr cls(OT_CLASS, Class::create(v->mShared, base));
    if (hasbase)
        v->pop(1);
    v->push(cls);
    return SQ_OK;
}

// Pushes a bare instance and leaves the class where it is. The constructor is not run, so a host
// that needs it must call it itself.
SQRESULT sq_createinstance(HSQUIRRELVM v, SQInteger idx)
{
    const ObjectPtr& cls = v->at(idx);
    if (cls._type != OT_CLASS)
        return sq_throwerror(v, "the object is not a class");
    v->push(ObjectPtr(OT_INSTANCE, Instance::create(v->mShared, cls._unVal.pClass)));
    return SQ_OK;
}

SQRESULT sq_setinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer p)
{
    const ObjectPtr& o = v->at(idx);
    if (o._type != OT_INSTANCE)
        return sq_throwerror(v, "the object is not a class instance");
    o._unVal.pInstance->mUserPointer = p;
    return SQ_OK;
}

SQRESULT sq_getinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p, SQUserPointer typetag)
{
    const ObjectPtr& o = v->at(idx);
    if (o._type != OT_INSTANCE)
        return sq_throwerror(v, "the object is not a class instance");
    const Instance* instance = o._unVal.pInstance;
    // With a tag given, the instance's class or one of its bases must carry it. If a derived class
    // has no tag and its base has T, asking for T succeeds through the base. A null tag skips the
    // check.
    if (typetag != nullptr)
    {
        const Class* c = instance->mClass;
        while (c != nullptr && c->mTypeTag != typetag)
            c = c->mBase;
        // The chain ended without a match. The output is cleared so that the caller is not left
        // with an old pointer of the wrong type.
        if (c == nullptr)
        {
            *p = nullptr;
            return sq_throwerror(v, "invalid type tag");
        }
    }
    *p = instance->mUserPointer;
    return SQ_OK;
}

SQRESULT sq_settypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer typetag)
{
    const ObjectPtr& o = v->at(idx);
    switch (o._type)
    {
        case OT_USERDATA:
            o._unVal.pUserData->mTypeTag = typetag;
            return SQ_OK;
        case OT_CLASS:
            o._unVal.pClass->mTypeTag = typetag;
            return SQ_OK;
        // Instances are refused because their tag is the one of their class; sq_gettypetag does
        // accept an instance and reads it from there.
        default:
            return sq_throwerror(v, "invalid object type");
    }
}

SQRESULT sq_gettypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer* typetag)
{
    const ObjectPtr& o = v->at(idx);
    switch (o._type)
    {
        case OT_USERDATA:
            *typetag = o._unVal.pUserData->mTypeTag;
            return SQ_OK;
        case OT_CLASS:
            *typetag = o._unVal.pClass->mTypeTag;
            return SQ_OK;
        // Gives the tag of the instance's own class only. Bases are not searched, unlike in
        // sq_getinstanceup, so an untagged derived class gives null even if its base has a tag.
        case OT_INSTANCE:
            *typetag = o._unVal.pInstance->mClass != nullptr ? o._unVal.pInstance->mClass->mTypeTag : nullptr;
            return SQ_OK;
        default:
            return sq_throwerror(v, "invalid object type");
    }
}

void sq_setreleasehook(HSQUIRRELVM v, SQInteger idx, SQRELEASEHOOK hook)
{
    const ObjectPtr& o = v->at(idx);
    // Only user data and instances carry a hook; for other types the call does nothing and reports
    // nothing.
    if (o._type == OT_USERDATA)
        o._unVal.pUserData->mHook = hook;
    else if (o._type == OT_INSTANCE)
        o._unVal.pInstance->mHook = hook;
}

SQUserPointer sq_newuserdata(HSQUIRRELVM v, SQUnsignedInteger size)
{
    UserData* u = UserData::create(v->mShared, size);
    if (u == nullptr)
    {
        // A null is pushed when the block cannot be made, so the caller can pop one value whether
        // or not the returned pointer is null.
        v->pushNull();
        return nullptr;
    }
    v->push(ObjectPtr(OT_USERDATA, u));
    // The memory belongs to the user data object, which the stack now keeps alive. A host that
    // keeps the pointer must keep the object referenced too.
    return u->data();
}

SQRESULT sq_getuserdata(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p, SQUserPointer* typetag)
{
    const ObjectPtr& o = v->at(idx);
    if (o._type != OT_USERDATA)
        return sq_throwerror(v, "the object is not a userdata");
    *p = o._unVal.pUserData->data();
    if (typetag != nullptr)
        *typetag = o._unVal.pUserData->mTypeTag;
    return SQ_OK;
}

SQRESULT sq_clone(HSQUIRRELVM v, SQInteger idx)
{
    const ObjectPtr o = v->at(idx);
    ObjectPtr copy;
    // On failure nothing is pushed and the original stays in place.
    if (!v->clone(o, copy))
        return SQ_ERROR;
    v->push(copy);
    return SQ_OK;
}

SQRESULT sq_getclass(HSQUIRRELVM v, SQInteger idx)
{
    const ObjectPtr& o = v->at(idx);
    if (o._type != OT_INSTANCE || o._unVal.pInstance->mClass == nullptr)
        return sq_throwerror(v, "the object is not a class instance");
    v->push(ObjectPtr(OT_CLASS, o._unVal.pInstance->mClass));
    return SQ_OK;
}

SQRESULT sq_getbase(HSQUIRRELVM v, SQInteger idx)
{
    const ObjectPtr& o = v->at(idx);
    if (o._type != OT_CLASS)
        return sq_throwerror(v, "invalid type");
    Class* base = o._unVal.pClass->mBase;
    // Having no base is not an error: a null is pushed with SQ_OK, and the caller tells the cases
    // apart by the value's type.
    if (base == nullptr)
        v->pushNull();
    else
        v->push(ObjectPtr(OT_CLASS, base));
    return SQ_OK;
}

// One step of an iteration: expects the iterator at the top of the stack, updates it there and
// pushes key and value above it. The caller must pop those two before the next step, or the value
// would be taken for the iterator.
SQRESULT sq_next(HSQUIRRELVM v, SQInteger idx)
{
    const ObjectPtr container = v->at(idx);
    ObjectPtr& iterator = v->at(-1);
    // Anything but an integer starts from the beginning, so a host pushes null for the first step.
    const std::int32_t position = iterator._type == OT_INTEGER ? iterator._unVal.nInteger : 0;
    ObjectPtr key;
    ObjectPtr value;
    std::int32_t next = -1;
    switch (container._type)
    {
        case OT_TABLE:
            next = container._unVal.pTable->next(position, key, value);
            break;
        case OT_CLASS:
            next = container._unVal.pClass->next(position, key, value);
            break;
        case OT_ARRAY:
        {
            const Array* a = container._unVal.pArray;
            // For an array of two, a null iterator yields key 0 and stores 1, the next step yields
            // key 1 and stores 2, and the third finds 2 out of range, leaving `next` at -1.
            if (position >= 0 && static_cast<std::uint32_t>(position) < a->size())
            {
                key = static_cast<SQInteger>(position);
                value = readThrough(a->mValues[static_cast<std::uint32_t>(position)]);
                next = position + 1;
            }
            break;
        }
        default:
            return sq_throwerror(v, "cannot iterate this type");
    }
    // The end of the container is plain SQ_ERROR with no message raised here, whereas a type that
    // cannot be iterated does raise one. The iterator is left unchanged and nothing is pushed.
    if (next < 0)
        return SQ_ERROR;
    // Written before the pushes, while the reference still names the top slot it was taken from.
    iterator = static_cast<SQInteger>(next);
    v->push(key);
    v->push(value);
    return SQ_OK;
}

// ---- Debugging ---------------------------------------------------------------------------------------

SQRESULT sq_stackinfos(HSQUIRRELVM v, SQInteger level, SQStackInfos* si)
{
    SQVM::StackInfo info;
    // Hosts can walk the call stack by raising `level` from 0 until this fails; `si` is not
    // touched then.
    if (level < 0 || !v->stackInfo(static_cast<std::uint32_t>(level), info))
        return SQ_ERROR;
    si->funcname = info.mName;
    // A native function without a name is "unknown", as 2.2 gives it; a script function's stays null.
    if (si->funcname == nullptr && info.mNative)
        si->funcname = "unknown";
    si->source = info.mSource;
    si->line = info.mLine;
    return SQ_OK;
}

const SQChar* sq_getlocal(HSQUIRRELVM v, SQUnsignedInteger level, SQUnsignedInteger idx)
{
    ObjectPtr value;
    const char* name = v->local(level, idx, value);
    // The value is pushed only together with a name, so the caller must pop one value after a
    // non-null answer and none after null.
    if (name != nullptr)
        v->push(value);
    return name;
}

// ---- Compiled closures -------------------------------------------------------------------------------

SQRESULT sq_writeclosure(HSQUIRRELVM v, SQWRITEFUNC writef, SQUserPointer up)
{
    const ObjectPtr& o = v->at(-1);
    if (o._type != OT_CLOSURE)
        return sq_throwerror(v, "the object is not a closure");
    std::string error;
    // Only the function's prototype is handed to the writer, not the closure's captured values.
    // The closure stays on the stack whether or not the writing succeeds.
    if (!writeClosureStream(*o._unVal.pClosure->function()->mProto, writef, up, error))
        return sq_throwerror(v, error.c_str());
    return SQ_OK;
}

SQRESULT sq_readclosure(HSQUIRRELVM v, SQREADFUNC readf, SQUserPointer up)
{
    std::string error;
    // Nothing has been pushed if the stream cannot be read; the reader's message becomes the VM's
    // error.
    std::shared_ptr<FuncProto> proto = readClosureStream(readf, up, error);
    if (proto == nullptr)
        return sq_throwerror(v, error.c_str());
    // The ObjectPtr owns the new function while the closure is created from it, and gives up its
    // reference on return.
    ObjectPtr function(OT_FUNCPROTO, Function::create(v->mShared->mStrings, std::move(proto)));
    v->push(ObjectPtr(OT_CLOSURE, Closure::create(v->mShared, function._unVal.pFunctionProto)));
    return SQ_OK;
}

// Takes no VM: the setting is not tied to one and also applies to closures that other VMs write or
// read.
void sq_setbyteswap(SQBool swap)
{
    setByteSwap(swap != 0);
}

SQBool sq_getbyteswap()
{
    return byteSwap() ? SQTrue : SQFalse;
}
