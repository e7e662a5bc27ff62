/*
 * Carries out the VM's operations on script values: stack upkeep, slot access, arithmetic,
 * comparison, conversion and the queries a debugger needs. Operations combine built-in behaviour
 * for the operand types with a metamethod, which metaMethod looks up and callMetaMethod runs by
 * pushing the arguments on the VM's stack, calling and popping them again. A failing operation
 * returns false with the error value already stored in mLastError by raiseValue. Script that runs
 * on the side, as error handler or debug hook, has that error saved before the call and put back
 * after it.
 */
#include "squirrel/VM.hpp"

#include "squirrel/Array.hpp"
#include "squirrel/Closure.hpp"
#include "squirrel/FuncProto.hpp"
#include "squirrel/Generator.hpp"
#include "squirrel/String.hpp"
#include "squirrel/Table.hpp"
#include "squirrel/UserData.hpp"

#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

using namespace Sq;

namespace
{

bool isDelegable(SQObjectType t)
{
    return t == OT_TABLE || t == OT_USERDATA || t == OT_INSTANCE;
}

// The text of a value without metamethods: numbers as the original's printf forms, objects as their type
// and address, null as the original's 32-bit build writes its null pointer.
std::string plainText(const SQObject& o)
{
    char buffer[64];
    switch (o._type)
    {
        case OT_STRING:
            return std::string(o._unVal.pString->view());
        case OT_INTEGER:
            return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, o._unVal.nInteger).ptr);
        case OT_FLOAT:
            std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(o._unVal.fFloat));
            return buffer;
        case OT_BOOL:
            return o._unVal.nInteger ? "true" : "false";
        case OT_NULL:
            return "(null : 0x00000000)";
        default:
            std::snprintf(buffer, sizeof buffer, "(%s : 0x%016" PRIXPTR ")", typeName(o._type),
                          reinterpret_cast<std::uintptr_t>(o._unVal.pUserPointer));
            return buffer;
    }
}

// A value as error messages show it: strings and numbers by value (a float with 14 digits of its single
// value), anything else by its type name.
std::string errorText(const SQObject& o)
{
    char buffer[64];
    switch (o._type)
    {
        case OT_STRING:
        case OT_INTEGER:
            return plainText(o);
        case OT_FLOAT:
            // Widening to double exposes the rounding of the single value: 0.1 appears here as
            // 0.10000000149012, where plainText gives 0.1.
            std::snprintf(buffer, sizeof buffer, "%.14g", static_cast<double>(o._unVal.fFloat));
            return buffer;
        default:
            return typeName(o._type);
    }
}

// The result counts only when has comes back true; otherwise it is the Count placeholder, which
// must not be used to pick a delegate. Integers, floats and bools share one kind.
DelegateKind delegateKindOf(SQObjectType t, bool& has)
{
    has = true;
    switch (t)
    {
        case OT_TABLE:
            return DelegateKind::Table;
        case OT_ARRAY:
            return DelegateKind::Array;
        case OT_STRING:
            return DelegateKind::String;
        case OT_INTEGER:
        case OT_FLOAT:
        case OT_BOOL:
            return DelegateKind::Number;
        case OT_CLOSURE:
        case OT_NATIVECLOSURE:
            return DelegateKind::Closure;
        case OT_CLASS:
            return DelegateKind::Class;
        case OT_INSTANCE:
            return DelegateKind::Instance;
        case OT_GENERATOR:
            return DelegateKind::Generator;
        case OT_THREAD:
            return DelegateKind::Thread;
        case OT_WEAKREF:
            return DelegateKind::WeakRef;
        default:
            has = false;
            return DelegateKind::Count;
    }
}

MetaMethod arithMetaMethod(Op op)
{
    switch (op)
    {
        case Op::ADD:
            return MetaMethod::Add;
        case Op::SUB:
            return MetaMethod::Sub;
        case Op::MUL:
            return MetaMethod::Mul;
        case Op::DIV:
            return MetaMethod::Div;
        default:
            return MetaMethod::Modulo;
    }
}

} // namespace

SQVM::SQVM(SharedState* shared) : Collectable(shared)
{
    growFrames();
}

SQVM::~SQVM()
{
    finalize();
}

// Releasing a value can run further code, such as a user data's release hook, so the containers
// are emptied into locals first. A second run finds nothing left to release.
void SQVM::finalize() noexcept
{
    // Released only once the VM is consistent again: an empty stack and no frames. The frames' own
    // closures go last.
    std::vector<ObjectPtr> closures;
    std::vector<CallInfo> calls(mFrames.begin(), mFrames.begin() + mFrameCount);
    std::vector<ObjectPtr> stack;
    // Locals are destroyed in reverse order of declaration, so vargs and stack let go of their
    // values before closures does. Moving these declarations changes the release order.
    std::vector<ObjectPtr> vargs;
    mFrameCount = 0;
    stack.swap(mStack);
    vargs.swap(mVargs);
    for (CallInfo& ci : calls)
    {
        if (ci.mOwnsClosure)
        {
            closures.emplace_back().adopt(ci.mClosure);
            ci.mOwnsClosure = false;
        }
        // A generator whose frame is left here can never go on: it ends.
        if (Generator* g = std::exchange(ci.mGenerator, nullptr))
        {
            if (g->mState == Generator::State::Running)
                g->finalize();
            // The frame held a counted reference to its generator whatever the state, so it is
            // given back on both paths.
            g->release();
        }
    }
    mTraps.clear();
    mTop = 0;
    mStackBase = 0;
    mRootTable.setNull();
    mErrorHandler.setNull();
    mLastError.setNull();
    mDebugHook.setNull();
    mSuspendValue.setNull();
}

// Reports the references that finalize gives up, so a new field that holds one belongs in both
// methods. The whole stack vector is visited, not just the part below mTop, because slots above
// the top may still hold a value.
void SQVM::traverse(RefVisitor& visitor) const noexcept
{
    for (const ObjectPtr& o : mStack)
        visitor.visit(o);
    for (std::uint32_t i = 0; i < mFrameCount; ++i)
    {
        // A borrowed closure is counted by the register that holds it.
        const CallInfo& ci = mFrames[i];
        if (ci.mOwnsClosure)
            visitor.visit(ci.mClosure);
        if (ci.mGenerator != nullptr)
            visitor.visit(ci.mGenerator);
    }
    for (const ObjectPtr& o : mVargs)
        visitor.visit(o);
    visitor.visit(mRootTable);
    visitor.visit(mErrorHandler);
    visitor.visit(mLastError);
    visitor.visit(mDebugHook);
    visitor.visit(mSuspendValue);
}

// ---- Stack -----------------------------------------------------------------------------------------

bool SQVM::validIndex(SQInteger idx) const noexcept
{
    // A positive index counts up from the frame's base and a negative one down from the top. With
    // mStackBase 10 and mTop 13, indices 1 to 3 name slots 10 to 12 and 4 is refused; -1 to -3
    // name slots 12 to 10 and -4 is refused. Zero names no slot.
    if (idx > 0)
        return mStackBase + static_cast<std::uint32_t>(idx) - 1 < mTop;
    // Signed 64-bit arithmetic lets a far negative index go below zero and fail the test, where an
    // unsigned sum would wrap to a large number and pass.
    if (idx < 0)
        return static_cast<std::int64_t>(mTop) + idx >= static_cast<std::int64_t>(mStackBase);
    return false;
}

// Resizing moves the frames, so a CallInfo reference taken before this call must not be used after
// it. mFrameLimit depends on the vector's size, hence the setHeadroom call with an unchanged
// headroom.
void SQVM::growFrames()
{
    mFrames.resize(mFrames.size() < 64 ? 64 : mFrames.size() * 2);
    setHeadroom(mHeadroom);
}

// The limit is the smaller of the frames that exist and the depth allowed, so it has to be worked
// out again whenever either of them changes.
void SQVM::setHeadroom(std::uint32_t headroom) noexcept
{
    mHeadroom = headroom;
    const std::size_t depth = cMaxCallDepth + headroom;
    mFrameLimit = static_cast<std::uint32_t>(mFrames.size() < depth ? mFrames.size() : depth);
}

// Makes room for n more values above mTop. With mTop 60, n 10 and 64 slots, 70 are needed and the
// size doubles to 128. Success may move the slots, which leaves references into mStack stale;
// failure changes nothing and raises no error, so the caller has to.
bool SQVM::grow(std::uint32_t n)
{
    const std::uint64_t needed = static_cast<std::uint64_t>(mTop) + n;
    if (needed <= mStack.size())
        return true;
    if (needed > cMaxStackSize + cStackMargin * 4)
        return false;
    std::size_t size = mStack.size() < 64 ? 64 : mStack.size();
    while (size < needed)
        size *= 2;
    mStack.resize(size);
    return true;
}

void SQVM::pushGrowing(const SQObject& o)
{
    // o may be a slot of the stack itself: keep its value across the move to the larger stack.
    const SQObject value = o;
    mStack.resize(mStack.size() < 64 ? 64 : mStack.size() * 2);
    mStack[mTop++] = value;
}

void SQVM::pushNull()
{
    push(makeNull());
}

// ---- Errors ----------------------------------------------------------------------------------------

bool SQVM::raise(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // Interning the message needs memory too: without it the error is that memory ran out.
    try
    {
        return raiseValue(mShared->string(buffer));
    }
    catch (const std::bad_alloc&)
    {
        return raiseOutOfMemory();
    }
}

bool SQVM::raiseOutOfMemory()
{
    return raiseValue(mShared->mOutOfMemoryText);
}

// Clearing mErrorReported makes the new error eligible for callErrorHandler, and the constant
// false lets a failing operation store its error and return in one statement.
bool SQVM::raiseValue(const SQObject& error)
{
    mLastError = error;
    mErrorReported = false;
    return false;
}

bool SQVM::raiseIndexError(const SQObject& key)
{
    const std::string text = errorText(key);
    return raise("the index '%.50s' does not exist", text.c_str());
}

// Reports an error at most once: the flag is set before the handler is looked at, so an error with
// no usable handler also counts as reported. raiseValue clears the flag for the next error.
void SQVM::callErrorHandler()
{
    if (mErrorReported)
        return;
    mErrorReported = true;
    if (mErrorHandler._type != OT_CLOSURE && mErrorHandler._type != OT_NATIVECLOSURE)
        return;
    // The handler's own calls must not replace the error being reported.
    const ObjectPtr error = mLastError;
    const ObjectPtr handler = mErrorHandler;
    if (!reserve(2))
        return;
    push(mRootTable);
    push(error);
    ObjectPtr ignored;
    const std::uint32_t headroom = mHeadroom;
    // Gives the handler its own headroom above cMaxCallDepth, so that it can still be called when
    // the error came from reaching the depth limit. The earlier headroom returns right after,
    // whether the call worked or not.
    setHeadroom(cErrorHandlerHeadroom);
    call(handler, 2, mTop - 2, ignored, false);
    setHeadroom(headroom);
    pop(2);
    mLastError = error;
    mErrorReported = true;
}

// ---- Lookups ---------------------------------------------------------------------------------------

bool SQVM::metaMethod(const SQObject& self, MetaMethod m, ObjectPtr& closure) const
{
    // A table or user data takes the metamethod by name from its direct delegate, so a _get stored
    // in the table itself is an ordinary slot. An instance takes it from its class.
    switch (self._type)
    {
        case OT_TABLE:
        case OT_USERDATA:
        {
            const Table* d = static_cast<Delegable*>(self._unVal.pRefCounted)->mDelegate;
            return d != nullptr && d->get(mShared->metaMethodName(m), closure);
        }
        case OT_INSTANCE:
        {
            const Class* c = self._unVal.pInstance->mClass;
            if (c == nullptr || c->metaMethod(m)._type == OT_NULL)
                return false;
            closure = c->metaMethod(m);
            return true;
        }
        default:
            return false;
    }
}

// The callee finds self first, then args. For a _set with key and value, count is 3 and self sits
// at mTop - 3. The pop runs after a failed call too, so callers find the stack height unchanged.
bool SQVM::callMetaMethod(const SQObject& closure, const SQObject& self, std::initializer_list<SQObject> args,
                          ObjectPtr& result)
{
    const std::uint32_t count = static_cast<std::uint32_t>(args.size()) + 1;
    if (!reserve(count))
        return raise("stack overflow");
    // Hold the closure: the call may drop the last other reference to it.
    const ObjectPtr callee = closure;
    push(self);
    for (const SQObject& a : args)
        push(a);
    const bool ok = call(callee, count, mTop - count, result, false);
    pop(count);
    return ok;
}

SQVM::Lookup SQVM::getFromMetaMethod(const SQObject& self, const SQObject& key, ObjectPtr& dest)
{
    ObjectPtr closure;
    if (!metaMethod(self, MetaMethod::Get, closure))
        return Lookup::Missing;
    // A _get that fails reports a missing slot: the caller raises its own error in place of the one thrown.
    if (callMetaMethod(closure, self, {key}, dest))
        return Lookup::Found;
    return Lookup::Missing;
}

SQVM::Lookup SQVM::getFromDefaultDelegate(const SQObject& self, const SQObject& key, ObjectPtr& dest)
{
    bool has = false;
    const DelegateKind kind = delegateKindOf(self._type, has);
    if (has && mShared->defaultDelegate(kind)._unVal.pTable->get(key, dest))
        return Lookup::Found;
    return Lookup::Missing;
}

// Expects a table or user data whose own slots, if it has any, were already tried. For self with
// delegate A, whose delegate is B, the order is: slots of A, slots of B, the default table
// methods, then the _get that applies to B, to A and to self.
SQVM::Lookup SQVM::getWithDelegates(const SQObject& self, const SQObject& key, ObjectPtr& dest)
{
    // The delegate chain is walked in a loop, not by recursion, so a long chain cannot exhaust the
    // native stack. Then the _get metamethods are tried from the far end of the chain back to self.
    Delegable* first = static_cast<Delegable*>(self._unVal.pRefCounted);
    // Without a delegate metaMethod finds nothing either, so the result is Missing and get moves a
    // table on to its default methods; for user data the lookup ends there.
    if (first->mDelegate == nullptr)
        return getFromMetaMethod(self, key, dest);
    std::vector<ObjectPtr> chain;
    chain.emplace_back(self);
    // The walk ends at a null delegate, so the chain must not be circular.
    for (Table* d = first->mDelegate; d != nullptr; d = d->mDelegate)
    {
        if (d->get(key, dest))
            return Lookup::Found;
        // The counted references in chain keep each link alive even when a _get changes delegates
        // later on.
        chain.emplace_back(OT_TABLE, d);
    }
    // The last delegate of the chain is a table, so the methods every table has come before any _get.
    if (mShared->defaultDelegate(DelegateKind::Table)._unVal.pTable->get(key, dest))
        return Lookup::Found;
    for (std::size_t i = chain.size(); i-- > 0;)
    {
        // A _get is called with the link it was found for as its this, not with the object the
        // lookup began at.
        const Lookup found = getFromMetaMethod(chain[i], key, dest);
        if (found != Lookup::Missing)
            return found;
    }
    return Lookup::Missing;
}

// raw leaves out delegates, metamethods and default methods. Missing raises no error, because the
// caller may still have somewhere else to look.
SQVM::Lookup SQVM::get(const SQObject& self, const SQObject& key, ObjectPtr& dest, bool raw)
{
    switch (self._type)
    {
        case OT_TABLE:
            if (self._unVal.pTable->get(key, dest))
                return Lookup::Found;
            if (raw)
                return Lookup::Missing;
            if (const Lookup found = getWithDelegates(self, key, dest); found != Lookup::Missing)
                return found;
            break;
        case OT_USERDATA:
            if (raw)
                return Lookup::Missing;
            return getWithDelegates(self, key, dest);
        case OT_ARRAY:
            if (key._type & SQOBJECT_NUMERIC)
            {
                const SQInteger i = toInteger(key);
                const Array* a = self._unVal.pArray;
                // A numeric key out of range ends the lookup here, while a non-numeric key, such
                // as a method name, goes on to the default delegate.
                if (i < 0 || static_cast<std::uint32_t>(i) >= a->size())
                    return Lookup::Missing;
                dest = readThrough(a->mValues[static_cast<std::uint32_t>(i)]);
                return Lookup::Found;
            }
            break;
        case OT_STRING:
            if (key._type & SQOBJECT_NUMERIC)
            {
                const SQInteger i = toInteger(key);
                const String* s = self._unVal.pString;
                if (i < 0 || static_cast<std::uint32_t>(i) >= s->mLength)
                    return Lookup::Missing;
                // Bytes are read as signed: 0xE9 comes out as -23, not 233.
                dest = static_cast<SQInteger>(static_cast<signed char>(s->mData[i]));
                return Lookup::Found;
            }
            break;
        case OT_INSTANCE:
            if (self._unVal.pInstance->get(key, dest))
                return Lookup::Found;
            if (raw)
                return Lookup::Missing;
            if (const Lookup found = getFromMetaMethod(self, key, dest); found != Lookup::Missing)
                return found;
            break;
        case OT_CLASS:
            // The methods every class has are found only by a call through the class.
            return self._unVal.pClass->get(key, dest) ? Lookup::Found : Lookup::Missing;
        default:
            break;
    }
    if (raw)
        return Lookup::Missing;
    return getFromDefaultDelegate(self, key, dest);
}

// Tells whether a slot exists without running a metamethod. Tables and user data include their
// delegate chain, which a raw get would leave out, and so have a walk of their own; default
// methods do not count.
bool SQVM::contains(const SQObject& self, const SQObject& key)
{
    if (self._type == OT_TABLE || self._type == OT_USERDATA)
    {
        if (self._type == OT_TABLE && self._unVal.pTable->find(key) != nullptr)
            return true;
        for (const Table* d = static_cast<const Delegable*>(self._unVal.pRefCounted)->mDelegate; d != nullptr;
             d = d->mDelegate)
        {
            if (d->find(key) != nullptr)
                return true;
        }
        return false;
    }
    ObjectPtr value;
    return get(self, key, value, true) == Lookup::Found;
}

bool SQVM::getOrFallback(const SQObject& self, const SQObject& key, ObjectPtr& dest, bool fallback)
{
    switch (get(self, key, dest, false))
    {
        case Lookup::Found:
            return true;
        // Error means that the error has been raised already; raising an index error here would
        // replace it.
        case Lookup::Error:
            return false;
        case Lookup::Missing:
            break;
    }
    // The root table may have been set to null.
    if (fallback && mRootTable._type == OT_TABLE && mRootTable._unVal.pTable->get(key, dest))
        return true;
    return raiseIndexError(key);
}

// The built-in steps change existing slots and make none. The order is: own slot, delegates from
// near to far, _set, then the root table when fallback is set. A key that only a delegate has is
// changed there, and so for every object sharing that delegate.
bool SQVM::set(const SQObject& self, const SQObject& key, const SQObject& value, bool fallback)
{
    switch (self._type)
    {
        case OT_TABLE:
        {
            Table* t = self._unVal.pTable;
            if (t->set(key, value))
                return true;
            for (Table* d = t->mDelegate; d != nullptr; d = d->mDelegate)
            {
                if (d->set(key, value))
                    return true;
            }
            break;
        }
        case OT_INSTANCE:
            if (self._unVal.pInstance->set(key, value))
                return true;
            break;
        case OT_USERDATA:
            break;
        case OT_ARRAY:
        {
            if (!(key._type & SQOBJECT_NUMERIC))
                return raiseIndexError(key);
            const SQInteger i = toInteger(key);
            Array* a = self._unVal.pArray;
            if (i < 0 || static_cast<std::uint32_t>(i) >= a->size())
                return raiseIndexError(key);
            a->mValues[static_cast<std::uint32_t>(i)] = value;
            return true;
        }
        default:
            // Classes included: their members change only with "<-".
            return raiseIndexError(key);
    }
    ObjectPtr closure;
    // User data comes straight here, having no slots. A failing _set is treated like an absent
    // one: the search goes on, and if nothing takes the value, the index error replaces the one
    // _set raised.
    if (metaMethod(self, MetaMethod::Set, closure))
    {
        ObjectPtr ignored;
        if (callMetaMethod(closure, self, {key, value}, ignored))
            return true;
    }
    if (fallback && mRootTable._type == OT_TABLE && mRootTable._unVal.pTable->set(key, value))
        return true;
    return raiseIndexError(key);
}

bool SQVM::newSlot(const SQObject& self, const SQObject& key, const SQObject& value, bool isStatic)
{
    if (key._type == OT_NULL)
        return raise("null cannot be used as index");
    switch (self._type)
    {
        case OT_TABLE:
        {
            Table* t = self._unVal.pTable;
            ObjectPtr closure;
            // _newslot is asked only for a key the table does not hold yet; assigning to an
            // existing key goes straight to newSlot below.
            if (t->mDelegate != nullptr && t->find(key) == nullptr &&
                metaMethod(self, MetaMethod::NewSlot, closure))
            {
                // A _newslot that fails leaves the slot to be made as usual.
                ObjectPtr ignored;
                if (callMetaMethod(closure, self, {key, value}, ignored))
                    return true;
            }
            if (!t->newSlot(key, value))
                return raise("not enough memory");
            return true;
        }
        case OT_INSTANCE:
        {
            ObjectPtr closure;
            ObjectPtr ignored;
            if (metaMethod(self, MetaMethod::NewSlot, closure) &&
                callMetaMethod(closure, self, {key, value}, ignored))
                return true;
            return raise("class instances do not support the new slot operator");
        }
        case OT_CLASS:
            if (!self._unVal.pClass->newSlot(*mShared, key, value, isStatic))
                return raise("trying to modify a class that has already been instantiated");
            return true;
        default:
            return raise("indexing %s with %s", typeName(self._type), typeName(key._type));
    }
}

bool SQVM::deleteSlot(const SQObject& self, const SQObject& key, ObjectPtr& removed)
{
    switch (self._type)
    {
        case OT_TABLE:
        case OT_INSTANCE:
        case OT_USERDATA:
        {
            // A _delslot that fails leaves a table's slot to be deleted as usual; an instance or user
            // data has no slot to delete without it.
            ObjectPtr closure;
            if (metaMethod(self, MetaMethod::DelSlot, closure) &&
                callMetaMethod(closure, self, {key}, removed))
                return true;
            if (self._type != OT_TABLE)
                return raise("cannot delete a slot from %s", typeName(self._type));
            if (!self._unVal.pTable->remove(key, &removed))
                return raiseIndexError(key);
            return true;
        }
        default:
            return raise("attempt to delete a slot from a %s", typeName(self._type));
    }
}

// ---- Arithmetic and comparison ---------------------------------------------------------------------

bool SQVM::arith(Op op, const SQObject& a, const SQObject& b, ObjectPtr& dest)
{
    if (a._type == OT_INTEGER && b._type == OT_INTEGER)
    {
        // 32-bit two's complement, wrapping as the original's processor does.
        const std::uint32_t x = static_cast<std::uint32_t>(a._unVal.nInteger);
        const std::uint32_t y = static_cast<std::uint32_t>(b._unVal.nInteger);
        switch (op)
        {
            case Op::ADD:
                // 2147483647 + 1 gives -2147483648. The unsigned detour is needed because overflow
                // of a signed addition is undefined in C++.
                dest = static_cast<SQInteger>(x + y);
                return true;
            case Op::SUB:
                dest = static_cast<SQInteger>(x - y);
                return true;
            case Op::MUL:
                dest = static_cast<SQInteger>(x * y);
                return true;
            case Op::DIV:
                if (y == 0)
                    return raise("division by zero");
                // The minimum divided by -1 overflows: it wraps instead of trapping.
                if (b._unVal.nInteger == -1)
                    dest = static_cast<SQInteger>(0u - x);
                else
                    dest = a._unVal.nInteger / b._unVal.nInteger;
                return true;
            default:
                if (y == 0)
                    return raise("modulo by zero");
                // The remainder by -1 is 0 for any dividend, and the special case keeps the
                // minimum away from an undefined operation. Otherwise the sign follows the
                // dividend: -7 % 3 gives -1.
                dest = b._unVal.nInteger == -1 ? 0 : a._unVal.nInteger % b._unVal.nInteger;
                return true;
        }
    }
    // One float operand makes the whole operation float: 1 + 2.5 gives 3.5. Integers beyond 24
    // bits can lose digits on the way, as 16777217 becomes 16777216.
    if ((a._type & SQOBJECT_NUMERIC) && (b._type & SQOBJECT_NUMERIC))
    {
        const SQFloat x = toFloat(a);
        const SQFloat y = toFloat(b);
        switch (op)
        {
            case Op::ADD:
                dest = x + y;
                return true;
            case Op::SUB:
                dest = x - y;
                return true;
            case Op::MUL:
                dest = x * y;
                return true;
            case Op::DIV:
                // Dividing by zero raises nothing here: 1.0 / 0 gives infinity and 0.0 / 0 gives
                // NaN.
                dest = x / y;
                return true;
            default:
                dest = std::fmod(x, y);
                return true;
        }
    }
    // Concatenation is chosen before metamethods, so a string plus a table uses the table's text
    // and not its _add.
    if (op == Op::ADD && (a._type == OT_STRING || b._type == OT_STRING))
        return concat(a, b, dest);
    // Only the left operand's metamethod is asked: with a number on the left, an _add of the right
    // one is not tried.
    ObjectPtr closure;
    // A metamethod that fails is reported as the operation's own error.
    if (isDelegable(a._type) && metaMethod(a, arithMetaMethod(op), closure) &&
        callMetaMethod(closure, a, {b}, dest))
        return true;
    return raise("arith op %c on between '%s' and '%s'", arithSymbol(op), typeName(a._type),
                 typeName(b._type));
}

bool SQVM::bitwise(Op op, const SQObject& a, const SQObject& b, ObjectPtr& dest)
{
    if (a._type != OT_INTEGER || b._type != OT_INTEGER)
        return raise("bitwise op between '%s' and '%s'", typeName(a._type), typeName(b._type));
    const SQInteger x = a._unVal.nInteger;
    const SQInteger y = b._unVal.nInteger;
    switch (op)
    {
        case Op::BITAND:
            dest = integerBitwise<Op::BITAND>(x, y);
            return true;
        case Op::BITOR:
            dest = integerBitwise<Op::BITOR>(x, y);
            return true;
        case Op::BITXOR:
            dest = integerBitwise<Op::BITXOR>(x, y);
            return true;
        case Op::SHL:
            dest = integerBitwise<Op::SHL>(x, y);
            return true;
        case Op::SHR:
            dest = integerBitwise<Op::SHR>(x, y);
            return true;
        default:
            dest = integerBitwise<Op::USHR>(x, y);
            return true;
    }
}

bool SQVM::negate(const SQObject& a, ObjectPtr& dest)
{
    switch (a._type)
    {
        case OT_INTEGER:
            // Negating the minimum, -2147483648, wraps to itself; done on signed values it would
            // be undefined.
            dest = static_cast<SQInteger>(0u - static_cast<std::uint32_t>(a._unVal.nInteger));
            return true;
        case OT_FLOAT:
            dest = -a._unVal.fFloat;
            return true;
        default:
            break;
    }
    ObjectPtr closure;
    if (metaMethod(a, MetaMethod::Unm, closure) && callMetaMethod(closure, a, {}, dest))
        return true;
    return raise("attempt to negate a %s", typeName(a._type));
}

// Runs no metamethod, so it can neither call script nor fail. Numbers match by content and objects
// by identity; equal strings are one object because they are interned.
bool SQVM::equal(const SQObject& a, const SQObject& b) noexcept
{
    if (a._type == b._type)
    {
        // Comparing floats by their bits would make 0.0 differ from -0.0 and a NaN equal to
        // itself.
        if (a._type == OT_FLOAT)
            return a._unVal.fFloat == b._unVal.fFloat;
        return a._unVal.raw == b._unVal.raw;
    }
    // The integer is compared as a float: 1 equals 1.0, and 16777217 also equals 16777216.0.
    if ((a._type & SQOBJECT_NUMERIC) && (b._type & SQOBJECT_NUMERIC))
        return toFloat(a) == toFloat(b);
    return false;
}

// True comes with -1, 0 or 1 in result; false means that an error was raised and result was not
// set.
bool SQVM::compare(const SQObject& a, const SQObject& b, SQInteger* result)
{
    // A NaN is neither equal nor less, so it gives 1 on whichever side it stands.
    const auto order = [](auto x, auto y) -> SQInteger { return x == y ? 0 : (x < y ? -1 : 1); };
    if (a._type == b._type)
    {
        switch (a._type)
        {
            case OT_INTEGER:
                *result = order(a._unVal.nInteger, b._unVal.nInteger);
                return true;
            case OT_FLOAT:
                *result = order(a._unVal.fFloat, b._unVal.fFloat);
                return true;
            case OT_STRING:
            {
                // Strings order as C strings: up to their first zero byte.
                const int c = std::strcmp(a._unVal.pString->c_str(), b._unVal.pString->c_str());
                *result = c == 0 ? 0 : (c < 0 ? -1 : 1);
                return true;
            }
            case OT_TABLE:
            case OT_USERDATA:
            case OT_INSTANCE:
            {
                if (a._unVal.raw == b._unVal.raw)
                {
                    *result = 0;
                    return true;
                }
                ObjectPtr closure;
                // Only a's _cmp is asked. Unlike in arith, its failure is passed on as it is. An
                // integer result counts by its sign alone, so -5 becomes -1.
                if (metaMethod(a, MetaMethod::Cmp, closure))
                {
                    ObjectPtr r;
                    if (!callMetaMethod(closure, a, {b}, r))
                        return false;
                    if (r._type != OT_INTEGER)
                        return raiseCompareError(a, b);
                    *result = order(r._unVal.nInteger, 0);
                    return true;
                }
                [[fallthrough]];
            }
            // Values with no other order are ranked by their raw content, which for objects is the
            // address: consistent while they live, but possibly different in the next run.
            default:
                *result = order(a._unVal.raw, b._unVal.raw);
                return true;
        }
    }
    if ((a._type & SQOBJECT_NUMERIC) && (b._type & SQOBJECT_NUMERIC))
    {
        *result = order(toFloat(a), toFloat(b));
        return true;
    }
    // Null sorts below every other type. Two nulls never get here, as they share a type.
    if (a._type == OT_NULL)
    {
        *result = -1;
        return true;
    }
    if (b._type == OT_NULL)
    {
        *result = 1;
        return true;
    }
    return raiseCompareError(a, b);
}

bool SQVM::raiseCompareError(const SQObject& a, const SQObject& b)
{
    const std::string x = errorText(a);
    const std::string y = errorText(b);
    return raise("comparsion between '%.50s' and '%.50s'", x.c_str(), y.c_str());
}

// ---- Conversions -----------------------------------------------------------------------------------

bool SQVM::toString(const SQObject& o, ObjectPtr& dest)
{
    if (o._type == OT_STRING)
    {
        dest = o;
        return true;
    }
    // A _tostring that fails or gives no string leaves the object its plain text.
    ObjectPtr closure;
    if (isDelegable(o._type) && metaMethod(o, MetaMethod::ToString, closure))
    {
        ObjectPtr r;
        if (callMetaMethod(closure, o, {}, r) && r._type == OT_STRING)
        {
            dest = r;
            return true;
        }
    }
    dest = mShared->string(plainText(o));
    return true;
}

ObjectPtr SQVM::plainString(const SQObject& o)
{
    return o._type == OT_STRING ? ObjectPtr(o) : mShared->string(plainText(o));
}

bool SQVM::concat(const SQObject& a, const SQObject& b, ObjectPtr& dest)
{
    // String building runs this on every +=: integers are written straight into the result and the two
    // parts are joined in a stack buffer when they fit, so only the result is allocated and interned.
    char leftDigits[16];
    // Sixteen characters are enough for a 32-bit integer: the longest, -2147483648, takes 11.
    char rightDigits[16];
    // These keep converted strings alive: l and r only point into them, into the digit buffers or
    // into the operands.
    ObjectPtr leftHold;
    ObjectPtr rightHold;
    std::string_view l;
    std::string_view r;
    if (!concatPart(a, leftDigits, leftHold, l) || !concatPart(b, rightDigits, rightHold, r))
        return false;
    const std::size_t size = l.size() + r.size();
    if (size > cMaxStringLength)
        return raise("not enough memory");
    char small[256];
    std::string large;
    char* joined = small;
    if (size > sizeof small)
    {
        large.resize(size);
        joined = large.data();
    }
    std::memcpy(joined, l.data(), l.size());
    std::memcpy(joined + l.size(), r.data(), r.size());
    // dest is written only after both parts have been copied, so it may be the same slot as a or
    // b, as in a += b.
    dest = mShared->string(std::string_view(joined, size));
    return true;
}

// text is a view, not a copy. It points into the operand, into digits or into hold, depending on
// the type, and is good only as long as that storage lives unchanged.
bool SQVM::concatPart(const SQObject& o, char (&digits)[16], ObjectPtr& hold, std::string_view& text)
{
    if (o._type == OT_STRING)
    {
        text = o._unVal.pString->view();
        return true;
    }
    if (o._type == OT_INTEGER)
    {
        text = std::string_view(digits, std::to_chars(digits, digits + sizeof digits, o._unVal.nInteger).ptr);
        return true;
    }
    if (!toString(o, hold))
        return false;
    text = hold._unVal.pString->view();
    return true;
}

bool SQVM::typeOf(const SQObject& o, ObjectPtr& dest)
{
    // A _typeof that fails leaves the object its plain type name; what one returns is the type, whatever
    // it is.
    ObjectPtr closure;
    if (isDelegable(o._type) && metaMethod(o, MetaMethod::TypeOf, closure) &&
        callMetaMethod(closure, o, {}, dest))
        return true;
    dest = mShared->string(typeName(o._type));
    return true;
}

bool SQVM::clone(const SQObject& o, ObjectPtr& dest)
{
    ObjectPtr copy;
    switch (o._type)
    {
        case OT_TABLE:
            copy = ObjectPtr(OT_TABLE, o._unVal.pTable->clone());
            break;
        case OT_INSTANCE:
            copy = ObjectPtr(OT_INSTANCE, o._unVal.pInstance->clone());
            break;
        case OT_ARRAY:
            dest = ObjectPtr(OT_ARRAY, o._unVal.pArray->clone());
            return true;
        default:
            return raise("cloning a %s", typeName(o._type));
    }
    // What _cloned returns or raises leaves the copy as it is.
    ObjectPtr closure;
    // _cloned is looked up on the copy and runs with the copy as its this and the source as its
    // argument, so it can adjust the copy in place.
    if (metaMethod(copy, MetaMethod::Cloned, closure))
    {
        ObjectPtr ignored;
        callMetaMethod(closure, copy, {o}, ignored);
    }
    // Written last: if dest is the same slot as o, an earlier write would lose the source before
    // _cloned saw it.
    dest = std::move(copy);
    return true;
}

// ---- Debugging -------------------------------------------------------------------------------------

void SQVM::callDebugHook(SQInteger event, SQInteger line, const Function* f)
{
    // A null f stands for the function of the running frame, which must then be a script closure.
    if (f == nullptr)
        f = frame().mClosure._unVal.pClosure->function();
    // The hook's errors are its own: they neither stop the script nor replace an error being raised.
    const ObjectPtr hook = mDebugHook;
    const ObjectPtr error = mLastError;
    const bool reported = mErrorReported;
    if (!reserve(5))
        return;
    push(mRootTable);
    push(makeInteger(event));
    push(f->mSourceName);
    push(makeInteger(line));
    push(f->mName);
    ObjectPtr ignored;
    mInDebugHook = true;
    call(hook, 5, mTop - 5, ignored, false);
    mInDebugHook = false;
    pop(5);
    mLastError = error;
    mErrorReported = reported;
}

namespace
{

// The instruction a script frame is running (or calling from).
std::uint32_t framePc(const CallInfo& ci, const Function* f)
{
    // mIp is already one past the instruction in progress: an offset of 5 means instruction 4. An
    // offset of 0 is a frame that has not started yet, and it stays at 0.
    const std::ptrdiff_t next = ci.mIp - f->mCode;
    return next > 0 ? static_cast<std::uint32_t>(next - 1) : 0;
}

} // namespace

// Level 0 is the innermost frame. The names are borrowed pointers into strings held by the closure
// or its function, so they must be used or copied before those go away.
bool SQVM::stackInfo(std::uint32_t level, StackInfo& info) const
{
    if (level >= mFrameCount)
        return false;
    const CallInfo& ci = frame(level);
    if (ci.mClosure._type == OT_CLOSURE)
    {
        const Function* f = ci.mClosure._unVal.pClosure->function();
        info.mName = f->mName._type == OT_STRING ? f->mName._unVal.pString->c_str() : nullptr;
        info.mSource = f->mSourceName._unVal.pString->c_str();
        info.mLine = f->mProto->lineAt(framePc(ci, f));
    }
    else
    {
        const ObjectPtr& name = ci.mClosure._unVal.pNativeClosure->mName;
        info.mName = name._type == OT_STRING ? name._unVal.pString->c_str() : nullptr;
        info.mSource = "NATIVE";
        info.mLine = -1;
        info.mNative = true;
    }
    return true;
}

// Numbers a frame's variables in one sequence: the free variables first, then the locals live at
// the current instruction, in the order of mLocalVarInfos. Null means that the level or the index
// names nothing, or that the frame is native.
const char* SQVM::local(std::uint32_t level, std::uint32_t index, ObjectPtr& value) const
{
    if (level >= mFrameCount)
        return nullptr;
    const CallInfo& ci = frame(level);
    if (ci.mClosure._type != OT_CLOSURE)
        return nullptr;
    const Closure* c = ci.mClosure._unVal.pClosure;
    const Function* f = c->function();
    const FuncProto& proto = *f->mProto;
    // Free variables come first; the default parameter values kept after them are not locals.
    const std::size_t outers =
        proto.mOuterValues.size() - std::min<std::size_t>(proto.mDefaultParams, proto.mOuterValues.size());
    // With three outer values and one default parameter, outers is 2: indices 0 and 1 are free
    // variables, and index 2 becomes 0 below, the first live local.
    if (index < outers && index < c->mOuters.size())
    {
        value = c->mOuters[index];
        return proto.mOuterValues[index].mName.c_str();
    }
    index -= static_cast<std::uint32_t>(outers);
    const std::uint32_t pc = framePc(ci, f);
    for (const LocalVarInfo& l : proto.mLocalVarInfos)
    {
        if (l.mStartPc > pc || l.mEndPc < pc)
            continue;
        // Each live local that is passed over uses up one of index, so index 1 skips the first and
        // takes the second.
        if (index-- != 0)
            continue;
        value = mStack[ci.mBase + l.mRegister];
        return l.mName.c_str();
    }
    return nullptr;
}
