/*
 * Checks the lexer token by token: kinds, values, positions and error messages. Two helpers,
 * lexAll and tokens, run a source to its end and give back full records or bare kinds, for tests
 * that compare whole sequences. The value tests instead drive a Lexer directly over a table of
 * cases: they expect one token of the right kind, read its value, then expect TK_EOF, which shows
 * that the token took the whole text.
 */
#include "squirrel/Lexer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Sq
{
namespace
{

// One token copied out of the lexer, whose accessors describe only the current token and change
// with the next call to next().
struct Lexed
{
    SQInteger mToken;
    SQInteger mLine;
    SQInteger mColumn;
    bool mNewlineBefore;
};

std::vector<Lexed> lexAll(std::string_view source)
{
    Lexer lexer(source);
    std::vector<Lexed> out;
    // An error ends the list just as the end of the text does, so the result is never empty and
    // its last entry is TK_EOF or TK_ERROR. Callers may use back() without a check.
    for (;;)
    {
        const SQInteger token = lexer.next();
        out.push_back({token, lexer.line(), lexer.column(), lexer.newlineBefore()});
        if (token == TK_EOF || token == TK_ERROR)
            return out;
    }
}

// Keeps the closing TK_EOF or TK_ERROR, so an expected list has to end with it.
std::vector<SQInteger> tokens(std::string_view source)
{
    std::vector<SQInteger> out;
    for (const Lexed& lexed : lexAll(source))
        out.push_back(lexed.mToken);
    return out;
}

TEST(Lexer, ReadsEveryKeywordOfTheLanguage)
{
    const char* const keywords[] = {
        "while",    "do",    "if",     "else",    "break",   "continue",    "return",     "null",
        "function", "local", "for",    "foreach", "in",      "typeof",      "delegate",   "delete",
        "try",      "catch", "throw",  "clone",   "yield",   "resume",      "switch",     "case",
        "default",  "this",  "parent", "class",   "extends", "constructor", "instanceof", "vargc",
        "vargv",    "true",  "false",  "static",  "enum",    "const",       "__LINE__",   "__FILE__",
    };
    std::vector<SQInteger> seen;
    for (const char* keyword : keywords)
    {
        Lexer lexer(keyword);
        const SQInteger token = lexer.next();
        EXPECT_NE(token, TK_IDENTIFIER) << keyword;
        EXPECT_EQ(tokenName(token), keyword);
        // Compares the new kind with all earlier ones, so two keywords that share a kind fail here
        // under the name of the later one.
        for (const SQInteger other : seen)
            EXPECT_NE(token, other) << keyword;
        seen.push_back(token);
    }
    // Keywords are case-sensitive and only whole words.
    EXPECT_EQ(tokens("While whiles _if if2"),
              (std::vector<SQInteger>{TK_IDENTIFIER, TK_IDENTIFIER, TK_IDENTIFIER, TK_IDENTIFIER, TK_EOF}));
}

TEST(Lexer, ReadsTheLongestOperator)
{
    // Operators written without a space must split at the longest match: the run after the slash
    // gives />, then >>>, then >>, and a<-b gives one TK_NEWSLOT instead of a less-than and a
    // minus. The spaced >> that follows is a token of its own.
    EXPECT_EQ(
        tokens("a<-b</ />>>>>> >> :: ... <= >= == != && || ++ -- += -= *= /= %= << < > = ! ~ ^ & | ? : ; , . "
               "{ } ( ) [ ] + - * / %"),
        (std::vector<SQInteger>{TK_IDENTIFIER, TK_NEWSLOT,    TK_IDENTIFIER,
                                TK_ATTR_OPEN,  TK_ATTR_CLOSE, TK_USHIFTR,
                                TK_SHIFTR,     TK_SHIFTR,     TK_DOUBLE_COLON,
                                TK_VARPARAMS,  TK_LE,         TK_GE,
                                TK_EQ,         TK_NE,         TK_AND,
                                TK_OR,         TK_PLUSPLUS,   TK_MINUSMINUS,
                                TK_PLUSEQ,     TK_MINUSEQ,    TK_MULEQ,
                                TK_DIVEQ,      TK_MODEQ,      TK_SHIFTL,
                                '<',           '>',           '=',
                                '!',           '~',           '^',
                                '&',           '|',           '?',
                                ':',           ';',           ',',
                                '.',           '{',           '}',
                                '(',           ')',           '[',
                                ']',           '+',           '-',
                                '*',           '/',           '%',
                                TK_EOF}));
}

TEST(Lexer, ReadsIntegersAsThirtyTwoBitValues)
{
    struct Case
    {
        const char* mSource;
        SQInteger mValue;
    };
    // Decimal literals wrap to their low 32 bits: 4294967297 is 2^32 + 1 and gives 1. 0xffffffff
    // fills all 32 bits and reads as -1. A leading zero means octal, so 0777 is 7*64 + 7*8 + 7 =
    // 511. Character constants give TK_INTEGER too, with the character's code as value.
    const Case cases[] = {
        {"0", 0},
        {"123", 123},
        {"2147483647", 2147483647},
        {"2147483648",
         std::numeric_limits<SQInteger>::min()}, // wraps, so -2147483648 is the smallest integer
        {"4294967297", 1},
        {"0x0", 0},
        {"0x7FFFFFFF", 2147483647},
        {"0xffffffff", -1},
        {"0X1aB", 0x1AB},
        {"0777", 511},
        {"00", 0},
        {"'a'", 97},
        {"'\\n'", 10},
        {"'\\''", 39},
        {"'\\x41'", 65},
        {"'\\xff'", -1}, // characters are signed
        {"'\\0'", 0},
        {"'\"'", 34},
    };
    for (const Case& c : cases)
    {
        Lexer lexer(c.mSource);
        // A wrong kind ends the test here, because integerValue() belongs to a TK_INTEGER. After a
        // TK_ERROR, errorMessage() adds the reason to the failure output.
        ASSERT_EQ(lexer.next(), TK_INTEGER) << c.mSource << ": " << lexer.errorMessage();
        EXPECT_EQ(lexer.integerValue(), c.mValue) << c.mSource;
        EXPECT_EQ(lexer.next(), TK_EOF) << c.mSource;
    }
}

TEST(Lexer, ReadsFloatsInSinglePrecision)
{
    struct Case
    {
        const char* mSource;
        SQFloat mValue;
    };
    // 16777217 is 2^24 + 1, which a float cannot hold, so it rounds to 16777216. 1e-50 is below
    // the smallest float and becomes zero without an error.
    const Case cases[] = {
        {"1.5", 1.5f},
        {"0.0", 0.0f},
        {"10.", 10.0f},
        {"1e3", 1000.0f},
        {"2.5E-3", 2.5e-3f},
        {"3e+2", 300.0f},
        {"0.1", 0.1f},
        {"16777217.0", 16777216.0f},
        {"1.17549435e-38", 1.17549435e-38f},
        {"1e-50", 0.0f},
        // Digits, points and exponents make one token, which converts as far as it is a number.
        {"1e10.5e-3", 1e10f},
        {"1e-1.0", 0.1f},
        {"1.5.5", 1.5f},
        {"2e1e1", 20.0f},
        {"1...", 1.0f},
    };
    for (const Case& c : cases)
    {
        Lexer lexer(c.mSource);
        ASSERT_EQ(lexer.next(), TK_FLOAT) << c.mSource << ": " << lexer.errorMessage();
        // Compares without a tolerance: the expected values are float literals, so a result that
        // is rounded differently in the last bit fails.
        EXPECT_EQ(lexer.floatValue(), c.mValue) << c.mSource;
        EXPECT_EQ(lexer.next(), TK_EOF) << c.mSource;
    }
    // 1e40 is above the largest float, about 3.4e38, and must give infinity, not an error.
    Lexer huge("1e40");
    ASSERT_EQ(huge.next(), TK_FLOAT);
    EXPECT_TRUE(std::isinf(huge.floatValue()));

    // A dot starts a float only when a digit precedes it.
    EXPECT_EQ(tokens(".5"), (std::vector<SQInteger>{'.', TK_INTEGER, TK_EOF}));
    // The space matters: in "1..." above, the dots join the number and the whole text is one
    // float.
    EXPECT_EQ(tokens("1 ..."), (std::vector<SQInteger>{TK_INTEGER, TK_VARPARAMS, TK_EOF}));
}

TEST(Lexer, ReadsStringsWithEscapesAndVerbatimStrings)
{
    struct Case
    {
        std::string mSource;
        std::string mValue;
    };
    // Raw literals keep their backslashes, so the lexer is what resolves the escapes. In \x4a1 the
    // three digits give 0x4A1, of which the low byte 0xA1 stays. The value with a zero byte needs
    // its length, 9, spelled out, since a string built from the bare literal would stop at the
    // zero.
    const Case cases[] = {
        {R"("")", ""},
        {R"("plain text")", "plain text"},
        {R"("\t\a\b\n\r\v\f\\\"\'")", "\t\a\b\n\r\v\f\\\"'"},
        {R"("\x41\x4a1\x7")", "A\xA1\x07"}, // at most four hex digits, cut to a character
        {R"("zero\0byte")", std::string("zero\0byte", 9)},
        {R"("it's")", "it's"},
        {R"(@"no \n escapes")", "no \\n escapes"},
        {R"(@"doubled ""quote""")", "doubled \"quote\""},
        {"@\"two\nlines\"", "two\nlines"},
        {"@\"crlf\r\nkept\"", "crlf\r\nkept"},
        {"\"caf\xC3\xA9\"", "caf\xC3\xA9"},
    };
    for (const Case& c : cases)
    {
        Lexer lexer(c.mSource);
        ASSERT_EQ(lexer.next(), TK_STRING_LITERAL) << c.mSource << ": " << lexer.errorMessage();
        EXPECT_EQ(lexer.text(), c.mValue) << c.mSource;
        EXPECT_EQ(lexer.next(), TK_EOF) << c.mSource;
    }
}

TEST(Lexer, TracksLinesColumnsAndLineEnds)
{
    // Tabs count as one column; CR LF is one line end; comments of both kinds are skipped and a line
    // end inside a block comment or verbatim string still counts, though the columns run on there.
    const std::string source =
        "local x\r\n\tx = 1 // rest\r\n// line comment\n/* a\r\nb */ y @\"v\nw\" z\n\n  end";
    const std::vector<Lexed> lexed = lexAll(source);
    const std::vector<Lexed> expected = {
        {TK_LOCAL, 1, 1, false},           {TK_IDENTIFIER, 1, 7, false},
        {TK_IDENTIFIER, 2, 2, true},       {'=', 2, 4, false},
        {TK_INTEGER, 2, 6, false},         {TK_IDENTIFIER, 5, 12, true},
        {TK_STRING_LITERAL, 5, 14, false}, {TK_IDENTIFIER, 6, 21, false},
        {TK_IDENTIFIER, 8, 3, true},       {TK_EOF, 8, 6, false},
    };
    // The loop below indexes both lists up to expected.size(), so a shorter result must stop the
    // test first.
    ASSERT_EQ(lexed.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(lexed[i].mToken, expected[i].mToken) << i;
        EXPECT_EQ(lexed[i].mLine, expected[i].mLine) << i;
        EXPECT_EQ(lexed[i].mColumn, expected[i].mColumn) << i;
        EXPECT_EQ(lexed[i].mNewlineBefore, expected[i].mNewlineBefore) << i;
    }
}

// Bytes 0x80-0xFF are no control characters in the C locale the original runs in: outside strings each is
// a token of its own (which the grammar then refuses), inside strings a character.
TEST(Lexer, BytesAboveAsciiAreTokensOfTheirOwn)
{
    // The kinds are the unsigned byte values, 0xE9 and not a negative number, unlike the character
    // constant '\xff', which reads as -1.
    EXPECT_EQ(tokens("x \xE9\x80\xFF"), (std::vector<SQInteger>{TK_IDENTIFIER, 0xE9, 0x80, 0xFF, TK_EOF}));
    EXPECT_EQ(tokens("\xC3\xA9"), (std::vector<SQInteger>{0xC3, 0xA9, TK_EOF}));
    Lexer lexer("\"\xE9\"");
    ASSERT_EQ(lexer.next(), TK_STRING_LITERAL);
    EXPECT_EQ(lexer.text(), "\xE9");
}

TEST(Lexer, AZeroByteEndsTheText)
{
    // The explicit length keeps the zero byte and the b in the text; the b must not come out as a
    // token.
    const std::string source("a\0b", 3);
    EXPECT_EQ(tokens(source), (std::vector<SQInteger>{TK_IDENTIFIER, TK_EOF}));
}

TEST(Lexer, ReportsErrorsWhereTheyAreFound)
{
    struct Case
    {
        std::string mSource;
        const char* mMessage;
        SQInteger mLine;
        SQInteger mColumn;
    };
    const Case cases[] = {
        {"x = \"open", "unfinished string", 1, 9},
        {"\n  \"two\nlines\"", "newline in a constant", 2, 7},
        {"\"bad \\q escape\"", "unrecognised escaper char", 1, 6},
        {"\"\\xZZ\"", "hexadecimal number expected", 1, 3},
        // A character constant is checked once its closing quote is read.
        {"''", "empty constant", 1, 2},
        {"x = 'ab'", "constant too long", 1, 8},
        {"'\xC3\xA9'", "constant too long", 1, 4},
        // Hexadecimal digits are counted once all are read.
        {"0x123456789", "too many digits for an Hex number", 1, 11},
        {"0x123456789 + 1", "too many digits for an Hex number", 1, 11},
        {"0128", "invalid octal number", 1, 3},
        {"1e", "exponent expected", 1, 2},
        {"1.5e+x", "exponent expected", 1, 5},
        {"1e5e", "exponent expected", 1, 4},
        // Inside a block comment and a verbatim string, lines count but columns run on.
        {"a /* open\ncomment", "missing \"*/\" in comment", 2, 17},
        {"x = @\"a\nb", "unfinished string", 2, 9},
        {"/* a\n */ x = \"q", "unfinished string", 2, 15},
        {"x \x01", "unexpected character(control)", 1, 2},
        {"x = @y", "string expected", 1, 5},
        {"\"", "error parsing the string", 1, 1},
        {"a..b", "invalid token '..'", 1, 3},
        {"\x7F", "unexpected character(control)", 1, 0},
        {"x\v", "unexpected character(control)", 1, 1},
        {"x \f y", "unexpected character(control)", 1, 2},
        // Once a line break started a line, its columns count from 1.
        {"x\n\x01", "unexpected character(control)", 2, 1},
        {"x\ny = 'ab'", "constant too long", 2, 9},
    };
    for (const Case& c : cases)
    {
        const std::vector<Lexed> lexed = lexAll(c.mSource);
        // Must come before the loop below: TK_EOF repeats for ever, so a source that lexes without
        // an error would never leave that loop.
        ASSERT_EQ(lexed.back().mToken, TK_ERROR) << c.mSource;
        Lexer lexer(c.mSource);
        while (lexer.next() != TK_ERROR)
        {
        }
        EXPECT_EQ(lexer.errorMessage(), c.mMessage) << c.mSource;
        EXPECT_EQ(lexer.line(), c.mLine) << c.mSource;
        EXPECT_EQ(lexer.column(), c.mColumn) << c.mSource;
        // The error stays.
        EXPECT_EQ(lexer.next(), TK_ERROR) << c.mSource;
    }
}

} // namespace
} // namespace Sq
