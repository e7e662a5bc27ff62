#include "squirrel/BaseLib.hpp"

#include "squirrel/Array.hpp"
#include "squirrel/VM.hpp"

namespace Sq
{

namespace
{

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

struct BaseFunction
{
    const char* mName;
    SQFUNCTION mFunction;
    SQInteger mParamsCheck;
    const char* mTypeMask;
};

constexpr BaseFunction cBaseFunctions[] = {
    {"print", basePrint, 2, nullptr},
    {"array", baseArray, -2, ".n"},
    {"assert", baseAssert, 2, nullptr},
    {"type", baseType, 2, nullptr},
};

} // namespace

void registerBaseLib(HSQUIRRELVM v)
{
    sq_pushroottable(v);
    for (const BaseFunction& f : cBaseFunctions)
    {
        sq_pushstring(v, f.mName, -1);
        sq_newclosure(v, f.mFunction, 0);
        sq_setparamscheck(v, f.mParamsCheck, f.mTypeMask);
        sq_setnativeclosurename(v, -1, f.mName);
        sq_newslot(v, -3, SQFalse);
    }
    sq_pop(v, 1);
}

} // namespace Sq
