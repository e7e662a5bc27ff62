#pragma once

// The data store through which the UI's movies reach native objects: classes, found by their
// run-time type names ("class Ekr::tUser"), carry named functions; named instances of those
// classes are registered for the movies to call on. A function takes integer and text
// arguments and gives an integer, a float, a text, an object of a registered class, or nothing. A
// class may name base classes, whose functions it offers as well, each at the offset of that
// base within the derived object. Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace Ekr
{
class tDataStoreClass;

// One argument of a call: an integer or a text.
struct tFuiArgument
{
    tFuiArgument(s32 value) : mIsText(false), mInt(value) {}
    tFuiArgument(const char* text) : mIsText(true), mText(text != nullptr ? text : "") {}

    bool mIsText;
    s32 mInt = 0;
    std::string mText;
};

// The arguments of one call, taken in order. A missing argument, or one of the other kind,
// reads 0 or the empty text.
class tFuiFunctionArgs
{
public:
    tFuiFunctionArgs() = default;
    tFuiFunctionArgs(std::initializer_list<tFuiArgument> args) : mArgs(args) {}
    s32 fNextInt() noexcept
    {
        const tFuiArgument* const arg = fNext();
        return arg != nullptr && !arg->mIsText ? arg->mInt : 0;
    }
    std::string fNextString()
    {
        const tFuiArgument* const arg = fNext();
        return arg != nullptr && arg->mIsText ? arg->mText : std::string();
    }
    // The next text, valid while the arguments live; "" when missing or a number.
    const char* fNextCString() noexcept
    {
        const tFuiArgument* const arg = fNext();
        return arg != nullptr && arg->mIsText ? arg->mText.c_str() : "";
    }
    tStringPtr fNextStringPtr() { return tStringPtr(fNextCString()); }
    // Whether an integer argument comes next: a request that writes a value carries one.
    bool fHasNextInt() const noexcept { return mNext < mArgs.size() && !mArgs[mNext].mIsText; }
    // Whether any argument comes next.
    bool fHasNext() const noexcept { return mNext < mArgs.size(); }

private:
    const tFuiArgument* fNext() noexcept { return mNext < mArgs.size() ? &mArgs[mNext++] : nullptr; }

    std::vector<tFuiArgument> mArgs;
    std::size_t mNext = 0;
};

// An object handed to the UI: an instance and the class to call it through; null when empty.
struct tDataStoreObject
{
    void* mInstance = nullptr;
    const tDataStoreClass* mClass = nullptr;
};

struct tDataStoreResult
{
    enum eKind : u32
    {
        cNone,
        cInt,
        cFloat,
        cText,
        cObject,
    };
    eKind mKind = cNone;
    s32 mInt = 0;
    f32 mFloat = 0.0f;
    tLocalizedString mText;
    tDataStoreObject mObject;
};

// One named function of a class.
class tDataStoreFunction
{
public:
    using tIntFunction = std::function<s32(void* instance, tFuiFunctionArgs& args)>;
    using tFloatFunction = std::function<f32(void* instance, tFuiFunctionArgs& args)>;
    using tTextFunction = std::function<tLocalizedString(void* instance, tFuiFunctionArgs& args)>;
    using tObjectFunction = std::function<tDataStoreObject(void* instance, tFuiFunctionArgs& args)>;
    using tVoidFunction = std::function<void(void* instance, tFuiFunctionArgs& args)>;

    tDataStoreFunction(const char* name, tIntFunction function);
    tDataStoreFunction(const char* name, tFloatFunction function);
    tDataStoreFunction(const char* name, tTextFunction function);
    tDataStoreFunction(const char* name, tObjectFunction function);
    tDataStoreFunction(const char* name, tVoidFunction function);

    const tStringPtr& fName() const noexcept { return mName; }
    tDataStoreResult::eKind fKind() const noexcept { return mKind; }
    tDataStoreResult fExecute(void* instance, tFuiFunctionArgs& args) const;

private:
    tStringPtr mName;
    tDataStoreResult::eKind mKind;
    tIntFunction mInt;
    tFloatFunction mFloat;
    tTextFunction mText;
    tObjectFunction mObject;
    tVoidFunction mVoid;
};

class tDataStoreClass
{
public:
    explicit tDataStoreClass(std::string typeName) : mTypeName(std::move(typeName)) {}

    const std::string& fTypeName() const noexcept { return mTypeName; }
    // A function of the same name replaces the earlier one.
    tDataStoreClass& fAddFunction(tDataStoreFunction function);
    // A base class whose functions this class offers; `offset` takes a pointer to this class's
    // object to the base within it.
    tDataStoreClass& fAddBase(const tDataStoreClass& base, std::ptrdiff_t offset);
    // The function of the name, of this class or a base, and the instance pointer to call it
    // with; null when there is none.
    const tDataStoreFunction* fFindMember(const tStringPtr& name, void*& instance) const;

private:
    struct tBase
    {
        const tDataStoreClass* mClass;
        std::ptrdiff_t mOffset;
    };
    std::string mTypeName;
    std::vector<tDataStoreFunction> mFunctions;
    std::vector<tBase> mBases;
};

class tFuiDataStore
{
public:
    static tFuiDataStore& fInstance();

    // The class of the type name, made on the first call.
    tDataStoreClass& fRegisterClass(const char* typeName);
    const tDataStoreClass* fFindClass(std::string_view typeName) const;
    // The instance as an object of the registered class of the type name; a null instance gives
    // the empty object.
    tDataStoreObject fObject(void* instance, std::string_view typeName) const;
    // A named instance of a registered class; false when the class is unknown. A later
    // registration of the name replaces the earlier.
    bool fRegisterInstance(const char* name, std::string_view typeName, void* instance);
    void fUnregisterInstance(const char* name);
    tDataStoreObject fFindInstance(std::string_view name) const;

    // Reports that a member could not answer in the kind the UI asked for, at the level of
    // "Fui_Errors_BadRequestType" ("None", "Log", "Warning", "Assert"; "Warning" by default).
    static void fReportBadRequestType(const char* caller, const char* typeName);

    // Calls a function on an object; false when the object is null or has no such function.
    static bool fExecute(const tDataStoreObject& object, const char* function, tFuiFunctionArgs args,
                         tDataStoreResult& result);
    // The same on a named instance.
    bool fExecute(std::string_view instance, const char* function, tFuiFunctionArgs args,
                  tDataStoreResult& result) const;
    // A call that asks for a result of one kind: a function of another kind is not called, and
    // the refusal is reported naming the kind the function gives. False then, or when the
    // object is null or has no such function.
    static bool fRequest(const tDataStoreObject& object, const char* function, tDataStoreResult::eKind kind,
                         tFuiFunctionArgs args, tDataStoreResult& result);
    // The kind's name in reports: "Int", "Float", "String", "Instance", "Void".
    static const char* fKindName(tDataStoreResult::eKind kind) noexcept;

    // Requests of the movies ------------------------------------------------------------------
    // A movie asks for a named global instance, or for a member of an object it was given, in
    // one of these kinds; the answer waits in the store's result fields. An object travels to
    // the movies as two address pairs (its own and its class's), each split into its upper and
    // lower 32 bits.
    enum eRequestKind : u32
    {
        cRequestString,
        cRequestLString,
        cRequestInt,
        cRequestFloat,
        cRequestPtr,
        cRequestInstance,
        cRequestVoid,
        cNoRequest,
    };
    // "String", "LString", "Int", "Float", "Ptr", "Instance"; "Void" for any other value.
    static const char* fResultKindName(u32 kind) noexcept;
    static u32 fAddressHi(const void* address) noexcept;
    static u32 fAddressLo(const void* address) noexcept;

    // Starts a request: nothing is answered yet.
    void fBeginRequest(u32 kind, const char* member = "tFuiDataStore") noexcept;
    u32 fRequestedKind() const noexcept { return mRequestedKind; }
    bool fAnswered() const noexcept { return mAnswered != 0; }
    // Each answers the pending request when it is of the setter's kind (the UTF-16 setter
    // answers a String request, which becomes an LString one); otherwise it is refused (false)
    // and reported naming the kind of the answer.
    bool fSetStringResult(std::string_view text);
    bool fSetLStringResult(const tLocalizedString& text);
    bool fSetIntResult(s32 value);
    bool fSetFloatResult(f32 value);
    bool fSetPtrResult(const void* pointer);
    bool fSetInstanceResult(const tDataStoreObject& object);
    bool fSetVoidResult();
    const std::string& fStringResult() const noexcept { return mStringResult; }
    const tLocalizedString& fLStringResult() const noexcept { return mLStringResult; }
    s32 fIntResult() const noexcept { return mIntResult; }
    f32 fFloatResult() const noexcept { return mFloatResult; }
    const void* fPtrResult() const noexcept { return mPtrResult; }
    const tDataStoreObject& fInstanceResult() const noexcept { return mInstanceResult; }

    // "tFuiDataStore.fGlobalInstance"(name): the global instance of the name, or the null object.
    void fGlobalInstanceRequest(tFuiFunctionArgs& args);
    // "tFuiDataStore.fInstRequest..."(address hi, lo, class hi, lo, member, the member's
    // arguments): calls the member on the object. An address of 0, a class the store did not
    // register or a missing member calls nothing.
    void fInstRequest(u32 kind, tFuiFunctionArgs& args);
    // Registers the functions above with the Flash function table, one per kind.
    static void fRegisterNativeFunctions();

private:
    // Whether the class is one of this store's.
    bool fIsRegisteredClass(const tDataStoreClass* candidate) const noexcept;
    bool fAccept(u32 kind, const char* word);

    struct tInstance
    {
        std::string mName;
        tDataStoreObject mObject;
    };
    std::vector<std::unique_ptr<tDataStoreClass>> mClasses;
    std::vector<tInstance> mInstances;

    u32 mRequestedKind = cNoRequest;
    u32 mAnswered = 0;
    std::string mRequestMember;
    std::string mStringResult;
    tLocalizedString mLStringResult;
    s32 mIntResult = 0;
    f32 mFloatResult = 0.0f;
    const void* mPtrResult = nullptr;
    tDataStoreObject mInstanceResult;
};
} // namespace Ekr
