/*
 * Turns expression descriptions into instructions and hands out registers for the function that
 * mFs points at. A slot or free variable passes through dischargeVars, which emits its read with
 * the target left open, and toReg then fixes the target or emits a load or move. Registers behave
 * as a stack bounded by mTop, with locals at the bottom, so operands are released before the
 * result's register is taken. openFunction and closeFunction nest through mParent, and closing
 * also writes the debug records for lines and locals.
 */
#include "squirrel/CodeEmitter.hpp"

#include <algorithm>
#include <bit>
#include <utility>

namespace Sq::CodeGen
{

void CodeEmitter::error(const std::string& message)
{
    throw CompileFailure{message, mPosition.endLine(), mPosition.endColumn()};
}

u32 CodeEmitter::emit(Op op, u32 a, u32 b, u32 c, s32 d)
{
    FuncState& fs = *mFs;
    fs.mProto->mInstructions.push_back(
        Instruction{op, static_cast<u8>(a), static_cast<u8>(b), static_cast<u8>(c), d});
    // Kept parallel to the instructions, one line per index; closeFunction relies on that to build
    // the line records.
    fs.mLines.push_back(mPrevLine);
    return fs.pc() - 1;
}

void CodeEmitter::patchJump(u32 pc, u32 target)
{
    // The offset counts from the instruction after the jump: a jump at 5 to target 9 stores 3, and
    // one at 9 back to 5 stores -5.
    mFs->at(pc).d = static_cast<s32>(target) - static_cast<s32>(pc + 1);
}

void CodeEmitter::emitJumpBack(Op op, u32 a, u32 target)
{
    const u32 pc = emit(op, a);
    patchJump(pc, target);
}

u32 CodeEmitter::reserve()
{
    FuncState& fs = *mFs;
    // When mTop equals the local count no temporaries are live, so locals alone have used up the
    // registers; otherwise an expression's temporaries took the last ones.
    if (fs.mTop >= cMaxRegisters)
        error(fs.mTop == fs.mLocals.size() ? "internal compiler error: too many locals"
                                           : "expression too complex");
    const u32 reg = fs.mTop++;
    fs.mProto->mStackSize = std::max(fs.mProto->mStackSize, fs.mTop);
    return reg;
}

void CodeEmitter::freeReg(s32 reg)
{
    FuncState& fs = *mFs;
    if (reg < static_cast<s32>(fs.mLocals.size()))
        return;
    // Only the topmost temporary can be released. Any other order would leave a live register
    // above mTop, where the next reserve() would hand it out again.
    if (reg != static_cast<s32>(fs.mTop) - 1)
        internalError();
    --fs.mTop;
}

void CodeEmitter::freeRegs(s32 first, s32 second)
{
    // The higher register goes first to keep stack order: for an object in 4 and its key in 5, 5
    // is freed, then 4.
    freeReg(std::max(first, second));
    freeReg(std::min(first, second));
}

void CodeEmitter::freeExp(const Exp& e)
{
    if (e.mKind == ExpKind::Temp)
        freeReg(e.mReg);
}

u32 CodeEmitter::literal(const std::string& text)
{
    FuncState& fs = *mFs;
    // The index offered is the one a new literal would get. A text seen before keeps its first
    // index and adds nothing to the list.
    const auto [it, added] =
        fs.mLiteralIndex.try_emplace(text, static_cast<u32>(fs.mProto->mLiterals.size()));
    if (added)
        fs.mProto->mLiterals.push_back(text);
    return it->second;
}

void CodeEmitter::dischargeVars(Exp& e)
{
    switch (e.mKind)
    {
        case ExpKind::Free:
            e = makeExp(ExpKind::Reloc, static_cast<s32>(emit(Op::LOADFREEVAR, 0, 0, 0, e.mReg)));
            break;
        case ExpKind::Member:
            // Released before the read is emitted, so its result may land in one of its own
            // operand registers.
            freeRegs(e.mReg, e.mKey);
            e = makeExp(ExpKind::Reloc, static_cast<s32>(emit(Op::GET, 0, e.mReg, e.mKey)));
            break;
        case ExpKind::MemberK:
            freeReg(e.mReg);
            e = makeExp(ExpKind::Reloc, static_cast<s32>(emit(Op::GETK, 0, e.mReg, 0, e.mKey)));
            break;
        default:
            break;
    }
}

void CodeEmitter::toReg(Exp& e, u32 reg)
{
    switch (e.mKind)
    {
        case ExpKind::Null:
            emit(Op::LOADNULLS, reg, 1);
            break;
        case ExpKind::True:
        case ExpKind::False:
            emit(Op::LOADBOOL, reg, e.mKind == ExpKind::True ? 1 : 0);
            break;
        case ExpKind::Int:
            emit(Op::LOADINT, reg, 0, 0, e.mInt);
            break;
        case ExpKind::Float:
            emit(Op::LOADFLOAT, reg, 0, 0, std::bit_cast<s32>(e.mFloat));
            break;
        case ExpKind::String:
            emit(Op::LOAD, reg, 0, 0, e.mReg);
            break;
        case ExpKind::Reloc:
            // The value's instruction already exists, so choosing its target only fills in operand
            // a; no move is needed.
            mFs->at(static_cast<u32>(e.mReg)).a = static_cast<u8>(reg);
            break;
        case ExpKind::Local:
        case ExpKind::Reg:
        case ExpKind::Temp:
            if (e.mReg != static_cast<s32>(reg))
                emit(Op::MOVE, reg, static_cast<u32>(e.mReg));
            break;
        // Slots and free variables end up here if dischargeVars has not run first.
        default:
            internalError();
    }
    e = makeExp(ExpKind::Temp, static_cast<s32>(reg));
}

void CodeEmitter::storeTo(Exp& e, u32 reg)
{
    dischargeVars(e);
    freeExp(e);
    toReg(e, reg);
}

u32 CodeEmitter::toNextReg(Exp& e)
{
    dischargeVars(e);
    // Freeing before reserve() lets the result reuse the operand's register: a value in top
    // temporary 4 is freed, 4 is reserved again, and toReg emits no move.
    freeExp(e);
    const u32 reg = reserve();
    toReg(e, reg);
    return reg;
}

u32 CodeEmitter::toAnyReg(Exp& e)
{
    dischargeVars(e);
    if (e.mKind == ExpKind::Temp || e.mKind == ExpKind::Local || e.mKind == ExpKind::Reg)
        return static_cast<u32>(e.mReg);
    return toNextReg(e);
}

void CodeEmitter::discard(Exp& e)
{
    FuncState& fs = *mFs;
    const u32 pc = fs.pc();
    // A postfix increment of a local whose old value is not used needs no copy of the old value.
    if (e.mKind == ExpKind::Temp && pc >= 2 && fs.at(pc - 2).op == Op::MOVE && fs.at(pc - 1).op == Op::INC &&
        fs.at(pc - 2).a == e.mReg && fs.at(pc - 2).b == fs.at(pc - 1).a)
    {
        // With local 1 copied to temporary 3, the pair is MOVE 3 1, INC 1; the MOVE goes and the
        // INC stays. Its line entry goes too, keeping both arrays aligned, and the temporary is
        // still freed below.
        fs.mProto->mInstructions.erase(fs.mProto->mInstructions.begin() + (pc - 2));
        fs.mLines.erase(fs.mLines.begin() + (pc - 2));
    }
    if (e.mKind == ExpKind::Reloc)
    {
        Instruction& ins = mFs->at(static_cast<u32>(e.mReg));
        if (ins.op == Op::CALL || ins.op == Op::SET || ins.op == Op::NEWSLOT)
        {
            // These instructions must still run for their effect, so only their result is dropped
            // and no register is reserved.
            ins.a = cNoReg;
            return;
        }
    }
    // A slot read is emitted even though its value is unused, while constants and plain variables
    // produce no code.
    if (e.mKind == ExpKind::Reloc || e.mKind == ExpKind::Member || e.mKind == ExpKind::MemberK)
        toNextReg(e);
    freeExp(e);
}

void CodeEmitter::keyToReg(Exp& e)
{
    if (e.mKind == ExpKind::MemberK)
    {
        // The key lands above the object's register, the order freeRegs later undoes.
        const u32 key = reserve();
        emit(Op::LOAD, key, 0, 0, e.mKey);
        e = makeExp(ExpKind::Member, e.mReg, static_cast<s32>(key));
    }
}

void CodeEmitter::constant(Exp& e, const ConstValue& value)
{
    switch (value.mKind)
    {
        case ConstValue::Kind::Null:
            e = makeExp(ExpKind::Null);
            break;
        case ConstValue::Kind::Bool:
            e = makeExp(value.mInteger ? ExpKind::True : ExpKind::False);
            break;
        case ConstValue::Kind::Integer:
            e = makeExp(ExpKind::Int);
            e.mInt = value.mInteger;
            break;
        case ConstValue::Kind::Float:
            e = makeExp(ExpKind::Float);
            e.mFloat = value.mFloat;
            break;
        case ConstValue::Kind::String:
            e = makeExp(ExpKind::String, static_cast<s32>(literal(value.mString)));
            break;
    }
}

void CodeEmitter::openFunction(FuncState& fs, const std::string& name)
{
    fs.mParent = mFs;
    fs.mProto->mName = name;
    fs.mProto->mSourceName = mSourceName;
    fs.mProto->mParameters.push_back("this");
    mFs = &fs;
    // Must follow the switch of mFs, and precede declareLocal, which rejects a register not yet
    // reserved.
    reserve();
    declareLocal("this", 0);
}

std::shared_ptr<FuncProto> CodeEmitter::closeFunction(FuncState& fs)
{
    emit(Op::RETURN, 0, 0);
    // Runs while mFs is still this function and after the final RETURN, so the outermost locals'
    // records reach the end of the code.
    closeScope(0);
    FuncProto& proto = *fs.mProto;
    // A generator's frame lives on in the generator, so its calls are never tail calls.
    if (proto.mGenerator)
    {
        for (Instruction& ins : proto.mInstructions)
        {
            if (ins.op == Op::TAILCALL)
                ins.op = Op::CALL;
        }
    }
    if (fs.mBodyLine != 0)
        proto.mLineInfos.push_back(LineInfo{fs.mBodyLine, 0});
    for (u32 pc = 0; pc < fs.mLines.size(); ++pc)
    {
        if (proto.mLineInfos.empty() || proto.mLineInfos.back().mLine != fs.mLines[pc])
            proto.mLineInfos.push_back(LineInfo{fs.mLines[pc], pc});
    }
    mFs = fs.mParent;
    return fs.mProto;
}

void CodeEmitter::declareLocal(const std::string& name, u32 reg, bool hidden)
{
    FuncState& fs = *mFs;
    // Local i must live in register i, so locals are declared in register order, with no temporary
    // left beneath them.
    if (reg != fs.mLocals.size() || reg >= fs.mTop)
        internalError();
    fs.mLocals.push_back(ActiveLocal{name, fs.pc(), hidden});
}

void CodeEmitter::closeScope(u32 localCount)
{
    FuncState& fs = *mFs;
    while (fs.mLocals.size() > localCount)
    {
        ActiveLocal& local = fs.mLocals.back();
        if (!local.mHidden)
            fs.mProto->mLocalVarInfos.push_back(LocalVarInfo{
                std::move(local.mName), static_cast<u32>(fs.mLocals.size() - 1), local.mStartPc, fs.pc()});
        fs.mLocals.pop_back();
    }
    // Also drops any temporaries still reserved above the remaining locals.
    fs.mTop = localCount;
}

} // namespace Sq::CodeGen
