/*
 * Lets movies and native code call functions and reach properties of native objects by name.
 * Classes describe members and base links; a movie's request turns a handle into an object, finds
 * the member, runs it and keeps a typed answer, which fWriteResult copies into the movie. One set
 * of answer fields serves all requests, so the order is fBeginRequest, answer, write. The store
 * holds plain pointers to instances and owns none of them, so an object has to be taken out before
 * it ends.
 */
#include "engine/ui/tFuiDataStore.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/debug/FatalError.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/ui/FuiServices.hpp"
#include "engine/ui/tFuiFunction.hpp"
#include "engine/ui/tFuiNativeFunctions.hpp"
#include "engine/ui/tFuiPlayer.hpp"
#include "engine/ui/tFuiValuePath.hpp"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace Ekr
{
namespace
{
// Base links deeper than this are a cycle, not a class.
constexpr u32 cMaxBaseDepth = 32;

// The answer paths in a movie, by index: 0 the UTF-8 text, 1 the UTF-16 text, 2 the integer,
// 3 the number, 4 and 5 a Ptr answer, 6 to 9 an Instance answer, 10 the pins.
constexpr const char* cValuePathTexts[] = {
    "dataStorePtr.stringResult",
    "dataStorePtr.stringResult",
    "dataStorePtr.intResult",
    "dataStorePtr.floatResult",
    "dataStorePtr.instanceResultPtrHi",
    "dataStorePtr.instanceResultPtrLo",
    "dataStorePtr.instanceResultPtrHi",
    "dataStorePtr.instanceResultPtrLo",
    "dataStorePtr.instanceResultProviderHi",
    "dataStorePtr.instanceResultProviderLo",
    "dataStorePtr.tempArgumentPins",
};
// The index of the last text above and the first of the pin paths: pin k lives at 10 + k, so pin 3
// is path 13. A new text placed before the pins moves this number and the array a player has to
// provide.
constexpr u32 cPinsPath = 10;

void fNoteRequestReports()
{
    static tDevVarEnum nullInstance("Fui_Errors_DataStoreNullInstance", cFuiErrorWarning, fFuiErrorLevels());
    static tDevVarEnum noMember("Fui_Errors_DataStoreNoMember", cFuiErrorWarning, fFuiErrorLevels());
    static_cast<void>(nullInstance);
    static_cast<void>(noMember);
}
} // namespace

// Functions ------------------------------------------------------------------------------------------
tDataStoreFunction::tDataStoreFunction(const char* name, tIntFunction function)
    : tDataStoreFunction(name, tDataStoreResult::cInt,
                         [function = std::move(function)](void* instance, tFuiFunctionArgs& args)
                         {
                             tDataStoreResult result;
                             // The kind is stated twice on purpose: fRequest checks the declared
                             // one before the call, while fInstRequest chooses the answer by the
                             // one in the result.
                             result.mKind = tDataStoreResult::cInt;
                             result.mInt = function(instance, args);
                             return result;
                         })
{
}

tDataStoreFunction::tDataStoreFunction(const char* name, tFloatFunction function)
    : tDataStoreFunction(name, tDataStoreResult::cFloat,
                         [function = std::move(function)](void* instance, tFuiFunctionArgs& args)
                         {
                             tDataStoreResult result;
                             result.mKind = tDataStoreResult::cFloat;
                             result.mFloat = function(instance, args);
                             return result;
                         })
{
}

tDataStoreFunction::tDataStoreFunction(const char* name, tTextFunction function)
    : tDataStoreFunction(name, tDataStoreResult::cText,
                         [function = std::move(function)](void* instance, tFuiFunctionArgs& args)
                         {
                             tDataStoreResult result;
                             result.mKind = tDataStoreResult::cText;
                             result.mText = function(instance, args);
                             return result;
                         })
{
}

tDataStoreFunction::tDataStoreFunction(const char* name, tStringFunction function)
    : tDataStoreFunction(name, tDataStoreResult::cString,
                         [function = std::move(function)](void* instance, tFuiFunctionArgs& args)
                         {
                             tDataStoreResult result;
                             result.mKind = tDataStoreResult::cString;
                             result.mString = function(instance, args);
                             return result;
                         })
{
}

tDataStoreFunction::tDataStoreFunction(const char* name, tObjectFunction function)
    : tDataStoreFunction(name, tDataStoreResult::cObject,
                         [function = std::move(function)](void* instance, tFuiFunctionArgs& args)
                         {
                             tDataStoreResult result;
                             result.mKind = tDataStoreResult::cObject;
                             result.mObject = function(instance, args);
                             return result;
                         })
{
}

tDataStoreFunction::tDataStoreFunction(const char* name, tVoidFunction function)
    : tDataStoreFunction(name, tDataStoreResult::cNone,
                         [function = std::move(function)](void* instance, tFuiFunctionArgs& args)
                         {
                             function(instance, args);
                             return tDataStoreResult();
                         })
{
}

tDataStoreFunction::tDataStoreFunction(const char* name, tDataStoreResult::eKind kind, tCall call)
    : mName(name), mKind(kind), mCall(std::move(call))
{
}

tDataStoreResult tDataStoreFunction::fExecute(void* instance, tFuiFunctionArgs& args) const
{
    // A function declared with a kind but without a call still answers, with the default value of
    // that kind.
    if (!mCall)
    {
        tDataStoreResult result;
        result.mKind = mKind;
        return result;
    }
    return mCall(instance, args);
}

// Classes --------------------------------------------------------------------------------------------
tDataStoreClass& tDataStoreClass::fAddFunction(tDataStoreFunction function)
{
    // A function of the same name is replaced in place, so a class has at most one of its own
    // under a name. Base classes are not looked at: a function here hides theirs, since
    // fFindMember searches a class before its bases.
    const auto same =
        std::find_if(mFunctions.begin(), mFunctions.end(),
                     [&](const tDataStoreFunction& f) { return f.fName() == function.fName(); });
    if (same != mFunctions.end())
    {
        *same = std::move(function);
    }
    else
    {
        mFunctions.push_back(std::move(function));
    }
    return *this;
}

tDataStoreClass& tDataStoreClass::fAddProperty(tDataStoreFunction getter, tSetter setter)
{
    // Name and kind are copied out before the getter is moved into the lambda below. Reading them
    // in the same argument list could happen after the move, as C++ leaves the order of arguments
    // open.
    const tStringPtr name = getter.fName();
    const tDataStoreResult::eKind kind = getter.fKind();
    return fAddFunction(tDataStoreFunction(
        name.fCStr(), kind,
        [getter = std::move(getter), setter = std::move(setter)](void* instance, tFuiFunctionArgs& args)
        {
            // One function serves both directions: a further argument means a write. The getter
            // runs afterwards either way, so a write answers with the value now stored; passing 7
            // to an int member stores 7 and returns 7. An empty setter makes the property
            // read-only.
            if (setter && args.fHasNext())
            {
                setter(instance, args);
            }
            return getter.fExecute(instance, args);
        }));
}

// The offset is in bytes from the start of an object of this class and must lead to a 32-bit
// integer inside it, as nothing here can check that. When the member is reached through a derived
// class, fFindMember has already moved the instance to this class's part.
tDataStoreClass& tDataStoreClass::fAddIntMember(const char* name, std::ptrdiff_t offset)
{
    const auto member = [offset](void* instance) { return static_cast<char*>(instance) + offset; };
    return fAddProperty(tDataStoreFunction(name, tDataStoreFunction::tIntFunction(
                                                     [member](void* instance, tFuiFunctionArgs&)
                                                     {
                                                         s32 value = 0;
                                                         // Copying bytes asks for no alignment and no
                                                         // particular integer type at the address.
                                                         std::memcpy(&value, member(instance), sizeof(value));
                                                         return value;
                                                     })),
                        [member](void* instance, tFuiFunctionArgs& args)
                        {
                            u32 value = 0;
                            // An argument that is no integer leaves the member as it was. The bits
                            // are stored unsigned and read back signed, so 4294967295 comes back
                            // as -1.
                            if (args.fNextInt(value))
                            {
                                std::memcpy(member(instance), &value, sizeof(value));
                            }
                        });
}

tDataStoreClass& tDataStoreClass::fAddBase(const tDataStoreClass& base, std::ptrdiff_t offset)
{
    // The address of the base is kept, not a copy, so the base must outlive this class and stay
    // where it is. Classes made by fRegisterClass are allocated one by one and do not move when
    // more are added.
    mBases.push_back({&base, offset});
    return *this;
}

const tDataStoreFunction* tDataStoreClass::fFindMember(const tStringPtr& name, void*& instance) const
{
    return fFindMember(name, instance, 0);
}

// Searches depth first: the class itself, then each base in the order added, so the first base
// with the name wins. The instance is changed only on success, and then points to the part of the
// object that belongs to the class holding the function.
const tDataStoreFunction* tDataStoreClass::fFindMember(const tStringPtr& name, void*& instance,
                                                       u32 depth) const
{
    for (const tDataStoreFunction& function : mFunctions)
    {
        if (function.fName() == name)
        {
            return &function;
        }
    }
    // The check comes after the class's own functions, so a class at depth 32 is still searched
    // but its bases are not. This is what ends the search when links form a circle.
    if (depth == cMaxBaseDepth)
    {
        return nullptr;
    }
    for (const tBase& base : mBases)
    {
        // A null instance stays null; adding the offset would turn it into a pointer that looks
        // valid.
        void* inBase = instance != nullptr ? static_cast<char*>(instance) + base.mOffset : nullptr;
        if (const tDataStoreFunction* found = base.mClass->fFindMember(name, inBase, depth + 1))
        {
            instance = inBase;
            return found;
        }
    }
    return nullptr;
}

bool tDataStoreClass::fOffsetOf(const tDataStoreClass& base, std::ptrdiff_t& offset) const noexcept
{
    offset = 0;
    return fOffsetOf(base, offset, 0);
}

// Adds up the link offsets on the first path to the base. If C holds B at 16 and B holds A at 8,
// asking C for A gets 8 from the inner call and 16 from the link, 24 in all. Without a path the
// offset is left alone.
bool tDataStoreClass::fOffsetOf(const tDataStoreClass& base, std::ptrdiff_t& offset, u32 depth) const noexcept
{
    if (this == &base)
    {
        return true;
    }
    if (depth == cMaxBaseDepth)
    {
        return false;
    }
    for (const tBase& link : mBases)
    {
        std::ptrdiff_t inner = 0;
        if (link.mClass->fOffsetOf(base, inner, depth + 1))
        {
            offset += link.mOffset + inner;
            return true;
        }
    }
    return false;
}

// The store ------------------------------------------------------------------------------------------
tFuiDataStore& tFuiDataStore::fInstance()
{
    static tNeverDestroyed<tFuiDataStore> store;
    return store.fGet();
}

// Asking again for a known name returns the same class, so registration can be repeated and
// members added in several places.
tDataStoreClass& tFuiDataStore::fRegisterClass(const char* typeName)
{
    for (const auto& existing : mClasses)
    {
        if (existing->fTypeName() == typeName)
        {
            return *existing;
        }
    }
    mClasses.push_back(std::make_unique<tDataStoreClass>(typeName));
    // An id is the position plus one: the first class gets 1 and 0 stays free for "no class".
    // fClassById counts on this, so classes must neither be reordered nor taken out.
    mClasses.back()->mId = static_cast<u32>(mClasses.size());
    return *mClasses.back();
}

const tDataStoreClass* tFuiDataStore::fFindClass(std::string_view typeName) const
{
    for (const auto& existing : mClasses)
    {
        if (existing->fTypeName() == typeName)
        {
            return existing.get();
        }
    }
    return nullptr;
}

const tDataStoreClass* tFuiDataStore::fClassById(u32 id) const noexcept
{
    return id != 0 && id <= mClasses.size() ? mClasses[id - 1].get() : nullptr;
}

// An unknown type name still gives the instance, but with a null class; fExecute and fRequest then
// refuse the object. A null instance gives an empty object without a search.
tDataStoreObject tFuiDataStore::fObject(void* instance, std::string_view typeName) const
{
    tDataStoreObject object;
    if (instance != nullptr)
    {
        object.mInstance = instance;
        object.mClass = fFindClass(typeName);
    }
    return object;
}

bool tFuiDataStore::fAddInstance(const char* name, std::string_view typeName, void* instance)
{
    if (name == nullptr || *name == '\0' || instance == nullptr)
    {
        return false;
    }
    const tDataStoreClass* const found = fFindClass(typeName);
    // The type must be registered already, and a name in use is refused rather than replaced;
    // fRegisterInstance is the way to replace.
    if (found == nullptr || std::any_of(mInstances.begin(), mInstances.end(),
                                        [&](const tInstance& i) { return i.mName == name; }))
    {
        return false;
    }
    // This handle lasts until it is retired and is handed out again at each global request, unlike
    // the handles of results and argument pins, which are issued until the tick.
    const u32 handle = mHandles.fIssue(instance, found, tFuiObjectHandles::cUntilRetired);
    if (handle == 0)
    {
        return false;
    }
    mInstances.push_back({name, {instance, found}, handle});
    return true;
}

bool tFuiDataStore::fRegisterInstance(const char* name, std::string_view typeName, void* instance)
{
    // Checked before the removal, so that an unknown type leaves the instance already under that
    // name in place.
    if (fFindClass(typeName) == nullptr)
    {
        return false;
    }
    fRemoveInstance(name != nullptr ? name : "");
    return fAddInstance(name, typeName, instance);
}

bool tFuiDataStore::fRemoveInstance(std::string_view name)
{
    for (std::size_t i = 0; i < mInstances.size(); ++i)
    {
        if (mInstances[i].mName == name)
        {
            // The handle is retired while the entry still holds it; otherwise a movie could go on
            // reaching the object through it.
            mHandles.fRetire(mInstances[i].mHandle);
            // The last entry fills the gap, so the order of instances is not kept.
            mInstances[i] = std::move(mInstances.back());
            mInstances.pop_back();
            return true;
        }
    }
    return false;
}

tDataStoreObject tFuiDataStore::fFindInstance(std::string_view name) const
{
    for (const tInstance& instance : mInstances)
    {
        if (instance.mName == name)
        {
            return instance.mObject;
        }
    }
    return {};
}

// To be called by whoever ends an object, before its memory goes. It retires the handles issued
// for that address and removes all its names. Only the exact address matches, so it must be the
// pointer that was registered or answered, not one to a base part.
void tFuiDataStore::fForgetObject(const void* object)
{
    if (object == nullptr)
    {
        return;
    }
    mHandles.fRetireObject(object);
    std::erase_if(mInstances,
                  [object](const tInstance& instance) { return instance.mObject.mInstance == object; });
}

// The setting decides what happens: 0 is silent, 1 logs the plain message, 2 puts "Warning: " in
// front, and 3 or more is fatal. A function "fGetName" answering text gives "fGetName: the UI
// asked for a result of another kind than String".
void tFuiDataStore::fReportBadRequestType(const char* caller, const char* typeName)
{
    static tDevVarEnum report("Fui_Errors_BadRequestType", cFuiErrorWarning, fFuiErrorLevels());
    const u32 level = report;
    if (level == 0)
    {
        return;
    }
    const std::string message =
        std::string(caller) + ": the UI asked for a result of another kind than " + typeName;
    if (level >= 3)
    {
        fFatalError(message.c_str());
        return;
    }
    fLogRaw(0, "%s%s\n", level == 2 ? "Warning: " : "", message.c_str());
}

// Native calls ---------------------------------------------------------------------------------------
bool tFuiDataStore::fExecute(const tDataStoreObject& object, const char* function, tFuiFunctionArgs args,
                             tDataStoreResult& result)
{
    if (object.mClass == nullptr || object.mInstance == nullptr)
    {
        return false;
    }
    // A local copy, because fFindMember moves it to the base part that has the function; the
    // caller's object keeps its own address.
    void* instance = object.mInstance;
    const tDataStoreFunction* const found = object.mClass->fFindMember(tStringPtr(function), instance);
    if (found == nullptr)
    {
        return false;
    }
    result = found->fExecute(instance, args);
    return true;
}

bool tFuiDataStore::fRequest(const tDataStoreObject& object, const char* function,
                             tDataStoreResult::eKind kind, tFuiFunctionArgs args, tDataStoreResult& result)
{
    if (object.mClass == nullptr || object.mInstance == nullptr)
    {
        return false;
    }
    void* instance = object.mInstance;
    const tDataStoreFunction* const found = object.mClass->fFindMember(tStringPtr(function), instance);
    if (found == nullptr)
    {
        return false;
    }
    // Checked before the call, so a function of the wrong kind is reported and has no effect. The
    // kinds must be equal: cText and cString differ here although both are reported as "String".
    if (found->fKind() != kind)
    {
        fReportBadRequestType(function, fKindName(found->fKind()));
        return false;
    }
    result = found->fExecute(instance, args);
    return true;
}

const char* tFuiDataStore::fKindName(tDataStoreResult::eKind kind) noexcept
{
    switch (kind)
    {
        case tDataStoreResult::cInt:
            return "Int";
        case tDataStoreResult::cFloat:
            return "Float";
        case tDataStoreResult::cText:
        case tDataStoreResult::cString:
            return "String";
        case tDataStoreResult::cObject:
            return "Instance";
        default:
            return "Void";
    }
}

bool tFuiDataStore::fExecute(std::string_view instance, const char* function, tFuiFunctionArgs args,
                             tDataStoreResult& result) const
{
    return fExecute(fFindInstance(instance), function, args, result);
}

// Requests of the movies -----------------------------------------------------------------------------
const char* tFuiDataStore::fResultKindName(u32 kind) noexcept
{
    static const char* const names[] = {"String", "LString", "Int", "Float", "Ptr", "Instance"};
    // The position in the list is the kind's number: 1 gives "LString", 5 gives "Instance", and
    // from 6 on the answer is "Void".
    return kind < std::size(names) ? names[kind] : "Void";
}

void tFuiDataStore::fBeginRequest(u32 kind, const char* member) noexcept
{
    mRequestedKind = kind;
    // Clearing this makes fWriteResult send a neutral value unless an answer is accepted after
    // this point.
    mAnswered = 0;
    mRequestMember = member != nullptr ? member : "";
}

// The gate of every answer: only the kind asked for is let in and marks the request as answered. A
// wrong kind is reported under the member's name, and the setter leaves its stored value
// untouched.
bool tFuiDataStore::fAccept(u32 kind, const char* word)
{
    if (mRequestedKind != kind)
    {
        fReportBadRequestType(mRequestMember.c_str(), word);
        return false;
    }
    mAnswered = 1;
    return true;
}

bool tFuiDataStore::fSetStringResult(std::string_view text)
{
    if (!fAccept(cRequestString, "String"))
    {
        return false;
    }
    mStringResult.assign(text);
    return true;
}

bool tFuiDataStore::fSetLStringResult(const tLocalizedString& text)
{
    if (!fAccept(cRequestString, "String"))
    {
        return false;
    }
    // Movies ask for localized text as a plain string. Changing the kind after it was accepted
    // makes fWriteResult use the UTF-16 setter; both string paths name the same field in the
    // movie.
    mRequestedKind = cRequestLString;
    mLStringResult = text;
    return true;
}

bool tFuiDataStore::fSetIntResult(s32 value)
{
    if (!fAccept(cRequestInt, "Int"))
    {
        return false;
    }
    mIntResult = value;
    return true;
}

bool tFuiDataStore::fSetFloatResult(f32 value)
{
    if (!fAccept(cRequestFloat, "Float"))
    {
        return false;
    }
    mFloatResult = value;
    return true;
}

bool tFuiDataStore::fSetPtrResult(const void* pointer)
{
    if (!fAccept(cRequestPtr, "Ptr"))
    {
        return false;
    }
    mPtrResult = pointer;
    // Issued without a class, which marks it as a bare pointer: fResolvePtr accepts only such
    // handles, and fInstRequest refuses them.
    mPtrHandle = mHandles.fIssue(const_cast<void*>(pointer), nullptr, tFuiObjectHandles::cUntilTick);
    return true;
}

void tFuiDataStore::fAnswerInstance(const tDataStoreObject& object, u32 handle)
{
    // Object, handle and class id go together or not at all, so the movie never gets a handle
    // without its class.
    const bool whole = object.mInstance != nullptr && object.mClass != nullptr && handle != 0;
    mInstanceResult = whole ? object : tDataStoreObject();
    mInstanceHandle = whole ? handle : 0;
    mInstanceProvider = whole ? object.mClass->fId() : 0;
}

bool tFuiDataStore::fSetInstanceResult(const tDataStoreObject& object)
{
    if (!fAccept(cRequestInstance, "Instance"))
    {
        return false;
    }
    // A class of another store has no id here: it goes as the null pair too.
    const bool known = object.mInstance != nullptr && fIsRegisteredClass(object.mClass);
    fAnswerInstance(known ? object : tDataStoreObject(),
                    known ? mHandles.fIssue(object.mInstance, object.mClass, tFuiObjectHandles::cUntilTick)
                          : 0);
    // An unknown object was still accepted as an answer, the null one, so this is true for it as
    // well.
    return true;
}

bool tFuiDataStore::fSetVoidResult()
{
    return fAccept(cRequestVoid, "Void");
}

void* tFuiDataStore::fResolvePtr(u32 handle) const noexcept
{
    const tFuiObjectHandles::tEntry* const entry = mHandles.fResolve(handle);
    // A handle that was issued with a class gives null here, so an instance cannot be taken for a
    // bare pointer.
    return entry != nullptr && entry->mClass == nullptr ? entry->mObject : nullptr;
}

bool tFuiDataStore::fIsRegisteredClass(const tDataStoreClass* candidate) const noexcept
{
    // Looks the id up and compares addresses, since a class of another store may carry an id that
    // is also in use here.
    return candidate != nullptr && fClassById(candidate->fId()) == candidate;
}

void tFuiDataStore::fGlobalInstanceRequest(tFuiFunctionArgs& args)
{
    fBeginRequest(cRequestInstance, "tFuiDataStore.fGlobalInstance");
    if (args.fFromMovie() && args.fPlayer() == nullptr)
    {
        return;
    }
    const std::string name = args.fNextString();
    const auto found = std::find_if(mInstances.begin(), mInstances.end(),
                                    [&](const tInstance& instance) { return instance.mName == name; });
    // The kind was set a few lines up, so this passes and marks the request as answered; an
    // unknown name is an answer too, the null one.
    if (fAccept(cRequestInstance, "Instance"))
    {
        if (found != mInstances.end())
        {
            // Uses the lasting handle from fAddInstance, so repeated requests issue no new ones.
            fAnswerInstance(found->mObject, found->mHandle);
        }
        else
        {
            fAnswerInstance(tDataStoreObject(), 0);
        }
    }
    fWriteResult(args.fPlayer());
}

void tFuiDataStore::fInstRequest(u32 kind, tFuiFunctionArgs& args)
{
    fNoteRequestReports();
    fBeginRequest(kind);
    // A movie no player owns: nothing is read, nothing written.
    if (args.fFromMovie() && args.fPlayer() == nullptr)
    {
        return;
    }
    // The arguments are read in order: handle high and low, class id high and low, then the
    // member's name, then the member's own arguments. The first four match what paths 6 to 9 give
    // the movie.
    u32 words[4] = {};
    for (u32& word : words)
    {
        args.fNextInt(word);
    }
    // Only the low words count: the handle and the class's id.
    const tFuiObjectHandles::tEntry* const entry = mHandles.fResolve(words[1]);
    const tDataStoreClass* const provider = fClassById(words[3]);
    std::ptrdiff_t offset = 0;
    void* instance = nullptr;
    // The member is looked up in the class the movie named, which may be a base of the object's
    // real class. The offset moves the pointer to that base; with the class itself it is 0. An
    // unrelated class or a bare pointer's handle leaves the instance null, and no member is
    // called.
    if (entry != nullptr && entry->mClass != nullptr && provider != nullptr &&
        entry->mClass->fOffsetOf(*provider, offset))
    {
        instance = static_cast<char*>(entry->mObject) + offset;
    }
    const tStringPtr member = instance != nullptr ? args.fNextStringPtr() : tStringPtr();
    const tDataStoreFunction* const found =
        instance != nullptr ? provider->fFindMember(member, instance) : nullptr;
    if (found != nullptr)
    {
        // Set before the call, so that a report about a wrong kind names this member.
        mRequestMember = member.fView();
        const tDataStoreResult result = found->fExecute(instance, args);
        // The function has already run when its kind meets the request, unlike in fRequest. On a
        // mismatch its effects stay, the setter reports it, and the movie gets the neutral value.
        switch (result.mKind)
        {
            case tDataStoreResult::cInt:
                fSetIntResult(result.mInt);
                break;
            case tDataStoreResult::cFloat:
                fSetFloatResult(result.mFloat);
                break;
            case tDataStoreResult::cText:
                fSetLStringResult(result.mText);
                break;
            case tDataStoreResult::cString:
                fSetStringResult(result.mString);
                break;
            case tDataStoreResult::cObject:
                fSetInstanceResult(result.mObject);
                break;
            case tDataStoreResult::cNone:
                fSetVoidResult();
                break;
        }
    }
    else
    {
        // Reached without calling anything, for a bad handle, class or member name; fWriteResult
        // below then sends the neutral value.
        args.fDumpArguments(", ");
    }
    fWriteResult(args.fPlayer());
}

void tFuiDataStore::fRegisterNativeFunctions()
{
    // There is no name for localized text, because it answers the string request. The kind is
    // fixed by the name the movie calls, and each function goes to the shared store.
    tFuiNativeFunctions& functions = tFuiNativeFunctions::fInstance();
    functions.fInsert("tFuiDataStore.fGlobalInstance",
                      [](tFuiFunctionArgs& args) { fInstance().fGlobalInstanceRequest(args); });
    functions.fInsert("tFuiDataStore.fInstRequestString",
                      [](tFuiFunctionArgs& args) { fInstance().fInstRequest(cRequestString, args); });
    functions.fInsert("tFuiDataStore.fInstRequestInt",
                      [](tFuiFunctionArgs& args) { fInstance().fInstRequest(cRequestInt, args); });
    functions.fInsert("tFuiDataStore.fInstRequestFloat",
                      [](tFuiFunctionArgs& args) { fInstance().fInstRequest(cRequestFloat, args); });
    functions.fInsert("tFuiDataStore.fInstRequestPtr",
                      [](tFuiFunctionArgs& args) { fInstance().fInstRequest(cRequestPtr, args); });
    functions.fInsert("tFuiDataStore.fInstRequestInstance",
                      [](tFuiFunctionArgs& args) { fInstance().fInstRequest(cRequestInstance, args); });
    functions.fInsert("tFuiDataStore.fInstRequestVoid",
                      [](tFuiFunctionArgs& args) { fInstance().fInstRequest(cRequestVoid, args); });
}

void tFuiDataStore::fWriteResult(tFuiPlayer* player)
{
    // Without a player there is no movie to write to, so the answer just stays in the store's
    // fields.
    const tFuiValuePath* const paths = player != nullptr ? fValuePaths(*player) : nullptr;
    if (paths == nullptr)
    {
        return;
    }
    using tHandles = tFuiObjectHandles;
    // Nothing answered: the neutral value, so that the movie never reads an earlier answer.
    const bool answered = mAnswered != 0;
    switch (mRequestedKind)
    {
        case cRequestString:
            paths[0].fSetString(answered ? std::string_view(mStringResult) : std::string_view());
            break;
        case cRequestLString:
            paths[1].fSetWString(answered ? mLStringResult.fView() : std::u16string_view());
            break;
        case cRequestInt:
            paths[2].fSetS32(answered ? mIntResult : 0);
            break;
        case cRequestFloat:
            paths[3].fSetF64(answered ? mFloatResult : 0.0f);
            break;
        case cRequestPtr:
        {
            // Handles go out as two words, high first and then the handle itself. Unanswered
            // requests send 0 for both.
            const u32 handle = answered ? mPtrHandle : 0;
            paths[4].fSetU32(tHandles::fHigh(handle));
            paths[5].fSetU32(handle);
            break;
        }
        case cRequestInstance:
        {
            const u32 handle = answered ? mInstanceHandle : 0;
            const u32 provider = answered ? mInstanceProvider : 0;
            paths[6].fSetU32(tHandles::fHigh(handle));
            paths[7].fSetU32(handle);
            paths[8].fSetU32(tHandles::fHigh(provider));
            paths[9].fSetU32(provider);
            break;
        }
        default:
            // A void request has no field in the movie, so nothing is written.
            break;
    }
}

// Argument pins --------------------------------------------------------------------------------------
void tFuiDataStore::fBuildValuePaths(tFuiPlayer& player, tFuiValuePath* paths)
{
    for (u32 i = 0; i <= cPinsPath; ++i)
    {
        if (!player.fMakeValuePath(cValuePathTexts[i], paths[i]))
        {
            // A path that did not resolve whole names nothing.
            paths[i].fClear();
        }
    }
    // The other pins are copies of this path, so a movie without the array gets none of them.
    if (paths[cPinsPath].fEmpty())
    {
        return;
    }
    for (u32 k = 1; k < cArgumentPinCount; ++k)
    {
        // Each pin starts as a copy of the array's path and then gets its own index, which saves
        // resolving the same text again.
        paths[cPinsPath + k].fSetToCopyOf(paths[cPinsPath].fLast());
        Platform::Flash::fValuePathSetArrayIndex(paths[cPinsPath + k].fLast(), static_cast<s32>(k));
    }
    // Pin 0 gets its index last, so that the copies above are taken from the path of the array and
    // not of its first element.
    Platform::Flash::fValuePathSetArrayIndex(paths[cPinsPath].fLast(), 0);
}

const tFuiValuePath* tFuiDataStore::fValuePaths(tFuiPlayer& player)
{
    bool made = false;
    tFuiValuePath* const paths = player.fValuePaths(made);
    // The player keeps the paths, and the flag is set when it has just made them, so the texts are
    // resolved once and not at every answer.
    if (made)
    {
        fBuildValuePaths(player, paths);
    }
    return paths;
}

const tFuiValuePath* tFuiDataStore::fArgumentPinPath(tFuiPlayer& player, u32 pin)
{
    const tFuiValuePath* const paths = fValuePaths(player);
    // Null for a pin out of range. A path that is returned can still be empty, when the movie has
    // no pin array.
    return paths != nullptr && pin < cArgumentPinCount ? &paths[cPinsPath + pin] : nullptr;
}

bool tFuiDataStore::fSetArgumentPin(const tFuiFastName& function, u32 pin, const tDataStoreObject& object)
{
    tFuiPlayer* const player = function.fPlayer();
    if (player == nullptr || pin >= cArgumentPinCount)
    {
        return false;
    }
    // An object without an instance or a class of this store is sent as handle 0; the movie is
    // called all the same.
    const bool known = object.mInstance != nullptr && fIsRegisteredClass(object.mClass);
    const u32 handle =
        known ? mHandles.fIssue(object.mInstance, object.mClass, tFuiObjectHandles::cUntilTick) : 0;
    tFuiCallDesc call;
    call.mName = tStringPtr(cSetArgumentPinFunction);
    // The order is the pin's index, then the handle's high and low words, as in the answers. The
    // class id is not sent.
    call.fU32(pin).fU32(tFuiObjectHandles::fHigh(handle)).fU32(handle);
    return player->fCallFunction(call);
}
} // namespace Ekr
