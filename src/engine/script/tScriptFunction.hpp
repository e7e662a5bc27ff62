#pragma once

// A script function together with the object it is called on, each held with one reference.
// Engine code raises script events by name through it, skipping functions a script does not
// define:
//
//     tScriptFunction onTick(canvas, "OnTick");
//     if (!onTick.fIsNull())
//         onTick.fCall(frameTime);
//
// Arguments are pushed by the conversions of ScriptStack.hpp: numbers, texts, script objects,
// native objects of bound classes (a pointer pushes an instance that refers to the object, a
// value an instance holding a copy). Every call raises errors, so a script error reaches the
// VM's error handler, which writes the report; the call then returns false, and the VM stack
// is left as it was.

#include "engine/script/ScriptStack.hpp"
#include "engine/script/tScriptObject.hpp"

#include <type_traits>

namespace Ekr
{
class tScriptFunction
{
public:
    tScriptFunction() noexcept;
    // The function under the name on the object, or a null function.
    tScriptFunction(const tScriptObject& object, const char* name);
    tScriptFunction(HSQUIRRELVM vm, const HSQOBJECT& environment, const HSQOBJECT& closure) noexcept;
    tScriptFunction(const tScriptFunction& other) noexcept;
    tScriptFunction& operator=(const tScriptFunction& other) noexcept;
    ~tScriptFunction() { fRelease(); }

    // Drops both references (the function's first).
    void fRelease() noexcept;
    bool fIsNull() const noexcept { return mClosure._type == OT_NULL; }
    HSQUIRRELVM fVm() const noexcept { return mVm; }
    // Whether the VM the function was made in is still the open one.
    bool fIsLive() const noexcept { return fScriptVmIsLive(mVm, mGeneration); }
    const HSQOBJECT& fEnvironment() const noexcept { return mEnv; }
    const HSQOBJECT& fClosure() const noexcept { return mClosure; }

    // Calls the function without keeping its result; false when the call failed.
    template <typename... tArgs>
    bool fCall(const tArgs&... args) const
    {
        if (!fBeginCall())
        {
            return false;
        }
        (tScriptStack<std::decay_t<tArgs>>::fPush(mVm, args), ...);
        return fEndCall(sizeof...(tArgs), false);
    }

    // Calls the function and reads its result as an R (a text as std::string or tStringPtr);
    // false, with the result untouched, when the call failed.
    template <typename R, typename... tArgs>
    bool fEvaluate(R& result, const tArgs&... args) const
    {
        static_assert(!std::is_pointer_v<R> || std::is_class_v<std::remove_pointer_t<R>>,
                      "a text result is read as std::string or tStringPtr");
        if (!fBeginCall())
        {
            return false;
        }
        (tScriptStack<std::decay_t<tArgs>>::fPush(mVm, args), ...);
        if (!fEndCall(sizeof...(tArgs), true))
        {
            return false;
        }
        typename tScriptStack<R>::tHolder holder{};
        const SQInteger top = sq_gettop(mVm);
        const bool read = tScriptStack<R>::fRead(mVm, top, holder);
        if (read)
        {
            result = tScriptStack<R>::fGet(holder);
        }
        sq_settop(mVm, top - 2);
        return read;
    }

    // Calls the function with the native object pushed by pointer and keeps what it returns;
    // a null object when the call failed.
    template <typename T>
    tScriptObject fCallWithInstance(T* object) const
    {
        tScriptObject result;
        fEvaluate(result, object);
        return result;
    }

private:
    // Pushes the function and its "this"; false when there is nothing to call.
    bool fBeginCall() const noexcept;
    // Calls with the arguments pushed; without a result the function is popped.
    bool fEndCall(u32 argumentCount, bool keepResult) const noexcept;

    HSQUIRRELVM mVm = nullptr;
    HSQOBJECT mEnv;
    HSQOBJECT mClosure;
    u32 mGeneration = 0;
};
} // namespace Ekr
