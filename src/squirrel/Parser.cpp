#include "squirrel/Parser.hpp"

#include <algorithm>
#include <utility>

namespace Sq::CodeGen
{

namespace
{

// Binary operators from the loosest to the tightest binding; unary operators bind tighter still. "in" and
// "instanceof" share the level of "&&", and equality shares the level of ordering: "a && b in c" is
// "a && (b in c)", "1 == 1 < 2" is "(1 == 1) < 2".
constexpr int cUnaryPriority = 10;

int binaryPriority(SQInteger token)
{
    switch (token)
    {
        case TK_OR:
            return 1;
        case TK_AND:
        case TK_IN:
        case TK_INSTANCEOF:
            return 2;
        case '|':
            return 3;
        case '^':
            return 4;
        case '&':
            return 5;
        case TK_EQ:
        case TK_NE:
        case '<':
        case TK_LE:
        case '>':
        case TK_GE:
            return 6;
        case TK_SHIFTL:
        case TK_SHIFTR:
        case TK_USHIFTR:
            return 7;
        case '+':
        case '-':
            return 8;
        case '*':
        case '/':
        case '%':
            return 9;
        default:
            return 0;
    }
}

bool isAssignment(SQInteger token)
{
    switch (token)
    {
        case '=':
        case TK_NEWSLOT:
        case TK_PLUSEQ:
        case TK_MINUSEQ:
        case TK_MULEQ:
        case TK_DIVEQ:
        case TK_MODEQ:
            return true;
        default:
            return false;
    }
}

Op binaryOp(SQInteger token)
{
    switch (token)
    {
        case TK_IN:
            return Op::IN;
        case '|':
            return Op::BITOR;
        case '^':
            return Op::BITXOR;
        case '&':
            return Op::BITAND;
        case TK_EQ:
            return Op::EQ;
        case TK_NE:
            return Op::NE;
        case '<':
            return Op::LT;
        case TK_LE:
            return Op::LE;
        case '>':
            return Op::GT;
        case TK_GE:
            return Op::GE;
        case TK_INSTANCEOF:
            return Op::INSTANCEOF;
        case TK_SHIFTL:
            return Op::SHL;
        case TK_SHIFTR:
            return Op::SHR;
        case TK_USHIFTR:
            return Op::USHR;
        case '+':
        case TK_PLUSEQ:
            return Op::ADD;
        case '-':
        case TK_MINUSEQ:
            return Op::SUB;
        case '*':
        case TK_MULEQ:
            return Op::MUL;
        case '/':
        case TK_DIVEQ:
            return Op::DIV;
        default:
            return Op::MOD; // '%', TK_MODEQ
    }
}

} // namespace

std::shared_ptr<FuncProto> Parser::run()
{
    FuncState main;
    openFunction(main, "main");
    lex();
    while (mToken != TK_EOF)
    {
        statement();
        if (!prevTokenIs('}'))
            optionalSemicolon();
    }
    return closeFunction(main);
}

void Parser::lex()
{
    mPrevToken = mToken;
    mPrevLine = mLexer.line();
    mToken = mLexer.next();
    if (mToken == TK_ERROR)
        throw CompileFailure{mLexer.errorMessage(), mLexer.line(), mLexer.column()};
}

void Parser::expect(SQInteger token)
{
    if (mToken != token)
        error("expected '" + tokenName(token) + "'");
    lex();
}

std::string Parser::expectIdentifier()
{
    if (mToken != TK_IDENTIFIER)
        error("expected '" + tokenName(TK_IDENTIFIER) + "'");
    std::string name = mLexer.text();
    lex();
    return name;
}

std::string Parser::expectMemberName()
{
    if (mToken != TK_CONSTRUCTOR)
        return expectIdentifier();
    lex();
    return "constructor";
}

bool Parser::prevTokenIs(SQInteger token) const
{
    return mPrevToken == token && !mLexer.newlineBefore();
}

bool Parser::atStatementEnd() const
{
    return mToken == ';' || mToken == '}' || mToken == TK_EOF || mLexer.newlineBefore();
}

void Parser::optionalSemicolon()
{
    if (mToken == ';')
    {
        lex();
        return;
    }
    if (!atStatementEnd())
        error("end of statement expected (; or lf)");
}

void Parser::functionBody(Exp& e, const std::string& name)
{
    FuncState& parent = *mFs;
    FuncState fs;
    expect('(');
    openFunction(fs, name);
    FuncProto& proto = *fs.mProto;
    // Default values are evaluated in the enclosing function, into its temporaries, when the closure is
    // made; the closure keeps them as its last free variables.
    std::vector<u32> defaults;
    while (mToken != ')')
    {
        if (mToken == TK_VARPARAMS)
        {
            if (!defaults.empty())
                error("function with default parameters cannot have variable number of parameters");
            lex();
            proto.mVarParams = true;
            if (mToken != ')')
                error("expected ')'");
            break;
        }
        if (fs.mTop >= cMaxRegisters)
            error("too many parameters");
        std::string param = expectIdentifier();
        const u32 reg = reserve();
        declareLocal(param, reg);
        proto.mParameters.push_back(std::move(param));
        if (mToken == '=')
        {
            lex();
            mFs = &parent;
            Exp value;
            expression(value);
            defaults.push_back(toNextReg(value));
            mFs = &fs;
        }
        else if (!defaults.empty())
            error("expected '='");
        if (mToken == ',')
            lex();
        else if (mToken != ')')
            error("expected ')' or ','");
    }
    lex();
    if (mToken == ':')
    {
        // Free variables take their values from the enclosing function when the closure is made.
        lex();
        expect('(');
        while (mToken != ')')
        {
            std::string outer = expectIdentifier();
            if (const s32 local = parent.findLocal(outer); local >= 0)
                proto.mOuterValues.push_back(OuterVar{outer, OuterKind::Local, static_cast<u32>(local)});
            else if (const s32 index = parent.findOuter(outer); index >= 0)
                proto.mOuterValues.push_back(OuterVar{outer, OuterKind::Outer, static_cast<u32>(index)});
            else
                proto.mOuterValues.push_back(OuterVar{outer, OuterKind::Symbol, 0});
            if (mToken == ',')
                lex();
            else if (mToken != ')')
                error("expected ')' or ','");
        }
        lex();
    }
    // Unnamed, so that no name in the body finds them.
    for (const u32 reg : defaults)
        proto.mOuterValues.push_back(OuterVar{"", OuterKind::Local, reg});
    proto.mDefaultParams = static_cast<u32>(defaults.size());
    // The call event of the debug hook reports where the body starts, or with line hooks the first line
    // that runs (a body opening on the line of its declaration gets no line event of its own).
    if (mLineHooks)
        fs.mLastHookLine = mLexer.line();
    else
        fs.mBodyLine = mLexer.line();
    statement();
    std::shared_ptr<FuncProto> child = closeFunction(fs);
    parent.mProto->mFunctions.push_back(std::move(child));
    e = makeExp(
        ExpKind::Reloc,
        static_cast<s32>(emit(Op::CLOSURE, 0, 0, 0, static_cast<s32>(parent.mProto->mFunctions.size() - 1))));
    for (size_t i = defaults.size(); i-- > 0;)
        freeReg(static_cast<s32>(defaults[i]));
}

void Parser::statement()
{
    NestingGuard guard(*this);
    FuncState& fs = *mFs;
    lineHook();
    switch (mToken)
    {
        case ';':
            lex();
            break;
        case '{':
        {
            // "case" and "default" end a block's statements as they end a case's.
            const u32 scope = localCount();
            lex();
            while (mToken != '}' && mToken != TK_CASE && mToken != TK_DEFAULT)
                nestedStatement();
            expect('}');
            closeScope(scope);
            break;
        }
        case TK_IF:
            ifStatement();
            break;
        case TK_WHILE:
            whileStatement();
            break;
        case TK_DO:
            doWhileStatement();
            break;
        case TK_FOR:
            forStatement();
            break;
        case TK_FOREACH:
            foreachStatement();
            break;
        case TK_SWITCH:
            switchStatement();
            break;
        case TK_LOCAL:
            lex();
            localDeclaration();
            break;
        case TK_RETURN:
        case TK_YIELD:
            returnStatement();
            break;
        case TK_BREAK:
        case TK_CONTINUE:
            breakStatement();
            break;
        case TK_FUNCTION:
            functionStatement();
            break;
        case TK_CLASS:
            classStatement();
            break;
        case TK_ENUM:
            enumStatement();
            break;
        case TK_CONST:
            constStatement();
            break;
        case TK_TRY:
            tryStatement();
            break;
        case TK_THROW:
        {
            lex();
            Exp e;
            commaExpression(e);
            emit(Op::THROW, toAnyReg(e));
            freeExp(e);
            break;
        }
        default:
        {
            Exp e;
            commaExpression(e);
            discard(e);
            break;
        }
    }
    if (fs.mTop != fs.mLocals.size())
        internalError();
}

// Statements are separated as 2.2's parser separates them. After a statement of a list, unless the
// token before the current one is '}' (or, inside a block, also ';'), a ';' is taken, or else the
// statement must end at a line break, before '}' or at the end ("end of statement expected (; or lf)");
// a line break counts as a token of its own there. A ';' where a statement starts is an empty statement.
// The branch of an if takes the ';' that follows it unless 'else' or '}' follows; the branch of an else
// always takes it, even after a '}'. The bodies of loops, of do ... while, of try and of catch take none:
// "do x++ while (c)" and "try f() catch (e) g()" compile, "do x++; while (c)" does not.
// So at the top level:
//   "for (...) s += i; return s", "while (c) c--; x = 1"   compile (the list takes the ';')
//   "x = 1;; y = 2"                                         refused (';' after an empty statement)
//   "local t = {a = 1}; y = 2", "for (...) {}; y = 2"       refused: after '}' no ';' is taken, so it is
//                                                           an empty statement, and the same applies
//   "if (c) x = 1; y = 2"                                   refused: the if took the ';'
//   "if (c) {} y = 2", "if (c) {} else {} y = 2"            refused on one line, in a block too
// Inside a block all of them but the last compile.
void Parser::nestedStatement()
{
    statement();
    if (!prevTokenIs('}') && !prevTokenIs(';'))
        optionalSemicolon();
}

void Parser::lineHook()
{
    FuncState& fs = *mFs;
    if (mLineHooks && mLexer.line() != fs.mLastHookLine)
    {
        fs.mLastHookLine = mLexer.line();
        emit(Op::LINE, 0, 0, 0, mLexer.line());
    }
}

void Parser::bodyStatement()
{
    const u32 scope = localCount();
    statement();
    closeScope(scope);
}

u32 Parser::condition()
{
    expect('(');
    Exp e;
    commaExpression(e);
    expect(')');
    const u32 reg = toAnyReg(e);
    freeExp(e);
    return emitJump(Op::JZ, reg);
}

void Parser::ifStatement()
{
    // An else-if chain is parsed in a loop, not by recursion; each else of it still takes its ';' (or
    // line break) once the innermost branch is done, as nested ifs do.
    std::vector<u32> toEnd;
    u32 elses = 0;
    for (;;)
    {
        lex();
        const u32 toElse = condition();
        u32 scope = localCount();
        statement();
        if (mToken != '}' && mToken != TK_ELSE)
            optionalSemicolon();
        closeScope(scope);
        if (mToken != TK_ELSE)
        {
            patchHere(toElse);
            break;
        }
        toEnd.push_back(emitJump(Op::JMP));
        patchHere(toElse);
        lex();
        ++elses;
        if (mToken != TK_IF)
        {
            scope = localCount();
            statement();
            closeScope(scope);
            break;
        }
        lineHook();
    }
    for (const u32 pc : toEnd)
        patchHere(pc);
    for (; elses > 0; --elses)
        optionalSemicolon();
}

void Parser::openBreakTarget(bool isSwitch)
{
    mFs->mBreakTargets.push_back(BreakTarget{{}, {}, mFs->mTraps, isSwitch});
}

void Parser::closeBreakTarget(u32 continueTarget)
{
    BreakTarget target = std::move(mFs->mBreakTargets.back());
    mFs->mBreakTargets.pop_back();
    for (const u32 pc : target.mBreaks)
        patchHere(pc);
    for (const u32 pc : target.mContinues)
        patchJump(pc, continueTarget);
}

void Parser::whileStatement()
{
    lex();
    const u32 start = mFs->pc();
    const u32 toEnd = condition();
    openBreakTarget(false);
    bodyStatement();
    emitJumpBack(Op::JMP, 0, start);
    patchHere(toEnd);
    closeBreakTarget(start);
}

void Parser::doWhileStatement()
{
    lex();
    const u32 start = mFs->pc();
    openBreakTarget(false);
    bodyStatement();
    expect(TK_WHILE);
    const u32 continueTarget = mFs->pc();
    expect('(');
    Exp e;
    commaExpression(e);
    expect(')');
    const u32 reg = toAnyReg(e);
    freeExp(e);
    emitJumpBack(Op::JNZ, reg, start);
    closeBreakTarget(continueTarget);
}

void Parser::forStatement()
{
    FuncState& fs = *mFs;
    lex();
    const u32 scope = localCount();
    expect('(');
    if (mToken == TK_LOCAL)
    {
        lex();
        localDeclaration();
    }
    else if (mToken != ';')
    {
        Exp e;
        commaExpression(e);
        discard(e);
    }
    expect(';');
    const u32 conditionStart = fs.pc();
    s32 toEnd = -1;
    if (mToken != ';')
    {
        Exp e;
        commaExpression(e);
        const u32 reg = toAnyReg(e);
        freeExp(e);
        toEnd = static_cast<s32>(emitJump(Op::JZ, reg));
    }
    expect(';');
    // The step is compiled here but runs after the body: its code is moved there. Its jumps are
    // relative and stay within it, so moving keeps them right.
    const u32 stepStart = fs.pc();
    if (mToken != ')')
    {
        Exp e;
        commaExpression(e);
        discard(e);
    }
    expect(')');
    std::vector<Instruction> step(fs.mProto->mInstructions.begin() + stepStart,
                                  fs.mProto->mInstructions.end());
    std::vector<SQInteger> stepLines(fs.mLines.begin() + stepStart, fs.mLines.end());
    fs.mProto->mInstructions.resize(stepStart);
    fs.mLines.resize(stepStart);

    openBreakTarget(false);
    bodyStatement();
    const u32 continueTarget = fs.pc();
    fs.mProto->mInstructions.insert(fs.mProto->mInstructions.end(), step.begin(), step.end());
    fs.mLines.insert(fs.mLines.end(), stepLines.begin(), stepLines.end());
    emitJumpBack(Op::JMP, 0, conditionStart);
    if (toEnd >= 0)
        patchHere(static_cast<u32>(toEnd));
    closeBreakTarget(continueTarget);
    closeScope(scope);
}

void Parser::foreachStatement()
{
    lex();
    expect('(');
    std::string keyName;
    std::string valueName = expectIdentifier();
    if (mToken == ',')
    {
        lex();
        keyName = std::move(valueName);
        valueName = expectIdentifier();
    }
    expect(TK_IN);
    const u32 scope = localCount();
    Exp e;
    expression(e);
    expect(')');
    // Registers: the container, then key, value and the iterator state, which starts as null.
    const u32 container = toNextReg(e);
    declareLocal("@container", container, true);
    const u32 key = reserve();
    reserve();
    reserve();
    emit(Op::LOADNULLS, key, 3);
    // The key without a name and the iterator state are locals that no name can reach but that the
    // debug information lists.
    declareLocal(keyName.empty() ? "@INDEX@" : keyName, key);
    declareLocal(valueName, key + 1);
    declareLocal("@ITERATOR@", key + 2);

    const u32 start = emit(Op::FOREACH, container, key);
    openBreakTarget(false);
    bodyStatement();
    emitJumpBack(Op::JMP, 0, start);
    patchHere(start);
    closeBreakTarget(start);
    closeScope(scope);
}

void Parser::switchStatement()
{
    lex();
    expect('(');
    Exp e;
    commaExpression(e);
    expect(')');
    expect('{');
    const u32 scope = localCount();
    const u32 value = toNextReg(e);
    declareLocal("@switch", value, true);
    openBreakTarget(true);

    // Each case tests, then runs its statements; the statements of a case that ends without break
    // jump over the next test into the next case's statements.
    s32 toNextTest = -1;
    bool hasBody = false;
    while (mToken == TK_CASE)
    {
        lex();
        s32 fallThrough = -1;
        if (hasBody)
            fallThrough = static_cast<s32>(emitJump(Op::JMP));
        if (toNextTest >= 0)
            patchHere(static_cast<u32>(toNextTest));
        Exp c;
        expression(c);
        expect(':');
        const u32 caseReg = toAnyReg(c);
        freeExp(c);
        const u32 test = reserve();
        emit(Op::EQ, test, value, caseReg);
        toNextTest = static_cast<s32>(emitJump(Op::JZ, test));
        freeReg(static_cast<s32>(test));
        if (fallThrough >= 0)
            patchHere(static_cast<u32>(fallThrough));
        caseStatements();
        hasBody = true;
    }
    if (mToken == TK_DEFAULT)
    {
        lex();
        expect(':');
        if (toNextTest >= 0)
            patchHere(static_cast<u32>(toNextTest));
        toNextTest = -1;
        caseStatements();
    }
    expect('}');
    if (toNextTest >= 0)
        patchHere(static_cast<u32>(toNextTest));
    closeBreakTarget(0);
    closeScope(scope);
}

void Parser::caseStatements()
{
    const u32 scope = localCount();
    while (mToken != TK_CASE && mToken != TK_DEFAULT && mToken != '}')
        nestedStatement();
    closeScope(scope);
}

void Parser::tryStatement()
{
    FuncState& fs = *mFs;
    lex();
    const u32 caught = localCount();
    const u32 trap = emitJump(Op::PUSHTRAP, caught);
    ++fs.mTraps;
    bodyStatement();
    --fs.mTraps;
    emit(Op::POPTRAP, 0, 1);
    const u32 toEnd = emitJump(Op::JMP);
    patchHere(trap);
    expect(TK_CATCH);
    expect('(');
    const std::string name = expectIdentifier();
    expect(')');
    const u32 scope = localCount();
    declareLocal(name, reserve());
    bodyStatement();
    closeScope(scope);
    patchHere(toEnd);
}

void Parser::returnStatement()
{
    FuncState& fs = *mFs;
    const bool isYield = mToken == TK_YIELD;
    lex();
    if (isYield)
        fs.mProto->mGenerator = true;
    const Op op = isYield ? Op::YIELD : Op::RETURN;
    // A return leaves every try block open in the function: their traps are popped first, once the
    // value is computed (the frame's end would drop them too, but a stream must carry the POPTRAP that
    // 2.2's interpreter expects). A yield keeps them, with the generator's frame.
    const u32 trapsLeft = isYield ? 0 : fs.mTraps;
    if (atStatementEnd())
    {
        if (trapsLeft > 0)
            emit(Op::POPTRAP, 0, trapsLeft);
        emit(op, 0, 0);
        return;
    }
    Exp e;
    commaExpression(e);
    // A call returned directly replaces this frame, unless a try block must stay in force. The main
    // function's frame is never replaced: it returns to the host.
    const bool tailCall = !isYield && fs.mTraps == 0 && fs.mParent != nullptr && e.mKind == ExpKind::Reloc &&
                          fs.at(static_cast<u32>(e.mReg)).op == Op::CALL;
    const u32 callPc = static_cast<u32>(e.mReg);
    const u32 reg = toAnyReg(e);
    if (tailCall)
        fs.at(callPc).op = Op::TAILCALL;
    if (trapsLeft > 0)
        emit(Op::POPTRAP, 0, trapsLeft);
    emit(op, reg, 1);
    freeExp(e);
}

void Parser::breakStatement()
{
    FuncState& fs = *mFs;
    const bool isBreak = mToken == TK_BREAK;
    BreakTarget* target = nullptr;
    for (size_t i = fs.mBreakTargets.size(); i-- > 0;)
    {
        if (isBreak || !fs.mBreakTargets[i].mIsSwitch)
        {
            target = &fs.mBreakTargets[i];
            break;
        }
    }
    if (target == nullptr)
        error(isBreak ? "'break' has to be in a loop block" : "'continue' has to be in a loop block");
    lex();
    if (fs.mTraps > target->mTraps)
        emit(Op::POPTRAP, 0, fs.mTraps - target->mTraps);
    (isBreak ? target->mBreaks : target->mContinues).push_back(emitJump(Op::JMP));
}

// "local" names only variables: 2.2 has no "local function" form ("expected 'IDENTIFIER'").
void Parser::localDeclaration()
{
    for (;;)
    {
        if (mFs->mTop >= cMaxRegisters)
            error("internal compiler error: too many locals");
        const std::string name = expectIdentifier();
        u32 reg;
        if (mToken == '=')
        {
            lex();
            Exp e;
            expression(e);
            reg = toNextReg(e);
        }
        else
        {
            reg = reserve();
            emit(Op::LOADNULLS, reg, 1);
        }
        declareLocal(name, reg);
        if (mToken != ',')
            break;
        lex();
    }
}

void Parser::functionStatement()
{
    lex();
    Exp target = makeExp(ExpKind::Reg, 0);
    std::string name = expectIdentifier();
    while (mToken == TK_DOUBLE_COLON)
    {
        lex();
        const u32 object = toAnyReg(target);
        target = makeExp(ExpKind::MemberK, static_cast<s32>(object), static_cast<s32>(literal(name)));
        name = expectMemberName();
    }
    const u32 object = toAnyReg(target);
    const u32 key = reserve();
    emit(Op::LOAD, key, 0, 0, static_cast<s32>(literal(name)));
    Exp f;
    functionBody(f, name);
    const u32 value = toNextReg(f);
    emit(Op::NEWSLOT, cNoReg, object, key, static_cast<s32>(value));
    freeReg(static_cast<s32>(value));
    freeReg(static_cast<s32>(key));
    freeExp(target);
}

void Parser::classStatement()
{
    // The name is any expression that ends in a slot ("class t[k].C {}"); a table literal there is read
    // as one and fails on its own terms.
    lex();
    Exp target;
    if (mToken == TK_PLUSPLUS || mToken == TK_MINUSMINUS || mToken == TK_DELETE)
    {
        // Read through as in an expression, so that their own errors come first; their value is no name.
        incrementOrDelete(target);
        error("invalid class name");
    }
    prefixed(target);
    // Constants included: they stand for values in registers, as locals do.
    if (target.mKind == ExpKind::Local || target.mKind == ExpKind::Reg || target.mKind == ExpKind::Free ||
        target.mNamed)
        error("cannot create a class in a local with the syntax(class <local>)");
    if (!isMember(target))
        error("invalid class name");
    keyToReg(target);
    Exp c;
    classExpression(c);
    const u32 value = toAnyReg(c);
    emit(Op::NEWSLOT, cNoReg, static_cast<u32>(target.mReg), static_cast<u32>(target.mKey),
         static_cast<s32>(value));
    freeExp(c);
    freeRegs(target.mReg, target.mKey);
}

ConstValue Parser::scalar()
{
    ConstValue value;
    bool negate = false;
    if (mToken == '-')
    {
        lex();
        negate = true;
        if (mToken != TK_INTEGER && mToken != TK_FLOAT)
            error("scalar expected : integer,float");
    }
    switch (mToken)
    {
        case TK_INTEGER:
            value = ConstValue::integer(
                negate ? static_cast<SQInteger>(0u - static_cast<SQUnsignedInteger>(mLexer.integerValue()))
                       : mLexer.integerValue());
            break;
        case TK_FLOAT:
            value = ConstValue::real(negate ? -mLexer.floatValue() : mLexer.floatValue());
            break;
        case TK_STRING_LITERAL:
            value = ConstValue::string(mLexer.text());
            break;
        default:
            error("scalar expected : integer,float or string");
    }
    lex();
    return value;
}

void Parser::constStatement()
{
    lex();
    const std::string name = expectIdentifier();
    expect('=');
    mConsts.setConst(name, scalar());
    optionalSemicolon();
}

void Parser::enumStatement()
{
    lex();
    const std::string name = expectIdentifier();
    expect('{');
    std::vector<std::pair<std::string, ConstValue>> members;
    SQInteger next = 0;
    while (mToken != '}')
    {
        std::string member = expectIdentifier();
        ConstValue value;
        if (mToken == '=')
        {
            lex();
            value = scalar();
        }
        else
        {
            value = ConstValue::integer(next++);
        }
        members.emplace_back(std::move(member), std::move(value));
        if (mToken == ',')
            lex();
    }
    lex();
    mConsts.setEnum(name, members);
}

void Parser::commaExpression(Exp& e)
{
    expression(e);
    while (mToken == ',')
    {
        lex();
        discard(e);
        expression(e);
    }
}

void Parser::expression(Exp& e)
{
    subexpression(e, 0);
    switch (mToken)
    {
        case '=':
        case TK_NEWSLOT:
        case TK_PLUSEQ:
        case TK_MINUSEQ:
        case TK_MULEQ:
        case TK_DIVEQ:
        case TK_MODEQ:
            assignment(e);
            break;
        case '?':
            ternary(e);
            break;
        default:
            break;
    }
}

void Parser::assignment(Exp& e)
{
    NestingGuard guard(*this);
    const SQInteger op = mToken;
    if (e.mNamed && (op == '=' || op == TK_NEWSLOT))
    {
        // Reported where the value ends, as the original compiler finds it.
        lex();
        Exp value;
        expression(value);
        error("free variables cannot be modified");
    }
    if (e.mKind == ExpKind::Local || e.mKind == ExpKind::Reg || e.mLocalTail || e.mIncrementedLocal)
    {
        // After "y++" the assignment goes into the copy that holds y's old value.
        e.mLocalTail = false;
        e.mIncrementedLocal = false;
        lex();
        Exp value;
        expression(value);
        // Reported where the value ends, as the original compiler finds it.
        if (op == TK_NEWSLOT)
            error("can't 'create' a local slot");
        if (op == '=')
        {
            storeTo(value, static_cast<u32>(e.mReg));
        }
        else
        {
            emit(binaryOp(op), static_cast<u32>(e.mReg), static_cast<u32>(e.mReg), toAnyReg(value));
            freeExp(value);
        }
        return;
    }
    if (e.mNamed)
    {
        // A compound assignment to a free variable or constant works on a copy of its value.
        lex();
        const u32 copy = toNextReg(e);
        Exp value;
        expression(value);
        emit(binaryOp(op), copy, copy, toAnyReg(value));
        freeExp(value);
        e = makeExp(ExpKind::Temp, static_cast<s32>(copy));
        return;
    }
    if (!isMember(e))
        error("can't assign expression");
    keyToReg(e);
    lex();
    Exp value;
    expression(value);
    const u32 valueReg = toAnyReg(value);
    u32 pc;
    if (op == '=' || op == TK_NEWSLOT)
    {
        pc = emit(op == '=' ? Op::SET : Op::NEWSLOT, 0, static_cast<u32>(e.mReg), static_cast<u32>(e.mKey),
                  static_cast<s32>(valueReg));
    }
    else
    {
        pc = emit(Op::COMPARITH, 0, static_cast<u32>(e.mReg), static_cast<u32>(e.mKey),
                  compoundOperand(valueReg, binaryOp(op)));
    }
    freeExp(value);
    freeRegs(e.mReg, e.mKey);
    e = makeExp(ExpKind::Reloc, static_cast<s32>(pc));
}

void Parser::ternary(Exp& e)
{
    NestingGuard guard(*this);
    lex();
    const u32 conditionReg = toAnyReg(e);
    freeExp(e);
    const u32 toElse = emitJump(Op::JZ, conditionReg);
    const u32 result = reserve();
    Exp whenTrue;
    expression(whenTrue);
    storeTo(whenTrue, result);
    expect(':');
    const u32 toEnd = emitJump(Op::JMP);
    patchHere(toElse);
    Exp whenFalse;
    expression(whenFalse);
    storeTo(whenFalse, result);
    patchHere(toEnd);
    e = makeExp(ExpKind::Temp, static_cast<s32>(result));
}

void Parser::subexpression(Exp& e, int limit)
{
    NestingGuard guard(*this);
    switch (mToken)
    {
        case '-':
        case '!':
        case '~':
        case TK_TYPEOF:
        case TK_CLONE:
        case TK_RESUME:
        {
            const SQInteger op = mToken;
            lex();
            subexpression(e, cUnaryPriority);
            unary(e, op);
            break;
        }
        case TK_PLUSPLUS:
        case TK_MINUSMINUS:
        {
            const bool named = incrementOrDelete(e);
            // Nothing after "++x" can be assigned, also where "++x" ends an operator's operands.
            if (isAssignment(mToken))
                error(named && (mToken == '=' || mToken == TK_NEWSLOT) ? "free variables cannot be modified"
                                                                       : "can't assign expression");
            break;
        }
        case TK_DELETE:
            incrementOrDelete(e);
            break;
        default:
            prefixed(e);
            break;
    }
    for (;;)
    {
        const SQInteger op = mToken;
        const int priority = binaryPriority(op);
        if (priority <= limit)
            return;
        lex();
        if (op == TK_AND || op == TK_OR)
        {
            // The result is the deciding operand itself, not a bool. The right side is a whole expression
            // of the operator's level: "a && b in c && d" tests "b in c" only when a holds.
            dischargeVars(e);
            const u32 result = e.mKind == ExpKind::Temp ? static_cast<u32>(e.mReg) : toNextReg(e);
            const u32 toEnd = emitJump(op == TK_AND ? Op::JZ : Op::JNZ, result);
            Exp right;
            subexpression(right, priority - 1);
            if (slotTail(e, right, Op::MOVE, result))
            {
                patchHere(toEnd);
                continue;
            }
            const bool tail = readsVariable(right) && isAssignment(mToken);
            const bool named = right.mNamed;
            storeTo(right, result);
            patchHere(toEnd);
            e = makeExp(ExpKind::Temp, static_cast<s32>(result));
            e.mLocalTail = tail;
            e.mNamed = tail && named;
            continue;
        }
        const u32 left = toAnyReg(e);
        Exp right;
        subexpression(right, priority);
        if (slotTail(e, right, binaryOp(op), left))
            continue;
        const bool tail = readsVariable(right) && isAssignment(mToken);
        const bool named = right.mNamed;
        const u32 rightReg = toAnyReg(right);
        freeExp(right);
        freeExp(e);
        e = makeExp(ExpKind::Reloc, static_cast<s32>(emit(binaryOp(op), 0, left, rightReg)));
        if (tail)
        {
            toNextReg(e);
            e.mLocalTail = true;
            e.mNamed = named;
        }
    }
}

bool Parser::incrementOrDelete(Exp& e)
{
    const SQInteger op = mToken;
    lex();
    subexpression(e, cUnaryPriority);
    const bool named = e.mNamed;
    if (op != TK_DELETE)
    {
        preIncrement(e, op == TK_PLUSPLUS ? 1 : -1);
        return named;
    }
    if (e.mParent)
        error("parent cannot be set");
    if (e.mKind == ExpKind::Local)
        error("cannot delete a local");
    if (!isMember(e))
        error("can't delete an expression");
    deleteSlot(e);
    return named;
}

bool Parser::readsVariable(const Exp& e)
{
    return e.mKind == ExpKind::Local || e.mKind == ExpKind::Reg || e.mKind == ExpKind::Free || e.mNamed ||
           e.mLocalTail || e.mIncrementedLocal;
}

bool Parser::slotTail(Exp& e, Exp& operand, Op op, u32 other)
{
    if (!isMember(operand) || !isAssignment(mToken))
        return false;
    keyToReg(operand);
    const s32 object = operand.mReg;
    const s32 key = operand.mKey;
    if (op == Op::MOVE)
    {
        // "&&" and "||": the result takes the key, and the object becomes the key of a slot of the result.
        emit(Op::MOVE, other, static_cast<u32>(key));
        freeReg(key);
        e = makeExp(ExpKind::Member, static_cast<s32>(other), object);
        return true;
    }
    freeRegs(object, key);
    const u32 value = reserve();
    emit(op, value, static_cast<u32>(object), static_cast<u32>(key));
    e = makeExp(ExpKind::Member, static_cast<s32>(other), static_cast<s32>(value));
    return true;
}

void Parser::unary(Exp& e, SQInteger op)
{
    if (op == '-' && e.mKind == ExpKind::Int)
    {
        e.mInt = static_cast<SQInteger>(0u - static_cast<SQUnsignedInteger>(e.mInt));
        return;
    }
    if (op == '-' && e.mKind == ExpKind::Float)
    {
        e.mFloat = -e.mFloat;
        return;
    }
    Op code;
    switch (op)
    {
        case '-':
            code = Op::NEG;
            break;
        case '!':
            code = Op::NOT;
            break;
        case '~':
            code = Op::BITNOT;
            break;
        case TK_TYPEOF:
            code = Op::TYPEOF;
            break;
        case TK_CLONE:
            code = Op::CLONE;
            break;
        default:
            code = Op::RESUME;
            break;
    }
    if (isMember(e) && isAssignment(mToken))
    {
        // Before an assignment the operator works on the slot's key, which becomes the key of a slot of
        // the same object (see slotTail).
        keyToReg(e);
        freeReg(e.mKey);
        const u32 value = reserve();
        emit(code, value, static_cast<u32>(e.mKey));
        e = makeExp(ExpKind::Member, e.mReg, static_cast<s32>(value));
        return;
    }
    const bool tail = readsVariable(e) && isAssignment(mToken);
    const bool named = e.mNamed;
    const u32 reg = toAnyReg(e);
    freeExp(e);
    e = makeExp(ExpKind::Reloc, static_cast<s32>(emit(code, 0, reg)));
    if (tail)
    {
        toNextReg(e);
        e.mLocalTail = true;
        e.mNamed = named;
    }
}

void Parser::preIncrement(Exp& e, s32 delta)
{
    if (e.mKind == ExpKind::Local)
    {
        emit(Op::INC, static_cast<u32>(e.mReg), static_cast<u32>(e.mReg), 0, delta);
        return;
    }
    if (!isMember(e))
    {
        // Anything else is incremented in a copy, which is the result.
        const u32 copy = toNextReg(e);
        emit(Op::INC, copy, copy, 0, delta);
        e = makeExp(ExpKind::Temp, static_cast<s32>(copy));
        return;
    }
    keyToReg(e);
    freeRegs(e.mReg, e.mKey);
    e = makeExp(ExpKind::Reloc, static_cast<s32>(emit(Op::SINC, 0, static_cast<u32>(e.mReg),
                                                      static_cast<u32>(e.mKey), delta)));
}

void Parser::postIncrement(Exp& e, s32 delta)
{
    if (e.mKind == ExpKind::Local)
    {
        const u32 old = reserve();
        emit(Op::MOVE, old, static_cast<u32>(e.mReg));
        emit(Op::INC, static_cast<u32>(e.mReg), static_cast<u32>(e.mReg), 0, delta);
        e = makeExp(ExpKind::Temp, static_cast<s32>(old));
        e.mIncrementedLocal = true;
        return;
    }
    if (e.mNamed)
    {
        // A free variable or constant is incremented in its copy, which is the result; a compound
        // assignment may follow and works on that copy.
        const u32 copy = toNextReg(e);
        emit(Op::INC, copy, copy, 0, delta);
        e = makeExp(ExpKind::Temp, static_cast<s32>(copy));
        e.mNamed = true;
        return;
    }
    keyToReg(e);
    freeRegs(e.mReg, e.mKey);
    e = makeExp(ExpKind::Reloc, static_cast<s32>(emit(Op::PINC, 0, static_cast<u32>(e.mReg),
                                                      static_cast<u32>(e.mKey), delta)));
}

void Parser::deleteSlot(Exp& e)
{
    keyToReg(e);
    freeRegs(e.mReg, e.mKey);
    e = makeExp(ExpKind::Reloc,
                static_cast<s32>(emit(Op::DELETE, 0, static_cast<u32>(e.mReg), static_cast<u32>(e.mKey))));
}

void Parser::prefixed(Exp& e)
{
    primary(e);
    for (;;)
    {
        switch (mToken)
        {
            case '.':
            {
                lex();
                if (mToken == TK_PARENT)
                {
                    // The parent is read, never assigned, called or incremented in place.
                    lex();
                    if (isAssignment(mToken) || mToken == '(' || mToken == TK_PLUSPLUS ||
                        mToken == TK_MINUSMINUS)
                        error("parent cannot be set");
                    const u32 object = toAnyReg(e);
                    freeExp(e);
                    e = makeExp(ExpKind::Reloc, static_cast<s32>(emit(Op::GETPARENT, 0, object)));
                    e.mParent = true;
                    break;
                }
                const std::string name = expectMemberName();
                const u32 object = toAnyReg(e);
                e = makeExp(ExpKind::MemberK, static_cast<s32>(object), static_cast<s32>(literal(name)));
                break;
            }
            case '[':
            {
                if (mLexer.newlineBefore())
                    error("cannot brake deref/or comma needed after [exp]=exp slot declaration");
                lex();
                const u32 object = toAnyReg(e);
                Exp key;
                expression(key);
                expect(']');
                if (key.mKind == ExpKind::String)
                    e = makeExp(ExpKind::MemberK, static_cast<s32>(object), key.mReg);
                else
                    e = makeExp(ExpKind::Member, static_cast<s32>(object), static_cast<s32>(toAnyReg(key)));
                break;
            }
            case '(':
                call(e);
                break;
            case TK_PLUSPLUS:
            case TK_MINUSMINUS:
                // Only a variable or a slot takes a postfix increment; after anything else the operator
                // is left for the next statement, which refuses it.
                if (mLexer.newlineBefore() || !(e.mKind == ExpKind::Local || e.mNamed || isMember(e)))
                    return;
                {
                    const s32 delta = mToken == TK_PLUSPLUS ? 1 : -1;
                    lex();
                    postIncrement(e, delta);
                }
                return;
            default:
                return;
        }
    }
}

void Parser::call(Exp& e)
{
    lex();
    u32 function;
    if (isMember(e))
    {
        if (e.mKind == ExpKind::Member)
            freeRegs(e.mReg, e.mKey);
        else
            freeReg(e.mReg);
        function = reserve();
        reserve();
        if (e.mKind == ExpKind::Member)
            emit(Op::PREPCALL, function, static_cast<u32>(e.mReg), static_cast<u32>(e.mKey),
                 static_cast<s32>(function + 1));
        else
            emit(Op::PREPCALLK, function, static_cast<u32>(e.mReg), function + 1, e.mKey);
    }
    else
    {
        function = toNextReg(e);
        emit(Op::MOVE, reserve(), 0);
    }
    u32 count = 1;
    while (mToken != ')')
    {
        Exp argument;
        expression(argument);
        toNextReg(argument);
        ++count;
        if (mToken == ',')
        {
            lex();
            if (mToken == ')')
                error("expression expected, found ')'");
        }
    }
    lex();
    mFs->mTop = function;
    e = makeExp(ExpKind::Reloc,
                static_cast<s32>(emit(Op::CALL, 0, function, count, static_cast<s32>(function + 1))));
}

void Parser::primary(Exp& e)
{
    switch (mToken)
    {
        case TK_IDENTIFIER:
        {
            const std::string name = mLexer.text();
            lex();
            identifier(e, name);
            return;
        }
        case TK_DOUBLE_COLON:
        {
            lex();
            const u32 root = reserve();
            emit(Op::LOADROOT, root);
            e = makeExp(ExpKind::MemberK, static_cast<s32>(root),
                        static_cast<s32>(literal(expectIdentifier())));
            return;
        }
        case TK_THIS:
            lex();
            e = makeExp(ExpKind::Reg, 0);
            return;
        case TK_PARENT:
            // Bare "parent" is this.parent, a value like any other ("parent = 1" cannot assign it).
            lex();
            e = makeExp(ExpKind::Reloc, static_cast<s32>(emit(Op::GETPARENT, 0, 0)));
            return;
        case TK_CONSTRUCTOR:
            // The constructor is a slot of "this" like any other name.
            lex();
            identifier(e, "constructor");
            return;
        case TK_NULL:
            lex();
            e = makeExp(ExpKind::Null);
            return;
        case TK_TRUE:
        case TK_FALSE:
            e = makeExp(mToken == TK_TRUE ? ExpKind::True : ExpKind::False);
            lex();
            return;
        case TK_INTEGER:
            e = makeExp(ExpKind::Int);
            e.mInt = mLexer.integerValue();
            lex();
            return;
        case TK_FLOAT:
            e = makeExp(ExpKind::Float);
            e.mFloat = mLexer.floatValue();
            lex();
            return;
        case TK_STRING_LITERAL:
            e = makeExp(ExpKind::String, static_cast<s32>(literal(mLexer.text())));
            lex();
            return;
        case TK___LINE__:
            e = makeExp(ExpKind::Int);
            e.mInt = mLexer.line();
            lex();
            return;
        case TK___FILE__:
            e = makeExp(ExpKind::String, static_cast<s32>(literal(mSourceName)));
            lex();
            return;
        case '(':
            lex();
            commaExpression(e);
            expect(')');
            // A parenthesized variable or slot is a value that cannot be assigned.
            if (e.mKind == ExpKind::Local || e.mKind == ExpKind::Reg || isMember(e))
                e = makeExp(ExpKind::Temp, static_cast<s32>(toNextReg(e)));
            e.mNamed = false;
            e.mLocalTail = false;
            e.mIncrementedLocal = false;
            e.mParent = false;
            return;
        case '[':
            arrayLiteral(e);
            return;
        case '{':
            lex();
            tableLiteral(e, '}');
            return;
        case TK_FUNCTION:
            lex();
            functionBody(e, std::string());
            return;
        case TK_CLASS:
            lex();
            classExpression(e);
            return;
        case TK_DELEGATE:
        {
            // Each side is a comma expression whose last value counts: "f(delegate d : {}, 2)" passes
            // one argument.
            lex();
            Exp delegate;
            commaExpression(delegate);
            const u32 delegateReg = toAnyReg(delegate);
            expect(':');
            Exp table;
            commaExpression(table);
            const u32 tableReg = toAnyReg(table);
            freeExp(table);
            freeExp(delegate);
            e = makeExp(ExpKind::Reloc, static_cast<s32>(emit(Op::DELEGATE, 0, delegateReg, tableReg)));
            return;
        }
        case TK_VARGC:
            lex();
            e = makeExp(ExpKind::Reloc, static_cast<s32>(emit(Op::VARGC)));
            return;
        case TK_VARGV:
        {
            lex();
            expect('[');
            Exp index;
            expression(index);
            expect(']');
            const u32 indexReg = toAnyReg(index);
            freeExp(index);
            e = makeExp(ExpKind::Reloc, static_cast<s32>(emit(Op::GETVARGV, 0, indexReg)));
            return;
        }
        default:
            error("expression expected");
    }
}

void Parser::identifier(Exp& e, const std::string& name)
{
    FuncState& fs = *mFs;
    if (const s32 local = fs.findLocal(name); local >= 0)
    {
        e = makeExp(ExpKind::Local, local);
        return;
    }
    if (const s32 outer = fs.findOuter(name); outer >= 0)
    {
        e = makeExp(ExpKind::Free, outer);
        e.mNamed = true;
        return;
    }
    ConstValue value;
    switch (mConsts.find(name, value))
    {
        case ConstTable::Found::Value:
            constant(e, value);
            e.mNamed = true;
            return;
        case ConstTable::Found::Enumeration:
        {
            expect('.');
            const std::string member = expectIdentifier();
            if (!mConsts.findMember(name, member, value))
                error("invalid constant [" + name + "." + member + "]");
            constant(e, value);
            e.mNamed = true;
            return;
        }
        case ConstTable::Found::None:
            break;
    }
    e = makeExp(ExpKind::MemberK, 0, static_cast<s32>(literal(name)));
}

void Parser::arrayLiteral(Exp& e)
{
    lex();
    const u32 array = reserve();
    const u32 pc = emit(Op::NEWARRAY, array);
    s32 count = 0;
    while (mToken != ']')
    {
        Exp item;
        expression(item);
        emit(Op::APPENDARRAY, array, toAnyReg(item));
        freeExp(item);
        ++count;
        if (mToken == ',')
            lex();
    }
    lex();
    mFs->at(pc).d = count;
    e = makeExp(ExpKind::Temp, static_cast<s32>(array));
}

void Parser::tableLiteral(Exp& e, SQInteger close)
{
    const u32 table = reserve();
    const u32 pc = emit(Op::NEWTABLE, table);
    s32 count = 0;
    while (mToken != close)
    {
        u32 key;
        u32 value;
        slot(key, value);
        emit(Op::NEWSLOT, cNoReg, table, key, static_cast<s32>(value));
        freeReg(static_cast<s32>(value));
        freeReg(static_cast<s32>(key));
        ++count;
        if (mToken == ',')
            lex();
    }
    lex();
    mFs->at(pc).d = count;
    e = makeExp(ExpKind::Temp, static_cast<s32>(table));
}

void Parser::slot(u32& key, u32& value)
{
    Exp v;
    if (mToken == TK_FUNCTION || mToken == TK_CONSTRUCTOR)
    {
        std::string name = "constructor";
        if (mToken == TK_FUNCTION)
        {
            lex();
            name = expectIdentifier();
        }
        else
        {
            lex();
        }
        key = reserve();
        emit(Op::LOAD, key, 0, 0, static_cast<s32>(literal(name)));
        functionBody(v, name);
    }
    else if (mToken == '[')
    {
        lex();
        Exp k;
        commaExpression(k);
        expect(']');
        key = toNextReg(k);
        expect('=');
        expression(v);
    }
    else
    {
        const std::string name = expectIdentifier();
        key = reserve();
        emit(Op::LOAD, key, 0, 0, static_cast<s32>(literal(name)));
        expect('=');
        expression(v);
    }
    value = toNextReg(v);
}

void Parser::classExpression(Exp& e)
{
    Exp base;
    Exp attributes;
    bool hasBase = false;
    bool hasAttributes = false;
    if (mToken == TK_EXTENDS)
    {
        lex();
        expression(base);
        toNextReg(base);
        hasBase = true;
    }
    if (mToken == TK_ATTR_OPEN)
    {
        lex();
        tableLiteral(attributes, TK_ATTR_CLOSE);
        hasAttributes = true;
    }
    expect('{');
    freeExp(attributes);
    freeExp(base);
    const u32 cls = reserve();
    emit(Op::CLASS, cls, hasBase ? static_cast<u32>(base.mReg) : cNoReg,
         hasAttributes ? static_cast<u32>(attributes.mReg) : cNoReg);
    while (mToken != '}')
    {
        u32 memberAttributes = cNoReg;
        if (mToken == TK_ATTR_OPEN)
        {
            lex();
            Exp a;
            tableLiteral(a, TK_ATTR_CLOSE);
            memberAttributes = static_cast<u32>(a.mReg);
        }
        bool isStatic = false;
        if (mToken == TK_STATIC)
        {
            lex();
            isStatic = true;
        }
        u32 key;
        u32 value;
        slot(key, value);
        emit(Op::NEWMEMBER, cls, key, value,
             static_cast<s32>(memberAttributes) | (isStatic ? cStaticMember : 0));
        freeReg(static_cast<s32>(value));
        freeReg(static_cast<s32>(key));
        if (memberAttributes != cNoReg)
            freeReg(static_cast<s32>(memberAttributes));
        if (mToken == ';')
            lex();
    }
    lex();
    e = makeExp(ExpKind::Temp, static_cast<s32>(cls));
}

} // namespace Sq::CodeGen
