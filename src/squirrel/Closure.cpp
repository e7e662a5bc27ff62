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

ObjectPtr weakly(const SQObject& env)
{
    return isRefCounted(env._type) ? ObjectPtr(OT_WEAKREF, WeakRef::of(env)) : ObjectPtr(env);
}

bool isCompare(Op op)
{
    return op == Op::LT || op == Op::LE || op == Op::GT || op == Op::GE;
}

bool readsRegister(const Instruction& ins, std::uint8_t reg)
{
    return ins.b == reg || ins.c == reg;
}

// The code a function runs: its prototype's, with the run-time fusions (see Op) put in place.
std::vector<Instruction> runCode(const std::vector<Instruction>& code)
{
    std::vector<Instruction> run = code;
    const std::size_t n = code.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        const Instruction& ins = code[i];
        const Instruction* next = i + 1 < n ? &code[i + 1] : nullptr;
        const Instruction* after = i + 2 < n ? &code[i + 2] : nullptr;
        if (ins.op == Op::LOADINT && next != nullptr && isCompare(next->op) && readsRegister(*next, ins.a) &&
            after != nullptr && after->op == Op::JZ && after->a == next->a)
        {
            run[i].op = Op::LOADINT_CMPJZ;
            run[i].b = static_cast<std::uint8_t>(next->op);
        }
        else if ((ins.op == Op::LOADINT || ins.op == Op::LOADFLOAT) && next != nullptr &&
                 (next->op == Op::ADD || next->op == Op::SUB || next->op == Op::MUL || next->op == Op::DIV ||
                  (next->op == Op::MOD && ins.op == Op::LOADINT)) &&
                 readsRegister(*next, ins.a))
        {
            run[i].op = ins.op == Op::LOADINT ? Op::LOADINT_ARITH : Op::LOADFLOAT_ARITH;
            run[i].b = static_cast<std::uint8_t>(next->op);
        }
        else if (isCompare(ins.op) && next != nullptr && next->op == Op::JZ && next->a == ins.a)
        {
            run[i].op = Op::CMPJZ;
            run[i].d = static_cast<std::int32_t>(ins.op);
        }
    }
    return run;
}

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
    f->mCode = f->mRunCode.data();
    f->mParameterCount = static_cast<std::uint32_t>(p.mParameters.size());
    f->mStackSize = p.mStackSize;
    f->mVarParams = p.mVarParams;
    f->mDefaultParams = p.mDefaultParams;
    f->mGenerator = p.mGenerator;
    f->mProto = std::move(proto);
    return f;
}

Closure* Closure::create(SharedState* shared, Function* function)
{
    Closure* c = new Closure(shared);
    c->mFunction = ObjectPtr(OT_FUNCPROTO, function);
    c->mOuters.resize(function->mProto->mOuterValues.size());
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
