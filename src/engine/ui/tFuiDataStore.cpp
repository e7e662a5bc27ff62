#include "engine/ui/tFuiDataStore.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/debug/FatalError.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/text/tEnumNames.hpp"

#include <string>

#include <algorithm>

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
} // namespace Ekr
