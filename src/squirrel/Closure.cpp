/*
 * Turns compiled prototypes into runnable functions and wraps script and native functions as
 * closures. Function::create converts the literals and nested prototypes to run-time objects and
 * has runCode produce a copy of the instructions in which common pairs and triples are fused.
 * Closure::create then sizes the outer values from the prototype and leaves them null, while bind
 * makes a second closure with the same function and outer values but another environment. Both
 * closure kinds share traverseClosure for the collector.
 */
#include "squirrel/Closure.hpp"

#include "squirrel/FuncProto.hpp"
#include "squirrel/String.hpp"

namespace Sq
{

namespace
{

ObjectPtr stringObject(StringTable& strings, std::string_view text)
{
    return ObjectPtr(OT_STRING, strings.intern(text));
}

// A counted environment is held through a weak reference, so a bound closure does not keep it
// alive; other values, such as integers, are stored directly.
ObjectPtr weakly(const SQObject& env)
{
    return isRefCounted(env._type) ? ObjectPtr(OT_WEAKREF, WeakRef::of(env)) : ObjectPtr(env);
}

bool isCompare(Op op)
{
    return op == Op::LT || op == Op::LE || op == Op::GT || op == Op::GE;
}

bool isArith(Op op)
{
    return op == Op::ADD || op == Op::SUB || op == Op::MUL || op == Op::DIV || op == Op::MOD;
}

// The fusion of a compare and its JZ, or of a literal compared in it.
Op compareJump(Op compare, bool literal)
{
    // Relies on LT, LE, GT and GE having the same order in all three opcode groups: an opcode two
    // after LT maps to the one two after LTJZ or LTKJZ.
    const int i = static_cast<int>(compare) - static_cast<int>(Op::LT);
    return static_cast<Op>(static_cast<int>(literal ? Op::LTKJZ : Op::LTJZ) + i);
}

// The compare that holds for (y, x) when compare holds for (x, y).
Op swapped(Op compare)
{
    // For example, 5 < x is the same test as x > 5. The default case stands for GE, so pass only
    // the four ordering compares.
    switch (compare)
    {
        case Op::LT:
            return Op::GT;
        case Op::LE:
            return Op::GE;
        case Op::GT:
            return Op::LT;
        default:
            return Op::LE;
    }
}

// The code a function runs: its prototype's, with the run-time fusions (see Op) put in place.
std::vector<Instruction> runCode(const std::vector<Instruction>& code)
{
    // Decisions read the untouched code and changes go to the copy, so one fusion does not hide
    // the next. Nothing is removed, which keeps instruction positions and jump distances valid.
    std::vector<Instruction> run = code;
    const std::size_t n = code.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        const Instruction& ins = code[i];
        const Instruction* next = i + 1 < n ? &code[i + 1] : nullptr;
        const Instruction* after = i + 2 < n ? &code[i + 2] : nullptr;
        if (isCompare(ins.op) && next != nullptr && next->op == Op::JZ && next->a == ins.a)
        {
            run[i].op = compareJump(ins.op, false);
            continue;
        }
        if (next == nullptr)
            continue;
        // The literal's register read by exactly one operand of the next instruction.
        const bool right = next->c == ins.a && next->b != ins.a;
        const bool left = next->b == ins.a && next->c != ins.a;
        if (ins.op == Op::LOADINT && isCompare(next->op) && (right || left) && after != nullptr &&
            after->op == Op::JZ && after->a == next->a)
        {
            // With the literal 10 loaded into register 5, a compare LT of b = 2 and c = 5 keeps LT
            // with b = 2. For b = 5 and c = 2 the test 10 < r2 becomes r2 > 10, so the GT form is
            // used, again with b = 2. The result register moves to c because a still names the
            // literal's register.
            run[i].op = compareJump(right ? next->op : swapped(next->op), true);
            run[i].b = right ? next->b : next->c;
            run[i].c = next->a;
        }
        else if ((ins.op == Op::LOADINT || ins.op == Op::LOADFLOAT) && isArith(next->op) && right &&
                 (ins.op == Op::LOADFLOAT || (next->op != Op::DIV && next->op != Op::MOD) ||
                  (ins.d != 0 && ins.d != -1)))
        {
            // Only a right-hand literal gets here, since 10 - x is not x - 10. Integer DIV and MOD
            // by 0 or -1 stay unfused: in C++ division by zero is undefined, as is the smallest
            // integer divided by -1. The offset k needs ADD to MOD in the same order in all three
            // groups.
            const int k = static_cast<int>(next->op) - static_cast<int>(Op::ADD);
            run[i].op = static_cast<Op>(static_cast<int>(ins.op == Op::LOADINT ? Op::ADDK : Op::ADDKF) + k);
            run[i].b = next->b;
            run[i].c = next->a;
        }
    }
    return run;
}

// A closure's Function is not visited: it holds strings, numbers, nulls and nested prototypes, so
// no reference leads from it back to a closure.
void traverseClosure(RefVisitor& visitor, const std::vector<ObjectPtr>& outers, const ObjectPtr& env)
{
    for (const ObjectPtr& o : outers)
        visitor.visit(o);
    visitor.visit(env);
}

} // namespace

Function* Function::create(StringTable& strings, std::shared_ptr<const FuncProto> proto)
{
    Function* f = new Function();
    const FuncProto& p = *proto;
    f->mLiterals.reserve(p.mLiterals.size());
    for (const Literal& literal : p.mLiterals)
    {
        switch (literal.mType)
        {
            case OT_STRING:
                f->mLiterals.push_back(stringObject(strings, literal.mText));
                break;
            case OT_INTEGER:
                f->mLiterals.emplace_back(literal.mInteger);
                break;
            case OT_FLOAT:
                f->mLiterals.emplace_back(literal.mFloat);
                break;
            default:
                // Other literal types become null but still take a place, so literal indices in
                // the code stay aligned.
                f->mLiterals.emplace_back();
                break;
        }
    }
    f->mFunctions.reserve(p.mFunctions.size());
    for (const std::shared_ptr<FuncProto>& child : p.mFunctions)
        f->mFunctions.emplace_back(OT_FUNCPROTO, create(strings, child));
    if (!p.mName.empty())
        f->mName = stringObject(strings, p.mName);
    f->mSourceName = stringObject(strings, p.mSourceName);
    f->mRunCode = runCode(p.mInstructions);
    // mCode points into mRunCode's buffer, so that vector must not be resized or replaced
    // afterwards without setting mCode again.
    f->mCode = f->mRunCode.data();
    f->mParameterCount = static_cast<std::uint32_t>(p.mParameters.size());
    f->mStackSize = p.mStackSize;
    f->mVarParams = p.mVarParams;
    f->mDefaultParams = p.mDefaultParams;
    f->mGenerator = p.mGenerator;
    f->mPlainCallArgs = f->mGenerator ? cNoPlainCall : f->mParameterCount;
    f->mProto = std::move(proto);
    return f;
}

Closure* Closure::create(SharedState* shared, Function* function)
{
    Closure* c = new Closure(shared);
    c->mFunction = ObjectPtr(OT_FUNCPROTO, function);
    c->mOuters.resize(function->mProto->mOuterValues.size());
    c->mPlainCallArgs = function->mPlainCallArgs;
    return c;
}

Closure* Closure::bind(const SQObject& env) const
{
    Closure* c = new Closure(mShared);
    c->mFunction = mFunction;
    c->mOuters = mOuters;
    c->mEnv = weakly(env);
    return c;
}

void Closure::traverse(RefVisitor& visitor) const noexcept
{
    traverseClosure(visitor, mOuters, mEnv);
}

void Closure::finalize() noexcept
{
    // An outer value may lead back to this closure, so the values are moved out first and released
    // when the local dies, with mOuters already empty.
    std::vector<ObjectPtr> outers;
    outers.swap(mOuters);
    mEnv.setNull();
}

NativeClosure* NativeClosure::create(SharedState* shared, SQFUNCTION function, std::uint32_t outerCount)
{
    NativeClosure* c = new NativeClosure(shared);
    c->mFunction = function;
    c->mOuters.resize(outerCount);
    return c;
}

NativeClosure* NativeClosure::bind(const SQObject& env) const
{
    NativeClosure* c = new NativeClosure(mShared);
    c->mFunction = mFunction;
    c->mOuters = mOuters;
    c->mName = mName;
    c->mParamsCheck = mParamsCheck;
    c->mLeaf = mLeaf;
    c->mTypeCheck = mTypeCheck;
    c->mEnv = weakly(env);
    return c;
}

void NativeClosure::traverse(RefVisitor& visitor) const noexcept
{
    traverseClosure(visitor, mOuters, mEnv);
}

void NativeClosure::finalize() noexcept
{
    std::vector<ObjectPtr> outers;
    outers.swap(mOuters);
    mEnv.setNull();
    mName.setNull();
}

} // namespace Sq
