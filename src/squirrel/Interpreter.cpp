#include "squirrel/VM.hpp"

#include "squirrel/Array.hpp"
#include "squirrel/Closure.hpp"
#include "squirrel/FuncProto.hpp"
#include "squirrel/Generator.hpp"
#include "squirrel/String.hpp"
#include "squirrel/Table.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <string>

using namespace Sq;

namespace
{

// The type bit of a value, as parameter checks name them.
std::uint32_t typeBit(SQObjectType t)
{
    return static_cast<std::uint32_t>(t) & 0x00FFFFFFu;
}

// The result of a compare opcode on two integers.
template <Op op>
[[gnu::always_inline]] inline bool integerOrder(SQInteger x, SQInteger y) noexcept
{
    if constexpr (op == Op::LT)
        return x < y;
    else if constexpr (op == Op::LE)
        return x <= y;
    else if constexpr (op == Op::GT)
        return x > y;
    else
        return x >= y;
}

// The result of a compare opcode from the order of its operands (-1, 0 or 1).
bool orderHolds(Op op, SQInteger order) noexcept
{
    switch (op)
    {
        case Op::LT:
            return order < 0;
        case Op::LE:
            return order <= 0;
        case Op::GT:
            return order > 0;
        default:
            return order >= 0;
    }
}

// Arithmetic on two numbers as arith does it, into dest; false for anything else, and for the integer
// division and modulo by 0 and -1, which arith raises or wraps. dest may be an operand.
template <Op op>
[[gnu::always_inline]] inline bool fastArith(const SQObject& x, const SQObject& y, ObjectPtr& dest) noexcept
{
    if (x._type == OT_INTEGER && y._type == OT_INTEGER)
    {
        // 32-bit two's complement, wrapping as the original's processor does.
        const std::uint32_t a = static_cast<std::uint32_t>(x._unVal.nInteger);
        const std::uint32_t b = static_cast<std::uint32_t>(y._unVal.nInteger);
        if constexpr (op == Op::ADD)
            dest = static_cast<SQInteger>(a + b);
        else if constexpr (op == Op::SUB)
            dest = static_cast<SQInteger>(a - b);
        else if constexpr (op == Op::MUL)
            dest = static_cast<SQInteger>(a * b);
        else
        {
            const SQInteger n = y._unVal.nInteger;
            if (n == 0 || n == -1)
                return false;
            if constexpr (op == Op::DIV)
                dest = x._unVal.nInteger / n;
            else
                dest = x._unVal.nInteger % n;
        }
        return true;
    }
    if (x._type & y._type & SQOBJECT_NUMERIC)
    {
        const SQFloat a = toFloat(x);
        const SQFloat b = toFloat(y);
        if constexpr (op == Op::ADD)
            dest = a + b;
        else if constexpr (op == Op::SUB)
            dest = a - b;
        else if constexpr (op == Op::MUL)
            dest = a * b;
        else if constexpr (op == Op::DIV)
            dest = a / b;
        else
            dest = std::fmod(a, b);
        return true;
    }
    return false;
}

// A compound assignment's arithmetic (op ADD .. MOD) on two numbers, into the slot x, as fastArith does it.
[[gnu::always_inline]] inline bool compoundFastArith(Op op, ObjectPtr& x, const SQObject& y) noexcept
{
    switch (op)
    {
        case Op::ADD:
            return fastArith<Op::ADD>(x, y, x);
        case Op::SUB:
            return fastArith<Op::SUB>(x, y, x);
        case Op::MUL:
            return fastArith<Op::MUL>(x, y, x);
        case Op::DIV:
            return fastArith<Op::DIV>(x, y, x);
        case Op::MOD:
            return fastArith<Op::MOD>(x, y, x);
        default:
            return false;
    }
}

SQFloat floatBits(std::int32_t bits) noexcept
{
    SQFloat f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

SQObject floatLiteral(std::int32_t bits) noexcept
{
    return makeFloat(floatBits(bits));
}

// The item of an array an integer key names, or null.
[[gnu::always_inline]] inline ObjectPtr* arrayItem(Array* array, const SQObject& key) noexcept
{
    std::vector<ObjectPtr>& items = array->mValues;
    if (key._type == OT_INTEGER && static_cast<std::uint32_t>(key._unVal.nInteger) < items.size())
        return &items[static_cast<std::uint32_t>(key._unVal.nInteger)];
    return nullptr;
}

// The slot a read finds in the value itself, without delegates or metamethods: a table's own slot, an
// instance's member, an array's item. For a method call (method), an array's or a string's methods stand
// in place of its items.
template <bool method>
[[gnu::always_inline]] inline const ObjectPtr* fastFind(const SharedState& shared, const SQObject& self,
                                                        const SQObject& key) noexcept
{
    switch (self._type)
    {
        case OT_TABLE:
            return self._unVal.pTable->find(key);
        case OT_INSTANCE:
            return self._unVal.pInstance->find(key);
        case OT_ARRAY:
            if constexpr (method)
                return shared.defaultDelegate(DelegateKind::Array)._unVal.pTable->find(key);
            else
                return arrayItem(self._unVal.pArray, key);
        case OT_STRING:
            if constexpr (method)
                return shared.defaultDelegate(DelegateKind::String)._unVal.pTable->find(key);
            else
                return nullptr;
        default:
            return nullptr;
    }
}

// The slot an assignment changes in the value itself: a table's existing slot, an instance's field, an
// array's item.
[[gnu::always_inline]] inline ObjectPtr* fastSlot(const SQObject& self, const SQObject& key) noexcept
{
    switch (self._type)
    {
        case OT_TABLE:
            return const_cast<ObjectPtr*>(self._unVal.pTable->find(key));
        case OT_INSTANCE:
            return self._unVal.pInstance->field(key);
        case OT_ARRAY:
            return arrayItem(self._unVal.pArray, key);
        default:
            return nullptr;
    }
}

// A frame's every field but the variable arguments' base (set where the frame has variable arguments).
[[gnu::always_inline]] inline void setFrame(CallInfo& ci, const SQObject& closure, const Instruction* ip,
                                            std::uint32_t base, std::uint32_t top, std::uint8_t target,
                                            bool root, bool ownsClosure)
{
    copyValue(ci.mClosure, closure);
    ci.mIp = ip;
    ci.mBase = base;
    ci.mTop = top;
    ci.mVargsCount = 0;
    ci.mTraps = 0;
    ci.mTarget = target;
    ci.mRoot = root;
    ci.mOwnsClosure = ownsClosure;
    ci.mPlain = false;
    ci.mGenerator = nullptr;
}

// Empties a register, releasing what it held.
[[gnu::always_inline]] inline void clearSlot(ObjectPtr& slot) noexcept
{
    const SQObject old = slot;
    static_cast<SQObject&>(slot) = cNullObject;
    ObjectPtr::dropTaken(old);
}

// Empties a frame's registers, releasing what they hold, in order. Most registers hold numbers or
// nothing when a frame ends, so they are taken two at a time, with one test for a counted value in either.
[[gnu::always_inline]] inline void clearSlots(ObjectPtr* slot, ObjectPtr* const end) noexcept
{
    if (((end - slot) & 1) != 0)
        clearSlot(*slot++);
    for (; slot != end; slot += 2)
    {
        if (isRefCounted(static_cast<SQObjectType>(slot[0]._type | slot[1]._type))) [[unlikely]]
        {
            clearSlot(slot[0]);
            clearSlot(slot[1]);
            continue;
        }
        static_cast<SQObject&>(slot[0]) = cNullObject;
        static_cast<SQObject&>(slot[1]) = cNullObject;
    }
}

} // namespace

// ---- Calls -----------------------------------------------------------------------------------------

bool SQVM::call(const SQObject& callee, std::uint32_t nargs, std::uint32_t base, ObjectPtr& result,
                bool raiseError)
{
    switch (callee._type)
    {
        case OT_CLOSURE:
            return execute(callee, nargs, base, result, raiseError);
        case OT_NATIVECLOSURE:
        {
            const bool ok = callNative(callee._unVal.pNativeClosure, nargs, base, result);
            if (!ok && raiseError)
                callErrorHandler();
            return ok;
        }
        case OT_CLASS:
            return createInstance(callee._unVal.pClass, nargs, base, result, raiseError);
        case OT_TABLE:
        case OT_USERDATA:
        case OT_INSTANCE:
        {
            ObjectPtr closure;
            if (metaMethod(callee, MetaMethod::Call, closure))
            {
                // _call sees the object as "this", then the original "this" and the arguments.
                if (!reserve(nargs + 1))
                    return raise("stack overflow");
                const ObjectPtr self = callee;
                push(self);
                for (std::uint32_t i = 0; i < nargs; ++i)
                    push(mStack[base + i]);
                const bool ok = call(closure, nargs + 1, mTop - (nargs + 1), result, false);
                pop(nargs + 1);
                if (ok)
                    return true;
                // A failing _call is reported as a failed call of the object.
                break;
            }
            break;
        }
        default:
            break;
    }
    raise("attempt to call '%s'", typeName(callee._type));
    if (raiseError)
        callErrorHandler();
    return false;
}

bool SQVM::refuseNativeCall(const NativeClosure* closure, std::uint32_t nargs, std::uint32_t base)
{
    if (mShared->mNativeNesting >= cMaxNativeNesting + mHeadroom)
        return raise("Native stack overflow");
    if (mFrameCount >= cMaxCallDepth + mHeadroom)
        return raise("stack overflow");
    const SQInteger check = closure->mParamsCheck;
    if ((check > 0 && static_cast<SQInteger>(nargs) != check) ||
        (check < 0 && static_cast<SQInteger>(nargs) < -check))
        return raise("wrong number of parameters");
    const std::size_t typeChecks = closure->mTypeCheck.size();
    for (std::uint32_t i = 0; i < nargs && i < typeChecks; ++i)
    {
        const std::uint32_t allowed = closure->mTypeCheck[i];
        const SQObjectType t = mStack[base + i]._type;
        if (allowed != 0 && !(allowed & typeBit(t)))
        {
            std::string expected;
            for (std::uint32_t bit = 1; bit <= _RT_WEAKREF; bit <<= 1)
            {
                if (!(allowed & bit))
                    continue;
                if (!expected.empty())
                    expected += '|';
                // Each allowed type is named, so a script or native function reads "function|function";
                // a weak reference has no name in this list.
                if (bit != _RT_WEAKREF)
                    expected += typeName(static_cast<SQObjectType>(bit));
            }
            return raise("parameter %u has an invalid type '%s' ; expected: '%s'", i, typeName(t),
                         expected.c_str());
        }
    }
    return true;
}

bool SQVM::callNative(NativeClosure* closure, std::uint32_t nargs, std::uint32_t base, ObjectPtr& result)
{
    // Every test passes on nearly every call; the messages are made apart, out of the way.
    bool refused =
        mShared->mNativeNesting >= cMaxNativeNesting + mHeadroom || mFrameCount >= cMaxCallDepth + mHeadroom;
    const SQInteger check = closure->mParamsCheck;
    refused |= (check > 0 && static_cast<SQInteger>(nargs) != check) ||
               (check < 0 && static_cast<SQInteger>(nargs) < -check);
    const std::uint32_t* const typeCheck = closure->mTypeCheck.data();
    const std::uint32_t typeChecks = std::min(nargs, static_cast<std::uint32_t>(closure->mTypeCheck.size()));
    const ObjectPtr* const args = mStack.data() + base;
    for (std::uint32_t i = 0; i < typeChecks; ++i)
        refused |= typeCheck[i] != 0 && !(typeCheck[i] & typeBit(args[i]._type));
    if (refused) [[unlikely]]
    {
        if (!refuseNativeCall(closure, nargs, base))
            return false;
    }
    const std::uint32_t outers = static_cast<std::uint32_t>(closure->mOuters.size());
    const std::uint32_t savedBase = mStackBase;
    const std::uint32_t savedTop = mTop;
    mTop = base + nargs;
    if (!reserve(outers + cStackMargin))
    {
        mTop = savedTop;
        return raise("stack overflow");
    }
    for (const ObjectPtr& o : closure->mOuters)
        mStack[mTop++] = o;
    if (closure->mEnv._type != OT_NULL)
        mStack[base] = readThrough(closure->mEnv);

    const bool leaf = closure->mLeaf;
    if (!leaf)
    {
        // The frame holds the closure while it runs.
        ++mNativeNesting;
        ++mShared->mNativeNesting;
        CallInfo& ci = pushFrame();
        closure->addRef();
        SQObject self;
        self._type = OT_NATIVECLOSURE;
        self._unVal.raw = 0;
        self._unVal.pNativeClosure = closure;
        setFrame(ci, self, nullptr, base, mTop, cNoReg, false, true);
    }
    mStackBase = base;
    const SQInteger ret = closure->mFunction(this);
    const bool ok = ret >= 0;
    if (ok)
    {
        // What the native pushed above its arguments is dropped below: it can be moved out.
        if (ret > 0 && mTop > base + nargs)
            result = std::move(mStack[mTop - 1]);
        else if (ret > 0 && mTop > mStackBase)
            result = mStack[mTop - 1];
        else
            result.setNull();
    }
    // Drop what the native pushed above its arguments.
    while (mTop > base + nargs)
        mStack[--mTop].setNull();
    mTop = savedTop;
    mStackBase = savedBase;
    if (!leaf)
    {
        --mFrameCount;
        --mNativeNesting;
        --mShared->mNativeNesting;
        closure->release();
    }
    return ok;
}

bool SQVM::createInstance(Class* cls, std::uint32_t nargs, std::uint32_t base, ObjectPtr& result,
                          bool raiseError)
{
    ObjectPtr instance(OT_INSTANCE, Instance::create(mShared, cls));
    if (cls->mConstructor._type != OT_NULL)
    {
        // The constructor runs with the new instance as "this", in place of the class's "this".
        mStack[base] = instance;
        ObjectPtr ignored;
        const ObjectPtr constructor = cls->mConstructor;
        if (!call(constructor, nargs, base, ignored, raiseError))
            return false;
    }
    result = std::move(instance);
    return true;
}

// Runs on every call of a script function: inlined into the interpreter.
[[gnu::always_inline]] inline bool SQVM::enterFrame(const SQObject& closure, std::uint32_t nargs,
                                                    std::uint32_t base, std::uint8_t target, bool root,
                                                    bool ownsClosure)
{
    Function* f = closure._unVal.pClosure->function();
    std::uint32_t vargs = 0;
    if (nargs != f->mParameterCount || f->mGenerator) [[unlikely]]
    {
        if (nargs < f->mParameterCount && !fillDefaultParams(closure, nargs, base))
            return false;
        if (f->mGenerator)
        {
            // The call makes a generator, which is its result: no frame runs.
            ObjectPtr g;
            if (!makeGenerator(closure, nargs, base, g))
                return false;
            if (target != cNoReg)
                mStack[mStackBase + target] = std::move(g);
            return true;
        }
        if (nargs != f->mParameterCount)
        {
            if (!f->mVarParams || nargs < f->mParameterCount)
                return raise("wrong number of parameters");
            vargs = nargs - f->mParameterCount;
        }
    }
    if (mFrameCount >= cMaxCallDepth + mHeadroom || base + f->mStackSize > cMaxStackSize) [[unlikely]]
        return raise("stack overflow");
    const std::uint32_t frameTop = base + f->mStackSize;
    if (frameTop + cStackMargin > mStack.size()) [[unlikely]]
    {
        const std::uint32_t savedTop = mTop;
        mTop = frameTop > base + nargs ? frameTop : base + nargs;
        const bool ok = reserve(cStackMargin);
        mTop = savedTop;
        if (!ok)
            return raise("stack overflow");
    }
    CallInfo& ci = pushFrame();
    if (ownsClosure)
        closure._unVal.pRefCounted->addRef();
    setFrame(ci, closure, f->mCode, base, frameTop, target, root, ownsClosure);
    ci.mVargsBase = static_cast<std::uint32_t>(mVargs.size());
    ci.mVargsCount = vargs;
    ci.mPlain = !root && !ownsClosure && vargs == 0;
    for (std::uint32_t i = 0; i < vargs; ++i)
    {
        ObjectPtr& extra = mStack[base + f->mParameterCount + i];
        mVargs.push_back(std::move(extra));
    }
    // Slots above the top are always null, so the new frame's registers need no clearing.
    mStackBase = base;
    mTop = frameTop;
    if (const ObjectPtr& env = closure._unVal.pClosure->mEnv; env._type != OT_NULL) [[unlikely]]
        mStack[base] = readThrough(env);
    if (debugHooked()) [[unlikely]]
        callDebugHook('c', f->mProto->callLine());
    return true;
}

// Runs on every return but the interpreter's own of a plain frame: inlined into the interpreter.
[[gnu::always_inline]] inline void SQVM::leaveFrame() noexcept
{
    CallInfo& ci = frame();
    if (ci.mTraps != 0) [[unlikely]]
        mTraps.resize(mTraps.size() - ci.mTraps);
    if (ci.mVargsCount != 0) [[unlikely]]
        mVargs.resize(ci.mVargsBase);
    clearSlots(mStack.data() + ci.mBase, mStack.data() + ci.mTop);
    const SQObject closure = ci.mClosure;
    const bool ownsClosure = ci.mOwnsClosure;
    Generator* const generator = ci.mGenerator;
    --mFrameCount;
    if (mFrameCount != 0)
    {
        mStackBase = frame().mBase;
        mTop = frame().mTop;
    }
    if (generator != nullptr) [[unlikely]]
    {
        // A generator that did not yield returned, or an error left its frame: it is dead.
        if (generator->mState == Generator::State::Running)
            generator->finalize();
        generator->release();
    }
    // Last: its function's code may have been running up to here.
    if (ownsClosure)
        closure._unVal.pRefCounted->release();
}

bool SQVM::makeClosure(Function* function, ObjectPtr& dest)
{
    const CallInfo& ci = frame();
    const Closure* enclosing = ci.mClosure._unVal.pClosure;
    ObjectPtr result(OT_CLOSURE, Closure::create(mShared, function));
    Closure* c = result._unVal.pClosure;
    const std::vector<OuterVar>& outers = function->mProto->mOuterValues;
    for (std::size_t i = 0; i < outers.size(); ++i)
    {
        const OuterVar& o = outers[i];
        switch (o.mKind)
        {
            case OuterKind::Local:
                c->mOuters[i] = mStack[mStackBase + o.mIndex];
                break;
            case OuterKind::Outer:
                c->mOuters[i] = enclosing->mOuters[o.mIndex];
                break;
            case OuterKind::Symbol:
            {
                ObjectPtr value;
                const ObjectPtr self = mStack[mStackBase];
                if (!getOrFallback(self, mShared->string(o.mName), value, true))
                    return false;
                c->mOuters[i] = value;
                break;
            }
        }
    }
    dest = std::move(result);
    return true;
}

// ---- foreach ---------------------------------------------------------------------------------------

bool SQVM::foreachStep(std::uint8_t containerReg, std::uint8_t keyReg, bool& done)
{
    // Registers: the container, and key, value and iterator state (null before the first step) from b.
    const ObjectPtr container = mStack[mStackBase + containerReg];
    const std::uint32_t r = mStackBase + keyReg - 1;
    const ObjectPtr state = mStack[r + 3];
    done = false;
    const std::int32_t position = state._type == OT_INTEGER ? state._unVal.nInteger : 0;
    switch (container._type)
    {
        case OT_TABLE:
        case OT_CLASS:
        {
            ObjectPtr key;
            ObjectPtr value;
            const std::int32_t next = container._type == OT_TABLE
                                          ? container._unVal.pTable->next(position, key, value)
                                          : container._unVal.pClass->next(position, key, value);
            if (next < 0)
            {
                done = true;
                return true;
            }
            mStack[r + 1] = key;
            mStack[r + 2] = value;
            mStack[r + 3] = static_cast<SQInteger>(next);
            return true;
        }
        case OT_ARRAY:
        {
            const Array* a = container._unVal.pArray;
            if (position < 0 || static_cast<std::uint32_t>(position) >= a->size())
            {
                done = true;
                return true;
            }
            mStack[r + 1] = static_cast<SQInteger>(position);
            mStack[r + 2] = readThrough(a->mValues[static_cast<std::uint32_t>(position)]);
            mStack[r + 3] = static_cast<SQInteger>(position + 1);
            return true;
        }
        case OT_STRING:
        {
            const String* s = container._unVal.pString;
            if (position < 0 || static_cast<std::uint32_t>(position) >= s->mLength)
            {
                done = true;
                return true;
            }
            mStack[r + 1] = static_cast<SQInteger>(position);
            mStack[r + 2] = static_cast<SQInteger>(static_cast<signed char>(s->mData[position]));
            mStack[r + 3] = static_cast<SQInteger>(position + 1);
            return true;
        }
        case OT_INSTANCE:
        case OT_USERDATA:
        {
            ObjectPtr closure;
            if (!metaMethod(container, MetaMethod::NextI, closure))
                return raise("_nexti failed");
            // Whatever the metamethod raises, the step fails with this one message.
            ObjectPtr index;
            if (!callMetaMethod(closure, container, {state}, index))
                return raise("_nexti failed");
            if (index._type == OT_NULL)
            {
                done = true;
                return true;
            }
            ObjectPtr value;
            if (get(container, index, value, false) != Lookup::Found)
                return raise("_nexti returned an invalid idx");
            mStack[r + 1] = index;
            mStack[r + 2] = value;
            mStack[r + 3] = index;
            return true;
        }
        default:
            return raise("cannot iterate %s", typeName(container._type));
    }
}

// ---- The interpreter -------------------------------------------------------------------------------

bool SQVM::execute(const SQObject& closure, std::uint32_t nargs, std::uint32_t base, ObjectPtr& result,
                   bool raiseError)
{
    if (mShared->mNativeNesting >= cMaxNativeNesting + mHeadroom)
    {
        raise("Native stack overflow");
        if (raiseError)
            callErrorHandler();
        return false;
    }
    NestingLevel level(*this);
    const std::uint32_t savedBase = mStackBase;
    const std::uint32_t savedTop = mTop;
    const std::uint32_t rootIndex = mFrameCount;
    bool ok;
    if (closure._unVal.pClosure->function()->mGenerator)
        ok = makeGenerator(closure, nargs, base, result);
    else
        ok = enterFrame(closure, nargs, base, cNoReg, true, true) &&
             run(rootIndex, savedBase, savedTop, result, raiseError);
    if (!ok && raiseError)
        callErrorHandler();
    return ok;
}

bool SQVM::fillDefaultParams(const SQObject& closure, std::uint32_t& nargs, std::uint32_t base)
{
    const Closure* c = closure._unVal.pClosure;
    const Function* f = c->function();
    const std::uint32_t params = f->mParameterCount;
    const std::uint32_t defaults = f->mDefaultParams;
    if (nargs + defaults < params)
        return raise("wrong number of parameters");
    if (base + params + cStackMargin > mStack.size())
    {
        const std::uint32_t savedTop = mTop;
        mTop = base + params;
        const bool ok = reserve(cStackMargin);
        mTop = savedTop;
        if (!ok)
            return raise("stack overflow");
    }
    const std::size_t firstOuter = c->mOuters.size() - defaults;
    for (std::uint32_t i = nargs; i < params; ++i)
        mStack[base + i] = c->mOuters[firstOuter + (i - (params - defaults))];
    nargs = params;
    return true;
}

bool SQVM::makeGenerator(const SQObject& closure, std::uint32_t nargs, std::uint32_t base, ObjectPtr& result)
{
    const Function* f = closure._unVal.pClosure->function();
    if (nargs < f->mParameterCount && !fillDefaultParams(closure, nargs, base))
        return false;
    if (nargs != f->mParameterCount && (!f->mVarParams || nargs < f->mParameterCount))
        return raise("wrong number of parameters");
    ObjectPtr generator(OT_GENERATOR, Generator::create(mShared, closure));
    Generator* g = generator._unVal.pGenerator;
    g->mRegisters.resize(f->mStackSize);
    for (std::uint32_t i = 0; i < f->mParameterCount; ++i)
        g->mRegisters[i] = std::move(mStack[base + i]);
    for (std::uint32_t i = f->mParameterCount; i < nargs; ++i)
        g->mVargs.push_back(std::move(mStack[base + i]));
    if (const ObjectPtr& env = closure._unVal.pClosure->mEnv; env._type != OT_NULL)
        g->mRegisters[0] = readThrough(env);
    g->mIp = f->mCode;
    result = std::move(generator);
    // Making the generator is a call that returns at once.
    if (debugHooked())
    {
        const SQInteger line = f->mProto->callLine();
        callDebugHook('c', line, f);
        callDebugHook('r', line, f);
    }
    return true;
}

bool SQVM::enterGenerator(Generator* g, std::uint8_t target)
{
    if (g->mState == Generator::State::Dead)
        return raise("resuming dead generator");
    if (g->mState == Generator::State::Running)
        return raise("resuming active generator");
    const Function* f = g->mClosure._unVal.pClosure->function();
    if (mFrameCount >= cMaxCallDepth + mHeadroom || mTop + f->mStackSize > cMaxStackSize ||
        !reserve(f->mStackSize + cStackMargin))
        return raise("stack overflow");

    // The frame goes back on the stack above the resumer's, with its arguments and try blocks.
    const std::uint32_t base = mTop;
    const std::uint32_t index = mFrameCount;
    CallInfo& ci = pushFrame();
    // The generator holds its closure, and the frame holds the generator.
    setFrame(ci, g->mClosure, g->mIp, base, base + f->mStackSize, target, false, false);
    ci.mGenerator = g;
    g->addRef();
    ci.mVargsBase = static_cast<std::uint32_t>(mVargs.size());
    ci.mVargsCount = static_cast<std::uint32_t>(g->mVargs.size());
    ci.mTraps = static_cast<std::uint32_t>(g->mTraps.size());
    for (std::uint32_t i = 0; i < f->mStackSize; ++i)
        mStack[base + i] = std::move(g->mRegisters[i]);
    for (ObjectPtr& o : g->mVargs)
        mVargs.push_back(std::move(o));
    for (const Generator::Trap& t : g->mTraps)
        mTraps.push_back(Trap{index, t.mIp, t.mTarget});
    g->mRegisters.clear();
    g->mVargs.clear();
    g->mTraps.clear();
    g->mState = Generator::State::Running;
    mStackBase = base;
    mTop = ci.mTop;
    if (debugHooked())
        callDebugHook('c', f->mProto->lineAt(static_cast<std::uint32_t>(ci.mIp - f->mCode)));
    return true;
}

void SQVM::suspend(Generator* g, const CallInfo& ci)
{
    g->mRegisters.assign(std::make_move_iterator(mStack.begin() + ci.mBase),
                         std::make_move_iterator(mStack.begin() + ci.mTop));
    g->mVargs.clear();
    if (ci.mVargsCount != 0)
        g->mVargs.assign(std::make_move_iterator(mVargs.begin() + ci.mVargsBase),
                         std::make_move_iterator(mVargs.begin() + ci.mVargsBase + ci.mVargsCount));
    for (std::size_t i = mTraps.size() - ci.mTraps; i < mTraps.size(); ++i)
        g->mTraps.push_back(Generator::Trap{mTraps[i].mIp, mTraps[i].mTarget});
    g->mIp = ci.mIp;
    g->mState = Generator::State::Suspended;
}

bool SQVM::run(std::uint32_t rootIndex, std::uint32_t savedBase, std::uint32_t savedTop, ObjectPtr& result,
               bool raiseError)
{
    // An allocation that fails anywhere inside an instruction (a closure, an instance, an array's
    // growth, an interned string, a frame) becomes the script's "not enough memory", which its try
    // blocks catch; the loop goes on at its error handling with the frames as the failure left them.
    bool outOfMemory = false;
    for (;;)
    {
        try
        {
            return runFrames(rootIndex, savedBase, savedTop, result, raiseError, outOfMemory);
        }
        catch (const std::bad_alloc&)
        {
            raiseOutOfMemory();
            outOfMemory = true;
        }
        if (mFrameCount <= rootIndex)
        {
            // No frame of this loop is left to catch it.
            if (raiseError)
                callErrorHandler();
            mStackBase = savedBase;
            mTop = savedTop;
            return false;
        }
    }
}

bool SQVM::runFrames(std::uint32_t rootIndex, std::uint32_t savedBase, std::uint32_t savedTop,
                     ObjectPtr& result, bool raiseError, bool outOfMemory)
{
    // The frame's state, reloaded whenever the running frame changes. ci and stk point into the frame
    // and value stacks, which move when they grow: anything that can push a frame or a value (a call of a
    // native or a metamethod, a debug hook) is followed by RELOAD().
    CallInfo* ci;
    const Instruction* ip;
    const ObjectPtr* literals;
    const Closure* running;
    ObjectPtr* stk; // the frame's registers; reloaded after anything that can grow the stack
    const auto load = [&]() __attribute__((always_inline))
    {
        ci = &frame();
        stk = mStack.data() + mStackBase;
        ip = ci->mIp;
        running = ci->mClosure._unVal.pClosure;
        literals = running->function()->mLiterals.data();
    };
    load();

#define STK(n) (stk[n])
#define RELOAD()                                                                                             \
    do                                                                                                       \
    {                                                                                                        \
        ci = &frame();                                                                                       \
        stk = mStack.data() + mStackBase;                                                                    \
    } while (false)
#define GUARD(expr)                                                                                          \
    do                                                                                                       \
    {                                                                                                        \
        if (!(expr))                                                                                         \
            goto error;                                                                                      \
        RELOAD();                                                                                            \
    } while (false)

    // Threaded dispatch: every handler jumps straight to the next one, which the processor predicts per
    // handler instead of through one shared jump.
    // clang-format off
    static const void* const cHandlers[] = {
#define SQ_OPCODE_HANDLER(name, ...) &&op_##name,
        SQ_OPCODES(SQ_OPCODE_HANDLER)
        &&op_Count,
        SQ_RUN_FUSIONS(SQ_OPCODE_HANDLER)
#undef SQ_OPCODE_HANDLER
    };
    // clang-format on
    static_assert(sizeof(cHandlers) / sizeof(cHandlers[0]) == static_cast<std::size_t>(Op::RunCount));
// The dispatch of the next instruction, copied into every handler that ends with it. A computed goto does
// not run the destructors of the locals it leaves, so NEXT() stands only where no counted local
// (ObjectPtr) is alive; the handlers that hold one end with DISPATCH(), a plain goto to the shared
// dispatch point, which does.
#define NEXT()                                                                                               \
    do                                                                                                       \
    {                                                                                                        \
        std::memcpy(&ins, ip++, sizeof ins);                                                                 \
        goto* cHandlers[ins & 0xFFu];                                                                        \
    } while (false)
#define DISPATCH() goto dispatch

    // The running instruction as one word, its fields taken out where they are used (see Instruction).
    static_assert(sizeof(Instruction) == sizeof(std::uint64_t) && offsetof(Instruction, a) == 1 &&
                  offsetof(Instruction, b) == 2 && offsetof(Instruction, c) == 3 &&
                  offsetof(Instruction, d) == 4);
    std::uint64_t ins;
#define IOP (static_cast<Op>(ins & 0xFFu))
#define IA (static_cast<std::uint8_t>(ins >> 8))
#define IB (static_cast<std::uint8_t>(ins >> 16))
#define IC (static_cast<std::uint8_t>(ins >> 24))
#define ID (static_cast<std::int32_t>(ins >> 32))
    if (outOfMemory) [[unlikely]]
        goto error;
    for (;;)
    {
    dispatch:
        // Every opcode is below Op::RunCount: the compiler emits none from Count on, a prototype from
        // outside is validated before it runs, and only the run-time fusions follow Count.
        NEXT();

    op_LINE:
        if (debugHooked())
        {
            ci->mIp = ip;
            callDebugHook('l', ID);
            RELOAD();
        }
        NEXT();
    op_LOADNULLS:
        for (std::uint32_t i = 0; i < IB; ++i)
            STK(IA + i).setNull();
        NEXT();
    op_LOADBOOL:
        STK(IA) = IB != 0;
        NEXT();
    op_LOADINT:
        STK(IA) = static_cast<SQInteger>(ID);
        NEXT();
    op_LOADFLOAT:
        STK(IA) = floatBits(ID);
        NEXT();
    op_LOAD:
        STK(IA) = literals[ID];
        NEXT();
    op_LOADROOT:
        STK(IA) = mRootTable;
        NEXT();
    op_LOADFREEVAR:
        STK(IA) = running->mOuters[static_cast<std::uint32_t>(ID)];
        NEXT();
    op_MOVE:
        STK(IA) = STK(IB);
        NEXT();
    op_GET:
        if (const ObjectPtr* v = fastFind<false>(*mShared, STK(IB), STK(IC)))
        {
            STK(IA) = readThrough(*v);
            NEXT();
        }
        goto getSlow;
    op_GETK:
        if (const ObjectPtr* v = fastFind<false>(*mShared, STK(IB), literals[ID]))
        {
            STK(IA) = readThrough(*v);
            NEXT();
        }
    getSlow:
    {
        ObjectPtr value;
        ci->mIp = ip;
        const SQObject& key = IOP == Op::GET ? static_cast<const SQObject&>(STK(IC))
                                             : static_cast<const SQObject&>(literals[ID]);
        GUARD(getOrFallback(ObjectPtr(STK(IB)), ObjectPtr(key), value, IB == 0));
        STK(IA) = std::move(value);
        DISPATCH();
    }
    op_SET:
    {
        const SQObject& target = STK(IB);
        const SQObject& slot = STK(IC);
        // The common cases: an existing slot of the table, a field of the instance, an item of the array.
        if (ObjectPtr* v = fastSlot(target, slot))
        {
            *v = STK(static_cast<std::uint32_t>(ID));
            if (IA != cNoReg)
                STK(IA) = STK(static_cast<std::uint32_t>(ID));
            NEXT();
        }
    }
        {
            const ObjectPtr self = STK(IB);
            const ObjectPtr key = STK(IC);
            const ObjectPtr value = STK(static_cast<std::uint32_t>(ID));
            ci->mIp = ip;
            GUARD(set(self, key, value, IB == 0));
            if (IA != cNoReg)
                STK(IA) = value;
        }
        NEXT();
    op_NEWSLOT:
    {
        // The common case: a table without a delegate, so no _newslot to ask; no script runs meanwhile.
        const SQObject& target = STK(IB);
        if (target._type == OT_TABLE && target._unVal.pTable->mDelegate == nullptr &&
            target._unVal.pTable->newSlot(STK(IC), STK(static_cast<std::uint32_t>(ID))))
        {
            if (IA != cNoReg)
                STK(IA) = STK(static_cast<std::uint32_t>(ID));
            NEXT();
        }
    }
        {
            const ObjectPtr self = STK(IB);
            const ObjectPtr key = STK(IC);
            const ObjectPtr value = STK(static_cast<std::uint32_t>(ID));
            ci->mIp = ip;
            GUARD(newSlot(self, key, value, false));
            if (IA != cNoReg)
                STK(IA) = value;
            DISPATCH();
        }
    op_DELETE:
    {
        // A table without a delegate, so no _delslot to ask: the slot's value comes out as it goes.
        const SQObject& target = STK(IB);
        if (target._type == OT_TABLE && target._unVal.pTable->mDelegate == nullptr)
        {
            bool done;
            {
                ObjectPtr removed;
                done = target._unVal.pTable->remove(STK(IC), &removed);
                if (done)
                    STK(IA) = std::move(removed);
            }
            if (done)
                NEXT();
        }
    }
        {
            const ObjectPtr self = STK(IB);
            const ObjectPtr key = STK(IC);
            ObjectPtr removed;
            ci->mIp = ip;
            GUARD(deleteSlot(self, key, removed));
            STK(IA) = std::move(removed);
            DISPATCH();
        }
    op_NEWMEMBER:
    {
        const ObjectPtr cls = STK(IA);
        const ObjectPtr key = STK(IB);
        const ObjectPtr value = STK(IC);
        const std::uint32_t attributesReg = static_cast<std::uint32_t>(ID) & 0xFF;
        const bool isStatic = (ID & cStaticMember) != 0;
        const ObjectPtr attributes = attributesReg != cNoReg ? STK(attributesReg) : ObjectPtr();
        ci->mIp = ip;
        if (cls._type != OT_CLASS)
        {
            // A slot of a table literal.
            GUARD(newSlot(cls, key, value, false));
            DISPATCH();
        }
        Class* c = cls._unVal.pClass;
        if (c->metaMethod(MetaMethod::NewMember)._type != OT_NULL)
        {
            ObjectPtr ignored;
            const ObjectPtr handler = c->metaMethod(MetaMethod::NewMember);
            // A _newmember that fails leaves the member to be added as usual.
            const bool handled =
                callMetaMethod(handler, cls, {key, value, attributes, ObjectPtr(isStatic)}, ignored);
            RELOAD();
            if (handled)
                DISPATCH();
        }
        GUARD(newSlot(cls, key, value, isStatic));
        if (attributes._type != OT_NULL)
            c->setAttributes(key, attributes);
        DISPATCH();
    }
    op_PREPCALL:
        if (const ObjectPtr* v = fastFind<true>(*mShared, STK(IB), STK(IC)))
        {
            const SQObject self = STK(IB);
            STK(static_cast<std::uint32_t>(ID)) = self;
            STK(IA) = readThrough(*v);
            NEXT();
        }
        goto prepCallSlow;
    op_PREPCALLK:
        if (const ObjectPtr* v = fastFind<true>(*mShared, STK(IB), literals[ID]))
        {
            const SQObject self = STK(IB);
            STK(IC) = self;
            STK(IA) = readThrough(*v);
            NEXT();
        }
    prepCallSlow:
    {
        const bool byKey = IOP == Op::PREPCALLK;
        const ObjectPtr object = STK(IB);
        const ObjectPtr key = byKey ? literals[ID] : STK(IC);
        const std::uint32_t thisReg = byKey ? IC : static_cast<std::uint32_t>(ID);
        ObjectPtr function;
        ci->mIp = ip;
        if (object._type == OT_CLASS)
        {
            // A member called through its class runs with the caller's "this"; the methods every class
            // has (instance, getattributes ...) run with the class.
            if (object._unVal.pClass->get(key, function))
            {
                STK(thisReg) = STK(0);
                STK(IA) = std::move(function);
                DISPATCH();
            }
            if (mShared->defaultDelegate(DelegateKind::Class)._unVal.pTable->get(key, function))
            {
                STK(thisReg) = object;
                STK(IA) = std::move(function);
                DISPATCH();
            }
        }
        GUARD(getOrFallback(object, key, function, IB == 0));
        STK(thisReg) = object;
        STK(IA) = std::move(function);
        DISPATCH();
    }
    op_CALL:
    {
        // The common call: a script function called with as many values as it has parameters. The callee's
        // register lies below the new frame and is not written while it runs, so the frame borrows the
        // closure from it; the frame's registers need no clearing, as a return leaves them null.
        const SQObject& callee = STK(IB);
        if (callee._type == OT_CLOSURE) [[likely]]
        {
            const Closure* const closure = callee._unVal.pClosure;
            const Function* const f = closure->function();
            const std::uint32_t base = mStackBase + static_cast<std::uint32_t>(ID);
            const std::uint32_t top = base + f->mStackSize;
            if (IC == closure->mPlainCallArgs && mDebugHook._type == OT_NULL && frameFits() &&
                top <= cMaxStackSize && top + cStackMargin <= mStack.size()) [[likely]]
            {
                ci->mIp = ip;
                ++ci;
                ++mFrameCount;
                setFrame(*ci, callee, f->mCode, base, top, IA, false, false);
                ci->mPlain = true;
                mStackBase = base;
                mTop = top;
                stk = mStack.data() + base;
                ip = f->mCode;
                running = closure;
                literals = f->mLiterals.data();
                NEXT();
            }
        }
        else if (callee._type == OT_NATIVECLOSURE)
            goto nativeCall;
    }
    op_TAILCALL:
    {
        // The callee's register stays below the new frame, so it holds the callee during the call.
        const SQObject callee = STK(IB);
        const std::uint32_t count = IC;
        const std::uint32_t frameBase = mStackBase + static_cast<std::uint32_t>(ID);
        ci->mIp = ip;
        if (callee._type == OT_CLOSURE)
        {
            const Function* f = callee._unVal.pClosure->function();
            const bool fits =
                (count == f->mParameterCount || (f->mVarParams && count > f->mParameterCount)) &&
                mStackBase + f->mStackSize <= cMaxStackSize;
            if (IOP == Op::TAILCALL && !ci->mRoot && ci->mTraps == 0 && fits && !f->mGenerator &&
                ci->mGenerator == nullptr)
            {
                // Reuse this frame: move "this" and the arguments down to its base. The move may
                // overwrite the callee's register, so the new frame holds the callee itself.
                const ObjectPtr held(callee);
                const std::uint32_t from = frameBase;
                const std::uint32_t to = mStackBase;
                const std::uint8_t target = ci->mTarget;
                for (std::uint32_t i = 0; i < count; ++i)
                    mStack[to + i] = std::move(mStack[from + i]);
                if (ci->mVargsCount != 0)
                    mVargs.resize(ci->mVargsBase);
                for (std::uint32_t i = to + count; i < ci->mTop; ++i)
                    mStack[i].setNull();
                const SQObject left = ci->mClosure;
                const bool leftOwned = ci->mOwnsClosure;
                --mFrameCount;
                // The frame was just freed, so entering one at the same depth cannot overflow.
                enterFrame(held, count, to, target, false, true);
                if (leftOwned)
                    ObjectPtr::dropTaken(left);
                load();
                DISPATCH();
            }
            if (!enterFrame(callee, count, frameBase, IA, false, false))
                goto error;
            load();
            NEXT();
        }
        if (callee._type == OT_NATIVECLOSURE)
            goto nativeCall;
        ObjectPtr value;
        GUARD(call(callee, count, frameBase, value, false));
        if (IA != cNoReg)
            STK(IA) = std::move(value);
        DISPATCH();
    }
    nativeCall:
    {
        // A native function, called or tail-called (a native frame is never reused). The result is held
        // only inside the inner block, so the handler ends with its own dispatch jump.
        ci->mIp = ip;
        bool ok;
        {
            ObjectPtr value;
            ok = callNative(STK(IB)._unVal.pNativeClosure, IC, mStackBase + static_cast<std::uint32_t>(ID),
                            value);
            if (ok)
            {
                RELOAD();
                if (IA != cNoReg)
                    STK(IA) = std::move(value);
            }
        }
        if (!ok)
            goto error;
        NEXT();
    }
    op_RETURN:
        if (ci->mPlain && mDebugHook._type == OT_NULL) [[likely]]
        {
            // A frame with nothing but its registers to undo.
            const SQObject value = IB != 0 ? STK(IA).take() : makeNull();
            const std::uint8_t target = ci->mTarget;
            clearSlots(stk, mStack.data() + ci->mTop);
            --mFrameCount;
            --ci;
            mStackBase = ci->mBase;
            mTop = ci->mTop;
            stk = mStack.data() + mStackBase;
            ip = ci->mIp;
            running = ci->mClosure._unVal.pClosure;
            literals = running->function()->mLiterals.data();
            if (target != cNoReg)
                STK(target).adopt(value);
            else
                ObjectPtr::dropTaken(value);
            NEXT();
        }
        {
            ObjectPtr value;
            if (IB != 0)
                value = std::move(STK(IA));
            if (debugHooked())
            {
                ci->mIp = ip;
                callDebugHook('r', running->function()->mProto->lineAt(
                                       static_cast<std::uint32_t>(ip - running->function()->mCode - 1)));
                // The hook's calls may have moved the call stack.
                ci = &frame();
            }
            const bool root = ci->mRoot;
            const bool generatorEnds = ci->mGenerator != nullptr;
            const std::uint8_t target = ci->mTarget;
            leaveFrame();
            if (root)
            {
                mStackBase = savedBase;
                mTop = savedTop;
                result = std::move(value);
                return true;
            }
            load();
            if (target != cNoReg)
                STK(target) = std::move(value);
            // A generator that a foreach resumed ends the loop: what it returns is not iterated.
            if (generatorEnds && ip[-1].op == Op::FOREACH) [[unlikely]]
                ip += ip[-1].d;
        }
        NEXT();
    op_YIELD:
    {
        // The generator's frame goes back into the generator, and the frame that resumed it goes on.
        ci->mIp = ip;
        if (ci->mGenerator == nullptr) [[unlikely]]
        {
            raise("cannot yield outside a generator");
            goto error;
        }
        // A copy: the register may be a local that the frame still needs when it goes on.
        ObjectPtr value;
        if (IB != 0)
            value = STK(IA);
        if (debugHooked())
        {
            callDebugHook('r', running->function()->mProto->lineAt(
                                   static_cast<std::uint32_t>(ip - running->function()->mCode - 1)));
            ci = &frame();
        }
        const std::uint8_t target = ci->mTarget;
        suspend(ci->mGenerator, *ci);
        leaveFrame();
        load();
        if (target != cNoReg)
            STK(target) = std::move(value);
        DISPATCH();
    }
    op_RESUME:
    {
        const SQObject& target = STK(IB);
        ci->mIp = ip;
        if (target._type != OT_GENERATOR)
        {
            raise("trying to resume a '%s',only genenerator can be resumed", typeName(target._type));
            goto error;
        }
        if (!enterGenerator(target._unVal.pGenerator, IA))
            goto error;
        load();
        NEXT();
    }
    op_CLOSURE:
    {
        ObjectPtr value;
        ci->mIp = ip;
        GUARD(makeClosure(
            running->function()->mFunctions[static_cast<std::uint32_t>(ID)]._unVal.pFunctionProto, value));
        STK(IA) = std::move(value);
        DISPATCH();
    }
    op_NEWTABLE:
        STK(IA) = ObjectPtr(OT_TABLE, Table::create(mShared, static_cast<std::uint32_t>(ID)));
        NEXT();
    op_NEWARRAY:
    {
        Array* a = Array::create(mShared, 0);
        a->mValues.reserve(static_cast<std::uint32_t>(ID));
        STK(IA) = ObjectPtr(OT_ARRAY, a);
        NEXT();
    }
    op_APPENDARRAY:
        // The compiler appends only to the array it just made; code from a stream may not.
        if (STK(IA)._type != OT_ARRAY) [[unlikely]]
        {
            ci->mIp = ip;
            raise("appending to a %s", typeName(STK(IA)._type));
            goto error;
        }
        if (!STK(IA)._unVal.pArray->append(STK(IB)))
        {
            ci->mIp = ip;
            raise("not enough memory");
            goto error;
        }
        NEXT();
    op_APPENDK:
        if (STK(IA)._type != OT_ARRAY) [[unlikely]]
        {
            ci->mIp = ip;
            raise("appending to a %s", typeName(STK(IA)._type));
            goto error;
        }
        if (!STK(IA)._unVal.pArray->append(literals[ID]))
        {
            ci->mIp = ip;
            raise("not enough memory");
            goto error;
        }
        NEXT();
    op_CLASS:
    {
        ObjectPtr baseClass;
        ObjectPtr attributes;
        if (IB != cNoReg)
        {
            baseClass = STK(IB);
            if (baseClass._type != OT_CLASS)
            {
                ci->mIp = ip;
                raise("trying to inherit from a %s", typeName(baseClass._type));
                goto error;
            }
        }
        if (IC != cNoReg)
            attributes = STK(IC);
        Class* parent = baseClass._type == OT_CLASS ? baseClass._unVal.pClass : nullptr;
        ObjectPtr cls(OT_CLASS, Class::create(mShared, parent));
        cls._unVal.pClass->mAttributes = attributes;
        if (parent != nullptr && parent->metaMethod(MetaMethod::Inherited)._type != OT_NULL)
        {
            ci->mIp = ip;
            ObjectPtr ignored;
            const ObjectPtr handler = parent->metaMethod(MetaMethod::Inherited);
            // What _inherited throws is ignored.
            callMetaMethod(handler, cls, {attributes}, ignored);
            RELOAD();
        }
        STK(IA) = std::move(cls);
        DISPATCH();
    }

#define SQ_ARITH_HANDLER(name)                                                                               \
    op_##name : if (fastArith<Op::name>(STK(IB), STK(IC), STK(IA))) NEXT();                                  \
    goto arithSlow;
        SQ_ARITH_HANDLER(ADD)
        SQ_ARITH_HANDLER(SUB)
        SQ_ARITH_HANDLER(MUL)
        SQ_ARITH_HANDLER(DIV)
        SQ_ARITH_HANDLER(MOD)
#undef SQ_ARITH_HANDLER
    arithSlow:
    {
        ObjectPtr value;
        ci->mIp = ip;
        GUARD(arith(IOP, ObjectPtr(STK(IB)), ObjectPtr(STK(IC)), value));
        STK(IA) = std::move(value);
        DISPATCH();
    }
#define SQ_BITWISE_HANDLER(name)                                                                             \
    op_##name : if (STK(IB)._type == OT_INTEGER && STK(IC)._type == OT_INTEGER)                              \
    {                                                                                                        \
        STK(IA) = integerBitwise<Op::name>(STK(IB)._unVal.nInteger, STK(IC)._unVal.nInteger);                \
        NEXT();                                                                                              \
    }                                                                                                        \
    goto bitwiseSlow;
        SQ_BITWISE_HANDLER(BITAND)
        SQ_BITWISE_HANDLER(BITOR)
        SQ_BITWISE_HANDLER(BITXOR)
        SQ_BITWISE_HANDLER(SHL)
        SQ_BITWISE_HANDLER(SHR)
        SQ_BITWISE_HANDLER(USHR)
#undef SQ_BITWISE_HANDLER
    bitwiseSlow:
    {
        ObjectPtr value;
        ci->mIp = ip;
        GUARD(bitwise(IOP, STK(IB), STK(IC), value));
        STK(IA) = std::move(value);
        DISPATCH();
    }
    op_EQ:
        STK(IA) = equal(STK(IB), STK(IC));
        NEXT();
    op_NE:
        STK(IA) = !equal(STK(IB), STK(IC));
        NEXT();
    op_EQK:
        STK(IA) = equal(STK(IB), literals[ID]);
        NEXT();
    op_NEK:
        STK(IA) = !equal(STK(IB), literals[ID]);
        NEXT();

#define SQ_COMPARE_HANDLER(name)                                                                             \
    op_##name : if (STK(IB)._type == OT_INTEGER && STK(IC)._type == OT_INTEGER)                              \
    {                                                                                                        \
        STK(IA) = integerOrder<Op::name>(STK(IB)._unVal.nInteger, STK(IC)._unVal.nInteger);                  \
        NEXT();                                                                                              \
    }                                                                                                        \
    goto compareSlow;
        SQ_COMPARE_HANDLER(LT)
        SQ_COMPARE_HANDLER(LE)
        SQ_COMPARE_HANDLER(GT)
        SQ_COMPARE_HANDLER(GE)
#undef SQ_COMPARE_HANDLER
    compareSlow:
    {
        SQInteger order;
        ci->mIp = ip;
        GUARD(compare(ObjectPtr(STK(IB)), ObjectPtr(STK(IC)), &order));
        STK(IA) = orderHolds(IOP, order);
        NEXT();
    }
    op_IN:
    {
        const bool found = contains(ObjectPtr(STK(IC)), ObjectPtr(STK(IB)));
        STK(IA) = found;
        NEXT();
    }
    op_INSTANCEOF:
    {
        const SQObject& x = STK(IB);
        const SQObject& y = STK(IC);
        if (y._type != OT_CLASS || x._type != OT_INSTANCE)
        {
            ci->mIp = ip;
            raise("cannot apply instanceof between a %s and a %s", typeName(y._type), typeName(x._type));
            goto error;
        }
        STK(IA) = x._unVal.pInstance->instanceOf(y._unVal.pClass);
        NEXT();
    }
    op_NEG:
    {
        ObjectPtr value;
        ci->mIp = ip;
        GUARD(negate(ObjectPtr(STK(IB)), value));
        STK(IA) = std::move(value);
        DISPATCH();
    }
    op_NOT:
        STK(IA) = isFalse(STK(IB));
        NEXT();
    op_BITNOT:
        if (STK(IB)._type != OT_INTEGER)
        {
            ci->mIp = ip;
            raise("attempt to perform a bitwise op on a %s", typeName(STK(IB)._type));
            goto error;
        }
        STK(IA) = ~STK(IB)._unVal.nInteger;
        NEXT();
    op_INC:
    {
        const SQObject& x = STK(IB);
        if (x._type == OT_INTEGER)
        {
            STK(IA) = static_cast<SQInteger>(static_cast<std::uint32_t>(x._unVal.nInteger) +
                                             static_cast<std::uint32_t>(ID));
            NEXT();
        }
    }
        {
            ObjectPtr value;
            ci->mIp = ip;
            GUARD(arith(Op::ADD, ObjectPtr(STK(IB)), makeInteger(ID), value));
            STK(IA) = std::move(value);
        }
        NEXT();
    op_PINC:
    op_SINC:
        // The common case, as for a plain read and write: a number in a table's own slot, an instance's
        // field or an array's item, which no metamethod sees.
        if (ObjectPtr* v = fastSlot(STK(IB), STK(IC)))
        {
            const SQObject old = *v;
            if (fastArith<Op::ADD>(old, makeInteger(ID), *v))
            {
                const SQObject result = IOP == Op::PINC ? old : static_cast<const SQObject&>(*v);
                STK(IA) = result;
                NEXT();
            }
        }
        goto compoundSlow;
    op_COMPARITH:
        if (ObjectPtr* v = fastSlot(STK(IB), STK(IC)))
        {
            const SQObject& operand = STK(static_cast<std::uint32_t>(ID) & 0xFF);
            if (compoundFastArith(static_cast<Op>(static_cast<std::uint32_t>(ID) >> 8), *v, operand))
            {
                const SQObject result = *v;
                STK(IA) = result;
                NEXT();
            }
        }
    compoundSlow:
    {
        // The slot's old value, then its new one, set as far as the slot takes it: a slot that can be
        // read but not written keeps its value, and that is no error. A postfix increment yields the old
        // value, the others the new one.
        const ObjectPtr self = STK(IB);
        const ObjectPtr key = STK(IC);
        ObjectPtr old;
        ObjectPtr value;
        ci->mIp = ip;
        GUARD(getOrFallback(self, key, old, IB == 0));
        if (IOP != Op::COMPARITH)
            GUARD(arith(Op::ADD, old, makeInteger(ID), value));
        else
            GUARD(arith(static_cast<Op>(static_cast<std::uint32_t>(ID) >> 8), old,
                        ObjectPtr(STK(static_cast<std::uint32_t>(ID) & 0xFF)), value));
        set(self, key, value, IB == 0);
        RELOAD();
        STK(IA) = IOP == Op::PINC ? std::move(old) : std::move(value);
        DISPATCH();
    }
    op_TYPEOF:
    {
        ObjectPtr value;
        ci->mIp = ip;
        GUARD(typeOf(ObjectPtr(STK(IB)), value));
        STK(IA) = std::move(value);
        DISPATCH();
    }
    op_CLONE:
    {
        ObjectPtr value;
        ci->mIp = ip;
        GUARD(clone(ObjectPtr(STK(IB)), value));
        STK(IA) = std::move(value);
        DISPATCH();
    }
    op_DELEGATE:
    {
        const ObjectPtr delegate = STK(IB);
        const ObjectPtr table = STK(IC);
        ci->mIp = ip;
        if (table._type != OT_TABLE)
        {
            raise("delegating a '%s'", typeName(table._type));
            goto error;
        }
        if (delegate._type != OT_TABLE && delegate._type != OT_NULL)
        {
            raise("using '%s' as delegate", typeName(delegate._type));
            goto error;
        }
        if (!table._unVal.pTable->setDelegate(delegate._type == OT_TABLE ? delegate._unVal.pTable : nullptr))
        {
            raise("delegate cycle detected");
            goto error;
        }
        STK(IA) = table;
        DISPATCH();
    }
    op_GETPARENT:
    {
        const SQObject& x = STK(IB);
        ObjectPtr parent;
        if (x._type == OT_TABLE)
        {
            if (x._unVal.pTable->mDelegate != nullptr)
                parent = ObjectPtr(OT_TABLE, x._unVal.pTable->mDelegate);
        }
        else if (x._type == OT_CLASS)
        {
            if (x._unVal.pClass->mBase != nullptr)
                parent = ObjectPtr(OT_CLASS, x._unVal.pClass->mBase);
        }
        else
        {
            ci->mIp = ip;
            raise("the %s type doesn't have a parent slot", typeName(x._type));
            goto error;
        }
        STK(IA) = std::move(parent);
        DISPATCH();
    }
    op_VARGC:
        STK(IA) = static_cast<SQInteger>(ci->mVargsCount);
        NEXT();
    op_GETVARGV:
    {
        const SQObject& index = STK(IB);
        if (ci->mVargsCount == 0)
        {
            ci->mIp = ip;
            raise("the function doesn't have var args");
            goto error;
        }
        if (!(index._type & SQOBJECT_NUMERIC))
        {
            ci->mIp = ip;
            raise("indexing 'vargv' with %s", typeName(index._type));
            goto error;
        }
        const SQInteger i = toInteger(index);
        if (i < 0 || static_cast<std::uint32_t>(i) >= ci->mVargsCount)
        {
            ci->mIp = ip;
            raise("vargv index out of range");
            goto error;
        }
        STK(IA) = mVargs[ci->mVargsBase + static_cast<std::uint32_t>(i)];
        NEXT();
    }
    op_JMP:
        ip += ID;
        NEXT();
    op_JZ:
        if (isFalse(STK(IA)))
            ip += ID;
        NEXT();
    op_JNZ:
        if (!isFalse(STK(IA)))
            ip += ID;
        NEXT();
    op_AND:
        if (isFalse(STK(IB)))
        {
            STK(IA) = STK(IB);
            ip += ID;
        }
        NEXT();
    op_OR:
        if (!isFalse(STK(IB)))
        {
            STK(IA) = STK(IB);
            ip += ID;
        }
        NEXT();
    op_PUSHTRAP:
        mTraps.push_back(Trap{mFrameCount - 1, ip + ID, IA});
        ++ci->mTraps;
        ci->mPlain = false;
        NEXT();
    op_POPTRAP:
        for (std::uint32_t i = 0; i < IB && ci->mTraps > 0; ++i)
        {
            mTraps.pop_back();
            --ci->mTraps;
        }
        NEXT();
    op_THROW:
        ci->mIp = ip;
        raiseValue(STK(IA));
        goto error;
    op_FOREACH:
    {
        ci->mIp = ip;
        if (const SQObject& container = STK(IA); container._type == OT_GENERATOR)
        {
            // Each step resumes the generator; what it yields is the value, the step count the key. Its
            // frame runs in this loop, and its yield goes on after this instruction (its return: at the
            // loop's end).
            Generator* g = container._unVal.pGenerator;
            if (g->mState == Generator::State::Dead)
            {
                ip += ID;
                NEXT();
            }
            if (g->mState == Generator::State::Running)
            {
                raise("cannot iterate a running generator");
                goto error;
            }
            const SQObject& state = STK(IB + 2);
            const SQInteger step = state._type == OT_INTEGER ? state._unVal.nInteger + 1 : 0;
            STK(IB) = step;
            STK(IB + 2) = step;
            if (!enterGenerator(g, static_cast<std::uint8_t>(IB + 1)))
                goto error;
            load();
            NEXT();
        }
        bool done;
        GUARD(foreachStep(IA, IB, done));
        if (done)
            ip += ID;
        NEXT();
    }
    op_Count:
        raise("invalid instruction");
        goto error;

        // ---- Run-time fusions (see Op) ----
        // A compare and the JZ after it: the jump is taken here when both are integers, else the compare
        // runs as compiled and the jump follows.
#define SQ_COMPARE_JUMP_HANDLER(name)                                                                        \
    op_##name##JZ : if (STK(IB)._type == OT_INTEGER && STK(IC)._type == OT_INTEGER)                          \
    {                                                                                                        \
        const bool holds = integerOrder<Op::name>(STK(IB)._unVal.nInteger, STK(IC)._unVal.nInteger);         \
        STK(IA) = holds;                                                                                     \
        ++ip;                                                                                                \
        if (!holds)                                                                                          \
            ip += ip[-1].d;                                                                                  \
        NEXT();                                                                                              \
    }                                                                                                        \
    ins = (ins & ~std::uint64_t{0xFF}) | static_cast<std::uint8_t>(Op::name);                                \
    goto compareSlow;
        SQ_COMPARE_JUMP_HANDLER(LT)
        SQ_COMPARE_JUMP_HANDLER(LE)
        SQ_COMPARE_JUMP_HANDLER(GT)
        SQ_COMPARE_JUMP_HANDLER(GE)
#undef SQ_COMPARE_JUMP_HANDLER

        // An integer literal, a compare of a register with it and the JZ on the result: a register b
        // that holds an integer is compared with d, the result goes to c and the jump is taken; else the
        // literal goes to register a and the compare runs as compiled.
#define SQ_LITERAL_COMPARE_JUMP_HANDLER(name)                                                                \
    op_##name##KJZ : if (STK(IB)._type == OT_INTEGER)                                                        \
    {                                                                                                        \
        const bool holds = integerOrder<Op::name>(STK(IB)._unVal.nInteger, ID);                              \
        if (IC != IA)                                                                                        \
            STK(IA) = static_cast<SQInteger>(ID);                                                            \
        STK(IC) = holds;                                                                                     \
        ip += 2;                                                                                             \
        if (!holds)                                                                                          \
            ip += ip[-1].d;                                                                                  \
        NEXT();                                                                                              \
    }                                                                                                        \
    STK(IA) = static_cast<SQInteger>(ID);                                                                    \
    NEXT();
        SQ_LITERAL_COMPARE_JUMP_HANDLER(LT)
        SQ_LITERAL_COMPARE_JUMP_HANDLER(LE)
        SQ_LITERAL_COMPARE_JUMP_HANDLER(GT)
        SQ_LITERAL_COMPARE_JUMP_HANDLER(GE)
#undef SQ_LITERAL_COMPARE_JUMP_HANDLER

        // A literal and the arithmetic that takes it as its right operand: with a number in register b,
        // the result goes to c (and the literal to a, when that is another register); else the literal
        // goes to a and the arithmetic runs as compiled.
#define SQ_LITERAL_ARITH_HANDLER(name, literal, label)                                                       \
    op_##label:                                                                                              \
    {                                                                                                        \
        const SQObject k = literal(ID);                                                                      \
        if (STK(IB)._type & SQOBJECT_NUMERIC)                                                                \
        {                                                                                                    \
            if (IC != IA)                                                                                    \
                STK(IA) = k;                                                                                 \
            if (fastArith<Op::name>(STK(IB), k, STK(IC)))                                                    \
            {                                                                                                \
                ++ip;                                                                                        \
                NEXT();                                                                                      \
            }                                                                                                \
        }                                                                                                    \
        STK(IA) = k;                                                                                         \
        NEXT();                                                                                              \
    }
        SQ_LITERAL_ARITH_HANDLER(ADD, makeInteger, ADDK)
        SQ_LITERAL_ARITH_HANDLER(SUB, makeInteger, SUBK)
        SQ_LITERAL_ARITH_HANDLER(MUL, makeInteger, MULK)
        SQ_LITERAL_ARITH_HANDLER(DIV, makeInteger, DIVK)
        SQ_LITERAL_ARITH_HANDLER(MOD, makeInteger, MODK)
        SQ_LITERAL_ARITH_HANDLER(ADD, floatLiteral, ADDKF)
        SQ_LITERAL_ARITH_HANDLER(SUB, floatLiteral, SUBKF)
        SQ_LITERAL_ARITH_HANDLER(MUL, floatLiteral, MULKF)
        SQ_LITERAL_ARITH_HANDLER(DIV, floatLiteral, DIVKF)
        SQ_LITERAL_ARITH_HANDLER(MOD, floatLiteral, MODKF)
#undef SQ_LITERAL_ARITH_HANDLER

    error:
        if (mSuspending) [[unlikely]]
        {
            // suspend() was called: the frames stay as they are, and wakeup goes on from this call.
            mSuspending = false;
            mState = ThreadState::Suspended;
            mSuspendTarget = IA;
            mSuspendRoot = rootIndex;
            mSuspendBase = savedBase;
            mSuspendTop = savedTop;
            result = std::move(mSuspendValue);
            return true;
        }
        // The innermost try block opened by a frame of this loop catches the error; without one, the
        // error handler sees it (with the frames still in place) and the frames are left.
        if (!mTraps.empty() && mTraps.back().mCallIndex >= rootIndex)
        {
            const Trap trap = mTraps.back();
            while (mFrameCount - 1 > trap.mCallIndex)
                leaveFrame();
            mTraps.pop_back();
            CallInfo& catcher = frame();
            --catcher.mTraps;
            mStackBase = catcher.mBase;
            mTop = catcher.mTop;
            catcher.mIp = trap.mIp;
            load();
            STK(trap.mTarget) = mLastError;
            NEXT();
        }
        if (raiseError)
            callErrorHandler();
        // An error that leaves a generator's frame ends the generator.
        while (mFrameCount > rootIndex)
            leaveFrame();
        mStackBase = savedBase;
        mTop = savedTop;
        return false;
    }
#undef STK
#undef RELOAD
#undef GUARD
#undef NEXT
#undef DISPATCH
#undef IOP
#undef IA
#undef IB
#undef IC
#undef ID
}
