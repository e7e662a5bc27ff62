/*
 * Runs script files as they load and turns the names they export into functions that engine code
 * can call. The load hook runs a file, unless its path already ran with the same time stamp, and
 * then looks each callable name up in the root table. Binding has to follow the run, since running
 * the file is what defines those globals. The functions live in the handle table and the file
 * keeps only their handle words, which the release hook destroys and clears. Text is also compiled
 * to byte code here, and both directions pass through stream callbacks.
 */
#include "engine/script/ScriptFiles.hpp"

#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/script/tScriptTable.hpp"
#include "engine/script/tScriptVm.hpp"

#include <cstring>

namespace Ekr
{
namespace
{
using tExport = lip::tScriptFile::tExportedFunction;

// Allocated once and never deleted, so a reference to it stays valid even during static
// destruction.
const tScriptFunction& fNullFunction() noexcept
{
    static const tScriptFunction* const null = new tScriptFunction;
    return *null;
}

const tScriptFunction* fFunctionOf(const tExport& entry) noexcept
{
    return tHandleTable::fInstance().fGet<tScriptFunction>(entry.mScriptObject.fWord());
}

// Clearing the word makes a second release do nothing, so entries may be released or bound again
// in any order.
void fReleaseEntry(tExport& entry) noexcept
{
    if (entry.mScriptObject.fWord() != 0)
    {
        tHandleTable::fInstance().fDestroy(entry.mScriptObject.fWord());
        entry.mScriptObject.fSetWord(0);
    }
}

// A missing record and a string id of 0 both give the null string, which leaves callers one case
// to test.
tStringPtr fText(const lip::Ptr<lip::tLoadInPlaceStringPtr>& name) noexcept
{
    const lip::tLoadInPlaceStringPtr* record = name.get();
    return record == nullptr || record->fStringId() == 0
               ? tStringPtr()
               : tStringPtr(tStringPtr::fShareId(record->fStringId()));
}

// The global of the callable name as a function called on the root table; null when the
// root table has no such slot.
void fBindEntry(tScriptVm& vm, tExport& entry)
{
    // Released before anything else, so that binding again does not leak the old function and an
    // entry whose name is not found ends up unbound.
    fReleaseEntry(entry);
    const tStringPtr name = fText(entry.mCallableName);
    if (name.fNull())
    {
        return;
    }
    HSQUIRRELVM sq = vm.fVm();
    const HSQOBJECT& root = vm.fRootTable().fGetObject();
    sq_pushobject(sq, root);
    sq_pushstring(sq, name.fCStr(), -1);
    // sq_get replaces the name with the value on success and only removes the name on failure.
    // That is why the value is popped inside the branch and the root table after it in both cases.
    if (SQ_SUCCEEDED(sq_get(sq, -2)))
    {
        HSQOBJECT closure;
        sq_getstackobj(sq, -1, &closure);
        if (closure._type != OT_NULL)
        {
            // Created before the pop, while the stack still keeps the closure alive.
            entry.mScriptObject.fSetWord(
                tHandleTable::fInstance().fCreate<tScriptFunction>(sq, root, closure));
        }
        sq_pop(sq, 1);
    }
    sq_pop(sq, 1);
}

// A cursor over a buffer it does not own; mPosition never passes mSize.
struct tByteReader
{
    const u8* mData;
    u32 mSize;
    u32 mPosition = 0;
};

SQInteger fReadBytes(SQUserPointer user, SQUserPointer destination, SQInteger size)
{
    auto& reader = *static_cast<tByteReader*>(user);
    const u32 left = reader.mSize - reader.mPosition;
    // The request is cut to what is left: asked for 10 bytes with 4 remaining, it gives 4, then 0.
    // Comparing as u64 keeps a size above 32 bits from being truncated first.
    const u32 count = size <= 0 ? 0 : static_cast<u64>(size) < left ? static_cast<u32>(size) : left;
    if (count != 0)
    {
        std::memcpy(destination, reader.mData + reader.mPosition, count);
    }
    reader.mPosition += count;
    return static_cast<SQInteger>(count);
}

SQInteger fAppendBytes(SQUserPointer user, SQUserPointer data, SQInteger size)
{
    auto& bytes = *static_cast<std::vector<u8>*>(user);
    const auto* begin = static_cast<const u8*>(data);
    bytes.insert(bytes.end(), begin, begin + size);
    // Squirrel takes a return value other than the requested size as a failed write.
    return size;
}

// Runs a file whose imports have loaded and binds its exports; a failed run binds nothing,
// records nothing and fails the load.
bool fRunLoadedFile(lip::tScriptFile& file, tResource& owner)
{
    if (!tScriptVm::fInstance().fRunScriptFile(file, owner))
    {
        return false;
    }
    // Also reached when the run was skipped as already done: this file's entries still need
    // functions of their own.
    fBindExports(file);
    return true;
}
} // namespace

void fInstallScriptFileType() noexcept
{
    lip::fSetScriptFileHooks({&fRunLoadedFile, &fReleaseExports});
}

void fBindExports(lip::tScriptFile& file)
{
    tScriptVm& vm = tScriptVm::fInstance();
    for (tExport& entry : file.mExportedFunctions)
    {
        fBindEntry(vm, entry);
    }
    for (u32 slot = 0; slot < lip::tScriptFile::cStandardExportedFunctionCount; ++slot)
    {
        fBindEntry(vm, file.mStandardExportedFunctions[slot]);
    }
}

void fReleaseExports(lip::tScriptFile& file) noexcept
{
    for (tExport& entry : file.mExportedFunctions)
    {
        fReleaseEntry(entry);
    }
    for (u32 slot = 0; slot < lip::tScriptFile::cStandardExportedFunctionCount; ++slot)
    {
        fReleaseEntry(file.mStandardExportedFunctions[slot]);
    }
}

// The reference lasts until the file's exports are released or bound again. A slot out of range or
// unbound gives the null function, never a dangling reference.
const tScriptFunction& fStandardExport(const lip::tScriptFile& file, u32 slot) noexcept
{
    const tScriptFunction* function = slot < lip::tScriptFile::cStandardExportedFunctionCount
                                          ? fFunctionOf(file.mStandardExportedFunctions[slot])
                                          : nullptr;
    return function != nullptr ? *function : fNullFunction();
}

bool fFindScriptExport(const tResourcePtr& resource, const tStringPtr& exportedName,
                       tScriptFunction& function)
{
    // Reset first, so that a failed search does not leave the caller with an earlier function.
    function = fNullFunction();
    const lip::tScriptFile* file =
        resource ? resource->fFileAs<lip::tScriptFile>(Rtti::FixedId::tScriptFile) : nullptr;
    if (file == nullptr)
    {
        return false;
    }
    for (const tExport& entry : file->mExportedFunctions)
    {
        const lip::tLoadInPlaceStringPtr* name = entry.mExportedName.get();
        // Names are compared by string id, not by text. The first match ends the search, even if
        // its entry is unbound, in which case the answer is false.
        if (name != nullptr && name->fStringId() == exportedName.fId())
        {
            if (const tScriptFunction* found = fFunctionOf(entry))
            {
                function = *found;
            }
            return !function.fIsNull();
        }
    }
    return false;
}

bool fCompileScriptToByteCode(std::string_view text, const char* sourceName, bool swapBytes,
                              std::vector<u8>& byteCode)
{
    tScriptVm& vm = tScriptVm::fInstance();
    if (!vm.fCompileBuffer(text, sourceName))
    {
        return false;
    }
    const bool written = vm.fCompileToByteCode(byteCode, swapBytes);
    // Writing leaves the compiled closure on the stack, so it is popped whether or not the write
    // succeeded.
    sq_pop(vm.fVm(), 1);
    return written;
}

bool tScriptVm::fCompileBuffer(std::string_view text, const char* sourceName)
{
    return SQ_SUCCEEDED(sq_compilebuffer(mVm, text.data(), static_cast<SQInteger>(text.size()),
                                         sourceName != nullptr ? sourceName : "", SQTrue));
}

bool tScriptVm::fRunTop()
{
    // The root table is the call's one argument, its `this`. sq_call removes the argument but
    // leaves the closure, which the pop below takes off after success and failure alike.
    sq_pushroottable(mVm);
    const bool ran = SQ_SUCCEEDED(sq_call(mVm, 1, SQFalse, SQTrue));
    sq_pop(mVm, 1);
    return ran;
}

bool tScriptVm::fCompileAndRun(std::string_view text, const char* sourceName)
{
    return fCompileBuffer(text, sourceName) && fRunTop();
}

bool tScriptVm::fCompileToByteCode(std::vector<u8>& buffer, bool swapBytes)
{
    std::vector<u8> written;
    // The byte order setting is not tied to this VM's handle, so the previous value is put back
    // before the result is looked at.
    const SQBool saved = sq_getbyteswap();
    sq_setbyteswap(swapBytes ? SQTrue : SQFalse);
    const bool ok = SQ_SUCCEEDED(sq_writeclosure(mVm, &fAppendBytes, &written));
    sq_setbyteswap(saved);
    if (ok)
    {
        // `buffer` is replaced only by a complete stream; after a failure it keeps its old
        // content.
        written.shrink_to_fit();
        buffer = std::move(written);
    }
    return ok;
}

bool tScriptVm::fRunScriptFile(const lip::tScriptFile& file, tResource& resource)
{
    const tFilePathPtr path = resource.fGetPath();
    const auto ran = mRunScripts.find(path);
    // A new time stamp for a known path makes the file run again.
    if (ran != mRunScripts.end() && ran->second == resource.fTimeStamp())
    {
        return true;
    }
    const u8* code = file.mByteCode.fBegin();
    const u32 size = code == nullptr ? 0 : file.mByteCode.fCount();
    if ((file.mFlags & lip::tScriptFile::cFlagByteCode) != 0)
    {
        // The reader checks the whole stream before anything of it runs.
        tByteReader reader{code, size};
        if (SQ_FAILED(sq_readclosure(mVm, &fReadBytes, &reader)))
        {
            return false;
        }
    }
    else
    {
        // The text ends at its zero byte, or at the end of the buffer.
        const void* end = size == 0 ? nullptr : std::memchr(code, 0, size);
        // Without a zero byte the whole buffer is text; an empty buffer skips memchr, as `code`
        // may be null.
        const u32 length = end == nullptr ? size : static_cast<u32>(static_cast<const u8*>(end) - code);
        if (!fCompileBuffer(std::string_view(reinterpret_cast<const char*>(code), length), path.fCStr()))
        {
            return false;
        }
    }
    if (!fRunTop())
    {
        return false;
    }
    // Overwrites the stamp of an earlier run of the same path.
    mRunScripts[path] = resource.fTimeStamp();
    return true;
}
} // namespace Ekr
