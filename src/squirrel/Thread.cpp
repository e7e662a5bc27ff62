// Threads: coroutines with a stack of their own, called, suspended and woken from script.

#include "squirrel/Closure.hpp"
#include "squirrel/VM.hpp"

using namespace Sq;

SQVM* SQVM::newThread(const SQObject& function)
{
    SQVM* t = new SQVM(mShared);
    t->mIsThread = true;
    t->mRootTable = mRootTable;
    t->mErrorHandler = mErrorHandler;
    t->mDebugHook = mDebugHook;
    t->push(function);
    return t;
}

bool SQVM::callThread(SQVM* caller, std::uint32_t argBase, std::uint32_t nargs, ObjectPtr& result)
{
    switch (mState)
    {
        case ThreadState::Running:
            return caller->raise("cannot call a running thread");
        case ThreadState::Suspended:
            return caller->raise("cannot call a suspended thread");
        case ThreadState::Idle:
            break;
    }
    // The function sits at the bottom of the thread's stack; an emptied thread has none.
    if (mTop == 0 || !reserve(nargs + 1))
        return caller->raise("cannot call the thread");
    const ObjectPtr hold(OT_THREAD, this);
    const ObjectPtr function = mStack[0];
    push(mRootTable);
    for (std::uint32_t i = 0; i < nargs; ++i)
        push(caller->mStack[argBase + i]);
    mState = ThreadState::Running;
    const bool ok = call(function, nargs + 1, mTop - (nargs + 1), result, false);
    return threadStopped(caller, ok);
}

bool SQVM::wakeUp(SQVM* caller, const SQObject& value, ObjectPtr& result)
{
    switch (mState)
    {
        case ThreadState::Idle:
            return caller->raise("cannot wakeup a idle thread");
        case ThreadState::Running:
            return caller->raise("cannot wakeup a running thread");
        case ThreadState::Suspended:
            break;
    }
    if (mShared->mNativeNesting >= cMaxNativeNesting + caller->mHeadroom)
        return caller->raise("Native stack overflow");
    const ObjectPtr hold(OT_THREAD, this);
    if (mSuspendTarget != cNoReg)
        mStack[mStackBase + mSuspendTarget] = value;
    mState = ThreadState::Running;
    bool ok;
    {
        NestingLevel level(*this);
        ok = run(mSuspendRoot, mSuspendBase, mSuspendTop, result, false);
    }
    return threadStopped(caller, ok);
}

bool SQVM::threadStopped(SQVM* caller, bool ok)
{
    if (mState == ThreadState::Suspended)
        return true;
    mState = ThreadState::Idle;
    pop(mTop > 1 ? mTop - 1 : 0);
    if (!ok)
        return caller->raiseValue(mLastError);
    return true;
}

bool SQVM::canSuspend() const noexcept
{
    // This VM's outermost interpreter loop and the native: the native was called from that loop.
    if (!mIsThread || mNativeNesting != 2 || mFrameCount < 2)
        return false;
    const CallInfo& native = frame(0);
    const CallInfo& caller = frame(1);
    if (caller.mClosure._type != OT_CLOSURE ||
        caller.mIp == caller.mClosure._unVal.pClosure->function()->mCode)
        return false;
    // ... by the call instruction itself, as the value it calls (not as a metamethod or a constructor).
    const Instruction& ins = caller.mIp[-1];
    return (ins.op == Op::CALL || ins.op == Op::TAILCALL) &&
           rawEqual(mStack[caller.mBase + ins.b], native.mClosure);
}

const char* SQVM::status() const noexcept
{
    switch (mState)
    {
        case ThreadState::Idle:
            break;
        case ThreadState::Running:
            return "running";
        case ThreadState::Suspended:
            return "suspended";
    }
    return "idle";
}
