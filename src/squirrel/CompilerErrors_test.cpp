#include "squirrel/Compiler.hpp"

#include "squirrel/ConstTable.hpp"
#include "squirrel/FuncProto.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Sq
{
namespace
{

struct ErrorCase
{
    std::string mSource;
    std::string mMessage;
    SQInteger mLine;
    SQInteger mColumn;
};

void expectError(const ErrorCase& c)
{
    const std::string shown = c.mSource.substr(0, 60);
    CompileError error;
    EXPECT_EQ(compile(c.mSource, "bad.nut", {}, &error), nullptr) << shown;
    EXPECT_EQ(error.mMessage, c.mMessage) << shown;
    EXPECT_EQ(error.mLine, c.mLine) << shown;
    EXPECT_EQ(error.mColumn, c.mColumn) << shown;
}

std::string repeat(const std::string& text, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += text;
    return out;
}

// Errors point where the text goes on after the token at which compiling stopped (lexical errors: at the
// character where reading stopped).
TEST(CompilerErrors, ReportMessageLineAndColumn)
{
    const ErrorCase cases[] = {
        {"local x = ", "expression expected", 1, 10},
        {"x = (1 + 2", "expected ')'", 1, 10},
        {"local 5", "expected 'IDENTIFIER'", 1, 7},
        {"foo() bar()", "end of statement expected (; or lf)", 1, 9},
        {"return 1 2", "end of statement expected (; or lf)", 1, 10},
        // A new slot in a local is refused once its value is read.
        {"local x; x <- 1", "can't 'create' a local slot", 1, 15},
        {"local a = 0\na <- 1;", "can't 'create' a local slot", 2, 8},
        {"5 = 3", "can't assign expression", 1, 3},
        {"f() = 1", "can't assign expression", 1, 5},
        {"vargv[0] = 1", "can't assign expression", 1, 10},
        {"local t = {}\nt.parent = 2", "parent cannot be set", 2, 11},
        {"local f = function() : (x) { x = 1 }", "free variables cannot be modified", 1, 36},
        {"local x; delete x", "cannot delete a local", 1, 17},
        {"delete f()", "can't delete an expression", 1, 10},
        {"x = vargv", "expected '['", 1, 9},
        {"const X = foo", "scalar expected : integer,float or string", 1, 13},
        {"const X = -\"s\"", "scalar expected : integer,float", 1, 14},
        {"enum E { A }\nx = E.B", "invalid constant [E.B]", 2, 8},
        {"enum E { A }\nx = E", "expected '.'", 2, 6},
        // A class's name is read as an expression first: a table there is refused as a table.
        {"class 5 {}", "invalid class name", 1, 9},
        {"class { x }", "expected '='", 1, 11},
        {"local c; class c {}", "cannot create a class in a local with the syntax(class <local>)", 1, 18},
        {"class C { 5 }", "expected 'IDENTIFIER'", 1, 11},
        {"class C extends D", "expected '{'", 1, 17},
        {"{\n", "expression expected", 2, 1},
        {"function f(a, ...) : (b) { return a", "expression expected", 1, 35},
        {"function f(..., a) {}", "expected ')'", 1, 15},
        {"function f(a b) {}", "expected ')' or ','", 1, 14},
        {"function a::() {}", "expected 'IDENTIFIER'", 1, 13},
        {"local function f() {}", "expected 'IDENTIFIER'", 1, 14},
        {"f(1,)", "expression expected, found ')'", 1, 5},
        {"local t = { a = 1 b }", "expected '='", 1, 21},
        {"local a = [1, 2", "expression expected", 1, 15},
        {"x = a ? b", "expected ':'", 1, 9},
        {"::5", "expected 'IDENTIFIER'", 1, 3},
        {"try {} x", "expected 'catch'", 1, 8},
        {"foreach (a b in t) {}", "expected 'in'", 1, 12},
        {"switch (x) { case 1: default: case 2: }", "expected '}'", 1, 34},
        {"break", "'break' has to be in a loop block", 1, 5},
        {"switch (x) { case 1: continue }", "'continue' has to be in a loop block", 1, 29},
        {"while (true) {\n  local f = function() { break }\n}", "'break' has to be in a loop block", 2, 31},
        {"local s = \"abc", "unfinished string", 1, 14},
        {"local a = 1\n\tlocal b = 0x123456789", "too many digits for an Hex number", 2, 23},
        {"local x = 1;; local y = 2", "end of statement expected (; or lf)", 1, 19},
        {"local a = 1 /* open\r\n", "missing \"*/\" in comment", 2, 21},
        // A character constant's error points after its closing quote.
        {"local q = 'ab';", "constant too long", 1, 14},
        // "case" and "default" end the statements of any block, which then needs its '}'.
        {"{ case 1: }", "expected '}'", 1, 6},
        {"function f() { default }", "expected '}'", 1, 22},
        {"case 1: x", "expression expected", 1, 4},
        // A slot "parent" is only read; bare "parent" is a value.
        {"parent = 1", "can't assign expression", 1, 8},
        {"local t = {}\nt.parent()", "parent cannot be set", 2, 10},
        {"local t = {}\ndelete t.parent", "parent cannot be set", 2, 16},
        // After an operator, only a variable or slot as its last operand lets an assignment follow.
        {"x <= 1 = 7", "can't assign expression", 1, 8},
        {"local x; x + (x) = 7", "can't assign expression", 1, 18},
        {"local f = function() : (x) { 1 + x = 2 }", "free variables cannot be modified", 1, 40},
        {"local f = function() : (x) { ++x = 2 }", "free variables cannot be modified", 1, 34},
        // Nothing after a prefix increment is assigned, also as an operator's last operand.
        {"local y = 5; ++y = 7", "can't assign expression", 1, 18},
        {"local x = 2, y = 5; x + ++y += 7", "can't assign expression", 1, 30},
        // A postfix increment's copy takes an assignment, in parentheses it is a value.
        {"local y = 5; (y++) = 7", "can't assign expression", 1, 20},
        {"const K = 1\nlocal r = K++ = 2", "free variables cannot be modified", 2, 18},
    };
    for (const ErrorCase& c : cases)
        expectError(c);

    // Forms that look wrong but compile: assigning "this", incrementing a value (a copy), arguments
    // without commas, "0x" (zero), "09" (decimal), a second point ending a number.
    // So do an assignment after an operator whose last operand is a variable or a slot, and numbers of
    // several points and exponents.
    for (const char* source :
         {"this = 1", "++5", "f(1 2)", "local x = 0x", "local x = 09", "local x = 1.5.5",
          "local x, y; x <= y = 7", "g >= g -= 10", "local y; -y = 1", "a + b.c <- 1", "a && b[1] = 2",
          "local x = 1e10.5e-3 + 1e-1.0", "local x, y; x + y++ = 7", "local x, y; x && y-- += 7",
          "local y; y++ = 7", "local y; -y-- -= 3", "const K = 1\nlocal r = K++ *= 2"})
        EXPECT_NE(compile(source, "good.nut"), nullptr) << source;
}

// Statements separate as 2.2's parser separates them (the rule is spelled out at Parser::nestedStatement):
// a loop or catch body leaves its ';' to the list around it, so a one-line chunk of declarations, a loop
// and a return compiles; after a '}' at the top level no ';' is taken, so one that follows is an empty
// statement, which needs a separator of its own. Inside a function body every case compiles.
TEST(CompilerErrors, StatementsSeparateAsTheTopLevelRuleSays)
{
    const char* const compiles[] = {
        "local s = 0; for (local i = 0; i < 5; i++) s += i; return s",
        "local i = 0; while (i < 4) i++; return i",
        "local s = 0; foreach (v in [1, 2]) s += v; return s",
        "local s = 0; try { throw 1 } catch (e) s = e; return s",
        "for (local i = 0; i < 2; i++) for (local j = 0; j < 2; j++) x = j; return x",
        "local t = {a = 1} return t.a",
        "local t = {a = 1}\n; return t.a",
        "function f() {} return f()",
        "if (x) a = 1 else b = 2",
        "if (x) a = 1\nelse b = 2",
        "do x <- 1 while (0)",
        "try x <- 1 catch (e) y <- 2",
        "if (x) a = 1; else if (y) a = 2; else a = 3\nb = 4",
        "function f(x) { if (x) return 1 else return 2 }",
    };
    for (const char* source : compiles)
        EXPECT_NE(compile(source, "good.nut"), nullptr) << source;

    const ErrorCase refused[] = {
        {"local t = {a = 1}; return t.a", "end of statement expected (; or lf)", 1, 25},
        {"for (local i = 0; i < 2; i++) {}; x = 1", "end of statement expected (; or lf)", 1, 35},
        {"class C {}; x = 1", "end of statement expected (; or lf)", 1, 13},
        {"if (c) x = 1; y = 2", "end of statement expected (; or lf)", 1, 15},
        {"while (c) c--; ; y = 2", "end of statement expected (; or lf)", 1, 18},
    };
    for (const ErrorCase& c : refused)
    {
        expectError(c);
        const std::string inBody = "function f() { " + c.mSource + " }";
        EXPECT_NE(compile(inBody, "good.nut"), nullptr) << inBody;
    }
    // An if branch followed by neither else nor '}', and every else branch, takes a separator, even after
    // a '}'; do and try bodies take none, so a ';' stands where 'while' or 'catch' must come. Inside a
    // function body too.
    const ErrorCase branches[] = {
        {"if (c) {} y = 2", "end of statement expected (; or lf)", 1, 11},
        {"if (c) {} else {} y = 2", "end of statement expected (; or lf)", 1, 19},
        {"if (c) x = 1; else if (d) x = 2; else x = 3; y = 2", "end of statement expected (; or lf)", 1, 46},
        {"do x <- 1; while (0)", "expected 'while'", 1, 10},
        {"try x <- 1; catch (e) {}", "expected 'catch'", 1, 11},
    };
    for (const ErrorCase& c : branches)
    {
        expectError(c);
        expectError({"function f() { " + c.mSource + " }", c.mMessage, c.mLine, c.mColumn + 15});
    }
    // A loop body still needs its separator from the list around the loop, wherever that is.
    expectError({"for (local i = 0; i < 2; i++) x = i y = 2", "end of statement expected (; or lf)", 1, 37});
    expectError({"{ foreach (v in a) x = v y = 2 }", "end of statement expected (; or lf)", 1, 26});
}

TEST(CompilerErrors, DeepNestingEndsInAnError)
{
    // Just inside the bound everything compiles.
    EXPECT_NE(compile("x = " + repeat("(", 150) + "1" + repeat(")", 150), "deep.nut"), nullptr);
    EXPECT_NE(compile(repeat("{", 150) + repeat("}", 150), "deep.nut"), nullptr);

    // Far beyond it, the error comes where the bound is crossed, not a stack overflow. A statement, an
    // assignment, a conditional and each operand count one level each: in "x = (((..." the statement
    // and the assignment take two levels and the first operand is the fifth character, so the operand at
    // level 201 is character 203, and the error points after that token (one character here): on the
    // first line, whose columns count from 0, that is column 203.
    const int deep = 100000;
    const ErrorCase cases[] = {
        {"x = " + repeat("(", deep) + "1", "nesting too deep", 1, 203},
        {"x = " + repeat("[", deep), "nesting too deep", 1, 203},
        {"x = " + repeat("!", deep) + "1", "nesting too deep", 1, 203},
        {"x = " + repeat("- ", deep) + "1", "nesting too deep", 1, 401},
        {repeat("{", deep), "nesting too deep", 1, 201},
        // Statement 200 is an "if" whose condition is level 201.
        {repeat("if (x) ", deep), "nesting too deep", 1, 7 * 199 + 4 + 1},
        {repeat("a = ", deep) + "1", "nesting too deep", 1, 4 * 199 + 1},
        {repeat("a ? b : ", deep) + "1", "nesting too deep", 1, 1589},
        // A function statement and its body take a level each.
        {repeat("function f() {\n", deep), "nesting too deep", 101, 9},
        // Calls and tables run out of registers first.
        {"x = " + repeat("f(", deep), "expression too complex", 1, 259},
        {"x = " + repeat("{ a = ", deep), "expression too complex", 1, 765},
    };
    for (const ErrorCase& c : cases)
        expectError(c);

    // A long else-if chain is not nesting.
    EXPECT_NE(compile("if (x) a();" + repeat(" else if (x) a();", 5000) + " else b()", "chain.nut"), nullptr);
}

TEST(CompilerErrors, RegistersRunOut)
{
    std::string locals = "local a0";
    for (int i = 1; i < 300; ++i)
        locals += ", a" + std::to_string(i);
    // "this" takes register 0, so a254 finds none left. a253 ends at the prefix's length plus 4, 5 or 6
    // characters for each ", aN"; a254 starts two characters later, and the error points after its 4
    // characters (the first line's columns count from 0, so the column is the characters read).
    const SQInteger upTo253 = 4 * 9 + 5 * 90 + 6 * 154;
    expectError({locals, "internal compiler error: too many locals", 1, 8 + upTo253 + 2 + 4});

    std::string parameters = "function f(p0";
    for (int i = 1; i < 300; ++i)
        parameters += ", p" + std::to_string(i);
    expectError({parameters + ") {}", "too many parameters", 1, 13 + upTo253 + 2 + 4});

    std::string arguments = "f(0";
    for (int i = 1; i < 300; ++i)
        arguments += ", 0";
    // The function and "this" take registers 1 and 2: the 253rd argument finds none left.
    expectError({arguments + ")", "expression too complex", 1, 3 + 3 * 252 + 1});
}

TEST(CompilerErrors, ReachTheErrorHook)
{
    struct Seen
    {
        int mCalls = 0;
        std::string mMessage;
        std::string mSource;
        SQInteger mLine = 0;
        SQInteger mColumn = 0;
    } seen;
    CompileOptions options;
    options.mErrorHookUser = &seen;
    options.mErrorHook =
        [](void* user, const SQChar* message, const SQChar* source, SQInteger line, SQInteger column)
    {
        Seen& s = *static_cast<Seen*>(user);
        ++s.mCalls;
        s.mMessage = message;
        s.mSource = source;
        s.mLine = line;
        s.mColumn = column;
    };

    EXPECT_NE(compile("local ok = 1", "good.nut", options), nullptr);
    EXPECT_EQ(seen.mCalls, 0);

    EXPECT_EQ(compile("local a = 1\nlocal b = )", "scripts\\bad.nut", options), nullptr);
    EXPECT_EQ(seen.mCalls, 1);
    EXPECT_EQ(seen.mMessage, "expression expected");
    EXPECT_EQ(seen.mSource, "scripts\\bad.nut");
    EXPECT_EQ(seen.mLine, 2);
    EXPECT_EQ(seen.mColumn, 12);
}

} // namespace
} // namespace Sq
