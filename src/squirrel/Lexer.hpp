#pragma once

// The lexer of Squirrel 2.2: turns source text into tokens with their line and column.

#include "squirrel/squirrel.h"

#include <string>
#include <string_view>

namespace Sq
{

// Single-character tokens are their character value; everything else counts from 256.
enum Token : SQInteger
{
    TK_EOF = 0,
    TK_ERROR = 256, // a lexical error: Lexer::errorMessage() tells which
    TK_IDENTIFIER,
    TK_STRING_LITERAL,
    TK_INTEGER,
    TK_FLOAT,
    TK_EQ,           // ==
    TK_NE,           // !=
    TK_LE,           // <=
    TK_GE,           // >=
    TK_AND,          // &&
    TK_OR,           // ||
    TK_NEWSLOT,      // <-
    TK_SHIFTL,       // <<
    TK_SHIFTR,       // >>
    TK_USHIFTR,      // >>>
    TK_DOUBLE_COLON, // ::
    TK_PLUSPLUS,     // ++
    TK_MINUSMINUS,   // --
    TK_PLUSEQ,       // +=
    TK_MINUSEQ,      // -=
    TK_MULEQ,        // *=
    TK_DIVEQ,        // /=
    TK_MODEQ,        // %=
    TK_VARPARAMS,    // ...
    TK_ATTR_OPEN,    // </
    TK_ATTR_CLOSE,   // />
    // Keywords.
    TK_WHILE,
    TK_DO,
    TK_IF,
    TK_ELSE,
    TK_BREAK,
    TK_CONTINUE,
    TK_RETURN,
    TK_NULL,
    TK_FUNCTION,
    TK_LOCAL,
    TK_FOR,
    TK_FOREACH,
    TK_IN,
    TK_TYPEOF,
    TK_DELEGATE,
    TK_DELETE,
    TK_TRY,
    TK_CATCH,
    TK_THROW,
    TK_CLONE,
    TK_YIELD,
    TK_RESUME,
    TK_SWITCH,
    TK_CASE,
    TK_DEFAULT,
    TK_THIS,
    TK_PARENT,
    TK_CLASS,
    TK_EXTENDS,
    TK_CONSTRUCTOR,
    TK_INSTANCEOF,
    TK_VARGC,
    TK_VARGV,
    TK_TRUE,
    TK_FALSE,
    TK_STATIC,
    TK_ENUM,
    TK_CONST,
    TK___LINE__,
    TK___FILE__,
};

// The text of a token kind as error messages show it: "(" for a character token, "while" for a
// keyword, "IDENTIFIER" for a kind with varying text.
std::string tokenName(SQInteger token);

class Lexer
{
public:
    // The text must outlive the lexer. A zero byte ends the text like its end does.
    explicit Lexer(std::string_view source) noexcept;

    // Reads the next token and returns its kind. After TK_EOF or TK_ERROR every call returns the same.
    SQInteger next();

    SQInteger token() const noexcept { return mToken; }
    // Where the current token starts (1-based), or for TK_ERROR where the error was found.
    SQInteger line() const noexcept { return mTokenLine; }
    SQInteger column() const noexcept { return mTokenColumn; }
    // Where the text goes on after the current token, as 2.2.5 counts it: the characters read on the
    // line, plus one once a line break started a line (so on the first line a column one less than on
    // the others). Lines inside block comments and verbatim strings are counted, but their columns run on.
    SQInteger endLine() const noexcept { return mLine; }
    SQInteger endColumn() const noexcept { return static_cast<SQInteger>(mPos - mLineStart) + mColumnBase; }
    // Whether a line end lies between the previous token and this one (a statement may end there).
    bool newlineBefore() const noexcept { return mNewlineBefore; }

    // Text of an identifier, or the value of a string literal (escapes resolved, may hold zero bytes).
    const std::string& text() const noexcept { return mText; }
    SQInteger integerValue() const noexcept { return mInteger; }
    SQFloat floatValue() const noexcept { return mFloat; }
    const std::string& errorMessage() const noexcept { return mText; }

private:
    int peek(size_t ahead = 0) const noexcept
    {
        return mPos + ahead < mSource.size() ? static_cast<unsigned char>(mSource[mPos + ahead]) : 0;
    }
    // Moves past the current character; a line break starts a new line, and with newColumn also column 1.
    void advance(bool newColumn = true) noexcept;
    // Ends lexing with an error found where reading stopped.
    SQInteger fail(const char* message);
    bool skipBlank();
    SQInteger readNumber();
    SQInteger readString(int quote, bool verbatim);
    bool readEscape(std::string& out);
    SQInteger readIdentifier();

    std::string_view mSource;
    size_t mPos = 0;
    size_t mLineStart = 0;
    SQInteger mLine = 1;
    SQInteger mColumnBase = 0;

    SQInteger mToken = TK_EOF;
    SQInteger mTokenLine = 1;
    SQInteger mTokenColumn = 1;
    bool mNewlineBefore = false;
    bool mFinished = false;
    std::string mText;
    SQInteger mInteger = 0;
    SQFloat mFloat = 0.0f;
};

} // namespace Sq
