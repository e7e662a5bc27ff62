/*
 * Describes the script file record and its exported-function record to the run-time type system,
 * and registers the file class with the loader during static initialisation. The callbacks
 * registered with the class hold no script logic: they recover the script record from its embedded
 * base and forward to hooks kept in one global. Because they read that global when called, hooks
 * installed after registration still take effect.
 */
#include "engine/resource/lip/tScriptFile.hpp"

#include "engine/resource/lip/tLoadInPlaceResourceType.hpp"

namespace Ekr::Rtti
{
using namespace lip;

template <>
const tClassDescriptor& tDescribe<tScriptFile::tExportedFunction>::fDescriptor()
{
    using T = tScriptFile::tExportedFunction;
    // An empty entry ends both lists, so a type without a base lists just that entry.
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mCallableName, "tLoadInPlaceStringPtr*"),
        EKR_RTTI_MEMBER(T, mExportedName, "tLoadInPlaceStringPtr*"),
        EKR_RTTI_MEMBER(T, mScriptObject, "tScriptObjectStorage"),
        {}};
    return fBuildClassDescriptor<T>("tScriptFile::tExportedFunction", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<tScriptFile>::fDescriptor()
{
    using T = tScriptFile;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tLoadInPlaceFileBase"), {}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mFlags, "u32"),
        EKR_RTTI_MEMBER(T, mUniqueId, "u32"),
        EKR_RTTI_MEMBER(T, mScriptClass, "tLoadInPlaceStringPtr*"),
        EKR_RTTI_MEMBER(T, mByteCode, "tDynamicBuffer"),
        EKR_RTTI_MEMBER(T, mScriptImports, "tDynamicArray<tLoadInPlacePtrWrapper<tLoadInPlaceResourcePtr> >"),
        EKR_RTTI_MEMBER(T, mExportedFunctions, "tDynamicArray<tExportedFunction>"),
        // Described with the same element as the functions (36-byte records).
        EKR_RTTI_MEMBER(T, mExportedVariables, "tDynamicArray<tExportedVariable>"),
        EKR_RTTI_MEMBER(T, mStandardExportedFunctions,
                        "tFixedArray<tExportedFunction,cStandardExportedFunctionCount>"),
        {}};
    // The same fixed id is used for the class and file type registered below, so the three must
    // stay in step.
    return fBuildClassDescriptor<T>("tScriptFile", tClassIdSource::fFixed(FixedId::tScriptFile), 1, cBases,
                                    cMembers);
}

namespace
{
// Both pointers are null until fSetScriptFileHooks fills them, and the callbacks test for that.
tScriptFileHooks gHooks;

// Runs once every import has loaded (a file whose imports failed never runs).
bool fFinishLoad(tLoadInPlaceFileBase& file, tResource* owner)
{
    auto* script = cast<tScriptFile>(&file.base);
    // With nothing to run, the load counts as a success; false comes solely from mRun.
    if (script == nullptr || owner == nullptr || gHooks.mRun == nullptr)
    {
        return true;
    }
    return gHooks.mRun(*script, *owner);
}

void fOnFileUnload(tLoadInPlaceFileBase& file, tResource*)
{
    // Nothing here records whether mRun was called or returned true, so a mRelease that depends on
    // it must track that itself.
    if (auto* script = cast<tScriptFile>(&file.base); script != nullptr && gHooks.mRelease != nullptr)
    {
        gHooks.mRelease(*script);
    }
}

// Must stay above the registrar, which passes on its address: objects in one source file are
// initialised in the order they are defined. Callbacks not set here keep their defaults.
const tLoadInPlaceFileOps cScriptFileOps = []
{
    tLoadInPlaceFileOps ops;
    ops.mFinishLoad = &fFinishLoad;
    ops.mOnFileUnload = &fOnFileUnload;
    return ops;
}();

struct tScriptFileRegistrar
{
    tScriptFileRegistrar() noexcept
    {
        fRegisterRecordClass(FixedId::tScriptFile, fFileRecordClass<tScriptFile>(&cScriptFileOps));
        fRegisterLoadInPlaceResourceType(FixedId::tScriptFile, cScriptFileType);
    }
} const cScriptFileRegistrar;
} // namespace
} // namespace Ekr::Rtti

namespace Ekr::lip
{
void fSetScriptFileHooks(const tScriptFileHooks& hooks) noexcept
{
    // Copied whole, so the caller's struct may be a temporary, and a default-constructed one
    // switches running off again.
    Rtti::gHooks = hooks;
}
} // namespace Ekr::lip
