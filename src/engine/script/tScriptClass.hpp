#pragma once

// The binder of a native class T: it makes T's script class (once per VM) and binds T's member
// functions, static functions, member variables, properties and overloads on it. Binding the
// binder in a table (`tScriptTable::fBind`) places the class there:
//
//     vm.fRootTable().fBind("Random", tScriptClass<tRandom>(vm.fVm())
//                                         .fFunc("Bool", &tRandom::fBool)
//                                         .fFunc("Int", &tRandom::fInt));
//
// The class carries "constructor" (a script-made instance owns a default-constructed T when
// the allocation policy allows one, else it has no native object), the tables "__setTable" and
// "__getTable" of variables and properties with the "_set" and "_get" metamethods over them,
// "weakref", and "_cloned", which gives a cloned instance a copy of its own (or no native
// object), so that two instances never own one object. A derived class
// (`tScriptDerivedClass<T, B>`) starts from B's class and copies of B's accessor tables; B must
// be T's first base, so that one native pointer serves both.

#include "engine/script/ScriptThunks.hpp"
#include "engine/script/tScriptClassData.hpp"
#include "engine/script/tScriptObject.hpp"

#include <string>
#include <type_traits>

namespace Ekr
{
// What script may do with a class's native objects: make them ("constructor") and copy them
// (values pushed by copy, clones).
template <typename T>
struct tScriptDefaultAlloc
{
    static constexpr bool cConstruct = std::is_default_constructible_v<T> && !std::is_abstract_v<T>;
    static constexpr bool cCopy = std::is_copy_constructible_v<T> && !std::is_abstract_v<T>;
};
// Objects that only the engine makes and that are never copied (singletons, owned objects).
template <typename T>
struct tScriptNoConstructor
{
    static constexpr bool cConstruct = false;
    static constexpr bool cCopy = false;
};
// Values that script receives by copy but never makes itself.
template <typename T>
struct tScriptCopyOnly
{
    static constexpr bool cConstruct = false;
    static constexpr bool cCopy = std::is_copy_constructible_v<T> && !std::is_abstract_v<T>;
};

// Counted objects that script makes: a script-made instance holds one count on its object and
// its release drops that count, so native references taken meanwhile keep the object alive
// and the object is freed once, by whichever side lets go last.
template <typename T>
struct tScriptCountedAlloc
{
    static constexpr bool cConstruct = std::is_default_constructible_v<T> && !std::is_abstract_v<T>;
    static constexpr bool cCopy = false;
    static constexpr bool cCounted = true;
};
// Counted objects that only the engine makes: script holds counts on them but makes none.
template <typename T>
struct tScriptCountedNoConstructor
{
    static constexpr bool cConstruct = false;
    static constexpr bool cCopy = false;
    static constexpr bool cCounted = true;
};

// The name under which an overload of `argumentCount` arguments is bound.
std::string fScriptOverloadName(const char* name, u32 argumentCount);

template <typename T, typename tAlloc = tScriptDefaultAlloc<T>>
class tScriptClass : public tScriptObject
{
public:
    explicit tScriptClass(HSQUIRRELVM vm, bool makeClass = true) : tScriptObject(vm, false)
    {
        if (makeClass)
        {
            fMakeClass(nullptr);
        }
    }

    const HSQOBJECT& fGetObject() const noexcept override { return fScriptClassData<T>().mClass; }

    // A member function of T (or of a base of T), or a free function taking the object first.
    template <typename F>
    tScriptClass& fFunc(const char* name, F routine)
    {
        return fRoutine(name, routine, &fScriptMemberThunk<T, F>, false);
    }
    // A function of the class that takes no instance.
    template <typename F>
    tScriptClass& fStaticFunc(const char* name, F routine)
    {
        return fRoutine(name, routine, &fScriptStaticThunk<F>, false);
    }
    // A member variable, read and written through "_get" and "_set".
    template <typename M, typename C>
    tScriptClass& fVar(const char* name, M C::*member)
    {
        static_assert(std::is_base_of_v<C, T>, "the variable is a member of T or of a base of T");
        fAccessor(fData().mGetTable, name, member, &fScriptVarGetThunk<T, C, M>);
        fAccessor(fData().mSetTable, name, member, &fScriptVarSetThunk<T, C, M>);
        return *this;
    }
    // A property: a getter and a setter member routine; either may be null.
    template <typename G, typename S>
    tScriptClass& fProp(const char* name, G getter, S setter)
    {
        if constexpr (!std::is_null_pointer_v<G>)
        {
            fAccessor(fData().mGetTable, name, getter, &fScriptMemberThunk<T, G>);
        }
        if constexpr (!std::is_null_pointer_v<S>)
        {
            fAccessor(fData().mSetTable, name, setter, &fScriptMemberThunk<T, S>);
        }
        return *this;
    }
    template <typename G>
    tScriptClass& fProp(const char* name, G getter)
    {
        return fProp(name, getter, nullptr);
    }
    // One member function of several under one name, told apart by their argument counts.
    template <typename F>
    tScriptClass& fOverload(const char* name, F routine, u32 argumentCount, bool isStatic = false)
    {
        fDispatcher(name, isStatic);
        return fRoutine(fScriptOverloadName(name, argumentCount).c_str(), routine, &fScriptMemberThunk<T, F>,
                        isStatic);
    }
    template <typename F>
    tScriptClass& fStaticOverload(const char* name, F routine, u32 argumentCount, bool isStatic = false)
    {
        fDispatcher(name, isStatic);
        return fRoutine(fScriptOverloadName(name, argumentCount).c_str(), routine, &fScriptStaticThunk<F>,
                        isStatic);
    }
    // A native routine with its own body (`SQInteger (HSQUIRRELVM)`), for members whose
    // arguments take several forms.
    tScriptClass& fSquirrelFunc(const char* name, SQFUNCTION body)
    {
        if (fBeginSlot(name))
        {
            sq_newclosure(mVm, body, 0);
            fEndSlot(false);
        }
        return *this;
    }

protected:
    static tScriptClassData& fData() noexcept { return fScriptClassData<T>(); }

    // Makes T's class in this VM unless it is made already.
    void fMakeClass(tScriptClassData* base)
    {
        tScriptClassData& data = fData();
        if (data.fIsMade() || !fIsLive())
        {
            return;
        }
        if (base != nullptr)
        {
            sq_pushobject(mVm, base->mClass);
            sq_newclass(mVm, SQTrue);
        }
        else
        {
            sq_newclass(mVm, SQFalse);
        }
        sq_settypetag(mVm, -1, data.fTypeTag());
        sq_getstackobj(mVm, -1, &data.mClass);
        sq_addref(mVm, &data.mClass);
        data.mVm = mVm;
        data.mGeneration = fScriptVmGeneration();
        data.mCopy = tAlloc::cCopy ? &fCopy : nullptr;
        fListScriptClass(data);

        fNewSlot("constructor", &fConstruct);
        fAccessorTable("__setTable", base != nullptr ? &base->mSetTable : nullptr, data.mSetTable);
        fAccessorTable("__getTable", base != nullptr ? &base->mGetTable : nullptr, data.mGetTable);
        sq_pushstring(mVm, "_set", -1);
        sq_pushobject(mVm, data.mSetTable);
        sq_newclosure(mVm, &fScriptSetMember, 1);
        sq_newslot(mVm, -3, SQFalse);
        sq_pushstring(mVm, "_get", -1);
        sq_pushobject(mVm, data.mGetTable);
        sq_newclosure(mVm, &fScriptGetMember, 1);
        sq_newslot(mVm, -3, SQFalse);
        fNewSlot("weakref", &fScriptWeakRef);
        fNewSlot("_cloned", &fCloned);
        sq_pop(mVm, 1);
    }

private:
    void fNewSlot(const char* name, SQFUNCTION body)
    {
        sq_pushstring(mVm, name, -1);
        sq_newclosure(mVm, body, 0);
        sq_newslot(mVm, -3, SQFalse);
    }

    // A static member holding a new table, or a copy of the base's.
    void fAccessorTable(const char* name, const HSQOBJECT* baseTable, HSQOBJECT& table)
    {
        sq_pushstring(mVm, name, -1);
        if (baseTable != nullptr)
        {
            sq_pushobject(mVm, *baseTable);
            sq_clone(mVm, -1);
            sq_remove(mVm, -2);
        }
        else
        {
            sq_newtable(mVm);
        }
        sq_getstackobj(mVm, -1, &table);
        sq_addref(mVm, &table);
        sq_newslot(mVm, -3, SQTrue);
    }

    bool fBeginSlot(const char* name)
    {
        if (!fData().fIsMade() || fData().mVm != mVm)
        {
            return false;
        }
        sq_pushobject(mVm, fData().mClass);
        sq_pushstring(mVm, name, -1);
        return true;
    }
    void fEndSlot(bool isStatic)
    {
        sq_newslot(mVm, -3, isStatic ? SQTrue : SQFalse);
        sq_pop(mVm, 1);
    }

    template <typename F>
    tScriptClass& fRoutine(const char* name, F routine, SQFUNCTION body, bool isStatic)
    {
        if (fBeginSlot(name))
        {
            fPushScriptRoutine(mVm, routine);
            sq_newclosure(mVm, body, 1);
            fEndSlot(isStatic);
        }
        return *this;
    }

    template <typename F>
    void fAccessor(const HSQOBJECT& table, const char* name, F routine, SQFUNCTION body)
    {
        if (!fData().fIsMade() || fData().mVm != mVm)
        {
            return;
        }
        sq_pushobject(mVm, table);
        sq_pushstring(mVm, name, -1);
        fPushScriptRoutine(mVm, routine);
        sq_newclosure(mVm, body, 1);
        sq_newslot(mVm, -3, SQFalse);
        sq_pop(mVm, 1);
    }

    void fDispatcher(const char* name, bool isStatic)
    {
        if (fBeginSlot(name))
        {
            sq_pushstring(mVm, name, -1);
            sq_newclosure(mVm, &fScriptOverloadDispatch, 1);
            fEndSlot(isStatic);
        }
    }

    static constexpr bool cCountedInstances = requires { requires tAlloc::cCounted; };

    static SQInteger fRelease(SQUserPointer object, SQInteger)
    {
        if constexpr (cCountedInstances)
        {
            static_cast<T*>(object)->fRelease();
        }
        else
        {
            delete static_cast<T*>(object);
        }
        return 1;
    }

    // Gives an instance made by script a new native object, unless it has one already.
    static SQInteger fConstruct(HSQUIRRELVM vm)
    {
        if constexpr (tAlloc::cConstruct)
        {
            if (sq_gettype(vm, 1) != OT_INSTANCE)
            {
                return sq_throwerror(vm, "the constructor runs on an instance only");
            }
            SQUserPointer existing = nullptr;
            sq_getinstanceup(vm, 1, &existing, nullptr);
            if (existing != nullptr)
            {
                return sq_throwerror(vm, "the instance has its native object already");
            }
            T* object = new T();
            if constexpr (cCountedInstances)
            {
                object->fAddRef();
            }
            sq_setinstanceup(vm, 1, object);
            sq_setreleasehook(vm, 1, &fRelease);
        }
        return 0;
    }

    static void fCopy(HSQUIRRELVM vm, SQInteger index, const void* value)
    {
        if constexpr (tAlloc::cCopy)
        {
            sq_setinstanceup(vm, index, new T(*static_cast<const T*>(value)));
            sq_setreleasehook(vm, index, &fRelease);
        }
    }

    // A clone starts with the original's native pointer and no release hook: it gets a copy of
    // its own, or no native object when the class has no copy.
    static SQInteger fCloned(HSQUIRRELVM vm)
    {
        SQUserPointer original = nullptr;
        sq_getinstanceup(vm, 1, &original, nullptr);
        sq_setinstanceup(vm, 1, nullptr);
        if (original != nullptr)
        {
            fCopy(vm, 1, original);
        }
        return 0;
    }
};

template <typename T, typename B, typename tAlloc = tScriptDefaultAlloc<T>>
class tScriptDerivedClass : public tScriptClass<T, tAlloc>
{
    static_assert(std::is_base_of_v<B, T>, "a derived binder names a base class of T");

public:
    explicit tScriptDerivedClass(HSQUIRRELVM vm, bool makeClass = true) : tScriptClass<T, tAlloc>(vm, false)
    {
        if (makeClass && fScriptClassData<B>().fIsMade())
        {
            this->fMakeClass(&fScriptClassData<B>());
        }
    }
};
} // namespace Ekr
