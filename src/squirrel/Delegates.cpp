// The default delegates: the methods that every value of a built-in type has ("abc".len(),
// [3, 1, 2].sort(), f.call(this) ...). A native method finds its value as "this", at stack index 1.

#include "squirrel/Array.hpp"
#include "squirrel/BaseLib.hpp"
#include "squirrel/Closure.hpp"
#include "squirrel/FuncProto.hpp"
#include "squirrel/Generator.hpp"
#include "squirrel/String.hpp"
#include "squirrel/Table.hpp"
#include "squirrel/VM.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Sq
{

namespace
{

SQInteger result(HSQUIRRELVM v, const SQObject& value)
{
    v->push(value);
    return 1;
}

SQInteger raised(HSQUIRRELVM v, const char* message)
{
    return sq_throwerror(v, message);
}

// ---- Shared by several types -----------------------------------------------------------------------

SQInteger anyToString(HSQUIRRELVM v)
{
    sq_tostring(v, 1);
    return 1;
}

SQInteger anyLen(HSQUIRRELVM v)
{
    const SQObject& self = v->at(1);
    switch (self._type)
    {
        case OT_STRING:
            return result(v, makeInteger(static_cast<SQInteger>(self._unVal.pString->mLength)));
        case OT_TABLE:
            return result(v, makeInteger(static_cast<SQInteger>(self._unVal.pTable->count())));
        default:
            return result(v, makeInteger(static_cast<SQInteger>(self._unVal.pArray->size())));
    }
}

// weakref(): a weak reference to the value; a value that is not counted (a number, a bool) itself.
SQInteger anyWeakRef(HSQUIRRELVM v)
{
    sq_weakref(v, 1);
    return 1;
}

// rawin(key) of tables, classes and instances: the key is a slot of the value itself.
SQInteger anyRawIn(HSQUIRRELVM v)
{
    ObjectPtr value;
    const SQVM::Lookup found = v->get(ObjectPtr(v->at(1)), ObjectPtr(v->at(2)), value, true);
    return result(v, ObjectPtr(found == SQVM::Lookup::Found));
}

SQInteger anyClear(HSQUIRRELVM v)
{
    const SQObject& self = v->at(1);
    if (self._type == OT_TABLE)
        self._unVal.pTable->clear();
    else if (self._type == OT_ARRAY)
        self._unVal.pArray->resize(0, makeNull());
    else
        return raised(v, "clear only works on table and array");
    return 0;
}

// The range [start, end) of slice(start, [end]); negative positions count from the end. A start that is
// still before the beginning is refused unless allowed (an array slice gives nulls for that part).
bool sliceRange(HSQUIRRELVM v, std::uint32_t length, std::int64_t& start, std::int64_t& end, bool startBefore)
{
    const SQInteger top = sq_gettop(v);
    start = top >= 2 ? toInteger(v->at(2)) : 0;
    end = top >= 3 ? static_cast<std::int64_t>(toInteger(v->at(3))) : length;
    if (start < 0)
        start += length;
    if (end < 0)
        end += length;
    if (end < start)
        return v->raise("wrong indexes");
    if ((start < 0 && !startBefore) || end > length)
        return v->raise("slice out of range");
    return true;
}

bool sliceRange(HSQUIRRELVM v, std::uint32_t length, std::uint32_t& from, std::uint32_t& to)
{
    std::int64_t start = 0;
    std::int64_t end = 0;
    if (!sliceRange(v, length, start, end, false))
        return false;
    from = static_cast<std::uint32_t>(start);
    to = static_cast<std::uint32_t>(end);
    return true;
}

// ---- Numbers and booleans ----------------------------------------------------------------------------

SQInteger numberToFloat(HSQUIRRELVM v)
{
    const SQObject& self = v->at(1);
    const SQFloat f = self._type == OT_BOOL ? (self._unVal.nInteger != 0 ? 1.0f : 0.0f) : toFloat(self);
    return result(v, makeFloat(f));
}

SQInteger integerOf(const SQObject& o)
{
    return o._type == OT_BOOL ? (o._unVal.nInteger != 0 ? 1 : 0) : toInteger(o);
}

SQInteger numberToInteger(HSQUIRRELVM v)
{
    return result(v, makeInteger(integerOf(v->at(1))));
}

SQInteger numberToChar(HSQUIRRELVM v)
{
    const char c = static_cast<char>(integerOf(v->at(1)));
    return result(v, v->mShared->string(std::string_view(&c, 1)));
}

// ---- Strings -------------------------------------------------------------------------------------------

// The number a string starts with: a float when the text has a '.', else a decimal integer, read as
// 2.2.5 reads it: into a 64-bit long (saturated there), then cut to its low 32 bits, so that
// "2147483648" wraps to -2147483648 as the literal does. False when the text does not start with a
// number.
bool stringToNumber(const String* s, ObjectPtr& number)
{
    const char* text = s->c_str();
    char* end = nullptr;
    if (std::strchr(text, '.') != nullptr)
    {
        const double d = std::strtod(text, &end);
        if (end == text)
            return false;
        number = static_cast<SQFloat>(d);
        return true;
    }
    errno = 0;
    const long long i = std::strtoll(text, &end, 10);
    if (end == text)
        return false;
    number = static_cast<SQInteger>(static_cast<std::uint32_t>(static_cast<unsigned long long>(i)));
    return true;
}

SQInteger stringToInteger(HSQUIRRELVM v)
{
    ObjectPtr number;
    if (!stringToNumber(v->at(1)._unVal.pString, number))
        return raised(v, "cannot convert the string");
    return result(v, makeInteger(toInteger(number)));
}

SQInteger stringToFloat(HSQUIRRELVM v)
{
    ObjectPtr number;
    if (!stringToNumber(v->at(1)._unVal.pString, number))
        return raised(v, "cannot convert the string");
    return result(v, makeFloat(toFloat(number)));
}

SQInteger stringToString(HSQUIRRELVM v)
{
    return result(v, ObjectPtr(v->at(1)));
}

SQInteger stringSlice(HSQUIRRELVM v)
{
    const String* s = v->at(1)._unVal.pString;
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    if (!sliceRange(v, s->mLength, from, to))
        return SQ_ERROR;
    return result(v, v->mShared->string(s->view().substr(from, to - from)));
}

// find(text, [start]): the position of the first occurrence at or after start, or null. Both texts end
// at their first zero byte, as C strings do.
SQInteger stringFind(HSQUIRRELVM v)
{
    const String* s = v->at(1)._unVal.pString;
    const SQInteger start = sq_gettop(v) > 2 ? toInteger(v->at(3)) : 0;
    if (start < 0 || static_cast<std::uint32_t>(start) >= s->mLength)
        return 0;
    const char* at = std::strstr(s->c_str() + start, v->at(2)._unVal.pString->c_str());
    if (at == nullptr)
        return 0;
    return result(v, makeInteger(static_cast<SQInteger>(at - s->c_str())));
}

SQInteger stringChangeCase(HSQUIRRELVM v, int (*change)(int))
{
    std::string text(v->at(1)._unVal.pString->view());
    for (char& c : text)
        c = static_cast<char>(change(static_cast<unsigned char>(c)));
    return result(v, v->mShared->string(text));
}

SQInteger stringToLower(HSQUIRRELVM v)
{
    return stringChangeCase(v, [](int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
}

SQInteger stringToUpper(HSQUIRRELVM v)
{
    return stringChangeCase(v, [](int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; });
}

// ---- Tables ----------------------------------------------------------------------------------------

SQInteger tableRawGet(HSQUIRRELVM v)
{
    ObjectPtr value;
    if (!v->at(1)._unVal.pTable->get(v->at(2), value))
        return raised(v, "the index doesn't exist");
    return result(v, value);
}

SQInteger tableRawSet(HSQUIRRELVM v)
{
    if (v->at(2)._type == OT_NULL)
        return raised(v, "null key");
    if (!v->at(1)._unVal.pTable->newSlot(v->at(2), v->at(3)))
        return raised(v, "not enough memory");
    return 0;
}

// rawdelete(key): removes the slot and returns its value (null when there was none).
SQInteger tableRawDelete(HSQUIRRELVM v)
{
    Table* t = v->at(1)._unVal.pTable;
    ObjectPtr value;
    if (t->get(v->at(2), value))
        t->remove(v->at(2));
    return result(v, value);
}

// ---- Arrays ----------------------------------------------------------------------------------------

Array* selfArray(HSQUIRRELVM v)
{
    return v->at(1)._unVal.pArray;
}

SQInteger arrayAppend(HSQUIRRELVM v)
{
    if (!selfArray(v)->append(v->at(2)))
        return raised(v, "not enough memory");
    return 0;
}

SQInteger arrayExtend(HSQUIRRELVM v)
{
    if (!selfArray(v)->extend(*v->at(2)._unVal.pArray))
        return raised(v, "not enough memory");
    return 0;
}

SQInteger arrayPop(HSQUIRRELVM v)
{
    Array* a = selfArray(v);
    if (a->size() == 0)
        return raised(v, "empty array");
    ObjectPtr last = std::move(a->mValues.back());
    a->mValues.pop_back();
    return result(v, last);
}

SQInteger arrayTop(HSQUIRRELVM v)
{
    const Array* a = selfArray(v);
    if (a->size() == 0)
        return raised(v, "top() on a empty array");
    return result(v, ObjectPtr(a->mValues.back()));
}

SQInteger arrayInsert(HSQUIRRELVM v)
{
    Array* a = selfArray(v);
    const SQInteger at = toInteger(v->at(2));
    if (at < 0 || static_cast<std::uint32_t>(at) > a->size())
        return raised(v, "index out of range");
    if (!a->insert(static_cast<std::uint32_t>(at), v->at(3)))
        return raised(v, "not enough memory");
    return 0;
}

SQInteger arrayRemove(HSQUIRRELVM v)
{
    Array* a = selfArray(v);
    const SQInteger at = toInteger(v->at(2));
    if (at < 0 || static_cast<std::uint32_t>(at) >= a->size())
        return raised(v, "idx out of range");
    ObjectPtr removed = std::move(a->mValues[static_cast<std::uint32_t>(at)]);
    a->mValues.erase(a->mValues.begin() + at);
    return result(v, removed);
}

SQInteger arrayResize(HSQUIRRELVM v)
{
    const SQInteger size = toInteger(v->at(2));
    if (size < 0)
        return raised(v, "negative size");
    const ObjectPtr fill = sq_gettop(v) > 2 ? ObjectPtr(v->at(3)) : ObjectPtr();
    if (!selfArray(v)->resize(static_cast<std::uint32_t>(size), fill))
        return raised(v, "not enough memory");
    return 0;
}

SQInteger arrayReverse(HSQUIRRELVM v)
{
    std::vector<ObjectPtr>& values = selfArray(v)->mValues;
    std::reverse(values.begin(), values.end());
    return 0;
}

SQInteger arraySlice(HSQUIRRELVM v)
{
    const Array* a = selfArray(v);
    std::int64_t from = 0;
    std::int64_t to = 0;
    if (!sliceRange(v, a->size(), from, to, true))
        return SQ_ERROR;
    // Positions before the beginning give nulls; a slice takes no more than any array can hold.
    Array* slice = to - from <= Array::cMaxSize
                       ? Array::create(v->mShared, static_cast<std::uint32_t>(to - from))
                       : nullptr;
    if (slice == nullptr)
        return raised(v, "not enough memory");
    ObjectPtr hold(OT_ARRAY, slice);
    for (std::int64_t i = std::max<std::int64_t>(from, 0); i < to; ++i)
        slice->mValues[static_cast<std::size_t>(i - from)] = a->mValues[static_cast<std::size_t>(i)];
    return result(v, hold);
}

// The order of two items for sort: the VM's comparison, or the script's compare function (called with
// the root table as "this"), which must return a number. The array is sorted where it lies, as the
// original sorts it (a compare function sees it part-sorted, and a failing one leaves it so), so after
// every comparison that can run script code the array must still have its size.
class SortOrder
{
public:
    SortOrder(HSQUIRRELVM v, Array& array, const ObjectPtr& compare)
        : mVm(v), mArray(array), mSize(array.size()), mCompare(compare),
          mPlainCompare(compare._type == OT_CLOSURE && !compare._unVal.pClosure->function()->mGenerator)
    {
    }

    bool fail(const char* message) { return mVm->raise("%s", message); }

    // The order of the items at i and j: negative, zero or positive. Integers without a compare
    // function, the common items, are ordered in the sort's own loop.
    [[gnu::always_inline]] bool order(std::size_t i, std::size_t j, SQInteger& order)
    {
        const SQObject& a = mArray.mValues[i];
        const SQObject& b = mArray.mValues[j];
        if (mCompare._type == OT_NULL && a._type == OT_INTEGER && b._type == OT_INTEGER)
        {
            order =
                a._unVal.nInteger == b._unVal.nInteger ? 0 : (a._unVal.nInteger < b._unVal.nInteger ? -1 : 1);
            return true;
        }
        return orderOther(a, b, order);
    }

    void swap(std::size_t i, std::size_t j) noexcept { std::swap(mArray.mValues[i], mArray.mValues[j]); }

private:
    [[gnu::noinline]] bool orderOther(const SQObject& a, const SQObject& b, SQInteger& order)
    {
        if (mCompare._type == OT_NULL)
        {
            // Everything else as the VM compares, which may call _cmp: on copies, as the items may move
            // meanwhile.
            const ObjectPtr x = a;
            const ObjectPtr y = b;
            return mVm->compare(x, y, &order) && unchanged();
        }
        if (!mVm->reserve(3))
            return mVm->raise("stack overflow");
        // Above a native's top lie the calling frame's temporaries: the arguments replace them.
        const std::uint32_t base = mVm->mTop;
        ObjectPtr* const arguments = mVm->mStack.data() + base;
        arguments[0] = mVm->mRootTable;
        arguments[1] = a;
        arguments[2] = b;
        mVm->mTop = base + 3;
        ObjectPtr r;
        bool ok;
        if (mPlainCompare)
        {
            // A script function's frame starts at its arguments and clears its registers as it returns,
            // the arguments with them.
            ok = mVm->execute(mCompare, 3, base, r, false);
            if (ok)
                mVm->mTop = base;
            else
                mVm->pop(3);
        }
        else
        {
            ok = mVm->call(mCompare, 3, base, r, false);
            mVm->pop(3);
        }
        if (!ok)
        {
            // A thrown text is kept; anything else is reported as the compare function's failure.
            if (mVm->mLastError._type != OT_STRING)
                mVm->raise("compare func failed");
            return false;
        }
        if (!(r._type & SQOBJECT_NUMERIC))
            return mVm->raise("numeric value expected as return value of the compare function");
        order = toInteger(r);
        return unchanged();
    }

    // The original reads and writes past the items of an array that a compare function resized: refused.
    bool unchanged() { return mArray.size() == mSize || mVm->raise("array resized during sort"); }

    HSQUIRRELVM mVm;
    Array& mArray;
    const std::size_t mSize;
    const ObjectPtr& mCompare;
    const bool mPlainCompare; // a script function that is no generator's
};

// Heap sort over items[0..bottom] whose node i has the children 2i and 2i + 1 (so the root is its own
// first child). This exact shape decides the order of ties and how often the compare function runs,
// which scripts can observe.
bool siftDown(SortOrder& sort, std::size_t root, std::size_t bottom)
{
    for (std::size_t child; (child = root * 2) <= bottom;)
    {
        std::size_t larger = child;
        SQInteger order = 0;
        if (child != bottom)
        {
            if (!sort.order(child, child + 1, order))
                return false;
            larger = order > 0 ? child : child + 1;
        }
        if (!sort.order(root, larger, order))
            return false;
        if (order >= 0)
            return true;
        // Only a compare function that answers a < a gets here with the root as its own larger child.
        if (larger == root)
            return sort.fail("inconsistent compare function");
        sort.swap(root, larger);
        root = larger;
    }
    return true;
}

// sort([compare]), in place. The compare function is used only when it is the one argument.
SQInteger arraySort(HSQUIRRELVM v)
{
    const ObjectPtr array = v->at(1);
    const ObjectPtr compare = sq_gettop(v) == 2 ? ObjectPtr(v->at(2)) : ObjectPtr();
    Array& items = *array._unVal.pArray;
    const std::size_t n = items.size();
    if (n < 2)
        return 0;
    SortOrder sort(v, items, compare);
    for (std::size_t i = n / 2 + 1; i-- > 0;)
    {
        if (!siftDown(sort, i, n - 1))
            return SQ_ERROR;
    }
    for (std::size_t i = n - 1; i >= 1; --i)
    {
        sort.swap(0, i);
        if (!siftDown(sort, 0, i - 1))
            return SQ_ERROR;
    }
    return 0;
}

// ---- Functions -------------------------------------------------------------------------------------

// call(this, args...) and pcall: pcall does not report an error to the error handler.
SQInteger closureCall(HSQUIRRELVM v, bool raiseError)
{
    if (SQ_FAILED(sq_call(v, sq_gettop(v) - 1, SQTrue, raiseError ? SQTrue : SQFalse)))
        return SQ_ERROR;
    return 1;
}

SQInteger closureCallRaising(HSQUIRRELVM v)
{
    return closureCall(v, true);
}

SQInteger closureCallProtected(HSQUIRRELVM v)
{
    return closureCall(v, false);
}

// acall([this, args...]) and pacall: the arguments in an array.
SQInteger closureArrayCall(HSQUIRRELVM v, bool raiseError)
{
    const ObjectPtr callee = v->at(1);
    const ObjectPtr args = v->at(2);
    const std::vector<ObjectPtr>& items = args._unVal.pArray->mValues;
    const std::uint32_t count = static_cast<std::uint32_t>(items.size());
    if (!v->reserve(count + 1))
        return raised(v, "stack overflow");
    v->push(callee);
    for (const ObjectPtr& item : items)
        v->push(item);
    if (SQ_FAILED(sq_call(v, static_cast<SQInteger>(count), SQTrue, raiseError ? SQTrue : SQFalse)))
        return SQ_ERROR;
    return 1;
}

SQInteger closureArrayCallRaising(HSQUIRRELVM v)
{
    return closureArrayCall(v, true);
}

SQInteger closureArrayCallProtected(HSQUIRRELVM v)
{
    return closureArrayCall(v, false);
}

// bindenv(env): a copy of the function that always runs with env as "this". The copy holds env weakly,
// and the call lets go of its env argument as the original's does (it pops it to push the copy): an
// environment made for the call alone is gone when the copy runs, which then runs with a null "this".
SQInteger closureBindEnv(HSQUIRRELVM v)
{
    const SQObject& self = v->at(1);
    ObjectPtr bound = self._type == OT_CLOSURE
                          ? ObjectPtr(OT_CLOSURE, self._unVal.pClosure->bind(v->at(2)))
                          : ObjectPtr(OT_NATIVECLOSURE, self._unVal.pNativeClosure->bind(v->at(2)));
    v->at(2).setNull();
    return result(v, bound);
}

// getinfos(): a script function's name, source, parameters ("this" first, "..." for variable
// arguments) and varargs flag; a native function's name, parameter count check and type masks.
SQInteger closureGetInfos(HSQUIRRELVM v)
{
    SharedState* shared = v->mShared;
    const SQObject& self = v->at(1);
    ObjectPtr infos(OT_TABLE, Table::create(shared, 5));
    Table* t = infos._unVal.pTable;
    const auto set = [&](const char* key, const SQObject& value) { t->newSlot(shared->string(key), value); };
    if (self._type == OT_CLOSURE)
    {
        const Function* f = self._unVal.pClosure->function();
        const FuncProto& proto = *f->mProto;
        ObjectPtr parameters(OT_ARRAY, Array::create(shared, 0));
        for (const std::string& p : proto.mParameters)
            parameters._unVal.pArray->append(shared->string(p));
        if (proto.mVarParams)
            parameters._unVal.pArray->append(shared->string("..."));
        set("native", ObjectPtr(false));
        set("name", f->mName);
        set("src", f->mSourceName);
        set("parameters", parameters);
        set("varargs", ObjectPtr(proto.mVarParams));
    }
    else
    {
        const NativeClosure* c = self._unVal.pNativeClosure;
        ObjectPtr typeCheck;
        if (!c->mTypeCheck.empty())
        {
            typeCheck = ObjectPtr(OT_ARRAY, Array::create(shared, 0));
            for (std::uint32_t mask : c->mTypeCheck)
                typeCheck._unVal.pArray->append(makeInteger(mask == 0 ? -1 : static_cast<SQInteger>(mask)));
        }
        set("native", ObjectPtr(true));
        set("name", c->mName);
        set("paramscheck", makeInteger(c->mParamsCheck));
        set("typecheck", typeCheck);
    }
    return result(v, infos);
}

// ---- Classes and instances -------------------------------------------------------------------------

// getattributes(member): the member's attributes, or the class's for null.
SQInteger classGetAttributes(HSQUIRRELVM v)
{
    const Class* c = v->at(1)._unVal.pClass;
    const SQObject& key = v->at(2);
    if (key._type == OT_NULL)
        return result(v, c->mAttributes);
    ObjectPtr attributes;
    if (!c->attributes(key, attributes))
        return raised(v, "wrong index");
    return result(v, attributes);
}

// setattributes(member, attributes): replaces them and returns the previous ones.
SQInteger classSetAttributes(HSQUIRRELVM v)
{
    Class* c = v->at(1)._unVal.pClass;
    const SQObject& key = v->at(2);
    const ObjectPtr attributes = v->at(3);
    ObjectPtr previous;
    if (key._type == OT_NULL)
    {
        previous = c->mAttributes;
        c->mAttributes = attributes;
        return result(v, previous);
    }
    if (!c->attributes(key, previous))
        return raised(v, "wrong index");
    c->setAttributes(key, attributes);
    return result(v, previous);
}

// instance(): a new instance with the field defaults, without running the constructor.
SQInteger classInstance(HSQUIRRELVM v)
{
    return result(v, ObjectPtr(OT_INSTANCE, Instance::create(v->mShared, v->at(1)._unVal.pClass)));
}

SQInteger instanceGetClass(HSQUIRRELVM v)
{
    return result(v, ObjectPtr(OT_CLASS, v->at(1)._unVal.pInstance->mClass));
}

// ---- Generators ------------------------------------------------------------------------------------

// getstatus(): "suspended", "running" or "dead".
SQInteger generatorGetStatus(HSQUIRRELVM v)
{
    return result(v, v->mShared->string(v->at(1)._unVal.pGenerator->status()));
}

// ---- Threads ---------------------------------------------------------------------------------------

// call(args...): runs the thread's function with the root table as "this".
SQInteger threadCall(HSQUIRRELVM v)
{
    ObjectPtr value;
    if (!v->at(1)._unVal.pThread->callThread(v, v->mStackBase + 1,
                                             static_cast<std::uint32_t>(sq_gettop(v) - 1), value))
        return SQ_ERROR;
    return result(v, value);
}

// wakeup([value]): goes on with the suspended thread.
SQInteger threadWakeUp(HSQUIRRELVM v)
{
    const ObjectPtr given = sq_gettop(v) > 1 ? ObjectPtr(v->at(2)) : ObjectPtr();
    ObjectPtr value;
    if (!v->at(1)._unVal.pThread->wakeUp(v, given, value))
        return SQ_ERROR;
    return result(v, value);
}

// getstatus(): "idle", "running" or "suspended".
SQInteger threadGetStatus(HSQUIRRELVM v)
{
    return result(v, v->mShared->string(v->at(1)._unVal.pThread->status()));
}

// ---- Weak references ---------------------------------------------------------------------------------

// ref(): the object, or null once it is gone.
SQInteger weakRefRef(HSQUIRRELVM v)
{
    const SQObject object = v->at(1)._unVal.pWeakRef->mObject;
    return result(v, object);
}

// ---- Registration ------------------------------------------------------------------------------------

constexpr NativeFunction cNumberDelegate[] = {
    {"tofloat", numberToFloat, 1, "n|b"},     {"tostring", anyToString, 1, "."},
    {"tointeger", numberToInteger, 1, "n|b"}, {"tochar", numberToChar, 1, "n|b"},
    {"weakref", anyWeakRef, 1, nullptr},
};

constexpr NativeFunction cStringDelegate[] = {
    {"len", anyLen, 1, "s"},
    {"tointeger", stringToInteger, 1, "s"},
    {"tofloat", stringToFloat, 1, "s"},
    {"tostring", stringToString, 1, "s"},
    {"slice", stringSlice, -1, "snn"},
    {"find", stringFind, -2, "ssn"},
    {"tolower", stringToLower, 1, "s"},
    {"toupper", stringToUpper, 1, "s"},
    {"weakref", anyWeakRef, 1, nullptr},
};

constexpr NativeFunction cTableDelegate[] = {
    {"len", anyLen, 1, "t"},         {"rawget", tableRawGet, 2, "t"},
    {"rawset", tableRawSet, 3, "t"}, {"rawdelete", tableRawDelete, 2, "t"},
    {"rawin", anyRawIn, 2, "t"},     {"tostring", anyToString, 1, "."},
    {"clear", anyClear, 1, nullptr}, {"weakref", anyWeakRef, 1, nullptr},
};

constexpr NativeFunction cArrayDelegate[] = {
    {"len", anyLen, 1, "a"},           {"append", arrayAppend, 2, "a"},   {"extend", arrayExtend, 2, "aa"},
    {"push", arrayAppend, 2, "a"},     {"pop", arrayPop, 1, "a"},         {"top", arrayTop, 1, "a"},
    {"insert", arrayInsert, 3, "an"},  {"remove", arrayRemove, 2, "an"},  {"resize", arrayResize, -2, "an"},
    {"sort", arraySort, -1, "ac"},     {"reverse", arrayReverse, 1, "a"}, {"slice", arraySlice, -1, "ann"},
    {"tostring", anyToString, 1, "."}, {"clear", anyClear, 1, nullptr},   {"weakref", anyWeakRef, 1, nullptr},
};

constexpr NativeFunction cClosureDelegate[] = {
    {"call", closureCallRaising, -1, "c"},       {"pcall", closureCallProtected, -1, "c"},
    {"acall", closureArrayCallRaising, 2, "ca"}, {"pacall", closureArrayCallProtected, 2, "ca"},
    {"tostring", anyToString, 1, "."},           {"bindenv", closureBindEnv, 2, "c x|y|t"},
    {"getinfos", closureGetInfos, 1, "c"},       {"weakref", anyWeakRef, 1, nullptr},
};

constexpr NativeFunction cClassDelegate[] = {
    {"getattributes", classGetAttributes, 2, "y."},
    {"setattributes", classSetAttributes, 3, "y.."},
    {"rawin", anyRawIn, 2, "y"},
    {"tostring", anyToString, 1, "."},
    {"instance", classInstance, 1, "y"},
    {"weakref", anyWeakRef, 1, nullptr},
};

constexpr NativeFunction cInstanceDelegate[] = {
    {"getclass", instanceGetClass, 1, "x"},
    {"rawin", anyRawIn, 2, "x"},
    {"tostring", anyToString, 1, "."},
    {"weakref", anyWeakRef, 1, nullptr},
};

constexpr NativeFunction cGeneratorDelegate[] = {
    {"getstatus", generatorGetStatus, 1, "g"},
    {"weakref", anyWeakRef, 1, nullptr},
    {"tostring", anyToString, 1, "."},
};

constexpr NativeFunction cThreadDelegate[] = {
    {"call", threadCall, -1, "v"},          {"wakeup", threadWakeUp, -1, "v"},
    {"getstatus", threadGetStatus, 1, "v"}, {"weakref", anyWeakRef, 1, nullptr},
    {"tostring", anyToString, 1, "."},
};

constexpr NativeFunction cWeakRefDelegate[] = {
    {"ref", weakRefRef, 1, "w"},
    {"weakref", anyWeakRef, 1, nullptr},
    {"tostring", anyToString, 1, "."},
};

// The methods that only read their arguments and push a result (see NativeClosure::mLeaf).
bool isLeaf(SQFUNCTION f)
{
    return f == anyLen || f == arrayAppend || f == arrayPop || f == arrayTop || f == stringSlice;
}

template <std::size_t N>
void registerDelegate(HSQUIRRELVM v, DelegateKind kind, const NativeFunction (&functions)[N])
{
    const SQObject& delegate = v->mShared->defaultDelegate(kind);
    v->push(delegate);
    registerFunctions(v, functions, N);
    v->pop(1);
    for (const NativeFunction& f : functions)
    {
        ObjectPtr method;
        if (isLeaf(f.mFunction) && delegate._unVal.pTable->get(v->mShared->string(f.mName), method))
            method._unVal.pNativeClosure->mLeaf = true;
    }
}

} // namespace

void registerDefaultDelegates(HSQUIRRELVM v)
{
    registerDelegate(v, DelegateKind::Number, cNumberDelegate);
    registerDelegate(v, DelegateKind::String, cStringDelegate);
    registerDelegate(v, DelegateKind::Table, cTableDelegate);
    registerDelegate(v, DelegateKind::Array, cArrayDelegate);
    registerDelegate(v, DelegateKind::Closure, cClosureDelegate);
    registerDelegate(v, DelegateKind::Class, cClassDelegate);
    registerDelegate(v, DelegateKind::Instance, cInstanceDelegate);
    registerDelegate(v, DelegateKind::Generator, cGeneratorDelegate);
    registerDelegate(v, DelegateKind::Thread, cThreadDelegate);
    registerDelegate(v, DelegateKind::WeakRef, cWeakRefDelegate);
}

} // namespace Sq
