#pragma once

// Functions as the VM runs them: the run-time form of a compiled prototype (its literals interned), the
// script closure made from it with its free variables, and the native closure around a C function.

#include "squirrel/Object.hpp"
#include "squirrel/Opcodes.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace Sq
{

class FuncProto;
class StringTable;

// A compiled function ready to run: shared by every closure made from it. Holds only strings and other
// functions, so it takes no part in cycles.
class Function final : public RefCounted
{
public:
    static Function* create(StringTable& strings, std::shared_ptr<const FuncProto> proto);

    std::shared_ptr<const FuncProto> mProto;
    std::vector<ObjectPtr> mLiterals;  // interned strings
    std::vector<ObjectPtr> mFunctions; // nested functions
    ObjectPtr mName;                   // string, or null for an anonymous function
    ObjectPtr mSourceName;
    // The code that runs: the prototype's instructions, position for position, with run-time fusions.
    std::vector<Instruction> mRunCode;
    const Instruction* mCode = nullptr;
    std::uint32_t mParameterCount = 0; // "this" included
    std::uint32_t mStackSize = 0;
    std::uint32_t mDefaultParams = 0; // trailing parameters with default values (the last free variables)
    bool mVarParams = false;
    bool mGenerator = false; // a call makes a generator
    // The argument count of a call that only pushes a frame ("this" included): the parameter count, or
    // none for a generator function.
    std::uint32_t mPlainCallArgs = cNoPlainCall;
    static constexpr std::uint32_t cNoPlainCall = 0xFFFFFFFFu;

private:
    Function() = default;
    void free() noexcept override { delete this; }
};

class Closure final : public Collectable
{
public:
    static Closure* create(SharedState* shared, Function* function);

    Function* function() const noexcept { return mFunction._unVal.pFunctionProto; }
    void finalize() noexcept override;
    void traverse(RefVisitor& visitor) const noexcept override;

    // A copy that runs with env as "this" (bindenv). It holds env weakly: once env is gone, "this" is null.
    Closure* bind(const SQObject& env) const;

    ObjectPtr mFunction;
    std::vector<ObjectPtr> mOuters;
    ObjectPtr mEnv; // a weak reference to what replaces "this" in every call, when not null
    // The function's plain call argument count for a closure without an environment, else none.
    std::uint32_t mPlainCallArgs = Function::cNoPlainCall;

private:
    using Collectable::Collectable;
};

class NativeClosure final : public Collectable
{
public:
    static NativeClosure* create(SharedState* shared, SQFUNCTION function, std::uint32_t outerCount);
    // As Closure::bind.
    NativeClosure* bind(const SQObject& env) const;
    void finalize() noexcept override;
    void traverse(RefVisitor& visitor) const noexcept override;

    SQFUNCTION mFunction = nullptr;
    std::vector<ObjectPtr> mOuters;
    ObjectPtr mName;
    // Argument count the call must have ("this" included); negative: at least -mParamsCheck; 0: any.
    SQInteger mParamsCheck = 0;
    // Per argument, the type bits (_RT_*) it may have; empty when types are not checked.
    std::vector<std::uint32_t> mTypeCheck;
    ObjectPtr mEnv; // as Closure::mEnv
    // The function only reads its arguments and pushes its result: it calls nothing back and looks at no
    // frame, so it runs without a frame or a nesting level of its own.
    bool mLeaf = false;

private:
    using Collectable::Collectable;
};

} // namespace Sq
