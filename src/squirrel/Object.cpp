/*
 * Carries a counted object from its last release to its deletion. When the count reaches zero,
 * dispose blanks the weak reference and calls free; for a Collectable, free moves the object from
 * its shared state's chain to the pending queue, which the outermost call drains. Since mNext
 * links both lists, an object must leave the chain before it is queued.
 */
#include "squirrel/Object.hpp"

#include "squirrel/SharedState.hpp"
#include "squirrel/Table.hpp"

namespace Sq
{

namespace
{

// Objects whose last reference is gone, waiting to be freed by the loop in Collectable::free. The VM
// runs on one thread; each thread has its own queue.
thread_local Collectable* tPending = nullptr;
thread_local bool tDraining = false;

} // namespace

void RefCounted::dispose() noexcept
{
    if (mWeakRef != nullptr)
    {
        // The WeakRef may outlive this object, and its own free follows mObject unless the type is
        // null.
        mWeakRef->mObject._type = OT_NULL;
        mWeakRef->mObject._unVal.raw = 0;
        mWeakRef = nullptr;
    }
    free();
}

WeakRef* WeakRef::of(const SQObject& o)
{
    RefCounted* target = o._unVal.pRefCounted;
    if (target->mWeakRef == nullptr)
    {
        WeakRef* w = new WeakRef();
        // A plain copy that counts nothing, so the weak reference does not keep its target alive.
        // The caller must pass a counted type, as the type is not checked here.
        w->mObject = o;
        target->mWeakRef = w;
    }
    return target->mWeakRef;
}

void WeakRef::free() noexcept
{
    // The target still lives, so its pointer back is cleared; otherwise of() would hand out a
    // deleted WeakRef.
    if (mObject._type != OT_NULL)
        mObject._unVal.pRefCounted->mWeakRef = nullptr;
    delete this;
}

Collectable::Collectable(SharedState* shared) noexcept : mShared(shared)
{
    mNext = shared->mChain;
    if (mNext != nullptr)
        mNext->mPrev = this;
    shared->mChain = this;
    mLinked = true;
}

Collectable::~Collectable()
{
    unlink();
}

void Collectable::unlink() noexcept
{
    // Runs again from the destructor after free; without this check the second pass would set the
    // chain's head to null.
    if (!mLinked)
        return;
    if (mPrev != nullptr)
        mPrev->mNext = mNext;
    else
        mShared->mChain = mNext;
    if (mNext != nullptr)
        mNext->mPrev = mPrev;
    mPrev = nullptr;
    mNext = nullptr;
    mLinked = false;
}

void Collectable::free() noexcept
{
    unlink();
    mNext = tPending;
    tPending = this;
    if (tDraining)
        return;
    tDraining = true;
    while (tPending != nullptr)
    {
        Collectable* o = tPending;
        // Read before destroy, which may delete the object and queue more.
        tPending = o->mNext;
        o->mNext = nullptr;
        o->destroy();
    }
    tDraining = false;
}

Delegable::~Delegable()
{
    dropDelegate();
}

void Delegable::dropDelegate() noexcept
{
    if (mDelegate != nullptr)
    {
        Table* d = mDelegate;
        mDelegate = nullptr;
        d->release();
    }
}

bool Delegable::setDelegate(Table* delegate) noexcept
{
    // With A delegating to B, B.setDelegate(A) walks A, then B, and is refused with nothing
    // changed.
    for (const Table* t = delegate; t != nullptr; t = t->mDelegate)
    {
        if (t == this)
            return false;
    }
    // Counted before the old delegate is dropped, as both may be the same table.
    if (delegate != nullptr)
        delegate->addRef();
    dropDelegate();
    mDelegate = delegate;
    return true;
}

const char* typeName(SQObjectType type) noexcept
{
    switch (static_cast<std::uint32_t>(type) & 0x00FFFFFFu)
    {
        case _RT_NULL:
            return "null";
        case _RT_INTEGER:
            return "integer";
        case _RT_FLOAT:
            return "float";
        case _RT_BOOL:
            return "bool";
        case _RT_STRING:
            return "string";
        case _RT_TABLE:
            return "table";
        case _RT_ARRAY:
            return "array";
        case _RT_USERDATA:
            return "userdata";
        case _RT_CLOSURE:
        case _RT_NATIVECLOSURE:
            return "function";
        case _RT_GENERATOR:
            return "generator";
        case _RT_USERPOINTER:
            return "userdata";
        case _RT_THREAD:
            return "thread";
        case _RT_FUNCPROTO:
            return "function";
        case _RT_CLASS:
            return "class";
        case _RT_INSTANCE:
            return "instance";
        case _RT_WEAKREF:
            return "weakref";
    }
    return "unknown";
}

} // namespace Sq
