#pragma once

// What a resource file is: the file-type table maps extensions to the class id of the file's
// content and to the pair of source and compiled extensions, and the resource-type registry
// gives per class id the flags and hooks that bring a loaded file to life. A resource id always
// names the compiled form; source names map to it. The extension-swapping helpers convert
// between the source and compiled names of one file.

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/resource/depot/tResourceId.hpp"

namespace Ekr
{
class tResource;
class tLoadInPlaceResourceBuffer;
class tResourceReadStep;
using tResourcePtr = tRefCounterPtr<tResource>;
using tResourcePtrArray = tGrowableArray<tResourcePtr>;
using tResourceVisitList = tGrowableArray<const tResource*>;

// The class id of files that load as raw bytes (the reflection's id of `void`).
Rtti::tClassId fRawFileClassId() noexcept;

struct tFileTypeRow
{
    Rtti::tClassId mClassId;
    // "." when the type has no source form.
    const char* mSourceExtension;
    const char* mCompiledExtension;
};

// The 42 rows in table order; raw-byte rows carry class id 0 here and read through
// `fRawFileClassId`.
const tFileTypeRow* fFileTypeTable(u32& count) noexcept;

// {class id, path with the compiled extension}, or the null id for an empty path or an
// extension the table does not know. The extension is the file name's text from its last dot
// (the whole name when it has none).
tResourceId fResourceIdFromPath(const tFilePathPtr& path) noexcept;
// The path with its row's source extension; empty when the row has no source form.
tFilePathPtr fSourcePathFromPath(const tFilePathPtr& path) noexcept;

// The name swaps; each returns the path unchanged when its condition does not hold.
tFilePathPtr fAddBinarySuffix(const tFilePathPtr& path) noexcept;
tFilePathPtr fAddBinarySuffixAfterB(const tFilePathPtr& path) noexcept;
tFilePathPtr fReplaceMlWithB(const tFilePathPtr& path) noexcept;
tFilePathPtr fRemoveBinarySuffix(const tFilePathPtr& path) noexcept;
tFilePathPtr fRemoveDoubleB(const tFilePathPtr& path) noexcept;
tFilePathPtr fReplaceBWithMl(const tFilePathPtr& path) noexcept;
tFilePathPtr fReplaceBWithPk(const tFilePathPtr& path) noexcept;

// How files of one class load. Any hook may be null.
struct tResourceTypeInfo
{
    // Files of the type are read in two stages by the explicit loader.
    static constexpr u16 cExplicitLoad = 1;
    // Set by every registration.
    static constexpr u16 cRegistered = 2;

    u16 mFlags = 0;
    // Explicit-load types: where the 32-bit header size word lies in the file.
    u16 mSizeWordOffset = 0;
    // Turns the read bytes into live objects; false is a failed load (the hook has freed the
    // block itself then).
    bool (*fOnLoaded)(tResource& resource, tLoadInPlaceResourceBuffer& buffer) = nullptr;
    // Made on the main thread when a package entry's read is queued: the work on the bytes
    // that the file reader does as they arrive (null: none), handed to fOnLoaded through the
    // buffer. Loose files do not take it: their reader is busy with the opens.
    tResourceReadStep* (*fNewReadStep)(const tResource& resource) = nullptr;
    // Tears the objects down before the block is freed.
    void (*fOnUnload)(tResource& resource, tLoadInPlaceResourceBuffer& buffer) = nullptr;
    // Whether the loaded data references the target, directly or through its own references.
    bool (*fDependsOn)(const tResource& resource, const tResource& target,
                       tResourceVisitList& visited) = nullptr;
    // Appends the resources the loaded data references.
    void (*fGetSubResources)(const tResource& resource, tResourcePtrArray& out) = nullptr;
};

// Stores the record (replacing one of the same class id); start-up registrations only.
void fRegisterResourceType(Rtti::tClassId classId, const tResourceTypeInfo& record) noexcept;
// The record, or null: a class without a record loads as raw bytes.
const tResourceTypeInfo* fFindResourceType(Rtti::tClassId classId) noexcept;
// Removes a registration; for tests that register types of their own.
void fUnregisterResourceType(Rtti::tClassId classId) noexcept;
} // namespace Ekr
