#pragma once

// The stored form of a compiled script file (".nutb"): the byte code, the scripts it imports
// and the functions and variables it exports. Script files load in place; the scripts a file
// imports are among its sub-resources, so they have loaded (and run) before the file itself
// runs. Running it is the script code's, which installs its hooks here.

#include "engine/resource/lip/tLoadInPlaceFileBase.hpp"

namespace Ekr::lip
{
namespace Runtime
{
struct tScriptObject;
} // namespace Runtime

struct tScriptFile
{
    struct tExportedFunction
    {
        Ptr<tLoadInPlaceStringPtr> mCallableName;
        Ptr<tLoadInPlaceStringPtr> mExportedName;
        RuntimeObject<Runtime::tScriptObject, 28> mScriptObject;
    };

    static constexpr u32 cStandardExportedFunctionCount = 3;
    // mFlags: set when mByteCode holds a compiled-closure stream, clear when it holds the
    // script's text (ending with a zero byte).
    static constexpr u32 cFlagByteCode = 1;

    tLoadInPlaceFileBase base;
    u32 mFlags;
    u32 mUniqueId;
    Ptr<tLoadInPlaceStringPtr> mScriptClass;
    Array<u8> mByteCode;
    Array<Ptr<tLoadInPlaceResourcePtr>> mScriptImports;
    Array<tExportedFunction> mExportedFunctions;
    Array<tExportedFunction> mExportedVariables;
    FixedArray<tExportedFunction, cStandardExportedFunctionCount> mStandardExportedFunctions;
};

static_assert(sizeof(tScriptFile) == Rtti::FixedSize::tScriptFile && alignof(tScriptFile) == 4);
static_assert(offsetof(tScriptFile, mFlags) == 96 && offsetof(tScriptFile, mUniqueId) == 100 &&
              offsetof(tScriptFile, mScriptClass) == 104 && offsetof(tScriptFile, mByteCode) == 108 &&
              offsetof(tScriptFile, mScriptImports) == 116 &&
              offsetof(tScriptFile, mExportedFunctions) == 124 &&
              offsetof(tScriptFile, mExportedVariables) == 132 &&
              offsetof(tScriptFile, mStandardExportedFunctions) == 140);
static_assert(sizeof(tScriptFile::tExportedFunction) == 36 &&
              offsetof(tScriptFile::tExportedFunction, mExportedName) == 4 &&
              offsetof(tScriptFile::tExportedFunction, mScriptObject) == 8);
} // namespace Ekr::lip

EKR_RTTI_DECLARE(Ekr::lip::tScriptFile)
EKR_RTTI_DECLARE(Ekr::lip::tScriptFile::tExportedFunction)

namespace Ekr::lip
{
// The version script files are written with, and the file type the loader checks them against.
inline constexpr u32 cScriptFileVersion = 1;
inline const tLoadInPlaceFileType cScriptFileType{Rtti::FixedId::tScriptFile, cScriptFileVersion,
                                                  cScriptFileVersion, &Rtti::fDescriptorOf<tScriptFile>};

// What the script bridge does with a loaded script file: run it once every script it imports
// has loaded (false fails its load), and release what its exports hold before it unloads.
// Without hooks a script file loads and runs nothing.
struct tScriptFileHooks
{
    bool (*mRun)(tScriptFile& file, tResource& owner) = nullptr;
    void (*mRelease)(tScriptFile& file) = nullptr;
};
// Start-up only (the script VM installs them when it is made).
void fSetScriptFileHooks(const tScriptFileHooks& hooks) noexcept;
} // namespace Ekr::lip
