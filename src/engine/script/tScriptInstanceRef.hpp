#pragma once

// A reference to a native object of a bound, counted class T that script may or may not wrap.
// While no script instance wraps the object, the reference counts it (T's own counter, plain or
// thread-safe); once a script instance wraps it, the instance owns the object and the
// reference holds the instance instead. A reference made from a script value takes a native
// pointer only from an instance of T's script class or of one derived from it; any other value
// leaves it without one, and the users of references skip such entries.

#include "engine/script/ScriptStack.hpp"
#include "engine/script/tScriptObject.hpp"

#include <string>

namespace Ekr
{
// The debug type name of a script value: the result of its "DebugTypeName" member called on it,
// as text; "(unknown)" when it has no such member, the call fails or the VM is gone.
std::string fScriptDebugTypeName(const tScriptObject& object);

template <typename T>
class tScriptInstanceRef
{
public:
    tScriptInstanceRef() noexcept = default;
    // The native object alone, counted.
    explicit tScriptInstanceRef(T* native) noexcept : mNative(native) { fCount(); }
    // A script instance and its native object (null unless it is an instance of T's class).
    explicit tScriptInstanceRef(const tScriptObject& instance) noexcept
        : mScriptObject(instance), mNative(fScriptInstancePointer<T>(instance))
    {
    }
    // A script instance and the native object it stands for, found by the caller (an instance of
    // a class unrelated to T's); counted only when the script object is null.
    tScriptInstanceRef(const tScriptObject& instance, T* native) noexcept
        : mScriptObject(instance), mNative(native)
    {
        fCount();
    }
    tScriptInstanceRef(const tScriptInstanceRef& other) noexcept
        : mScriptObject(other.mScriptObject), mNative(other.mNative)
    {
        fCount();
    }
    tScriptInstanceRef& operator=(const tScriptInstanceRef& other) noexcept
    {
        if (this != &other)
        {
            fRelease();
            mScriptObject = other.mScriptObject;
            mNative = other.mNative;
            fCount();
        }
        return *this;
    }
    ~tScriptInstanceRef() { fRelease(); }

    // Uncounts a native-only object (deleting it when that was the last count) and becomes
    // null.
    void fRelease() noexcept
    {
        if (fIsCounted())
        {
            mNative->fRelease();
        }
        mNative = nullptr;
        mScriptObject = tScriptObject();
    }

    // Null once the VM that owned a wrapped object has gone (it freed the object with it).
    T* fNative() const noexcept { return mScriptObject.fIsNull() || mScriptObject.fIsLive() ? mNative : nullptr; }
    const tScriptObject& fScriptObject() const noexcept { return mScriptObject; }
    bool fIsCounted() const noexcept { return mNative != nullptr && mScriptObject.fIsNull(); }

    // The debug type name of the referenced object: the empty text for a native-only object
    // (the native "DebugTypeName" answers that), "(unknown)" for an empty reference, else what
    // the script instance's "DebugTypeName" answers (fScriptDebugTypeName).
    std::string fDebugTypeNameScript() const
    {
        if (mScriptObject.fIsNull())
        {
            return mNative != nullptr ? std::string() : std::string("(unknown)");
        }
        return fScriptDebugTypeName(mScriptObject);
    }

private:
    void fCount() noexcept
    {
        if (fIsCounted())
        {
            mNative->fAddRef();
        }
    }

    tScriptObject mScriptObject;
    T* mNative = nullptr;
};
} // namespace Ekr
