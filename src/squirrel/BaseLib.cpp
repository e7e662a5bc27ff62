#include "squirrel/BaseLib.hpp"

#include "squirrel/Array.hpp"
#include "squirrel/Closure.hpp"
#include "squirrel/FuncProto.hpp"
#include "squirrel/Table.hpp"
#include "squirrel/VM.hpp"

#include <cstdio>
#include <string>

namespace Sq
{

namespace
{

void compileErrorHook(void* user, const SQChar* message, const SQChar* source, SQInteger line,
                      SQInteger column)
{
    HSQUIRRELVM v = static_cast<HSQUIRRELVM>(user);
    if (v->mShared->mCompilerErrorHandler != nullptr)
        v->mShared->mCompilerErrorHandler(v, message, source, line, column);
}

SQInteger basePrint(HSQUIRRELVM v)
{
    const SQChar* text = nullptr;
    sq_tostring(v, 2);
    sq_getstring(v, -1, &text);
    if (SQPRINTFUNCTION print = sq_getprintfunc(v); print != nullptr && text != nullptr)
        print(v, "%s", text);
    return 0;
}

SQInteger baseArray(HSQUIRRELVM v)
{
    SQInteger size = 0;
    sq_getinteger(v, 2, &size);
    if (size < 0)
        return sq_throwerror(v, "negative array size");
    Array* a = Array::create(v->mShared, static_cast<std::uint32_t>(size));
    if (a == nullptr)
        return sq_throwerror(v, "not enough memory");
    ObjectPtr array(OT_ARRAY, a);
    if (sq_gettop(v) > 2)
    {
        const ObjectPtr fill = v->at(3);
        for (ObjectPtr& item : a->mValues)
            item = fill;
    }
    v->push(array);
    return 1;
}

SQInteger baseAssert(HSQUIRRELVM v)
{
    SQBool ok = SQFalse;
    sq_tobool(v, 2, &ok);
    if (!ok)
        return sq_throwerror(v, "assertion failed");
    return 0;
}

SQInteger baseType(HSQUIRRELVM v)
{
    const ObjectPtr name = v->mShared->string(typeName(sq_gettype(v, 2)));
    v->push(name);
    return 1;
}

// compilestring(source, [buffer name]): the main function of the source as a closure. A compile error
// is thrown as its bare message.
SQInteger baseCompileString(HSQUIRRELVM v)
{
    const String* source = v->at(2)._unVal.pString;
    const std::string_view name = sq_gettop(v) > 2 ? v->at(3)._unVal.pString->view() : "unnamedbuffer";
    ObjectPtr closure;
    CompileError error;
    if (!compileClosure(v, source->view(), name, false, closure, error))
        return sq_throwerror(v, error.mMessage.c_str());
    v->push(closure);
    return 1;
}

SQInteger baseGetRootTable(HSQUIRRELVM v)
{
    v->push(v->mRootTable);
    return 1;
}

// Replaces the root table (a table or null); returns nothing.
SQInteger baseSetRootTable(HSQUIRRELVM v)
{
    const SQObjectType t = v->at(2)._type;
    if (t != OT_TABLE && t != OT_NULL)
        return sq_throwerror(v, "ivalid type");
    v->mRootTable = v->at(2);
    return 0;
}

SQInteger baseGetConstTable(HSQUIRRELVM v)
{
    v->push(v->mShared->mConstTable);
    return 1;
}

// Replaces the constant table that scripts compiled from now on resolve constants in; returns nothing.
SQInteger baseSetConstTable(HSQUIRRELVM v)
{
    if (v->at(2)._type != OT_TABLE)
        return sq_throwerror(v, "ivalid type, expected table");
    v->mShared->mConstTable = v->at(2);
    return 0;
}

SQInteger baseSetErrorHandler(HSQUIRRELVM v)
{
    v->mErrorHandler = v->at(2);
    return 0;
}

// setdebughook(hook): hook(event, source, line, function name) is called with the root table as "this"
// on every call ('c') and return ('r') of a script function, and on every new line ('l') of scripts
// compiled with debug information. Null removes the hook.
SQInteger baseSetDebugHook(HSQUIRRELVM v)
{
    v->mDebugHook = v->at(2);
    return 0;
}

SQInteger baseEnableDebugInfo(HSQUIRRELVM v)
{
    SQBool on = SQFalse;
    sq_tobool(v, 2, &on);
    v->mShared->mDebugInfo = on != 0;
    return 0;
}

void setSlot(HSQUIRRELVM v, Table* t, const char* key, const SQObject& value)
{
    t->newSlot(v->mShared->string(key), value);
}

// getstackinfos(level): { func, src, line, locals } of a call level (0 is getstackinfos itself, 1 the
// function that called it), or null when there is no such level. The locals include the free variables.
SQInteger baseGetStackInfos(HSQUIRRELVM v)
{
    const SQInteger level = toInteger(v->at(2));
    SQStackInfos info;
    if (level < 0 || SQ_FAILED(sq_stackinfos(v, level, &info)))
        return 0;
    ObjectPtr result(OT_TABLE, Table::create(v->mShared, 4));
    Table* t = result._unVal.pTable;
    setSlot(v, t, "func", v->mShared->string(info.funcname != nullptr ? info.funcname : "unknown"));
    setSlot(v, t, "src", v->mShared->string(info.source != nullptr ? info.source : "unknown"));
    setSlot(v, t, "line", makeInteger(info.line));
    ObjectPtr locals(OT_TABLE, Table::create(v->mShared, 0));
    ObjectPtr value;
    for (std::uint32_t i = 0;; ++i)
    {
        const char* name = v->local(static_cast<std::uint32_t>(level), i, value);
        if (name == nullptr)
            break;
        locals._unVal.pTable->newSlot(v->mShared->string(name), value);
    }
    setSlot(v, t, "locals", locals);
    v->push(result);
    return 1;
}

// collectgarbage(): frees what only cycles keep alive; returns how many objects that was.
SQInteger baseCollectGarbage(HSQUIRRELVM v)
{
    v->push(makeInteger(sq_collectgarbage(v)));
    return 1;
}

// newthread(function): a thread that runs the function when called.
SQInteger baseNewThread(HSQUIRRELVM v)
{
    v->push(ObjectPtr(OT_THREAD, v->newThread(v->at(2))));
    return 1;
}

// suspend([value]): suspends the running thread; the call or wakeup that ran it returns the value, and
// the wakeup that goes on gives suspend its own value.
SQInteger baseSuspend(HSQUIRRELVM v)
{
    if (!v->mIsThread)
        return sq_throwerror(v, "cannot suspend outside a thread");
    if (!v->canSuspend())
        return sq_throwerror(v, "cannot suspend through native calls/metamethods");
    v->mSuspendValue = sq_gettop(v) > 1 ? ObjectPtr(v->at(2)) : ObjectPtr();
    v->mSuspending = true;
    return SQ_ERROR;
}

SQInteger baseDummy(HSQUIRRELVM)
{
    return 0;
}

constexpr NativeFunction cBaseFunctions[] = {
    {"seterrorhandler", baseSetErrorHandler, 2, ".c|o"},
    {"setdebughook", baseSetDebugHook, 2, ".c|o"},
    {"enabledebuginfo", baseEnableDebugInfo, 2, nullptr},
    {"getstackinfos", baseGetStackInfos, 2, ".n"},
    {"getroottable", baseGetRootTable, 1, nullptr},
    {"setroottable", baseSetRootTable, 2, nullptr},
    {"getconsttable", baseGetConstTable, 1, nullptr},
    {"setconsttable", baseSetConstTable, 2, nullptr},
    {"assert", baseAssert, 2, nullptr},
    {"print", basePrint, 2, nullptr},
    {"compilestring", baseCompileString, -2, ".ss"},
    {"array", baseArray, -2, ".n"},
    {"type", baseType, 2, nullptr},
    {"collectgarbage", baseCollectGarbage, 1, nullptr},
    {"newthread", baseNewThread, 2, ".c"},
    {"suspend", baseSuspend, -1, nullptr},
    {"dummy", baseDummy, 0, nullptr},
};

} // namespace

bool compileClosure(HSQUIRRELVM v, std::string_view source, std::string_view sourceName, bool reportErrors,
                    ObjectPtr& closure, CompileError& error)
{
    CompileOptions options;
    options.mConsts = &v->mShared->constants();
    options.mLineHooks = v->mShared->mDebugInfo;
    if (reportErrors)
    {
        options.mErrorHook = compileErrorHook;
        options.mErrorHookUser = v;
    }
    std::shared_ptr<FuncProto> proto = compile(source, sourceName, options, &error);
    if (proto == nullptr)
        return false;
    ObjectPtr function(OT_FUNCPROTO, Function::create(v->mShared->mStrings, std::move(proto)));
    closure = ObjectPtr(OT_CLOSURE, Closure::create(v->mShared, function._unVal.pFunctionProto));
    return true;
}

void registerFunctions(HSQUIRRELVM v, const NativeFunction* functions, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        const NativeFunction& f = functions[i];
        sq_pushstring(v, f.mName, -1);
        sq_newclosure(v, f.mFunction, 0);
        sq_setparamscheck(v, f.mParamsCheck, f.mTypeMask);
        sq_setnativeclosurename(v, -1, f.mName);
        sq_newslot(v, -3, SQFalse);
    }
}

void registerBaseLib(HSQUIRRELVM v)
{
    sq_pushroottable(v);
    registerFunctions(v, cBaseFunctions, std::size(cBaseFunctions));
    Table* root = v->mRootTable._unVal.pTable;
    setSlot(v, root, "_version_", v->mShared->string("Squirrel 2.2.5 stable"));
    setSlot(v, root, "_charsize_", makeInteger(sizeof(SQChar)));
    setSlot(v, root, "_intsize_", makeInteger(sizeof(SQInteger)));
    setSlot(v, root, "_floatsize_", makeInteger(sizeof(SQFloat)));
    sq_pop(v, 1);
    registerDefaultDelegates(v);
}

} // namespace Sq
