#pragma once

// What every thread of one VM shares: the interned strings, the chain of container objects, the names
// of the metamethods, the constant table, the default delegates of the built-in types, the references
// that native code holds, and the hooks the host installed.

#include "squirrel/Class.hpp"
#include "squirrel/Object.hpp"
#include "squirrel/String.hpp"

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace Sq
{

class ConstTable;

// The kinds of value that have a default delegate (the methods every value of the kind has).
enum class DelegateKind : std::uint8_t
{
    Table,
    Array,
    String,
    Number,
    Closure,
    Class,
    Instance,
    Generator,
    Thread,
    WeakRef,
    Count
};

class SharedState
{
public:
    SharedState();
    ~SharedState();
    SharedState(const SharedState&) = delete;
    SharedState& operator=(const SharedState&) = delete;

    ObjectPtr string(std::string_view text) { return ObjectPtr(OT_STRING, mStrings.intern(text)); }
    // The metamethod a key names, or MetaMethod::Count.
    MetaMethod metaMethodOf(const SQObject& key) const noexcept;
    const ObjectPtr& metaMethodName(MetaMethod m) const noexcept
    {
        return mMetaMethodNames[static_cast<int>(m)];
    }
    const ObjectPtr& defaultDelegate(DelegateKind k) const noexcept
    {
        return mDefaultDelegates[static_cast<int>(k)];
    }

    // Native references (sq_addref / sq_release).
    void addRef(const SQObject& o);
    bool releaseRef(const SQObject& o);

    // Empties every container object so that cycles fall apart; used when the VM closes.
    void finalizeAll() noexcept;
    // The cycle collector: frees the container objects that nothing outside the chain of objects reaches
    // (through counted references) and returns their number as the original VM counts them: an object
    // that the emptying of another one frees is not counted (a cycle of two counts one).
    std::uint32_t collectGarbage();

    // The compiler's view of the constant table.
    ConstTable& constants() noexcept { return *mConstView; }

    StringTable mStrings;
    Collectable* mChain = nullptr;
    ObjectPtr mConstTable;
    ObjectPtr mConstructorName;
    // The error a failed allocation raises, made ahead: raising it needs no memory.
    ObjectPtr mOutOfMemoryText;
    ObjectPtr mDefaultDelegates[static_cast<int>(DelegateKind::Count)];
    SQPRINTFUNCTION mPrintFunc = nullptr;
    SQCOMPILERERROR mCompilerErrorHandler = nullptr;
    // Scripts compiled from now on carry line events for the debug hook.
    bool mDebugInfo = false;
    // Interpreter loops and native calls running, in all threads together: bounds the native stack.
    std::uint32_t mNativeNesting = 0;
    // One spare block of table nodes per power-of-two size (up to a limit), so that tables made and
    // dropped again and again (a table per call or per round of a loop) do not hand their memory back
    // and forth with the system.
    void* mSpareTableNodes[32] = {};

private:
    struct NativeRef
    {
        ObjectPtr mObject;
        std::uint32_t mCount;
    };

    ObjectPtr mMetaMethodNames[static_cast<int>(MetaMethod::Count)];
    std::unordered_map<const RefCounted*, NativeRef> mNativeRefs;
    std::unique_ptr<ConstTable> mConstView;
};

} // namespace Sq
