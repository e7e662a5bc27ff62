/*
 * Holds a script closure together with the environment it runs in, keeping a VM reference on both.
 * A call takes three steps: fBeginCall pushes closure and environment, the caller pushes the
 * arguments, and fEndCall runs the call and tidies the stack. The VM generation stored with the
 * handles tells whether their VM still exists.
 */
#include "engine/script/tScriptFunction.hpp"

namespace Ekr
{
tScriptFunction::tScriptFunction() noexcept
{
    sq_resetobject(&mEnv);
    sq_resetobject(&mClosure);
}

tScriptFunction::tScriptFunction(const tScriptObject& object, const char* name) : tScriptFunction()
{
    mVm = object.fVm();
    mGeneration = fScriptVmGeneration();
    if (!fScriptVmIsLive(mVm, mGeneration))
    {
        return;
    }
    mEnv = object.fGetObject();
    sq_addref(mVm, &mEnv);
    const tScriptObject closure = object.fGetSlot(name);
    mClosure = closure.fGetObject();
    sq_addref(mVm, &mClosure);
}

tScriptFunction::tScriptFunction(HSQUIRRELVM vm, const HSQOBJECT& environment,
                                 const HSQOBJECT& closure) noexcept
    : mVm(vm), mEnv(environment), mClosure(closure), mGeneration(fScriptVmGeneration())
{
    if (fScriptVmIsLive(mVm, mGeneration))
    {
        sq_addref(mVm, &mEnv);
        sq_addref(mVm, &mClosure);
    }
}

tScriptFunction::tScriptFunction(const tScriptFunction& other) noexcept
    : tScriptFunction(other.mVm, other.mEnv, other.mClosure)
{
    mGeneration = other.mGeneration;
}

tScriptFunction& tScriptFunction::operator=(const tScriptFunction& other) noexcept
{
    // Assigning to itself would otherwise release and clear the very handles about to be copied.
    if (this != &other)
    {
        fRelease();
        mVm = other.mVm;
        mEnv = other.mEnv;
        mClosure = other.mClosure;
        mGeneration = other.mGeneration;
        if (fScriptVmIsLive(mVm, mGeneration))
        {
            sq_addref(mVm, &mEnv);
            sq_addref(mVm, &mClosure);
        }
    }
    return *this;
}

void tScriptFunction::fRelease() noexcept
{
    // Handles of a VM that has gone are only cleared, since there is nothing left to release them
    // in.
    const bool live = fScriptVmIsLive(mVm, mGeneration);
    if (mClosure._type != OT_NULL && live)
    {
        sq_release(mVm, &mClosure);
    }
    if (mEnv._type != OT_NULL && live)
    {
        sq_release(mVm, &mEnv);
    }
    sq_resetobject(&mClosure);
    sq_resetobject(&mEnv);
}

bool tScriptFunction::fBeginCall() const noexcept
{
    // Nothing is pushed on failure, so fEndCall must not follow.
    if (fIsNull() || !fScriptVmIsLive(mVm, mGeneration))
    {
        return false;
    }
    sq_pushobject(mVm, mClosure);
    sq_pushobject(mVm, mEnv);
    return true;
}

bool tScriptFunction::fEndCall(u32 argumentCount, bool keepResult) const noexcept
{
    // The height before fBeginCall: with two arguments and a top of 9, it is 9 - 2 - 2 = 5.
    const SQInteger top = sq_gettop(mVm) - static_cast<SQInteger>(argumentCount) - 2;
    const bool called = SQ_SUCCEEDED(
        sq_call(mVm, static_cast<SQInteger>(argumentCount) + 1, keepResult ? SQTrue : SQFalse, SQTrue));
    // A kept result stays on top with the closure beneath it, and the caller must pop both.
    if (!called || !keepResult)
    {
        sq_settop(mVm, top);
    }
    return called;
}
} // namespace Ekr
