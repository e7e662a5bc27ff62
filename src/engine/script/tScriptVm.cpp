/*
 * Opens, resets and closes the engine's single Squirrel VM and writes script errors to the log.
 * Opening stamps a new generation, installs the error handlers and makes the root, constant and
 * default tables; engine classes are added afterwards by running a table of exporters. Closing
 * releases the tables and class data first, then marks the VM as gone, then closes it, so that
 * handles left in native objects turn stale. One report writer serves both the VM's error handler
 * and call stack dumps asked for by native code.
 */
#include "engine/script/tScriptVm.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/debug/ScriptCallStack.hpp"
#include "engine/base/memory/tDebugWatcher.hpp"
#include "engine/base/devtools/ToolEnvironment.hpp"
#include "engine/script/BaseScriptExports.hpp"
#include "engine/script/DataTableScriptExports.hpp"
#include "engine/script/ScriptFiles.hpp"
#include "engine/script/MathScriptApi.hpp"
#include "engine/script/MathScriptExports.hpp"
#include "engine/script/tScript64.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "squirrel/ReferenceWalk.hpp"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <strings.h>

namespace Ekr
{
namespace
{
HSQUIRRELVM gCurrentVm = nullptr;
// Goes up with each VM opened and never down. A new VM may get the address of the closed one, and
// then only this number tells old handles from new: one made at 1 is stale once the count is 2.
u32 gGeneration = 0;
s32 gCompileErrorLine = 0;
s32 gCompileErrorColumn = 0;
std::string gCompileErrorMessage;
// Class data that holds references into the open VM, which must be released before it closes.
std::vector<tScriptClassData*> gMadeClasses;

void fBindDumpCallstack(tScriptVm& vm)
{
    vm.fRootTable().fFunc("DumpCallstack", &tScriptVm::fDumpCallstack);
}

// The rows of the components below the script layer are filled here; the others wait for
// their owners.
constexpr std::array<tScriptVm::tExporter, tScriptVm::cExportRowCount> fDefaultExporters()
{
    // Rows start as null, and fRegisterEngineClasses skips those that nobody fills.
    std::array<tScriptVm::tExporter, tScriptVm::cExportRowCount> rows{};
    rows[tScriptVm::cExportDumpCallstack] = &fBindDumpCallstack;
    rows[tScriptVm::cExportScript64] = &tScript64::fExportScriptInterface;
    rows[tScriptVm::cExportLog] = &fExportScriptLog;
    rows[tScriptVm::cExportMath] = &Math::fExportScriptInterface;
    rows[tScriptVm::cExportRandom] = &fExportRandom;
    rows[tScriptVm::cExportLocString] = &fExportLocString;
    rows[tScriptVm::cExportStringUtil] = &fExportStringUtil;
    rows[tScriptVm::cExportOsUtil] = &fExportOsUtil;
    rows[tScriptVm::cExportDataTableRef] = &fExportDataTableRef;
    rows[tScriptVm::cExportDataTable] = &fExportDataTable;
    rows[tScriptVm::cExportDataTableFile] = &fExportDataTableFile;
    rows[tScriptVm::cExportLocMgr] = &fExportLocMgr;
    return rows;
}

// Built as a constant, so it is ready before start-up code that sets rows of its own, and does not
// overwrite them later.
std::array<tScriptVm::tExporter, tScriptVm::cExportRowCount> gExporters = fDefaultExporters();

void fPrint(HSQUIRRELVM, const SQChar* format, ...)
{
    // Script print output is formatted and dropped: scripts report through the log functions.
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
}

// Keeps the last failure only. A later successful compile or a reset does not clear it, so the
// values mean something only right after a compile has failed. The message is copied, as its text
// belongs to the VM.
void fRecordCompileError(HSQUIRRELVM, const SQChar* message, const SQChar*, SQInteger line, SQInteger column)
{
    gCompileErrorLine = line;
    gCompileErrorColumn = column;
    gCompileErrorMessage = message != nullptr ? message : "";
}

// Called by the VM while the failing calls are still on its call stack, which lets the report list
// their locals. Returning 0 means no result is left for the VM.
SQInteger fHandleError(HSQUIRRELVM vm)
{
    std::ostringstream report;
    tScriptVm::fWriteErrorReport(report, vm);
    fLogPrint(LOG_GROUP_NONE, "%s", report.str().c_str());
    return 0;
}

// True for anything without a native pointer, not just for null: is_null(5) is true.
bool fIsNull(const tScriptObject& value)
{
    return value.fGetInstance() == nullptr;
}

// Compares native pointers, so two instances that refer to one object are equal. Two values
// without a pointer also compare equal, such as 1 and "a".
bool fIsEqual(const tScriptObject& a, const tScriptObject& b)
{
    return a.fGetInstance() == b.fGetInstance();
}

// The text of a value in the report.
void fWriteValue(std::ostream& out, HSQUIRRELVM vm, SQInteger index)
{
    // No case pushes or pops, so a negative index stays right throughout. Each text begins with a
    // space because it follows a name, and an unlisted type writes nothing.
    switch (sq_gettype(vm, index))
    {
        case OT_NULL:
            out << " (NULL)";
            break;
        case OT_BOOL:
        {
            SQBool value = SQFalse;
            sq_getbool(vm, index, &value);
            out << " " << (value ? "TRUE" : "FALSE") << " (bool)";
            break;
        }
        case OT_INTEGER:
        {
            SQInteger value = 0;
            sq_getinteger(vm, index, &value);
            out << " " << value << " (integer)";
            break;
        }
        case OT_FLOAT:
        {
            SQFloat value = 0.0f;
            sq_getfloat(vm, index, &value);
            out << " " << value << " (float)";
            break;
        }
        case OT_STRING:
        {
            const SQChar* text = "";
            sq_getstring(vm, index, &text);
            out << " \"" << text << "\"";
            break;
        }
        case OT_USERPOINTER:
            out << " (USERPOINTER)";
            break;
        case OT_TABLE:
            out << " (TABLE)";
            break;
        case OT_ARRAY:
            out << " (ARRAY)";
            break;
        case OT_CLOSURE:
            out << " (CLOSURE)";
            break;
        case OT_NATIVECLOSURE:
            out << " (NATIVECLOSURE)";
            break;
        case OT_GENERATOR:
            out << " (GENERATOR)";
            break;
        case OT_THREAD:
            out << " (THREAD)";
            break;
        case OT_CLASS:
            out << " (CLASS)";
            break;
        case OT_WEAKREF:
            out << " (WEAKREF)";
            break;
        case OT_USERDATA:
            out << " (USERDATA)";
            break;
        case OT_INSTANCE:
        {
            SQUserPointer pointer = nullptr;
            sq_getinstanceup(vm, index, &pointer, nullptr);
            out << " " << pointer << " (INSTANCE)";
            break;
        }
        default:
            break;
    }
}

// The members of the instance at the top of the stack, its class's first, then each base's;
// methods and names beginning with "_" are left out.
void fWriteMembers(std::ostream& out, HSQUIRRELVM vm)
{
    // Kept as an absolute index, since the pushes below would shift a relative one.
    const SQInteger instance = sq_gettop(vm);
    sq_getclass(vm, instance);
    // The class under inspection is on top at each pass. sq_getbase pushes null for a class
    // without a base, which ends the loop.
    while (sq_gettype(vm, -1) == OT_CLASS)
    {
        const SQInteger cls = sq_gettop(vm);
        // The null is the iterator that sq_next starts from and updates; each step pushes a key
        // and a value above it.
        sq_pushnull(vm);
        while (SQ_SUCCEEDED(sq_next(vm, cls)))
        {
            const SQChar* name = nullptr;
            if (sq_gettype(vm, -2) == OT_STRING && SQ_SUCCEEDED(sq_getstring(vm, -2, &name)) &&
                name[0] != '_')
            {
                // The name is looked up again on the instance, because the class's own entry holds
                // the default and not this object's current value.
                sq_push(vm, -2);
                if (SQ_SUCCEEDED(sq_get(vm, instance)))
                {
                    const SQObjectType type = sq_gettype(vm, -1);
                    if (type != OT_CLOSURE && type != OT_NATIVECLOSURE)
                    {
                        out << "\n               Member: " << name;
                        fWriteValue(out, vm, -1);
                    }
                    sq_pop(vm, 1);
                }
                else
                {
                    // A failed sq_get has already removed the copied name, so only the error is
                    // left to clear.
                    sq_reseterror(vm);
                }
            }
            // Removes the key and value but leaves the iterator for the next step.
            sq_pop(vm, 2);
        }
        sq_pop(vm, 1);
        sq_getbase(vm, cls);
        // Taking the class out from under its base moves the base into its place, so the stack
        // does not grow with the depth of inheritance.
        sq_remove(vm, cls);
    }
    // Drops the final null and leaves the instance on top, as the caller had it.
    sq_pop(vm, 1);
}

// The source of a call level as the developers find it: the source form of the file under
// the project's resource folder.
std::string fSourceText(const SQChar* source, const tFilePathPtr& folder)
{
    if (source == nullptr)
    {
        return "unknown";
    }
    std::string name = source;
    // A final "b" is cut, so "ui.nutb" is reported as "ui.nut"; other names stay whole.
    if (!name.empty() && name.back() == 'b')
    {
        name.pop_back();
    }
    return tFilePathPtr::fConstructPath(folder, tFilePathPtr(name)).fCStr();
}
} // namespace

HSQUIRRELVM fCurrentScriptVm() noexcept
{
    return gCurrentVm;
}

u32 fScriptVmGeneration() noexcept
{
    return gGeneration;
}

// Stores the address only, so the data must stay in place until fForgetScriptClasses has run.
void fListScriptClass(tScriptClassData& data)
{
    gMadeClasses.push_back(&data);
}

// Must run while the VM is open, because each release goes through it. Data is then set back to
// its unmade state, so the class can be made afresh in the next VM.
void fForgetScriptClasses() noexcept
{
    for (tScriptClassData* data : gMadeClasses)
    {
        if (data->fIsMade())
        {
            sq_release(data->mVm, &data->mClass);
            sq_release(data->mVm, &data->mSetTable);
            sq_release(data->mVm, &data->mGetTable);
        }
        *data = tScriptClassData();
    }
    gMadeClasses.clear();
}

tScriptVm& tScriptVm::fInstance()
{
    // The VM opens on the first call. Nothing reached from the constructor may call fInstance,
    // since the object is still being initialised then.
    static tScriptVm vm;
    return vm;
}

tScriptVm::tScriptVm()
{
    mRunScripts.reserve(128);
    fCreate();
    fInstallScriptFileType();
}

tScriptVm::~tScriptVm()
{
    fShutdown();
}

namespace
{
// The debug watcher's script-reference walk: a script object holds one value, a script function
// two. Holders of a VM that is no longer open are not walked.
bool fScriptHolderReaches(uintptr_t holder, u32 kind, const std::unordered_set<uintptr_t>& targets,
                          std::unordered_set<uintptr_t>& visited)
{
    // The kind tells which type the address is cast to, so it must match what was registered: 0
    // for a script object, any other number for a script function.
    if (kind == 0)
    {
        const tScriptObject* const object = reinterpret_cast<const tScriptObject*>(holder);
        return object->fIsLive() && Sq::reachesUserPointer(object->fGetObject(), targets, visited);
    }
    const tScriptFunction* const function = reinterpret_cast<const tScriptFunction*>(holder);
    if (!function->fIsLive())
    {
        return false;
    }
    const bool inEnvironment = Sq::reachesUserPointer(function->fEnvironment(), targets, visited);
    return inEnvironment || Sq::reachesUserPointer(function->fClosure(), targets, visited);
}
} // namespace

void tScriptVm::fCreate()
{
    if (mVm != nullptr)
    {
        return;
    }
    mVm = sq_open(1024);
    gCurrentVm = mVm;
    // The present hooks are read and written back with one changed, so that hooks set elsewhere
    // survive.
    tWatcherDumpHooks hooks = fWatcherDumpHooks();
    hooks.mReachesTarget = &fScriptHolderReaches;
    fSetWatcherDumpHooks(hooks);
    // Failures found below the script layer write the script stack that led to them.
    fSetScriptCallStackWriter(&tScriptVm::fDumpCallstack);
    // Raised before the first handles are made below. Handles made earlier would carry the old
    // number and be stale at once.
    ++gGeneration;
    sq_setprintfunc(mVm, &fPrint);
    sq_setcompilererrorhandler(mVm, &fRecordCompileError);
    // sq_seterrorhandler takes the closure from the top of the stack.
    sq_newclosure(mVm, &fHandleError, 0);
    sq_seterrorhandler(mVm);

    mRootTable = std::make_unique<tScriptRootTable>(mVm);
    mConstTable = std::make_unique<tScriptConstTable>(mVm);
    mDefaultTable = std::make_unique<tScriptTable>(mVm);
    mRootTable->fFunc("is_null", &fIsNull);
    mRootTable->fFunc("is_equal", &fIsEqual);
}

void tScriptVm::fShutdown()
{
    if (mVm == nullptr)
    {
        return;
    }
    // These handles go while the VM still counts as current. Once gCurrentVm is null they would be
    // stale and would skip their releases.
    mNamespaces.clear();
    mDefaultTable.reset();
    mConstTable.reset();
    mRootTable.reset();
    fForgetScriptClasses();
    // Handles that native objects freed by the close still hold are stale from here on, so
    // that they never touch the VM being taken apart.
    gCurrentVm = nullptr;
    sq_close(mVm);
    mVm = nullptr;
}

// Handles made before this are stale afterwards. The new VM has only what fCreate binds, so engine
// classes must be registered again.
void tScriptVm::fReset()
{
    fShutdown();
    fCreate();
}

bool tScriptVm::fCollectGarbage()
{
    // The collector answers with the number of objects freed, or a negative value when it cannot
    // run; freeing none is still success.
    return mVm != nullptr && sq_collectgarbage(mVm) >= 0;
}

tScriptTable& tScriptVm::fNamespace(const char* name)
{
    for (tNamespace& entry : mNamespaces)
    {
        if (std::string_view(entry.mName) == name)
        {
            return *entry.mTable;
        }
    }
    // Each table is held by pointer, so a returned reference stays valid while the list grows,
    // until the VM is shut down.
    auto table = std::make_unique<tScriptTable>(mVm);
    mRootTable->fBind(name, *table);
    mNamespaces.push_back({name, std::move(table)});
    return *mNamespaces.back().mTable;
}

void tScriptVm::fRegisterEngineClasses()
{
    // Rows run in index order, so an exporter that needs another's classes must have the higher
    // row.
    for (tExporter exporter : gExporters)
    {
        if (exporter != nullptr)
        {
            exporter(*this);
        }
    }
}

void tScriptVm::fBindConstants(std::initializer_list<tConstantList> lists)
{
    for (const tConstantList& list : lists)
    {
        // A null name ends the list, and values are matched by position: names "A", "B", null with
        // values 1 and 2 bind two constants. A list without names is skipped.
        for (u32 i = 0; list.mNames != nullptr && !list.mNames[i].fNull(); ++i)
        {
            mConstTable->fConst(list.mNames[i].fCStr(), list.mValues[i]);
        }
    }
}

// Takes effect at the next fRegisterEngineClasses; a VM already filled does not change. A null
// exporter turns the row off, and a row out of range is ignored.
void tScriptVm::fSetEngineExporter(u32 row, tExporter exporter) noexcept
{
    if (row < cExportRowCount)
    {
        gExporters[row] = exporter;
    }
}

tScriptVm::tExporter tScriptVm::fEngineExporter(u32 row) noexcept
{
    return row < cExportRowCount ? gExporters[row] : nullptr;
}

s32 tScriptVm::fLastCompileErrorLine() noexcept
{
    return gCompileErrorLine;
}

s32 tScriptVm::fLastCompileErrorColumn() noexcept
{
    return gCompileErrorColumn;
}

const std::string& tScriptVm::fLastCompileErrorMessage() noexcept
{
    return gCompileErrorMessage;
}

void tScriptVm::fDumpCallstack()
{
    // fWriteErrorReport makes the same check, but stopping here also keeps an empty entry out of
    // the log.
    if (gCurrentVm == nullptr || sq_gettop(gCurrentVm) < 1)
    {
        return;
    }
    std::ostringstream report;
    fWriteErrorReport(report, gCurrentVm);
    fLogPrint(LOG_GROUP_NONE, "%s", report.str().c_str());
}

void tScriptVm::fWriteErrorReport(std::ostream& out, HSQUIRRELVM vm)
{
    if (vm == nullptr || sq_gettop(vm) < 1)
    {
        return;
    }
    const SQChar* message = "[unknown]";
    // In the error handler slot 1 is "this" and slot 2 the thrown value. A value that is no text,
    // as from "throw 5", is reported as "[unknown]". In a dump asked for by native code, slot 2 is
    // the running function's first argument, so a text there appears as the message.
    if (sq_gettop(vm) < 2 || sq_gettype(vm, 2) != OT_STRING || SQ_FAILED(sq_getstring(vm, 2, &message)))
    {
        message = "[unknown]";
    }
    out << "Squirrel Error?: " << message << "\n";
    out << "Squirrel Callstack:\n";

    const tFilePathPtr folder = ToolEnvironment::fProjectResPath();
    SQStackInfos info{};
    // Level 0 is the native function now running, so the list starts with its caller and ends at
    // the first level that does not exist.
    for (SQInteger level = 1; SQ_SUCCEEDED(sq_stackinfos(vm, level, &info)); ++level)
    {
        out << "     " << fSourceText(info.source, folder) << "(" << info.line
            << "): " << (info.funcname != nullptr ? info.funcname : "unknown") << "\n";
        for (SQUnsignedInteger index = 0;; ++index)
        {
            // Pushes the local's value along with returning its name, and pushes nothing when it
            // returns null, so only the named case pops.
            const SQChar* name = sq_getlocal(vm, static_cast<SQUnsignedInteger>(level), index);
            if (name == nullptr)
            {
                break;
            }
            out << "          Local: " << name;
            fWriteValue(out, vm, -1);
            // The local is still on top here, where fWriteMembers expects the instance.
            if (strcasecmp(name, "this") == 0 && sq_gettype(vm, -1) == OT_INSTANCE)
            {
                fWriteMembers(out, vm);
            }
            sq_pop(vm, 1);
            out << "\n";
        }
    }
}
} // namespace Ekr
