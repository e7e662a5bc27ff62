#pragma once

// A recursive-descent parser for Squirrel 2.2 source that emits register code as it parses.

#include "squirrel/CodeEmitter.hpp"
#include "squirrel/Compiler.hpp"
#include "squirrel/Lexer.hpp"

namespace Sq::CodeGen
{

class Parser final : private CodeEmitter
{
public:
    Parser(std::string_view source, std::string_view sourceName, ConstTable& consts, bool lineHooks)
        : CodeEmitter(sourceName, mLexer), mLexer(source), mConsts(consts), mLineHooks(lineHooks)
    {
    }

    // Compiles the whole source into the prototype of its main function.
    std::shared_ptr<FuncProto> run();

private:
    // Keeps the parser's recursion bounded, so hostile nesting ends in an error and not in a crash.
    class NestingGuard
    {
    public:
        explicit NestingGuard(Parser& parser) : mParser(parser)
        {
            if (++mParser.mNesting > cMaxNesting)
                mParser.error("nesting too deep");
        }
        ~NestingGuard() { --mParser.mNesting; }
        NestingGuard(const NestingGuard&) = delete;
        NestingGuard& operator=(const NestingGuard&) = delete;

    private:
        Parser& mParser;
    };

    // ---- Tokens ----------------------------------------------------------------------------------

    void lex();
    void expect(SQInteger token);
    std::string expectIdentifier();
    // A member name after '.' or '::': an identifier or "constructor".
    std::string expectMemberName();

    // Whether the token before the current one is this one, with no line break between them.
    bool prevTokenIs(SQInteger token) const;
    // A statement may end here without a semicolon.
    bool atStatementEnd() const;
    void optionalSemicolon();

    // ---- Functions -------------------------------------------------------------------------------

    // function [name] (params) [: (free variables)] body
    void functionBody(Exp& e, const std::string& name);

    // ---- Statements ------------------------------------------------------------------------------

    void statement();
    void nestedStatement();

    // Marks where a statement starts a new source line, for the debug hook.
    void lineHook();

    // A statement whose locals end with it, taking no separator (the body of while, for, foreach, do,
    // try and catch). See nestedStatement.
    void bodyStatement();

    // Evaluates "( condition )" and returns a jump taken when it is false.
    u32 condition();

    // "else if" chains are compiled in a loop, so a long chain is not deep nesting.
    void ifStatement();
    void openBreakTarget(bool isSwitch);
    void closeBreakTarget(u32 continueTarget);
    void whileStatement();
    void doWhileStatement();
    void forStatement();
    void foreachStatement();
    void switchStatement();
    void caseStatements();
    void tryStatement();
    void returnStatement();
    void breakStatement();

    // local a [= value], b ...
    void localDeclaration();

    // function name[::name ...](params) body: a new slot in "this" (or in the named table).
    void functionStatement();

    // class slot [extends base] [attributes] { members }, the slot named as in an expression
    // (name, ::name, a.b.name, t[key] ...)
    void classStatement();
    ConstValue scalar();
    void constStatement();

    // Members without a value count up from 0, whatever values the others were given.
    void enumStatement();

    // ---- Expressions -----------------------------------------------------------------------------

    void commaExpression(Exp& e);
    void expression(Exp& e);
    void assignment(Exp& e);
    void ternary(Exp& e);

    // Operators binding tighter than `limit`, unary operators first.
    void subexpression(Exp& e, int limit);
    void unary(Exp& e, SQInteger op);

    // An operator whose last operand is followed by an assignment. The original compiler then leaves the
    // operand unread: a slot's object and key stay apart, so the operator works on those two and its
    // value becomes the key of a slot of the operator's other operand (its left one, or for "&&" and
    // "||" the result, whose key is then the slot's object). Returns whether the operand was a slot and e
    // was made. After a local, free variable or constant the operator's value is marked mLocalTail.
    bool slotTail(Exp& e, Exp& operand, Op op, u32 other);
    static bool readsVariable(const Exp& e);

    // "++", "--" or "delete" and its operand, which may start with a unary operator itself. Returns whether
    // the operand was a free variable or constant.
    bool incrementOrDelete(Exp& e);
    // Increments a local or a slot that the caller checked.
    void preIncrement(Exp& e, s32 delta);
    void postIncrement(Exp& e, s32 delta);

    // Deletes a slot that the caller checked.
    void deleteSlot(Exp& e);

    // A primary expression followed by member accesses, calls and a postfix increment.
    void prefixed(Exp& e);

    // Function, "this" and arguments go to consecutive registers; a method call's "this" is its object,
    // any other call's is the caller's "this".
    void call(Exp& e);
    void primary(Exp& e);

    // A name is a local, a free variable, a constant or enumeration member, or else a slot of "this".
    void identifier(Exp& e, const std::string& name);
    void arrayLiteral(Exp& e);

    // The slots of a table literal or of attributes, up to the closing token (already past the opening).
    void tableLiteral(Exp& e, SQInteger close);

    // One slot of a table or class body: "function name(...) body", "[key] = value" or "name = value"
    // or "constructor(...) body". Leaves key and value in two new temporaries.
    void slot(u32& key, u32& value);
    void classExpression(Exp& e);

    Lexer mLexer;
    ConstTable& mConsts;
    bool mLineHooks;
    SQInteger mToken = TK_EOF;
    SQInteger mPrevToken = TK_EOF;
    int mNesting = 0;
};

} // namespace Sq::CodeGen
