#pragma once

// How engine values cross the VM stack: `tScriptStack<T>` pushes a T and reads one back from a
// slot, for every type that bound routines take or return and that native calls pass.
//
// - bool, integers of up to 32 bits, enumerations and floats are pushed and read as the VM's
//   own values (reading converts numbers, never checks the type);
// - 64-bit integers cross as "Script64" boxes;
// - texts are pushed whole; reading takes the slot's string form (a number gives its decimal
//   text), kept alive on the stack until the running bound routine returns;
// - `tScriptObject` reads the slot's value with a reference and pushes its value;
// - a pointer to a native object of a bound class is pushed as a new instance of the class
//   that refers to the object without owning it, and read as the native pointer of an instance
//   of the class or of a class derived from it (null for anything else);
// - a value of a bound class is pushed as a new instance holding a copy (the class's copy
//   routine) and read through the instance's native pointer, which must not be null.

#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/script/tScript64.hpp"
#include "engine/script/tScriptClassData.hpp"
#include "engine/script/tScriptObject.hpp"

#include <string>
#include <string_view>
#include <type_traits>

namespace Ekr
{
// The native pointer of an instance of T's class (or of a derived class) at the slot; null
// for any other value.
template <typename T>
T* fScriptInstancePointer(HSQUIRRELVM vm, SQInteger index) noexcept
{
    if (sq_gettype(vm, index) != OT_INSTANCE)
    {
        return nullptr;
    }
    tScriptClassData& data = fScriptClassData<std::remove_cv_t<T>>();
    SQUserPointer pointer = nullptr;
    if (!data.fIsMade() || SQ_FAILED(sq_getinstanceup(vm, index, &pointer, data.fTypeTag())))
    {
        sq_reseterror(vm);
        return nullptr;
    }
    return static_cast<T*>(pointer);
}

// The same for a value held by a handle.
template <typename T>
T* fScriptInstancePointer(const tScriptObject& object) noexcept
{
    if (object.fGetObject()._type != OT_INSTANCE || !object.fIsLive())
    {
        return nullptr;
    }
    sq_pushobject(object.fVm(), object.fGetObject());
    T* pointer = fScriptInstancePointer<T>(object.fVm(), -1);
    sq_pop(object.fVm(), 1);
    return pointer;
}

// Pushes a new instance of T's class whose native pointer is the object (not owned); null when
// the class has not been made in this VM.
template <typename T>
void fPushScriptInstance(HSQUIRRELVM vm, T* object) noexcept
{
    tScriptClassData& data = fScriptClassData<std::remove_cv_t<T>>();
    if (!data.fIsMade())
    {
        sq_pushnull(vm);
        return;
    }
    sq_pushobject(vm, data.mClass);
    sq_createinstance(vm, -1);
    sq_remove(vm, -2);
    sq_setinstanceup(vm, -1, const_cast<std::remove_cv_t<T>*>(object));
}

// A handle on a new instance of T's class that refers to the object (not owned); a null
// value when the class has not been made in this VM. The stack is left as it was.
template <typename T>
tScriptObject fMakeScriptInstance(HSQUIRRELVM vm, T* object) noexcept
{
    fPushScriptInstance<T>(vm, object);
    tScriptObject instance(vm, SQInteger{-1});
    sq_pop(vm, 1);
    return instance;
}

// Pushes a new instance of T's class that holds one count on the object (a counted T: one with
// fAddRef and fRelease) and drops it when the VM releases the instance; null for a null object.
template <typename T>
void fPushCountedScriptInstance(HSQUIRRELVM vm, T* object) noexcept
{
    if (object == nullptr || !fScriptClassData<T>().fIsMade())
    {
        sq_pushnull(vm);
        return;
    }
    fPushScriptInstance<T>(vm, object);
    object->fAddRef();
    sq_setreleasehook(vm, -1,
                      [](SQUserPointer pointer, SQInteger) -> SQInteger
                      {
                          static_cast<T*>(pointer)->fRelease();
                          return 1;
                      });
}

// A handle on a new counted instance (as fPushCountedScriptInstance); the stack is left as it was.
template <typename T>
tScriptObject fMakeCountedScriptInstance(HSQUIRRELVM vm, T* object) noexcept
{
    fPushCountedScriptInstance(vm, object);
    tScriptObject instance(vm, SQInteger{-1});
    sq_pop(vm, 1);
    return instance;
}

// Cuts an instance off its native object, for an object that dies while script may still
// hold the instance: bound member calls on it then raise "'this' pointer is NULL!".
inline void fDetachScriptInstance(const tScriptObject& instance) noexcept
{
    if (instance.fGetObject()._type != OT_INSTANCE || !instance.fIsLive())
    {
        return;
    }
    sq_pushobject(instance.fVm(), instance.fGetObject());
    sq_setinstanceup(instance.fVm(), -1, nullptr);
    sq_pop(instance.fVm(), 1);
}

// Pushes a new instance of T's class holding a copy of the value.
template <typename T>
void fPushScriptCopy(HSQUIRRELVM vm, const T& value) noexcept
{
    tScriptClassData& data = fScriptClassData<T>();
    fPushScriptInstance<T>(vm, nullptr);
    if (data.fIsMade() && data.mCopy != nullptr)
    {
        data.mCopy(vm, -1, &value);
    }
}

// Bound classes: by copy.
template <typename T, typename Enable = void>
struct tScriptStack
{
    static_assert(std::is_class_v<T>, "no script conversion for this type");
    using tHolder = T*;
    static bool fRead(HSQUIRRELVM vm, SQInteger index, tHolder& holder) noexcept
    {
        holder = fScriptInstancePointer<T>(vm, index);
        return holder != nullptr;
    }
    static T& fGet(tHolder& holder) noexcept { return *holder; }
    static void fPush(HSQUIRRELVM vm, const T& value) noexcept { fPushScriptCopy<T>(vm, value); }
};

// Bound classes: by pointer. An object that keeps its own script instance (players, users,
// units: one instance each, cut off when the object goes) crosses as that instance, null as null.
template <typename T>
struct tScriptStack<T*>
{
    using tHolder = T*;
    static bool fRead(HSQUIRRELVM vm, SQInteger index, tHolder& holder) noexcept
    {
        holder = fScriptInstancePointer<T>(vm, index);
        return true;
    }
    static T* fGet(tHolder& holder) noexcept { return holder; }
    static void fPush(HSQUIRRELVM vm, T* value) noexcept
    {
        if constexpr (requires(T * object) { object->fPushScriptInstance(vm); })
        {
            if (value == nullptr)
            {
                sq_pushnull(vm);
                return;
            }
            value->fPushScriptInstance(vm);
        }
        else
        {
            fPushScriptInstance<T>(vm, value);
        }
    }
};

template <>
struct tScriptStack<bool>
{
    using tHolder = bool;
    static bool fRead(HSQUIRRELVM vm, SQInteger index, tHolder& holder) noexcept
    {
        SQBool value = SQFalse;
        sq_tobool(vm, index, &value);
        holder = value != SQFalse;
        return true;
    }
    static bool fGet(tHolder& holder) noexcept { return holder; }
    static void fPush(HSQUIRRELVM vm, bool value) noexcept { sq_pushbool(vm, value ? SQTrue : SQFalse); }
};

// Integers of up to 32 bits, enumerations and floats: the VM's numbers.
template <typename T>
struct tScriptStack<T, std::enable_if_t<(std::is_integral_v<T> && sizeof(T) <= 4) || std::is_enum_v<T> ||
                                        std::is_floating_point_v<T>>>
{
    using tHolder = T;
    static bool fRead(HSQUIRRELVM vm, SQInteger index, tHolder& holder) noexcept
    {
        if constexpr (std::is_floating_point_v<T>)
        {
            SQFloat value = 0.0f;
            sq_getfloat(vm, index, &value);
            holder = static_cast<T>(value);
        }
        else
        {
            SQInteger value = 0;
            sq_getinteger(vm, index, &value);
            holder = static_cast<T>(value);
        }
        return true;
    }
    static T fGet(tHolder& holder) noexcept { return holder; }
    static void fPush(HSQUIRRELVM vm, T value) noexcept
    {
        if constexpr (std::is_floating_point_v<T>)
        {
            sq_pushfloat(vm, static_cast<SQFloat>(value));
        }
        else
        {
            sq_pushinteger(vm, static_cast<SQInteger>(value));
        }
    }
};

// 64-bit integers, boxed.
template <typename T>
struct tScriptStack<T, std::enable_if_t<std::is_integral_v<T> && sizeof(T) == 8>>
{
    using tHolder = T;
    static bool fRead(HSQUIRRELVM vm, SQInteger index, tHolder& holder) noexcept
    {
        holder = static_cast<T>(fGetScript64(vm, index));
        return true;
    }
    static T fGet(tHolder& holder) noexcept { return holder; }
    static void fPush(HSQUIRRELVM vm, T value) noexcept { fPushScript64(vm, static_cast<u64>(value)); }
};

// The slot's string form; a converted text stays on the stack above the arguments, so that it
// lives as long as the bound routine that reads it.
inline const char* fScriptStringForm(HSQUIRRELVM vm, SQInteger index) noexcept
{
    const SQChar* text = nullptr;
    if (sq_gettype(vm, index) == OT_STRING)
    {
        sq_getstring(vm, index, &text);
        return text;
    }
    sq_tostring(vm, index);
    sq_getstring(vm, -1, &text);
    return text != nullptr ? text : "";
}

template <>
struct tScriptStack<const char*>
{
    using tHolder = const char*;
    static bool fRead(HSQUIRRELVM vm, SQInteger index, tHolder& holder) noexcept
    {
        holder = fScriptStringForm(vm, index);
        return true;
    }
    static const char* fGet(tHolder& holder) noexcept { return holder; }
    static void fPush(HSQUIRRELVM vm, const char* value) noexcept
    {
        sq_pushstring(vm, value != nullptr ? value : "", -1);
    }
};

template <>
struct tScriptStack<char*> : tScriptStack<const char*>
{
};

// Texts held as the VM's own text while the routine runs.
template <typename T>
struct tScriptTextStack
{
    using tHolder = const char*;
    static bool fRead(HSQUIRRELVM vm, SQInteger index, tHolder& holder) noexcept
    {
        holder = fScriptStringForm(vm, index);
        return true;
    }
    static T fGet(tHolder& holder) { return T(holder); }
    static void fPush(HSQUIRRELVM vm, const T& value) noexcept
    {
        sq_pushstring(vm, value.data(), static_cast<SQInteger>(value.size()));
    }
};

template <>
struct tScriptStack<std::string> : tScriptTextStack<std::string>
{
};

template <>
struct tScriptStack<std::string_view> : tScriptTextStack<std::string_view>
{
};

// Interned names and paths; a null handle pushes the empty text.
template <typename T>
struct tScriptInternedStack
{
    using tHolder = T;
    static bool fRead(HSQUIRRELVM vm, SQInteger index, tHolder& holder) noexcept
    {
        holder = T(fScriptStringForm(vm, index));
        return true;
    }
    static const T& fGet(tHolder& holder) noexcept { return holder; }
    static void fPush(HSQUIRRELVM vm, const T& value) noexcept
    {
        sq_pushstring(vm, value.fCStr(), static_cast<SQInteger>(value.fLength()));
    }
};

template <>
struct tScriptStack<tStringPtr> : tScriptInternedStack<tStringPtr>
{
};

template <>
struct tScriptStack<tFilePathPtr> : tScriptInternedStack<tFilePathPtr>
{
};

template <typename T>
struct tScriptStack<T, std::enable_if_t<std::is_base_of_v<tScriptObject, T>>>
{
    using tHolder = tScriptObject;
    static bool fRead(HSQUIRRELVM vm, SQInteger index, tHolder& holder) noexcept
    {
        holder = tScriptObject(vm, index);
        return true;
    }
    static const tScriptObject& fGet(tHolder& holder) noexcept { return holder; }
    static void fPush(HSQUIRRELVM vm, const tScriptObject& value) noexcept
    {
        sq_pushobject(vm, value.fGetObject());
    }
};

// Pushes a bound routine's result by the rules above: pointers by pointer, references to changeable objects
// of bound classes by pointer as well, everything else by value.
template <typename T>
void fPushScriptResult(HSQUIRRELVM vm, T&& value)
{
    using tValue = std::remove_cvref_t<T>;
    if constexpr (std::is_lvalue_reference_v<T> && !std::is_const_v<std::remove_reference_t<T>> &&
                  std::is_class_v<tValue> && std::is_same_v<typename tScriptStack<tValue>::tHolder, tValue*>)
    {
        tScriptStack<tValue*>::fPush(vm, &value);
    }
    else
    {
        tScriptStack<tValue>::fPush(vm, value);
    }
}
} // namespace Ekr
