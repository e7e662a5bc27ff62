#pragma once

// A VM thread: its value stack, its call frames and exception traps, and the interpreter that runs
// script closures on them. Script-to-script calls run in one interpreter loop; native code, metamethods
// and calls made from native code enter it again, and that nesting is bounded.

#include "squirrel/Class.hpp"
#include "squirrel/Object.hpp"
#include "squirrel/Opcodes.hpp"
#include "squirrel/SharedState.hpp"

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace Sq
{

class Closure;
class Function;
class Generator;

// One running function. Registers of a script frame are the stack slots from mBase on; a native
// frame's values are its arguments and what it pushed.
//
// Frames live in an array that only grows: a call fills the next entry and a return steps back, so no
// call allocates or constructs anything. A frame called by a script's call instruction borrows its
// closure from the caller's callee register, which lies below the frame and is not written while the
// frame runs; every other frame (entered from native code, a tail call, a native function) holds a
// reference of its own.
struct CallInfo
{
    SQObject mClosure; // closure or native closure; counted when mOwnsClosure
    const Instruction* mIp;
    std::uint32_t mBase;
    std::uint32_t mTop;
    std::uint32_t mVargsBase; // read only when mVargsCount is not 0
    std::uint32_t mVargsCount;
    std::uint32_t mTraps; // try blocks open in this frame
    std::uint8_t mTarget; // the caller's register for the result
    bool mRoot;           // returning ends the interpreter loop that entered the frame
    bool mOwnsClosure;
    // Nothing but the registers to undo on return: no try block open, no variable arguments, not a
    // generator's, not the loop's root, the closure borrowed.
    bool mPlain;
    // The generator whose frame this is, while it runs: resumed in the loop of the frame below it, to
    // which it yields and returns. Null for every other frame. Counted: the frame holds a reference,
    // which leaveFrame (or the VM's end) releases.
    Generator* mGenerator;
};

struct Trap
{
    std::uint32_t mCallIndex; // the frame that opened it
    const Instruction* mIp;   // where the catch block starts
    std::uint8_t mTarget;     // the register that receives the thrown value
};

// Limits that turn hostile scripts into script errors. Script calls nest far deeper than natives and
// metamethods, which recurse on the machine stack.
constexpr std::uint32_t cMaxCallDepth = 250000;
constexpr std::uint32_t cMaxStackSize = 1u << 20;
constexpr std::uint32_t cMaxNativeNesting = 100;
// The extra depth the error handler gets.
constexpr std::uint32_t cErrorHandlerHeadroom = 16;
// Free slots kept above a frame, for what natives and metamethod calls push.
constexpr std::uint32_t cStackMargin = 32;

// A bitwise opcode (BITAND .. USHR) on two integers. Shift counts are taken modulo 32, as the original's
// processor does.
template <Op op>
[[gnu::always_inline]] inline SQInteger integerBitwise(SQInteger x, SQInteger y) noexcept
{
    const unsigned shift = static_cast<unsigned>(y) & 31u;
    if constexpr (op == Op::BITAND)
        return x & y;
    else if constexpr (op == Op::BITOR)
        return x | y;
    else if constexpr (op == Op::BITXOR)
        return x ^ y;
    else if constexpr (op == Op::SHL)
        return static_cast<SQInteger>(static_cast<std::uint32_t>(x) << shift);
    else if constexpr (op == Op::SHR)
        return x >> shift;
    else
        return static_cast<SQInteger>(static_cast<std::uint32_t>(x) >> shift);
}

} // namespace Sq

// A VM thread is itself a counted container object: the host holds the one sq_open made, scripts hold
// the ones newthread makes.
struct SQVM final : public Sq::Collectable
{
    explicit SQVM(Sq::SharedState* shared);

    void finalize() noexcept override;
    void traverse(Sq::RefVisitor& visitor) const noexcept override;

    // ---- Stack ---------------------------------------------------------------------------------------
    // The slot of a C API index: positive from the current frame's base (1 = its first value), negative
    // from the top.
    Sq::ObjectPtr& at(SQInteger idx) noexcept
    {
        return idx >= 0 ? mStack[mStackBase + static_cast<std::uint32_t>(idx) - 1]
                        : mStack[mTop + static_cast<std::uint32_t>(static_cast<std::int32_t>(idx))];
    }
    bool validIndex(SQInteger idx) const noexcept;
    // Natives push and pop on every call: the common cases are inline.
    void push(const SQObject& o)
    {
        if (mTop < mStack.size()) [[likely]]
            mStack[mTop++] = o;
        else
            pushGrowing(o);
    }
    void pushNull();
    void pop(std::uint32_t n) noexcept
    {
        while (n-- > 0 && mTop > 0)
            mStack[--mTop].setNull();
    }
    // Makes room for n more slots above the top; false when the stack would pass its limit.
    bool reserve(std::uint32_t n) { return mTop + static_cast<std::uint64_t>(n) <= mStack.size() || grow(n); }

    // ---- Errors -------------------------------------------------------------------------------------
    // Raises a script error with a formatted message; always returns false.
    bool raise(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Raises "not enough memory" without allocating.
    bool raiseOutOfMemory();
    bool raiseValue(const SQObject& error);
    bool raiseIndexError(const SQObject& key);
    bool raiseCompareError(const SQObject& a, const SQObject& b);
    void callErrorHandler();

    // ---- Values -------------------------------------------------------------------------------------
    enum class Lookup
    {
        Found,
        Missing,
        Error,
    };
    // self[key]. raw: only the object's own slots (no delegates, metamethods or default delegates).
    Lookup get(const SQObject& self, const SQObject& key, Sq::ObjectPtr& dest, bool raw);
    // key in self: a slot of the value itself or, for tables and user data, of its delegates (no _get).
    bool contains(const SQObject& self, const SQObject& key);
    // self[key], raising an error when missing; a lookup in the frame's "this" falls back to the root.
    bool getOrFallback(const SQObject& self, const SQObject& key, Sq::ObjectPtr& dest, bool fallback);
    bool set(const SQObject& self, const SQObject& key, const SQObject& value, bool fallback);
    bool newSlot(const SQObject& self, const SQObject& key, const SQObject& value, bool isStatic);
    bool deleteSlot(const SQObject& self, const SQObject& key, Sq::ObjectPtr& removed);
    bool arith(Sq::Op op, const SQObject& a, const SQObject& b, Sq::ObjectPtr& dest);
    bool bitwise(Sq::Op op, const SQObject& a, const SQObject& b, Sq::ObjectPtr& dest);
    bool negate(const SQObject& a, Sq::ObjectPtr& dest);
    // -1, 0 or 1 in *result.
    bool compare(const SQObject& a, const SQObject& b, SQInteger* result);
    static bool equal(const SQObject& a, const SQObject& b) noexcept;
    bool toString(const SQObject& o, Sq::ObjectPtr& dest);
    // The text of a value without metamethods.
    Sq::ObjectPtr plainString(const SQObject& o);
    bool typeOf(const SQObject& o, Sq::ObjectPtr& dest);
    bool clone(const SQObject& o, Sq::ObjectPtr& dest);
    bool concat(const SQObject& a, const SQObject& b, Sq::ObjectPtr& dest);
    // The metamethod of a table or user data (in its delegate) or of an instance (in its class).
    bool metaMethod(const SQObject& self, Sq::MetaMethod m, Sq::ObjectPtr& closure) const;
    // Calls a metamethod with self as "this" and the given arguments.
    bool callMetaMethod(const SQObject& closure, const SQObject& self, std::initializer_list<SQObject> args,
                        Sq::ObjectPtr& result);

    // ---- Calls --------------------------------------------------------------------------------------
    // Calls callee with the nargs values from stack slot base on ("this" first).
    bool call(const SQObject& callee, std::uint32_t nargs, std::uint32_t base, Sq::ObjectPtr& result,
              bool raiseError);
    bool callNative(Sq::NativeClosure* closure, std::uint32_t nargs, std::uint32_t base,
                    Sq::ObjectPtr& result);
    bool createInstance(Sq::Class* cls, std::uint32_t nargs, std::uint32_t base, Sq::ObjectPtr& result,
                        bool raiseError);
    bool execute(const SQObject& closure, std::uint32_t nargs, std::uint32_t base, Sq::ObjectPtr& result,
                 bool raiseError);

    // ---- Debugging ----------------------------------------------------------------------------------
    // What a call level shows: level 0 is the running function, 1 its caller and so on. Native functions
    // have the source "NATIVE" and line -1; the name is null when the function has none. The texts live
    // as long as the frame's function.
    struct StackInfo
    {
        const char* mName = nullptr;
        const char* mSource = nullptr;
        SQInteger mLine = 0;
        bool mNative = false;
    };
    bool stackInfo(std::uint32_t level, StackInfo& info) const;
    // The name of variable number `index` of a script frame at that level, and its value: the function's
    // free variables first, then the locals live at the frame's instruction in declaration order. Null
    // when there is none. The name lives as long as the frame's function.
    const char* local(std::uint32_t level, std::uint32_t index, Sq::ObjectPtr& value) const;
    // The hook runs for every event but the ones its own calls cause.
    bool debugHooked() const noexcept { return mDebugHook._type != OT_NULL && !mInDebugHook; }
    // Tells the debug hook about an event of the running script function: 'c' call, 'r' return, 'l' line.
    // Calls the debug hook for the running frame's function, or for f when given.
    void callDebugHook(SQInteger event, SQInteger line, const Sq::Function* f = nullptr);

    // ---- Threads ------------------------------------------------------------------------------------
    // A thread runs its function on a stack of its own when called, until the function returns or calls
    // suspend; wakeup then goes on from there. Threads are coroutines: one runs at a time, nested in the
    // native call of the VM that called or woke it.
    enum class ThreadState : std::uint8_t
    {
        Idle,
        Running,
        Suspended,
    };
    // A new thread of this VM's root table, error handler and debug hook, that will run the function.
    SQVM* newThread(const SQObject& function);
    // Calls the thread's function with the root table as "this" and the caller's nargs values from
    // argBase on; result: what it returned, or the value it suspended with. Errors go to the caller.
    bool callThread(SQVM* caller, std::uint32_t argBase, std::uint32_t nargs, Sq::ObjectPtr& result);
    // Wakes the suspended thread: its suspend call returns value; result as for callThread.
    bool wakeUp(SQVM* caller, const SQObject& value, Sq::ObjectPtr& result);
    // Whether the running native (suspend) may suspend this thread: it was called by a script call
    // instruction of the thread's outermost interpreter loop, not through another native or a metamethod.
    bool canSuspend() const noexcept;
    // The text getstatus gives.
    const char* status() const noexcept;

    std::vector<Sq::ObjectPtr> mStack; // its size is the capacity
    std::uint32_t mTop = 0;
    std::uint32_t mStackBase = 0;
    // ---- Frames -------------------------------------------------------------------------------------
    std::uint32_t callDepth() const noexcept { return mFrameCount; }
    // The running frame (level 0) or one of its callers.
    Sq::CallInfo& frame() noexcept { return mFrames[mFrameCount - 1]; }
    const Sq::CallInfo& frame(std::uint32_t level) const noexcept { return mFrames[mFrameCount - 1 - level]; }
    // A new frame on top, every field to be set by the caller; moves the frames when they grow.
    Sq::CallInfo& pushFrame()
    {
        if (mFrameCount == mFrames.size()) [[unlikely]]
            growFrames();
        return mFrames[mFrameCount++];
    }
    // Whether a frame can be pushed without growing the frames or passing the call-depth limit.
    bool frameFits() const noexcept { return mFrameCount < mFrameLimit; }
    // Grants the error handler its extra depth, or takes it back.
    void setHeadroom(std::uint32_t headroom) noexcept;

    std::vector<Sq::CallInfo> mFrames; // entries below mFrameCount are frames; its size is the capacity
    std::uint32_t mFrameCount = 0;
    std::uint32_t mFrameLimit = 0; // the lesser of the frames' capacity and the call-depth limit
    std::vector<Sq::Trap> mTraps;
    std::vector<Sq::ObjectPtr> mVargs;
    Sq::ObjectPtr mRootTable;
    Sq::ObjectPtr mErrorHandler;
    Sq::ObjectPtr mLastError;
    Sq::ObjectPtr mDebugHook;
    std::uint32_t mNativeNesting = 0;
    bool mErrorReported = false; // the error handler has seen mLastError
    // Extra call depth and nesting granted while the error handler runs, so that it can report a stack
    // overflow.
    std::uint32_t mHeadroom = 0;
    bool mInDebugHook = false;

    bool mIsThread = false; // made by newthread (the VM of sq_open cannot suspend)
    ThreadState mState = ThreadState::Idle;
    // Set by suspend: the native call that fails with it suspends the thread instead.
    bool mSuspending = false;
    Sq::ObjectPtr mSuspendValue;
    // Where the suspended interpreter loop goes on: the register that receives wakeup's value, and the
    // loop's root frame and the stack base and top it restores at its end.
    std::uint8_t mSuspendTarget = Sq::cNoReg;
    std::uint32_t mSuspendRoot = 0;
    std::uint32_t mSuspendBase = 0;
    std::uint32_t mSuspendTop = 0;

private:
    ~SQVM() override;
    void growFrames();
    bool grow(std::uint32_t n);
    void pushGrowing(const SQObject& o);
    // Pushes the frame of a script function (or, for a generator function, stores the new generator in
    // the caller's target register and pushes none).
    bool enterFrame(const SQObject& closure, std::uint32_t nargs, std::uint32_t base, std::uint8_t target,
                    bool root, bool ownsClosure);
    // The interpreter loop: runs the frames above rootIndex until the root frame returns, then restores
    // the stack base and top.
    bool run(std::uint32_t rootIndex, std::uint32_t savedBase, std::uint32_t savedTop, Sq::ObjectPtr& result,
             bool raiseError);
    // The loop itself; with outOfMemory it begins at its error handling (run's "not enough memory").
    bool runFrames(std::uint32_t rootIndex, std::uint32_t savedBase, std::uint32_t savedTop,
                   Sq::ObjectPtr& result, bool raiseError, bool outOfMemory);
    // Completes a call that leaves out trailing parameters with their default values; raises when too
    // few arguments are left. nargs becomes the parameter count.
    bool fillDefaultParams(const SQObject& closure, std::uint32_t& nargs, std::uint32_t base);
    // Raises the error of a native call that its limits, argument count or argument types refuse; true
    // when none does.
    [[gnu::cold, gnu::noinline]] bool refuseNativeCall(const Sq::NativeClosure* closure, std::uint32_t nargs,
                                                       std::uint32_t base);
    bool makeGenerator(const SQObject& closure, std::uint32_t nargs, std::uint32_t base,
                       Sq::ObjectPtr& result);
    // Puts the suspended generator's frame back on the stack above the running frame, whose register
    // target receives what it yields or returns. The interpreter loop runs it as it runs a called frame,
    // so generators nest as deep as calls do, without nesting the loop.
    bool enterGenerator(Sq::Generator* g, std::uint8_t target);
    // Moves the frame of a yielding generator into the generator.
    void suspend(Sq::Generator* g, const Sq::CallInfo& ci);
    // What a call or wakeup of the thread leaves: a suspended thread keeps its frames, a finished one
    // drops all but its function.
    bool threadStopped(SQVM* caller, bool ok);
    // Pops the running frame. A generator whose frame it is and that did not yield dies: it returned, or
    // an error left its frame.
    void leaveFrame() noexcept;
    bool makeClosure(Sq::Function* function, Sq::ObjectPtr& dest);
    // One step of a foreach over anything but a generator: the container in register containerReg, the
    // key, value and iterator state from keyReg on.
    bool foreachStep(std::uint8_t containerReg, std::uint8_t keyReg, bool& done);
    Lookup getWithDelegates(const SQObject& self, const SQObject& key, Sq::ObjectPtr& dest);
    Lookup getFromMetaMethod(const SQObject& self, const SQObject& key, Sq::ObjectPtr& dest);
    Lookup getFromDefaultDelegate(const SQObject& self, const SQObject& key, Sq::ObjectPtr& dest);
    // The text of one operand of a concatenation; digits holds an integer's text.
    bool concatPart(const SQObject& o, char (&digits)[16], Sq::ObjectPtr& hold, std::string_view& text);
};

namespace Sq
{

// Counts an interpreter loop or native call of a thread, in the thread and in all threads together, for
// as long as it lives.
class NestingLevel
{
public:
    explicit NestingLevel(SQVM& v) : mThread(v.mNativeNesting), mAll(v.mShared->mNativeNesting)
    {
        ++mThread;
        ++mAll;
    }
    ~NestingLevel()
    {
        --mThread;
        --mAll;
    }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;

private:
    std::uint32_t& mThread;
    std::uint32_t& mAll;
};

} // namespace Sq
