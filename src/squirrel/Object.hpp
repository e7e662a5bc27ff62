#pragma once

// The value model of the VM: reference-counted objects and the counted handle ObjectPtr that registers,
// containers and native code keep values in.
//
// Every object that can hold other values (tables, arrays, closures, classes, instances, user data) is a
// Collectable: it sits in its VM's chain of objects, so closing the VM can break the cycles that
// reference counting alone leaves behind, and a cycle collector can walk every container. Freeing is
// iterative: an object whose count drops to zero is queued and freed by one loop, so releasing a deeply
// nested structure does not recurse on the native stack.

#include "squirrel/squirrel.h"

#include <cstdint>
#include <cstring>

// Counting and the handle's operations run on every register move of the interpreter: they are always
// inlined.
#define SQ_HOT [[gnu::always_inline]] inline

namespace Sq
{

class Collectable;
class SharedState;
class WeakRef;

class RefCounted
{
public:
    RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    SQ_HOT void addRef() noexcept { ++mRefs; }
    SQ_HOT void release() noexcept
    {
        if (--mRefs == 0)
            dispose();
    }

    std::uint32_t mRefs = 0;
    WeakRef* mWeakRef = nullptr; // the object's weak reference, while one exists (not counted)

protected:
    virtual ~RefCounted() = default;
    // Frees the object once its last reference is gone.
    virtual void free() noexcept = 0;

private:
    // Tells the weak reference that the object is gone, then frees it.
    void dispose() noexcept;
};

// Receives the counted references an object holds, for the cycle collector.
class RefVisitor
{
public:
    virtual void visit(const SQObject& o) noexcept = 0;
    virtual void visit(Collectable* c) noexcept = 0;

protected:
    ~RefVisitor() = default;
};

class Collectable : public RefCounted
{
public:
    explicit Collectable(SharedState* shared) noexcept;

    // Drops every reference the object holds, leaving it empty but valid; breaks cycles.
    virtual void finalize() noexcept = 0;
    // Shows the visitor every counted reference the object holds, each as often as it is held.
    virtual void traverse(RefVisitor& visitor) const noexcept = 0;

    SharedState* mShared;
    Collectable* mPrev = nullptr;
    Collectable* mNext = nullptr; // also the link of the queue of objects waiting to be freed
    // The collector's work fields: references from outside the chain of objects, and the mark.
    std::int64_t mGcRefs = 0;
    bool mGcReached = false;

protected:
    ~Collectable() override;
    // Queues the object; the queue is drained by one loop, whatever its depth.
    void free() noexcept final;
    // Deletes the object (its destructor releases what it holds).
    virtual void destroy() noexcept { delete this; }

private:
    void unlink() noexcept;
    bool mLinked = false;
};

// Common base of the objects that have a delegate table (tables, user data).
class Delegable : public Collectable
{
public:
    using Collectable::Collectable;
    Table* mDelegate = nullptr; // counted
    // Replaces the delegate; false when that would make a chain of delegates that loops.
    bool setDelegate(Table* delegate) noexcept;

protected:
    ~Delegable() override;
    void dropDelegate() noexcept;
};

inline bool isRefCounted(SQObjectType type) noexcept
{
    return (type & SQOBJECT_REF_COUNTED) != 0;
}

// The types whose objects sit in the chain of container objects.
inline bool isCollectable(SQObjectType type) noexcept
{
    switch (type)
    {
        case OT_TABLE:
        case OT_ARRAY:
        case OT_USERDATA:
        case OT_CLOSURE:
        case OT_NATIVECLOSURE:
        case OT_GENERATOR:
        case OT_THREAD:
        case OT_CLASS:
        case OT_INSTANCE:
            return true;
        default:
            return false;
    }
}

// A weak reference: reads as its object while the object lives, and as null once it is gone. An object
// has at most one; it holds no reference to the object.
class WeakRef final : public RefCounted
{
public:
    // The weak reference of a counted object, made on first use.
    static WeakRef* of(const SQObject& o);

    SQObject mObject;

private:
    WeakRef() = default;
    void free() noexcept override;
};

// A value as containers hand it out: a weak reference kept in a slot reads as its object.
SQ_HOT const SQObject& readThrough(const SQObject& o) noexcept
{
    return o._type == OT_WEAKREF ? o._unVal.pWeakRef->mObject : o;
}

// Copies a value field by field. A copy of the whole struct would read and write 16 bytes at once, and
// a 16-byte read of a value that was just written as two fields cannot take the values from the
// processor's store buffer: it waits until the stores have reached the cache, on every register move.
SQ_HOT void copyValue(SQObject& to, const SQObject& from) noexcept
{
    to._type = from._type;
    to._unVal.raw = from._unVal.raw;
}

// A counted value handle.
class ObjectPtr : public SQObject
{
public:
    ObjectPtr() noexcept { setRaw(OT_NULL, 0); }
    ObjectPtr(const ObjectPtr& o) noexcept : ObjectPtr(static_cast<const SQObject&>(o)) {}
    ObjectPtr(ObjectPtr&& o) noexcept : ObjectPtr(static_cast<const SQObject&>(o), Adopt{})
    {
        o.setRaw(OT_NULL, 0);
    }
    ObjectPtr(const SQObject& o) noexcept
    {
        copyValue(*this, o);
        addRef();
    }
    explicit ObjectPtr(SQInteger i) noexcept { setRaw(OT_INTEGER, static_cast<std::uint32_t>(i)); }
    explicit ObjectPtr(SQFloat f) noexcept
    {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        setRaw(OT_FLOAT, bits);
    }
    explicit ObjectPtr(bool b) noexcept { setRaw(OT_BOOL, b ? 1 : 0); }
    ObjectPtr(SQObjectType type, RefCounted* p) noexcept
    {
        _type = type;
        _unVal.raw = 0;
        _unVal.pRefCounted = p;
        p->addRef();
    }
    static ObjectPtr userPointer(SQUserPointer p) noexcept
    {
        ObjectPtr o;
        o._type = OT_USERPOINTER;
        o._unVal.pUserPointer = p;
        return o;
    }
    ~ObjectPtr() { releaseRef(); }

    SQ_HOT ObjectPtr& operator=(const ObjectPtr& o) noexcept { return assign(o); }
    SQ_HOT ObjectPtr& operator=(const SQObject& o) noexcept { return assign(o); }
    SQ_HOT ObjectPtr& operator=(ObjectPtr&& o) noexcept
    {
        if (this != &o)
        {
            const Old old(*this);
            copyValue(*this, o);
            o.setRaw(OT_NULL, 0);
            old.release();
        }
        return *this;
    }
    SQ_HOT ObjectPtr& operator=(SQInteger i) noexcept
    {
        const Old old(*this);
        setRaw(OT_INTEGER, static_cast<std::uint32_t>(i));
        old.release();
        return *this;
    }
    SQ_HOT ObjectPtr& operator=(SQFloat f) noexcept
    {
        const Old old(*this);
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        setRaw(OT_FLOAT, bits);
        old.release();
        return *this;
    }
    SQ_HOT ObjectPtr& operator=(bool b) noexcept
    {
        const Old old(*this);
        setRaw(OT_BOOL, b ? 1 : 0);
        old.release();
        return *this;
    }

    SQ_HOT void setNull() noexcept
    {
        const Old old(*this);
        setRaw(OT_NULL, 0);
        old.release();
    }

    // Hands the value and its reference to the caller, leaving null: nothing is counted.
    SQ_HOT SQObject take() noexcept
    {
        SQObject value;
        copyValue(value, *this);
        setRaw(OT_NULL, 0);
        return value;
    }
    // Takes over a value whose reference the caller owns (as take gives it), releasing the old one.
    SQ_HOT void adopt(const SQObject& owned) noexcept
    {
        const Old old(*this);
        copyValue(*this, owned);
        old.release();
    }
    // Releases a reference that take handed out.
    SQ_HOT static void dropTaken(const SQObject& owned) noexcept
    {
        if (isRefCounted(owned._type))
            owned._unVal.pRefCounted->release();
    }

private:
    struct Adopt
    {
    };
    ObjectPtr(const SQObject& o, Adopt) noexcept { copyValue(*this, o); }

    // What a replaced value held: released once the new value is in place, which the release may see.
    struct Old
    {
        SQ_HOT explicit Old(const SQObject& o) noexcept : mType(o._type), mObject(o._unVal.pRefCounted) {}
        SQ_HOT void release() const noexcept
        {
            if (isRefCounted(mType))
                mObject->release();
        }
        SQObjectType mType;
        RefCounted* mObject;
    };

    SQ_HOT void setRaw(SQObjectType type, std::uint32_t bits) noexcept
    {
        _type = type;
        _unVal.raw = bits;
    }
    void addRef() noexcept
    {
        if (isRefCounted(_type))
            _unVal.pRefCounted->addRef();
    }
    SQ_HOT void releaseRef() noexcept
    {
        if (isRefCounted(_type))
            _unVal.pRefCounted->release();
    }
    SQ_HOT ObjectPtr& assign(const SQObject& o) noexcept
    {
        // Count the new value before releasing the old, which may be the only holder of the new one.
        if (isRefCounted(o._type))
            o._unVal.pRefCounted->addRef();
        const Old old(*this);
        copyValue(*this, o);
        old.release();
        return *this;
    }
};

inline SQObject makeInteger(SQInteger i) noexcept
{
    SQObject o;
    o._type = OT_INTEGER;
    o._unVal.raw = static_cast<std::uint32_t>(i);
    return o;
}

inline SQObject makeFloat(SQFloat f) noexcept
{
    SQObject o;
    o._type = OT_FLOAT;
    o._unVal.raw = 0;
    o._unVal.fFloat = f;
    return o;
}

// Null as one value, so that a slot is emptied with a single store.
inline constexpr SQObject cNullObject = {OT_NULL, {.raw = 0}};

inline SQObject makeNull() noexcept
{
    return cNullObject;
}

// Same type and same raw value: identity for objects, value for scalars (strings are interned).
inline bool rawEqual(const SQObject& a, const SQObject& b) noexcept
{
    return a._type == b._type && a._unVal.raw == b._unVal.raw;
}

inline bool isFalse(const SQObject& o) noexcept
{
    if (!(o._type & SQOBJECT_CANBEFALSE))
        return false;
    if (o._type == OT_FLOAT)
        return o._unVal.fFloat == 0.0f;
    return (o._unVal.raw & 0xFFFFFFFFu) == 0;
}

inline SQFloat toFloat(const SQObject& o) noexcept
{
    return o._type == OT_INTEGER ? static_cast<SQFloat>(o._unVal.nInteger) : o._unVal.fFloat;
}

// Float to integer as the original's C conversion does it for values in range; out of range and NaN
// give the integer minimum instead of undefined behaviour.
inline SQInteger floatToInteger(SQFloat f) noexcept
{
    if (f >= -2147483648.0f && f < 2147483648.0f)
        return static_cast<SQInteger>(f);
    return INT32_MIN;
}

inline SQInteger toInteger(const SQObject& o) noexcept
{
    return o._type == OT_FLOAT ? floatToInteger(o._unVal.fFloat) : o._unVal.nInteger;
}

// The name typeof gives for a type (or for its _RT_* bits alone).
const char* typeName(SQObjectType type) noexcept;

} // namespace Sq
