#include "squirrel/VM.hpp"

#include "squirrel/Array.hpp"
#include "squirrel/Closure.hpp"
#include "squirrel/FuncProto.hpp"
#include "squirrel/Generator.hpp"
#include "squirrel/String.hpp"
#include "squirrel/Table.hpp"

#include <cstring>
#include <string>

using namespace Sq;

namespace
{

// The type bit of a value, as parameter checks name them.
std::uint32_t typeBit(SQObjectType t)
{
    return static_cast<std::uint32_t>(t) & 0x00FFFFFFu;
}

// The result of the compare opcode on two integers.
[[gnu::always_inline]] inline bool integerOrder(Op op, SQInteger x, SQInteger y)
{
    switch (op)
    {
        case Op::LT:
            return x < y;
        case Op::LE:
            return x <= y;
        case Op::GT:
            return x > y;
        default:
            return x >= y;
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

bool SQVM::callNative(NativeClosure* closure, std::uint32_t nargs, std::uint32_t base, ObjectPtr& result)
{
    if (mShared->mNativeNesting >= cMaxNativeNesting + mHeadroom)
        return raise("Native stack overflow");
    if (mCalls.size() >= cMaxCallDepth + mHeadroom)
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
    NestingLevel level(*this);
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

    // The frame holds the closure while it runs.
    CallInfo& ci = mCalls.emplace_back();
    ci.mClosure = ObjectPtr(OT_NATIVECLOSURE, closure);
    ci.mBase = base;
    ci.mTop = mTop;
    mStackBase = base;
    const SQInteger ret = closure->mFunction(this);
    const bool ok = ret >= 0;
    if (ok)
    {
        if (ret > 0 && mTop > mStackBase)
            result = mStack[mTop - 1];
        else
            result.setNull();
    }
    // Drop what the native pushed above its arguments.
    while (mTop > base + nargs)
        mStack[--mTop].setNull();
    mTop = savedTop;
    mStackBase = savedBase;
    mCalls.pop_back();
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
                                                    std::uint32_t base, std::uint8_t target, bool root)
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
    if (mCalls.size() >= cMaxCallDepth + mHeadroom || base + f->mStackSize > cMaxStackSize) [[unlikely]]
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
    CallInfo& ci = mCalls.emplace_back();
    ci.mClosure = closure;
    ci.mIp = f->mCode;
    ci.mBase = base;
    ci.mTop = frameTop;
    ci.mTarget = target;
    ci.mRoot = root;
    ci.mVargsBase = static_cast<std::uint32_t>(mVargs.size());
    ci.mVargsCount = vargs;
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

// Runs on every return: inlined into the interpreter.
[[gnu::always_inline]] inline void SQVM::leaveFrame() noexcept
{
    CallInfo& ci = mCalls.back();
    if (ci.mTraps != 0) [[unlikely]]
        mTraps.resize(mTraps.size() - ci.mTraps);
    if (ci.mVargsCount != 0) [[unlikely]]
        mVargs.resize(ci.mVargsBase);
    ObjectPtr* const end = mStack.data() + ci.mTop;
    for (ObjectPtr* slot = mStack.data() + ci.mBase; slot != end; ++slot)
        slot->setNull();
    const ObjectPtr hold = std::move(ci.mClosure);
    Generator* const generator = ci.mGenerator;
    mCalls.pop_back();
    if (!mCalls.empty())
    {
        mStackBase = mCalls.back().mBase;
        mTop = mCalls.back().mTop;
    }
    if (generator != nullptr) [[unlikely]]
    {
        // A generator that did not yield returned, or an error left its frame: it is dead.
        if (generator->mState == Generator::State::Running)
            generator->finalize();
        generator->release();
    }
}

bool SQVM::makeClosure(Function* function, ObjectPtr& dest)
{
    const CallInfo& ci = mCalls.back();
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

bool SQVM::foreachStep(const Instruction& ins, bool& done)
{
    // Registers: the container, and key, value and iterator state (null before the first step) from b.
    const ObjectPtr container = mStack[mStackBase + ins.a];
    const std::uint32_t r = mStackBase + ins.b - 1;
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
    const std::uint32_t rootIndex = static_cast<std::uint32_t>(mCalls.size());
    bool ok;
    if (closure._unVal.pClosure->function()->mGenerator)
        ok = makeGenerator(closure, nargs, base, result);
    else
        ok = enterFrame(closure, nargs, base, cNoReg, true) &&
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
    if (mCalls.size() >= cMaxCallDepth + mHeadroom || mTop + f->mStackSize > cMaxStackSize ||
        !reserve(f->mStackSize + cStackMargin))
        return raise("stack overflow");

    // The frame goes back on the stack above the resumer's, with its arguments and try blocks.
    const std::uint32_t base = mTop;
    const std::uint32_t index = static_cast<std::uint32_t>(mCalls.size());
    CallInfo& ci = mCalls.emplace_back();
    ci.mClosure = g->mClosure;
    ci.mGenerator = g;
    g->addRef();
    ci.mIp = g->mIp;
    ci.mBase = base;
    ci.mTop = base + f->mStackSize;
    ci.mTarget = target;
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
    // The frame's state, reloaded whenever the running frame changes. ci and stk point into the call
    // and value stacks, which move when they grow: anything that can push a frame or a value (a call of a
    // native or a metamethod, a debug hook) is followed by RELOAD().
    CallInfo* ci;
    const Instruction* ip;
    const ObjectPtr* literals;
    const Closure* running;
    ObjectPtr* stk; // the frame's registers; reloaded after anything that can grow the stack
    const auto load = [&]() __attribute__((always_inline))
    {
        ci = &mCalls.back();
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
        ci = &mCalls.back();                                                                                 \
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
    static const void* const cHandlers[] = {
#define SQ_OPCODE_HANDLER(name, operands) &&op_##name,
        SQ_OPCODES(SQ_OPCODE_HANDLER)
#undef SQ_OPCODE_HANDLER
            && op_Count,
        &&op_LOADINT_CMPJZ,
        &&op_LOADINT_ARITH,
        &&op_LOADFLOAT_ARITH,
        &&op_CMPJZ,
    };
    static_assert(sizeof(cHandlers) / sizeof(cHandlers[0]) == static_cast<std::size_t>(Op::RunCount));
// A plain goto to the one dispatch point: unlike a computed goto, it runs the destructors of the
// handler's locals. The compiler copies the dispatch into the handlers.
#define DISPATCH() goto dispatch

    Instruction ins;
    for (;;)
    {
    dispatch:
        ins = *ip++;
        // Every opcode is below Op::RunCount: the compiler emits none from Count on, a prototype from
        // outside is validated before it runs, and only the run-time fusions follow Count.
        goto* cHandlers[static_cast<std::uint8_t>(ins.op)];

    op_LINE:
        if (debugHooked())
        {
            ci->mIp = ip;
            callDebugHook('l', ins.d);
            RELOAD();
        }
        DISPATCH();
    op_LOADNULLS:
        for (std::uint32_t i = 0; i < ins.b; ++i)
            STK(ins.a + i).setNull();
        DISPATCH();
    op_LOADBOOL:
        STK(ins.a) = ins.b != 0;
        DISPATCH();
    op_LOADINT:
        STK(ins.a) = static_cast<SQInteger>(ins.d);
        DISPATCH();
    op_LOADFLOAT:
    {
        SQFloat f;
        std::memcpy(&f, &ins.d, sizeof f);
        STK(ins.a) = f;
        DISPATCH();
    }
    op_LOAD:
        STK(ins.a) = literals[ins.d];
        DISPATCH();
    op_LOADROOT:
        STK(ins.a) = mRootTable;
        DISPATCH();
    op_LOADFREEVAR:
        STK(ins.a) = running->mOuters[static_cast<std::uint32_t>(ins.d)];
        DISPATCH();
    op_MOVE:
        STK(ins.a) = STK(ins.b);
        DISPATCH();
    op_GET:
    op_GETK:
    {
        const SQObject self = STK(ins.b);
        const SQObject key = ins.op == Op::GET ? static_cast<const SQObject&>(STK(ins.c))
                                               : static_cast<const SQObject&>(literals[ins.d]);
        // The common cases: a slot of the table itself, a member of the instance, an item of the array.
        if (self._type == OT_TABLE)
        {
            if (const ObjectPtr* v = self._unVal.pTable->find(key))
            {
                STK(ins.a) = readThrough(*v);
                DISPATCH();
            }
        }
        if (self._type == OT_INSTANCE)
        {
            if (const ObjectPtr* v = self._unVal.pInstance->find(key))
            {
                STK(ins.a) = readThrough(*v);
                DISPATCH();
            }
        }
        if (self._type == OT_ARRAY && key._type == OT_INTEGER)
        {
            const std::vector<ObjectPtr>& items = self._unVal.pArray->mValues;
            if (static_cast<std::uint32_t>(key._unVal.nInteger) < items.size())
            {
                STK(ins.a) = readThrough(items[static_cast<std::uint32_t>(key._unVal.nInteger)]);
                DISPATCH();
            }
        }
        ObjectPtr value;
        ci->mIp = ip;
        GUARD(getOrFallback(ObjectPtr(self), ObjectPtr(key), value, ins.b == 0));
        STK(ins.a) = std::move(value);
        DISPATCH();
    }
    op_SET:
    {
        const SQObject& target = STK(ins.b);
        const SQObject& slot = STK(ins.c);
        const SQObject& newValue = STK(static_cast<std::uint32_t>(ins.d));
        // The common cases: an existing slot of the table, a field of the instance, an item of the array.
        if ((target._type == OT_TABLE && target._unVal.pTable->set(slot, newValue)) ||
            (target._type == OT_INSTANCE && target._unVal.pInstance->set(slot, newValue)))
        {
            if (ins.a != cNoReg)
                STK(ins.a) = STK(static_cast<std::uint32_t>(ins.d));
            DISPATCH();
        }
        if (target._type == OT_ARRAY && slot._type == OT_INTEGER &&
            static_cast<std::uint32_t>(slot._unVal.nInteger) < target._unVal.pArray->size())
        {
            target._unVal.pArray->mValues[static_cast<std::uint32_t>(slot._unVal.nInteger)] = newValue;
            if (ins.a != cNoReg)
                STK(ins.a) = STK(static_cast<std::uint32_t>(ins.d));
            DISPATCH();
        }
        const ObjectPtr self = target;
        const ObjectPtr key = slot;
        const ObjectPtr value = newValue;
        ci->mIp = ip;
        GUARD(set(self, key, value, ins.b == 0));
        if (ins.a != cNoReg)
            STK(ins.a) = value;
        DISPATCH();
    }
    op_NEWSLOT:
    {
        const ObjectPtr self = STK(ins.b);
        const ObjectPtr key = STK(ins.c);
        const ObjectPtr value = STK(static_cast<std::uint32_t>(ins.d));
        ci->mIp = ip;
        GUARD(newSlot(self, key, value, false));
        if (ins.a != cNoReg)
            STK(ins.a) = value;
        DISPATCH();
    }
    op_DELETE:
    {
        const ObjectPtr self = STK(ins.b);
        const ObjectPtr key = STK(ins.c);
        ObjectPtr removed;
        ci->mIp = ip;
        GUARD(deleteSlot(self, key, removed));
        STK(ins.a) = std::move(removed);
        DISPATCH();
    }
    op_NEWMEMBER:
    {
        const ObjectPtr cls = STK(ins.a);
        const ObjectPtr key = STK(ins.b);
        const ObjectPtr value = STK(ins.c);
        const std::uint32_t attributesReg = static_cast<std::uint32_t>(ins.d) & 0xFF;
        const bool isStatic = (ins.d & cStaticMember) != 0;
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
    op_PREPCALLK:
    {
        const SQObject self = STK(ins.b);
        const SQObject key = ins.op == Op::PREPCALL ? static_cast<const SQObject&>(STK(ins.c))
                                                    : static_cast<const SQObject&>(literals[ins.d]);
        const std::uint32_t thisReg = ins.op == Op::PREPCALL ? static_cast<std::uint32_t>(ins.d) : ins.c;
        // The common cases: a function in the table itself (a global, or a method of a table), a
        // method of the instance.
        if (self._type == OT_TABLE)
        {
            if (const ObjectPtr* v = self._unVal.pTable->find(key))
            {
                STK(thisReg) = self;
                STK(ins.a) = readThrough(*v);
                DISPATCH();
            }
        }
        if (self._type == OT_INSTANCE)
        {
            if (const ObjectPtr* v = self._unVal.pInstance->find(key))
            {
                STK(thisReg) = self;
                STK(ins.a) = readThrough(*v);
                DISPATCH();
            }
        }
        // The methods of arrays and strings, which have no slots of their own by name.
        if (self._type == OT_ARRAY || self._type == OT_STRING)
        {
            const DelegateKind kind = self._type == OT_ARRAY ? DelegateKind::Array : DelegateKind::String;
            if (const ObjectPtr* v = mShared->defaultDelegate(kind)._unVal.pTable->find(key))
            {
                STK(thisReg) = self;
                STK(ins.a) = readThrough(*v);
                DISPATCH();
            }
        }
        const ObjectPtr object = self;
        ObjectPtr function;
        ci->mIp = ip;
        if (self._type == OT_CLASS)
        {
            // A member called through its class runs with the caller's "this"; the methods every class
            // has (instance, getattributes ...) run with the class.
            if (self._unVal.pClass->get(key, function))
            {
                STK(thisReg) = STK(0);
                STK(ins.a) = std::move(function);
                DISPATCH();
            }
            if (mShared->defaultDelegate(DelegateKind::Class)._unVal.pTable->get(key, function))
            {
                STK(thisReg) = object;
                STK(ins.a) = std::move(function);
                DISPATCH();
            }
        }
        GUARD(getOrFallback(object, ObjectPtr(key), function, ins.b == 0));
        STK(thisReg) = object;
        STK(ins.a) = std::move(function);
        DISPATCH();
    }
    op_CALL:
    op_TAILCALL:
    {
        // The callee's register stays below the new frame, so it holds the callee during the call.
        const SQObject callee = STK(ins.b);
        const std::uint32_t count = ins.c;
        const std::uint32_t frameBase = mStackBase + static_cast<std::uint32_t>(ins.d);
        ci->mIp = ip;
        if (callee._type == OT_CLOSURE)
        {
            const Function* f = callee._unVal.pClosure->function();
            const bool fits =
                (count == f->mParameterCount || (f->mVarParams && count > f->mParameterCount)) &&
                mStackBase + f->mStackSize <= cMaxStackSize;
            if (ins.op == Op::TAILCALL && !ci->mRoot && ci->mTraps == 0 && fits && !f->mGenerator &&
                ci->mGenerator == nullptr)
            {
                // Reuse this frame: move "this" and the arguments down to its base. The move
                // may overwrite the callee's register, so the callee is held meanwhile.
                const ObjectPtr held(callee);
                const std::uint32_t from = frameBase;
                const std::uint32_t to = mStackBase;
                const std::uint8_t target = ci->mTarget;
                for (std::uint32_t i = 0; i < count; ++i)
                    mStack[to + i] = std::move(mStack[from + i]);
                mVargs.resize(ci->mVargsBase);
                for (std::uint32_t i = to + count; i < ci->mTop; ++i)
                    mStack[i].setNull();
                const ObjectPtr hold = std::move(ci->mClosure);
                mCalls.pop_back();
                // The frame was just freed, so entering one at the same depth cannot overflow.
                enterFrame(held, count, to, target, false);
                load();
                DISPATCH();
            }
            if (!enterFrame(callee, count, frameBase, ins.a, false))
                goto error;
            load();
            DISPATCH();
        }
        ObjectPtr value;
        if (callee._type == OT_NATIVECLOSURE)
            GUARD(callNative(callee._unVal.pNativeClosure, count, frameBase, value));
        else
            GUARD(call(callee, count, frameBase, value, false));
        if (ins.a != cNoReg)
            STK(ins.a) = std::move(value);
        DISPATCH();
    }
    op_RETURN:
    {
        ObjectPtr value;
        if (ins.b != 0)
            value = std::move(STK(ins.a));
        if (debugHooked())
        {
            ci->mIp = ip;
            callDebugHook('r', running->function()->mProto->lineAt(
                                   static_cast<std::uint32_t>(ip - running->function()->mCode - 1)));
            // The hook's calls may have moved the call stack.
            ci = &mCalls.back();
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
        DISPATCH();
    }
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
        if (ins.b != 0)
            value = STK(ins.a);
        if (debugHooked())
        {
            callDebugHook('r', running->function()->mProto->lineAt(
                                   static_cast<std::uint32_t>(ip - running->function()->mCode - 1)));
            ci = &mCalls.back();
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
        const SQObject& target = STK(ins.b);
        ci->mIp = ip;
        if (target._type != OT_GENERATOR)
        {
            raise("trying to resume a '%s',only genenerator can be resumed", typeName(target._type));
            goto error;
        }
        if (!enterGenerator(target._unVal.pGenerator, ins.a))
            goto error;
        load();
        DISPATCH();
    }
    op_CLOSURE:
    {
        ObjectPtr value;
        ci->mIp = ip;
        GUARD(makeClosure(
            running->function()->mFunctions[static_cast<std::uint32_t>(ins.d)]._unVal.pFunctionProto, value));
        STK(ins.a) = std::move(value);
        DISPATCH();
    }
    op_NEWTABLE:
        STK(ins.a) = ObjectPtr(OT_TABLE, Table::create(mShared, static_cast<std::uint32_t>(ins.d)));
        DISPATCH();
    op_NEWARRAY:
    {
        Array* a = Array::create(mShared, 0);
        a->mValues.reserve(static_cast<std::uint32_t>(ins.d));
        STK(ins.a) = ObjectPtr(OT_ARRAY, a);
        DISPATCH();
    }
    op_APPENDARRAY:
        // The compiler appends only to the array it just made; code from a stream may not.
        if (STK(ins.a)._type != OT_ARRAY) [[unlikely]]
        {
            ci->mIp = ip;
            raise("appending to a %s", typeName(STK(ins.a)._type));
            goto error;
        }
        if (!STK(ins.a)._unVal.pArray->append(STK(ins.b)))
        {
            ci->mIp = ip;
            raise("not enough memory");
            goto error;
        }
        DISPATCH();
    op_APPENDK:
        if (STK(ins.a)._type != OT_ARRAY) [[unlikely]]
        {
            ci->mIp = ip;
            raise("appending to a %s", typeName(STK(ins.a)._type));
            goto error;
        }
        if (!STK(ins.a)._unVal.pArray->append(literals[ins.d]))
        {
            ci->mIp = ip;
            raise("not enough memory");
            goto error;
        }
        DISPATCH();
    op_CLASS:
    {
        ObjectPtr baseClass;
        ObjectPtr attributes;
        if (ins.b != cNoReg)
        {
            baseClass = STK(ins.b);
            if (baseClass._type != OT_CLASS)
            {
                ci->mIp = ip;
                raise("trying to inherit from a %s", typeName(baseClass._type));
                goto error;
            }
        }
        if (ins.c != cNoReg)
            attributes = STK(ins.c);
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
        STK(ins.a) = std::move(cls);
        DISPATCH();
    }
    op_ADD:
    op_SUB:
    op_MUL:
    {
        const SQObject& x = STK(ins.b);
        const SQObject& y = STK(ins.c);
        if (x._type == OT_INTEGER && y._type == OT_INTEGER)
        {
            const std::uint32_t a = static_cast<std::uint32_t>(x._unVal.nInteger);
            const std::uint32_t b = static_cast<std::uint32_t>(y._unVal.nInteger);
            const std::uint32_t r = ins.op == Op::ADD ? a + b : (ins.op == Op::SUB ? a - b : a * b);
            STK(ins.a) = static_cast<SQInteger>(r);
            DISPATCH();
        }
        if (x._type & y._type & SQOBJECT_NUMERIC)
        {
            const SQFloat a = toFloat(x);
            const SQFloat b = toFloat(y);
            STK(ins.a) = ins.op == Op::ADD ? a + b : (ins.op == Op::SUB ? a - b : a * b);
            DISPATCH();
        }
        ObjectPtr value;
        ci->mIp = ip;
        GUARD(arith(ins.op, ObjectPtr(x), ObjectPtr(y), value));
        STK(ins.a) = std::move(value);
        DISPATCH();
    }
    op_DIV:
    op_MOD:
    {
        const SQObject& x = STK(ins.b);
        const SQObject& y = STK(ins.c);
        // Division by zero and the overflow of the minimum by -1 are left to arith.
        const bool integers = x._type == OT_INTEGER && y._type == OT_INTEGER;
        if (integers && y._unVal.nInteger != 0 && y._unVal.nInteger != -1)
        {
            STK(ins.a) = ins.op == Op::DIV ? x._unVal.nInteger / y._unVal.nInteger
                                           : x._unVal.nInteger % y._unVal.nInteger;
            DISPATCH();
        }
        if (ins.op == Op::DIV && !integers && (x._type & y._type & SQOBJECT_NUMERIC))
        {
            STK(ins.a) = toFloat(x) / toFloat(y);
            DISPATCH();
        }
        ObjectPtr value;
        ci->mIp = ip;
        GUARD(arith(ins.op, ObjectPtr(x), ObjectPtr(y), value));
        STK(ins.a) = std::move(value);
        DISPATCH();
    }
    op_BITAND:
    op_BITOR:
    op_BITXOR:
    op_SHL:
    op_SHR:
    op_USHR:
    {
        ObjectPtr value;
        ci->mIp = ip;
        GUARD(bitwise(ins.op, STK(ins.b), STK(ins.c), value));
        STK(ins.a) = std::move(value);
        DISPATCH();
    }
    op_EQ:
        STK(ins.a) = equal(STK(ins.b), STK(ins.c));
        DISPATCH();
    op_NE:
        STK(ins.a) = !equal(STK(ins.b), STK(ins.c));
        DISPATCH();
    op_EQK:
        STK(ins.a) = equal(STK(ins.b), literals[ins.d]);
        DISPATCH();
    op_NEK:
        STK(ins.a) = !equal(STK(ins.b), literals[ins.d]);
        DISPATCH();
    op_LT:
    op_LE:
    op_GT:
    op_GE:
    {
        const SQObject& x = STK(ins.b);
        const SQObject& y = STK(ins.c);
        SQInteger order;
        if (x._type == OT_INTEGER && y._type == OT_INTEGER)
        {
            order =
                x._unVal.nInteger == y._unVal.nInteger ? 0 : (x._unVal.nInteger < y._unVal.nInteger ? -1 : 1);
        }
        else
        {
            ci->mIp = ip;
            GUARD(compare(ObjectPtr(x), ObjectPtr(y), &order));
        }
        bool r;
        switch (ins.op)
        {
            case Op::LT:
                r = order < 0;
                break;
            case Op::LE:
                r = order <= 0;
                break;
            case Op::GT:
                r = order > 0;
                break;
            default:
                r = order >= 0;
                break;
        }
        STK(ins.a) = r;
        DISPATCH();
    }
    op_IN:
    {
        const bool found = contains(ObjectPtr(STK(ins.c)), ObjectPtr(STK(ins.b)));
        STK(ins.a) = found;
        DISPATCH();
    }
    op_INSTANCEOF:
    {
        const SQObject& x = STK(ins.b);
        const SQObject& y = STK(ins.c);
        if (y._type != OT_CLASS || x._type != OT_INSTANCE)
        {
            ci->mIp = ip;
            raise("cannot apply instanceof between a %s and a %s", typeName(y._type), typeName(x._type));
            goto error;
        }
        STK(ins.a) = x._unVal.pInstance->instanceOf(y._unVal.pClass);
        DISPATCH();
    }
    op_NEG:
    {
        ObjectPtr value;
        ci->mIp = ip;
        GUARD(negate(ObjectPtr(STK(ins.b)), value));
        STK(ins.a) = std::move(value);
        DISPATCH();
    }
    op_NOT:
        STK(ins.a) = isFalse(STK(ins.b));
        DISPATCH();
    op_BITNOT:
        if (STK(ins.b)._type != OT_INTEGER)
        {
            ci->mIp = ip;
            raise("attempt to perform a bitwise op on a %s", typeName(STK(ins.b)._type));
            goto error;
        }
        STK(ins.a) = ~STK(ins.b)._unVal.nInteger;
        DISPATCH();
    op_INC:
    {
        const SQObject& x = STK(ins.b);
        if (x._type == OT_INTEGER)
        {
            STK(ins.a) = static_cast<SQInteger>(static_cast<std::uint32_t>(x._unVal.nInteger) +
                                                static_cast<std::uint32_t>(ins.d));
            DISPATCH();
        }
        ObjectPtr value;
        ci->mIp = ip;
        GUARD(arith(Op::ADD, ObjectPtr(x), makeInteger(ins.d), value));
        STK(ins.a) = std::move(value);
        DISPATCH();
    }
    op_PINC:
    op_SINC:
    op_COMPARITH:
    {
        // The slot's old value, then its new one. A postfix increment yields the old value and fails
        // when the slot cannot take the new one; the others yield the new value, set as far as the slot
        // takes it.
        const ObjectPtr self = STK(ins.b);
        const ObjectPtr key = STK(ins.c);
        ObjectPtr old;
        ObjectPtr value;
        ci->mIp = ip;
        GUARD(getOrFallback(self, key, old, ins.b == 0));
        if (ins.op != Op::COMPARITH)
            GUARD(arith(Op::ADD, old, makeInteger(ins.d), value));
        else
            GUARD(arith(static_cast<Op>(static_cast<std::uint32_t>(ins.d) >> 8), old,
                        ObjectPtr(STK(static_cast<std::uint32_t>(ins.d) & 0xFF)), value));
        if (ins.op == Op::PINC)
        {
            GUARD(set(self, key, value, ins.b == 0));
            STK(ins.a) = std::move(old);
            DISPATCH();
        }
        set(self, key, value, ins.b == 0);
        RELOAD();
        STK(ins.a) = std::move(value);
        DISPATCH();
    }
    op_TYPEOF:
    {
        ObjectPtr value;
        ci->mIp = ip;
        GUARD(typeOf(ObjectPtr(STK(ins.b)), value));
        STK(ins.a) = std::move(value);
        DISPATCH();
    }
    op_CLONE:
    {
        ObjectPtr value;
        ci->mIp = ip;
        GUARD(clone(ObjectPtr(STK(ins.b)), value));
        STK(ins.a) = std::move(value);
        DISPATCH();
    }
    op_DELEGATE:
    {
        const ObjectPtr delegate = STK(ins.b);
        const ObjectPtr table = STK(ins.c);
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
        STK(ins.a) = table;
        DISPATCH();
    }
    op_GETPARENT:
    {
        const SQObject& x = STK(ins.b);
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
        STK(ins.a) = std::move(parent);
        DISPATCH();
    }
    op_VARGC:
        STK(ins.a) = static_cast<SQInteger>(ci->mVargsCount);
        DISPATCH();
    op_GETVARGV:
    {
        const SQObject& index = STK(ins.b);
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
        STK(ins.a) = mVargs[ci->mVargsBase + static_cast<std::uint32_t>(i)];
        DISPATCH();
    }
    op_JMP:
        ip += ins.d;
        DISPATCH();
    op_JZ:
        if (isFalse(STK(ins.a)))
            ip += ins.d;
        DISPATCH();
    op_JNZ:
        if (!isFalse(STK(ins.a)))
            ip += ins.d;
        DISPATCH();
    op_AND:
        if (isFalse(STK(ins.b)))
        {
            STK(ins.a) = STK(ins.b);
            ip += ins.d;
        }
        DISPATCH();
    op_OR:
        if (!isFalse(STK(ins.b)))
        {
            STK(ins.a) = STK(ins.b);
            ip += ins.d;
        }
        DISPATCH();
    op_PUSHTRAP:
        mTraps.push_back(Trap{static_cast<std::uint32_t>(mCalls.size() - 1), ip + ins.d, ins.a});
        ++ci->mTraps;
        DISPATCH();
    op_POPTRAP:
        for (std::uint32_t i = 0; i < ins.b && ci->mTraps > 0; ++i)
        {
            mTraps.pop_back();
            --ci->mTraps;
        }
        DISPATCH();
    op_THROW:
        ci->mIp = ip;
        raiseValue(STK(ins.a));
        goto error;
    op_FOREACH:
    {
        ci->mIp = ip;
        if (const SQObject& container = STK(ins.a); container._type == OT_GENERATOR)
        {
            // Each step resumes the generator; what it yields is the value, the step count the key. Its
            // frame runs in this loop, and its yield goes on after this instruction (its return: at the
            // loop's end).
            Generator* g = container._unVal.pGenerator;
            if (g->mState == Generator::State::Dead)
            {
                ip += ins.d;
                DISPATCH();
            }
            if (g->mState == Generator::State::Running)
            {
                raise("cannot iterate a running generator");
                goto error;
            }
            const SQObject& state = STK(ins.b + 2);
            const SQInteger step = state._type == OT_INTEGER ? state._unVal.nInteger + 1 : 0;
            STK(ins.b) = step;
            STK(ins.b + 2) = step;
            if (!enterGenerator(g, static_cast<std::uint8_t>(ins.b + 1)))
                goto error;
            load();
            DISPATCH();
        }
        bool done;
        GUARD(foreachStep(ins, done));
        if (done)
            ip += ins.d;
        DISPATCH();
    }
    op_Count:
        raise("invalid instruction");
        goto error;

    op_LOADINT_CMPJZ:
    {
        // The load, then the compare and its jump as CMPJZ does them.
        STK(ins.a) = static_cast<SQInteger>(ins.d);
        const std::int32_t kind = ins.b;
        ins = *ip++;
        ins.d = kind;
        goto op_CMPJZ;
    }
    op_LOADINT_ARITH:
    {
        STK(ins.a) = static_cast<SQInteger>(ins.d);
        const Instruction arith = ip[0];
        const SQObject& x = STK(arith.b);
        const SQObject& y = STK(arith.c);
        if (x._type == OT_INTEGER && y._type == OT_INTEGER)
        {
            const SQInteger n = y._unVal.nInteger;
            const std::uint32_t a = static_cast<std::uint32_t>(x._unVal.nInteger);
            const std::uint32_t b = static_cast<std::uint32_t>(n);
            switch (static_cast<Op>(ins.b))
            {
                case Op::ADD:
                    STK(arith.a) = static_cast<SQInteger>(a + b);
                    break;
                case Op::SUB:
                    STK(arith.a) = static_cast<SQInteger>(a - b);
                    break;
                case Op::MUL:
                    STK(arith.a) = static_cast<SQInteger>(a * b);
                    break;
                default:
                    // Division by zero and the minimum divided by -1 are left to the instruction.
                    if (n == 0 || n == -1)
                        DISPATCH();
                    STK(arith.a) =
                        static_cast<Op>(ins.b) == Op::DIV ? x._unVal.nInteger / n : x._unVal.nInteger % n;
                    break;
            }
            ++ip;
        }
        DISPATCH();
    }
    op_LOADFLOAT_ARITH:
    {
        SQFloat f;
        std::memcpy(&f, &ins.d, sizeof f);
        STK(ins.a) = f;
        const Instruction arith = ip[0];
        const SQObject& x = STK(arith.b);
        const SQObject& y = STK(arith.c);
        if (x._type & y._type & SQOBJECT_NUMERIC)
        {
            const SQFloat a = toFloat(x);
            const SQFloat b = toFloat(y);
            switch (static_cast<Op>(ins.b))
            {
                case Op::ADD:
                    STK(arith.a) = a + b;
                    break;
                case Op::SUB:
                    STK(arith.a) = a - b;
                    break;
                case Op::MUL:
                    STK(arith.a) = a * b;
                    break;
                default:
                    STK(arith.a) = a / b;
                    break;
            }
            ++ip;
        }
        DISPATCH();
    }
    op_CMPJZ:
    {
        const SQObject& x = STK(ins.b);
        const SQObject& y = STK(ins.c);
        if (x._type == OT_INTEGER && y._type == OT_INTEGER)
        {
            const bool r = integerOrder(static_cast<Op>(ins.d), x._unVal.nInteger, y._unVal.nInteger);
            STK(ins.a) = r;
            ++ip;
            if (!r)
                ip += ip[-1].d;
            DISPATCH();
        }
        // The compare as compiled; the jump follows.
        ins.op = static_cast<Op>(ins.d);
        goto op_LT;
    }

    error:
        if (mSuspending) [[unlikely]]
        {
            // suspend() was called: the frames stay as they are, and wakeup goes on from this call.
            mSuspending = false;
            mState = ThreadState::Suspended;
            mSuspendTarget = ins.a;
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
            while (mCalls.size() - 1 > trap.mCallIndex)
                leaveFrame();
            mTraps.pop_back();
            CallInfo& frame = mCalls.back();
            --frame.mTraps;
            mStackBase = frame.mBase;
            mTop = frame.mTop;
            frame.mIp = trap.mIp;
            load();
            STK(trap.mTarget) = mLastError;
            DISPATCH();
        }
        if (raiseError)
            callErrorHandler();
        // An error that leaves a generator's frame ends the generator.
        while (mCalls.size() > rootIndex)
            leaveFrame();
        mStackBase = savedBase;
        mTop = savedTop;
        return false;
    }
#undef STK
#undef RELOAD
#undef GUARD
#undef DISPATCH
}
