#pragma once

// The native bodies of bound routines. Every bound function is a native closure whose one free
// variable, the last value on its stack, is a user-data block holding the routine (a function
// or member-function pointer, or a member-variable pointer); the body generated for the
// routine's signature converts the arguments (ScriptStack.hpp), calls it and pushes its result.
//
// A member routine runs on the native object of the instance in slot 1. That instance must be
// of the routine's class (or of a class derived from it) and have a native object; otherwise
// the call fails with a script error and the routine is not reached. A free function bound as
// a member takes the object as its first parameter (pointer or reference).

#include "engine/script/ScriptStack.hpp"

#include <cstring>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace Ekr
{
// The signature of a bound routine.
template <typename F>
struct tScriptRoutine;

template <typename R, typename... A>
struct tScriptRoutine<R (*)(A...)>
{
    using tResult = R;
    using tArgs = std::tuple<A...>;
    static constexpr bool cMember = false;
};
template <typename R, typename... A>
struct tScriptRoutine<R (*)(A...) noexcept> : tScriptRoutine<R (*)(A...)>
{
};
template <typename C, typename R, typename... A>
struct tScriptRoutine<R (C::*)(A...)>
{
    using tClass = C;
    using tResult = R;
    using tArgs = std::tuple<A...>;
    static constexpr bool cMember = true;
};
template <typename C, typename R, typename... A>
struct tScriptRoutine<R (C::*)(A...) const> : tScriptRoutine<R (C::*)(A...)>
{
};
template <typename C, typename R, typename... A>
struct tScriptRoutine<R (C::*)(A...) noexcept> : tScriptRoutine<R (C::*)(A...)>
{
};
template <typename C, typename R, typename... A>
struct tScriptRoutine<R (C::*)(A...) const noexcept> : tScriptRoutine<R (C::*)(A...)>
{
};

// The routine stored in the closure's free variable.
template <typename F>
F fScriptRoutineOf(HSQUIRRELVM vm) noexcept
{
    SQUserPointer block = nullptr;
    sq_getuserdata(vm, sq_gettop(vm), &block, nullptr);
    F routine;
    std::memcpy(static_cast<void*>(&routine), block, sizeof(F));
    return routine;
}

// Pushes a user-data block holding the routine.
template <typename F>
void fPushScriptRoutine(HSQUIRRELVM vm, F routine) noexcept
{
    void* block = sq_newuserdata(vm, sizeof(F));
    std::memcpy(block, static_cast<const void*>(&routine), sizeof(F));
}

// The native object of the instance in slot 1, or null with the script error raised.
template <typename T>
T* fScriptThis(HSQUIRRELVM vm) noexcept
{
    if (sq_gettype(vm, 1) == OT_INSTANCE)
    {
        tScriptClassData& data = fScriptClassData<T>();
        SQUserPointer pointer = nullptr;
        if (!data.fIsMade() || SQ_FAILED(sq_getinstanceup(vm, 1, &pointer, data.fTypeTag())))
        {
            sq_throwerror(vm, "'this' is an instance of another class!");
            return nullptr;
        }
        if (pointer != nullptr)
        {
            return static_cast<T*>(pointer);
        }
    }
    else if (sq_gettype(vm, 1) != OT_NULL)
    {
        sq_throwerror(vm, "'this' is not an instance of a native class!");
        return nullptr;
    }
    sq_throwerror(vm, "'this' pointer is NULL!");
    return nullptr;
}

// Reads the arguments from consecutive slots into holders; false, with a script error, when
// one of them cannot be read (an argument of a bound class by value or reference that is not
// an instance of it).
template <typename tArgs>
struct tScriptArgs;

template <typename... A>
struct tScriptArgs<std::tuple<A...>>
{
    std::tuple<typename tScriptStack<std::remove_cvref_t<A>>::tHolder...> mHolders{};

    // The arguments lie from `first` up to the slot below the routine's free variable; a call
    // with fewer of them than the routine takes is refused.
    bool fRead(HSQUIRRELVM vm, SQInteger first) noexcept
    {
        if (sq_gettop(vm) - first < static_cast<SQInteger>(sizeof...(A)))
        {
            sq_throwerror(vm, "wrong number of parameters");
            return false;
        }
        return fReadAt(vm, first, std::index_sequence_for<A...>{});
    }

    template <typename F, typename... tFront>
    decltype(auto) fApply(F&& function, tFront&&... front)
    {
        return fApplyAt(std::forward<F>(function), std::index_sequence_for<A...>{},
                        std::forward<tFront>(front)...);
    }

private:
    template <std::size_t... I>
    bool fReadAt([[maybe_unused]] HSQUIRRELVM vm, [[maybe_unused]] SQInteger first,
                 std::index_sequence<I...>) noexcept
    {
        bool ok = true;
        ((ok = ok && fReadOne<I>(vm, first + static_cast<SQInteger>(I))), ...);
        return ok;
    }
    template <std::size_t I>
    bool fReadOne(HSQUIRRELVM vm, SQInteger index) noexcept
    {
        using tArg = std::remove_cvref_t<std::tuple_element_t<I, std::tuple<A...>>>;
        if (tScriptStack<tArg>::fRead(vm, index, std::get<I>(mHolders)))
        {
            return true;
        }
        sq_throwerror(vm, "wrong argument type: a native object was expected");
        return false;
    }
    template <typename F, std::size_t... I, typename... tFront>
    decltype(auto) fApplyAt(F&& function, std::index_sequence<I...>, tFront&&... front)
    {
        return std::forward<F>(function)(
            std::forward<tFront>(front)...,
            tScriptStack<std::remove_cvref_t<A>>::fGet(std::get<I>(mHolders))...);
    }
};

// Runs the callable on the read arguments and pushes its result; the count of values returned.
template <typename R, typename tCall>
SQInteger fScriptReturn(HSQUIRRELVM vm, tCall&& call)
{
    if constexpr (std::is_void_v<R>)
    {
        call();
        return 0;
    }
    else
    {
        fPushScriptResult<R>(vm, call());
        return 1;
    }
}

// The body of a routine bound on a table or class: arguments from slot 2.
template <typename F>
SQInteger fScriptStaticThunk(HSQUIRRELVM vm)
{
    using tRoutine = tScriptRoutine<F>;
    const F routine = fScriptRoutineOf<F>(vm);
    tScriptArgs<typename tRoutine::tArgs> args;
    if (!args.fRead(vm, 2))
    {
        return SQ_ERROR;
    }
    return fScriptReturn<typename tRoutine::tResult>(
        vm, [&]() -> decltype(auto) { return args.fApply(routine); });
}

// A member routine of T: a member function, or a free function taking the object first (by
// pointer or by reference).
template <typename F>
struct tScriptMemberRoutine : tScriptRoutine<F>
{
    static constexpr bool cByPointer = true;
};
template <typename R, typename S, typename... A>
struct tScriptMemberRoutine<R (*)(S, A...)>
{
    using tClass = std::remove_cvref_t<std::remove_pointer_t<S>>;
    using tResult = R;
    using tArgs = std::tuple<A...>;
    static constexpr bool cByPointer = std::is_pointer_v<S>;
};
template <typename R, typename S, typename... A>
struct tScriptMemberRoutine<R (*)(S, A...) noexcept> : tScriptMemberRoutine<R (*)(S, A...)>
{
};

// The routine in the free variable and the native object of T in slot 1; false, with the script
// error raised, when there is no such object.
template <typename T, typename F>
bool fScriptMemberCall(HSQUIRRELVM vm, F& routine, T*& self) noexcept
{
    routine = fScriptRoutineOf<F>(vm);
    self = fScriptThis<T>(vm);
    return self != nullptr;
}

// The body of a member routine of T: the object from slot 1, arguments from slot 2.
template <typename T, typename F>
SQInteger fScriptMemberThunk(HSQUIRRELVM vm)
{
    using tRoutine = tScriptMemberRoutine<F>;
    F routine;
    T* self = nullptr;
    tScriptArgs<typename tRoutine::tArgs> args;
    if (!fScriptMemberCall(vm, routine, self) || !args.fRead(vm, 2))
    {
        return SQ_ERROR;
    }
    auto* owner = static_cast<typename tRoutine::tClass*>(self);
    return fScriptReturn<typename tRoutine::tResult>(
        vm,
        [&]() -> decltype(auto)
        {
            return args.fApply(
                [&](auto&&... values) -> decltype(auto)
                {
                    if constexpr (tRoutine::cByPointer)
                    {
                        return std::invoke(routine, owner, std::forward<decltype(values)>(values)...);
                    }
                    else
                    {
                        return std::invoke(routine, *owner, std::forward<decltype(values)>(values)...);
                    }
                });
        });
}

// Member variables: the getter pushes the member, the setter stores slot 2 into it.
template <typename T, typename C, typename M>
SQInteger fScriptVarGetThunk(HSQUIRRELVM vm)
{
    M C::*member;
    T* self = nullptr;
    if (!fScriptMemberCall(vm, member, self))
    {
        return SQ_ERROR;
    }
    tScriptStack<M>::fPush(vm, static_cast<C*>(self)->*member);
    return 1;
}

template <typename T, typename C, typename M>
SQInteger fScriptVarSetThunk(HSQUIRRELVM vm)
{
    M C::*member;
    T* self = nullptr;
    if (!fScriptMemberCall(vm, member, self))
    {
        return SQ_ERROR;
    }
    typename tScriptStack<M>::tHolder holder{};
    if (sq_gettop(vm) < 3 || !tScriptStack<M>::fRead(vm, 2, holder))
    {
        return sq_throwerror(vm, "wrong argument type: a native object was expected");
    }
    static_cast<C*>(self)->*member = tScriptStack<M>::fGet(holder);
    return 0;
}

// "_get" and "_set" of bound classes, over the accessor table in the free variable; and the
// dispatcher of overloaded names.
SQInteger fScriptGetMember(HSQUIRRELVM vm);
SQInteger fScriptSetMember(HSQUIRRELVM vm);
SQInteger fScriptOverloadDispatch(HSQUIRRELVM vm);
// Returns a weak reference to the instance it is called on.
SQInteger fScriptWeakRef(HSQUIRRELVM vm);
} // namespace Ekr
