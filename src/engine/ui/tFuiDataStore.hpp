#pragma once

// The UI data store through which the UI's movies read native objects without knowing their
// classes. Each class the UI may see is described once, under its run-time type name ("class
// Ekr::tUser"): its named functions (and properties: one name, read without an argument,
// written with one) and its base classes, each at the offset of that base within the derived
// object. Objects reach movies as named global instances or as the answers of requests.
//
// A movie asks for a global instance by name, or for a member of an object it was given, in one
// of seven kinds; the answer is written into fixed fields of the movie's `dataStorePtr` object
// before the request returns. An object travels as two words, its handle and its class's id
// (tFuiObjectHandles.hpp): no native address ever reaches a movie, and a forged or stale handle,
// or a class that is not the object's or one of its bases, calls nothing. A request that is
// refused or finds nothing writes the neutral value of its kind (empty text, 0, handle and class
// 0), so that a movie never reads an earlier answer as this one's; a Void request writes nothing.
//
// Native code reaches the same functions directly (`fExecute`, `fRequest`). Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/ui/tFuiFuncParams.hpp"
#include "engine/ui/tFuiObjectHandles.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Ekr
{
class tDataStoreClass;
class tFuiFastName;
class tFuiPlayer;
class tFuiValuePath;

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
        // A UTF-8 text (cText is UTF-16).
        cString,
    };
    eKind mKind = cNone;
    s32 mInt = 0;
    f32 mFloat = 0.0f;
    tLocalizedString mText;
    std::string mString;
    tDataStoreObject mObject;
};

// One named function of a class.
class tDataStoreFunction
{
public:
    using tIntFunction = std::function<s32(void* instance, tFuiFunctionArgs& args)>;
    using tFloatFunction = std::function<f32(void* instance, tFuiFunctionArgs& args)>;
    using tTextFunction = std::function<tLocalizedString(void* instance, tFuiFunctionArgs& args)>;
    using tStringFunction = std::function<std::string(void* instance, tFuiFunctionArgs& args)>;
    using tObjectFunction = std::function<tDataStoreObject(void* instance, tFuiFunctionArgs& args)>;
    using tVoidFunction = std::function<void(void* instance, tFuiFunctionArgs& args)>;
    using tCall = std::function<tDataStoreResult(void* instance, tFuiFunctionArgs& args)>;

    tDataStoreFunction(const char* name, tIntFunction function);
    tDataStoreFunction(const char* name, tFloatFunction function);
    tDataStoreFunction(const char* name, tTextFunction function);
    tDataStoreFunction(const char* name, tStringFunction function);
    tDataStoreFunction(const char* name, tObjectFunction function);
    tDataStoreFunction(const char* name, tVoidFunction function);
    // A function of any kind whose call gives its result.
    tDataStoreFunction(const char* name, tDataStoreResult::eKind kind, tCall call);

    const tStringPtr& fName() const noexcept { return mName; }
    tDataStoreResult::eKind fKind() const noexcept { return mKind; }
    tDataStoreResult fExecute(void* instance, tFuiFunctionArgs& args) const;

private:
    tStringPtr mName;
    tDataStoreResult::eKind mKind;
    tCall mCall;
};

class tDataStoreClass
{
public:
    using tSetter = std::function<void(void* instance, tFuiFunctionArgs& args)>;

    explicit tDataStoreClass(std::string typeName) : mTypeName(std::move(typeName)) {}

    const std::string& fTypeName() const noexcept { return mTypeName; }
    // The class's id in movies: its place in the store's registration order, from 1 (0 for a
    // class no store registered).
    u32 fId() const noexcept { return mId; }
    // A function of the same name replaces the earlier one.
    tDataStoreClass& fAddFunction(tDataStoreFunction function);
    // A property: the getter's answer; a request with an argument first hands it to the setter.
    tDataStoreClass& fAddProperty(tDataStoreFunction getter, tSetter setter);
    // An int member at the offset in the object, as a property.
    tDataStoreClass& fAddIntMember(const char* name, std::ptrdiff_t offset);
    // A base class whose functions this class offers; `offset` takes a pointer to this class's
    // object to the base within it.
    tDataStoreClass& fAddBase(const tDataStoreClass& base, std::ptrdiff_t offset);
    // The function of the name, of this class or a base (depth first, in order), and the
    // instance pointer to call it with; null when there is none.
    const tDataStoreFunction* fFindMember(const tStringPtr& name, void*& instance) const;
    // Whether `base` is this class or one of its bases, and the offset of it in this class's
    // object.
    bool fOffsetOf(const tDataStoreClass& base, std::ptrdiff_t& offset) const noexcept;

private:
    friend class tFuiDataStore;
    const tDataStoreFunction* fFindMember(const tStringPtr& name, void*& instance, u32 depth) const;
    bool fOffsetOf(const tDataStoreClass& base, std::ptrdiff_t& offset, u32 depth) const noexcept;

    struct tBase
    {
        const tDataStoreClass* mClass;
        std::ptrdiff_t mOffset;
    };
    std::string mTypeName;
    u32 mId = 0;
    std::vector<tDataStoreFunction> mFunctions;
    std::vector<tBase> mBases;
};

class tFuiDataStore
{
public:
    // The paths of the answers in a movie, and the movie's function that pins objects.
    static constexpr u32 cArgumentPinCount = 16;
    static constexpr const char* cSetArgumentPinFunction = "tDataStore.fSetArgumentPinToPtr";

    tFuiDataStore() = default;
    tFuiDataStore(const tFuiDataStore&) = delete;
    tFuiDataStore& operator=(const tFuiDataStore&) = delete;

    static tFuiDataStore& fInstance();
    static tFuiDataStore& fGlobalInstance() { return fInstance(); }

    // Classes --------------------------------------------------------------------------------------
    // The class of the type name, made on the first call.
    tDataStoreClass& fRegisterClass(const char* typeName);
    const tDataStoreClass* fFindClass(std::string_view typeName) const;
    const tDataStoreClass* fClassById(u32 id) const noexcept;
    // The instance as an object of the registered class of the type name; a null instance gives
    // the empty object.
    tDataStoreObject fObject(void* instance, std::string_view typeName) const;

    // Global instances -----------------------------------------------------------------------------
    // Adds a named instance of a registered class: false for a null or empty name, a null
    // instance, an unknown class, or a name already taken (the first entry stays).
    bool fAddInstance(const char* name, std::string_view typeName, void* instance);
    // Publishes a named instance, taking the name over from an earlier holder (whose handle goes
    // stale); false when the class is unknown.
    bool fRegisterInstance(const char* name, std::string_view typeName, void* instance);
    // True when an entry of the name was withdrawn.
    bool fRemoveInstance(std::string_view name);
    void fUnregisterInstance(const char* name) { fRemoveInstance(name != nullptr ? name : ""); }
    tDataStoreObject fFindInstance(std::string_view name) const;
    u32 fInstanceCount() const noexcept { return static_cast<u32>(mInstances.size()); }
    // The object is gone: every handle to it goes stale and its global instances are withdrawn.
    void fForgetObject(const void* object);
    // Handles handed out since the last tick go stale (the Flash-UI system's tick calls it).
    void fExpireFrameHandles() noexcept { mHandles.fExpireTick(); }
    const tFuiObjectHandles& fHandles() const noexcept { return mHandles; }

    // Reports that a member could not answer in the kind the UI asked for, at the level of
    // "Fui_Errors_BadRequestType" ("None", "Log", "Warning", "Assert"; "Warning" by default).
    static void fReportBadRequestType(const char* caller, const char* typeName);

    // Native calls ---------------------------------------------------------------------------------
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

    // Requests of the movies -----------------------------------------------------------------------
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
    // The pointer reaches the movie as a handle without a class.
    bool fSetPtrResult(const void* pointer);
    // A null object, or one without a class, goes as the null pair.
    bool fSetInstanceResult(const tDataStoreObject& object);
    bool fSetVoidResult();
    const std::string& fStringResult() const noexcept { return mStringResult; }
    const tLocalizedString& fLStringResult() const noexcept { return mLStringResult; }
    s32 fIntResult() const noexcept { return mIntResult; }
    f32 fFloatResult() const noexcept { return mFloatResult; }
    const void* fPtrResult() const noexcept { return mPtrResult; }
    const tDataStoreObject& fInstanceResult() const noexcept { return mInstanceResult; }
    // What the movie receives of the last Ptr and Instance answers.
    u32 fPtrResultHandle() const noexcept { return mPtrHandle; }
    u32 fInstanceResultHandle() const noexcept { return mInstanceHandle; }
    u32 fInstanceResultProvider() const noexcept { return mInstanceProvider; }
    // The pointer a movie hands back as a handle of a Ptr answer, or null.
    void* fResolvePtr(u32 handle) const noexcept;

    // "tFuiDataStore.fGlobalInstance"(name): the global instance of the name, or the null pair.
    void fGlobalInstanceRequest(tFuiFunctionArgs& args);
    // "tFuiDataStore.fInstRequest..."(handle hi, lo, class hi, lo, member, the member's
    // arguments): calls the member on the object. Only the low words are read.
    void fInstRequest(u32 kind, tFuiFunctionArgs& args);
    // Registers "tFuiDataStore.fGlobalInstance" and the six requests with the Flash-UI system.
    static void fRegisterNativeFunctions();
    // Writes the answer of the request into the player's movie (the neutral value when nothing
    // was answered; nothing for Void).
    void fWriteResult(tFuiPlayer* player);

    // Argument pins --------------------------------------------------------------------------------
    // The player's answer paths, built on first use; null without a player.
    const tFuiValuePath* fValuePaths(tFuiPlayer& player);
    // The path of pin k (0 to 15), to pass as an argument of a call; null beyond.
    const tFuiValuePath* fArgumentPinPath(tFuiPlayer& player, u32 pin);
    // Pins the object as pin k of the function's movie: calls "tDataStore.fSetArgumentPinToPtr"
    // (k, handle hi, handle lo); false without a player or for a pin beyond 15.
    bool fSetArgumentPin(const tFuiFastName& function, u32 pin, const tDataStoreObject& object);

private:
    // Whether the class is one of this store's.
    bool fIsRegisteredClass(const tDataStoreClass* candidate) const noexcept;
    bool fAccept(u32 kind, const char* word);
    void fAnswerInstance(const tDataStoreObject& object, u32 handle);
    static void fBuildValuePaths(tFuiPlayer& player, tFuiValuePath* paths);

    struct tInstance
    {
        std::string mName;
        tDataStoreObject mObject;
        u32 mHandle = 0;
    };
    std::vector<std::unique_ptr<tDataStoreClass>> mClasses;
    std::vector<tInstance> mInstances;
    tFuiObjectHandles mHandles;

    u32 mRequestedKind = cNoRequest;
    u32 mAnswered = 0;
    std::string mRequestMember;
    std::string mStringResult;
    tLocalizedString mLStringResult;
    s32 mIntResult = 0;
    f32 mFloatResult = 0.0f;
    const void* mPtrResult = nullptr;
    u32 mPtrHandle = 0;
    tDataStoreObject mInstanceResult;
    u32 mInstanceHandle = 0;
    u32 mInstanceProvider = 0;
};
} // namespace Ekr
