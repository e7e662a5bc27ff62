#include "engine/ui/tFuiDataStore.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/debug/FatalError.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/text/tEnumNames.hpp"
#include "engine/ui/tFlashFunctionTable.hpp"

#include <string>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace Ekr
{
tDataStoreFunction::tDataStoreFunction(const char* name, tIntFunction function)
    : mName(name), mKind(tDataStoreResult::cInt), mInt(std::move(function))
{
}

tDataStoreFunction::tDataStoreFunction(const char* name, tFloatFunction function)
    : mName(name), mKind(tDataStoreResult::cFloat), mFloat(std::move(function))
{
}

tDataStoreFunction::tDataStoreFunction(const char* name, tTextFunction function)
    : mName(name), mKind(tDataStoreResult::cText), mText(std::move(function))
{
}

tDataStoreFunction::tDataStoreFunction(const char* name, tObjectFunction function)
    : mName(name), mKind(tDataStoreResult::cObject), mObject(std::move(function))
{
}

tDataStoreFunction::tDataStoreFunction(const char* name, tVoidFunction function)
    : mName(name), mKind(tDataStoreResult::cNone), mVoid(std::move(function))
{
}

tDataStoreResult tDataStoreFunction::fExecute(void* instance, tFuiFunctionArgs& args) const
{
    tDataStoreResult result;
    result.mKind = mKind;
    switch (mKind)
    {
        case tDataStoreResult::cInt:
            result.mInt = mInt(instance, args);
            break;
        case tDataStoreResult::cFloat:
            result.mFloat = mFloat(instance, args);
            break;
        case tDataStoreResult::cText:
            result.mText = mText(instance, args);
            break;
        case tDataStoreResult::cObject:
            result.mObject = mObject(instance, args);
            break;
        case tDataStoreResult::cNone:
            mVoid(instance, args);
            break;
    }
    return result;
}

tDataStoreClass& tDataStoreClass::fAddFunction(tDataStoreFunction function)
{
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

tDataStoreClass& tDataStoreClass::fAddBase(const tDataStoreClass& base, std::ptrdiff_t offset)
{
    mBases.push_back({&base, offset});
    return *this;
}

const tDataStoreFunction* tDataStoreClass::fFindMember(const tStringPtr& name, void*& instance) const
{
    for (const tDataStoreFunction& function : mFunctions)
    {
        if (function.fName() == name)
        {
            return &function;
        }
    }
    for (const tBase& base : mBases)
    {
        void* inBase = instance != nullptr ? static_cast<char*>(instance) + base.mOffset : nullptr;
        if (const tDataStoreFunction* found = base.mClass->fFindMember(name, inBase))
        {
            instance = inBase;
            return found;
        }
    }
    return nullptr;
}

tFuiDataStore& tFuiDataStore::fInstance()
{
    static tNeverDestroyed<tFuiDataStore> store;
    return store.fGet();
}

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
    return *mClasses.back();
}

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

bool tFuiDataStore::fRegisterInstance(const char* name, std::string_view typeName, void* instance)
{
    const tDataStoreClass* const found = fFindClass(typeName);
    if (found == nullptr)
    {
        return false;
    }
    fUnregisterInstance(name);
    mInstances.push_back({name, {instance, found}});
    return true;
}

void tFuiDataStore::fUnregisterInstance(const char* name)
{
    std::erase_if(mInstances, [&](const tInstance& instance) { return instance.mName == name; });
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

void tFuiDataStore::fReportBadRequestType(const char* caller, const char* typeName)
{
    static const char* const cLevels[] = {"None", "Log", "Warning", "Assert"};
    static const tEnumNames levels("", cLevels, 4);
    static tDevVarEnum report("Fui_Errors_BadRequestType", 2, levels);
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

bool tFuiDataStore::fExecute(const tDataStoreObject& object, const char* function, tFuiFunctionArgs args,
                             tDataStoreResult& result)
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
const char* tFuiDataStore::fResultKindName(u32 kind) noexcept
{
    static const char* const names[] = {"String", "LString", "Int", "Float", "Ptr", "Instance"};
    return kind < std::size(names) ? names[kind] : "Void";
}

u32 tFuiDataStore::fAddressHi(const void* address) noexcept
{
    return static_cast<u32>(reinterpret_cast<std::uintptr_t>(address) >> 32);
}

u32 tFuiDataStore::fAddressLo(const void* address) noexcept
{
    return static_cast<u32>(reinterpret_cast<std::uintptr_t>(address));
}

void tFuiDataStore::fBeginRequest(u32 kind, const char* member) noexcept
{
    mRequestedKind = kind;
    mAnswered = 0;
    mRequestMember = member != nullptr ? member : "";
}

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
    return true;
}

bool tFuiDataStore::fSetInstanceResult(const tDataStoreObject& object)
{
    if (!fAccept(cRequestInstance, "Instance"))
    {
        return false;
    }
    // A null object, or one without a class, goes as the null pair.
    mInstanceResult = object.mInstance != nullptr && object.mClass != nullptr ? object : tDataStoreObject();
    return true;
}

bool tFuiDataStore::fSetVoidResult()
{
    return fAccept(cRequestVoid, "Void");
}

bool tFuiDataStore::fIsRegisteredClass(const tDataStoreClass* candidate) const noexcept
{
    return candidate != nullptr && std::any_of(mClasses.begin(), mClasses.end(),
                                               [&](const auto& known) { return known.get() == candidate; });
}

void tFuiDataStore::fGlobalInstanceRequest(tFuiFunctionArgs& args)
{
    const std::string name = args.fNextString();
    fBeginRequest(cRequestInstance, "tFuiDataStore.fGlobalInstance");
    fSetInstanceResult(fFindInstance(name));
}

void tFuiDataStore::fInstRequest(u32 kind, tFuiFunctionArgs& args)
{
    fBeginRequest(kind);
    const auto address = [&args]
    {
        const u64 hi = static_cast<u32>(args.fNextInt());
        const u64 lo = static_cast<u32>(args.fNextInt());
        return static_cast<std::uintptr_t>(hi << 32 | lo);
    };
    void* instance = reinterpret_cast<void*>(address());
    const auto* const provider = reinterpret_cast<const tDataStoreClass*>(address());
    if (instance == nullptr)
    {
        return;
    }
    // The class must be one this store made: the movie's numbers are never taken on trust.
    if (!fIsRegisteredClass(provider))
    {
        return;
    }
    const std::string member = args.fNextString();
    mRequestMember = member;
    const tDataStoreFunction* const found = provider->fFindMember(tStringPtr(member), instance);
    if (found == nullptr)
    {
        return;
    }
    const tDataStoreResult result = found->fExecute(instance, args);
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
        case tDataStoreResult::cObject:
            fSetInstanceResult(result.mObject);
            break;
        case tDataStoreResult::cNone:
            fSetVoidResult();
            break;
    }
}

void tFuiDataStore::fRegisterNativeFunctions()
{
    fRegisterFlashFunction("tFuiDataStore.fGlobalInstance",
                           [](tFuiFunctionArgs& args) { fInstance().fGlobalInstanceRequest(args); });
    fRegisterFlashFunction("tFuiDataStore.fInstRequestString",
                           [](tFuiFunctionArgs& args) { fInstance().fInstRequest(cRequestString, args); });
    fRegisterFlashFunction("tFuiDataStore.fInstRequestInt",
                           [](tFuiFunctionArgs& args) { fInstance().fInstRequest(cRequestInt, args); });
    fRegisterFlashFunction("tFuiDataStore.fInstRequestFloat",
                           [](tFuiFunctionArgs& args) { fInstance().fInstRequest(cRequestFloat, args); });
    fRegisterFlashFunction("tFuiDataStore.fInstRequestPtr",
                           [](tFuiFunctionArgs& args) { fInstance().fInstRequest(cRequestPtr, args); });
    fRegisterFlashFunction("tFuiDataStore.fInstRequestInstance",
                           [](tFuiFunctionArgs& args) { fInstance().fInstRequest(cRequestInstance, args); });
    fRegisterFlashFunction("tFuiDataStore.fInstRequestVoid",
                           [](tFuiFunctionArgs& args) { fInstance().fInstRequest(cRequestVoid, args); });
}
} // namespace Ekr
