#pragma once

// A reference to a native object of a bound, counted class T that script may or may not wrap.
// While no script instance wraps the object, the reference counts it (T's own counter, plain or
// thread-safe); once a script instance wraps it, the instance owns the object and the
// reference holds the instance instead.

#include "engine/script/ScriptStack.hpp"
#include "engine/script/tScriptObject.hpp"

namespace Ekr
{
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

    T* fNative() const noexcept { return mNative; }
    const tScriptObject& fScriptObject() const noexcept { return mScriptObject; }
    bool fIsCounted() const noexcept { return mNative != nullptr && mScriptObject.fIsNull(); }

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
