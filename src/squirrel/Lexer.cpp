/*
 * Turns script source into tokens, one per call of next(), and gives tokens readable names for
 * messages. next() skips blanks and comments, notes where the token starts and picks a reader by
 * the first character; the readers move mPos along and leave their result in mText, mInteger or
 * mFloat beside mToken. A caller has to take what it needs before asking for the next token, as
 * these fields are reused. End of source and errors both set mFinished, after which next() repeats
 * the same token.
 */
#include "squirrel/Lexer.hpp"

#include <cstdlib>
#include <locale.h>

namespace Sq
{

namespace
{

struct Keyword
{
    std::string_view text;
    SQInteger token;
};

// Searched in both directions: readIdentifier() finds the token for a word, tokenName() the word
// for a token. The match is exact, so "While" is an ordinary identifier.
constexpr Keyword cKeywords[] = {
    {"while", TK_WHILE},
    {"do", TK_DO},
    {"if", TK_IF},
    {"else", TK_ELSE},
    {"break", TK_BREAK},
    {"continue", TK_CONTINUE},
    {"return", TK_RETURN},
    {"null", TK_NULL},
    {"function", TK_FUNCTION},
    {"local", TK_LOCAL},
    {"for", TK_FOR},
    {"foreach", TK_FOREACH},
    {"in", TK_IN},
    {"typeof", TK_TYPEOF},
    {"delegate", TK_DELEGATE},
    {"delete", TK_DELETE},
    {"try", TK_TRY},
    {"catch", TK_CATCH},
    {"throw", TK_THROW},
    {"clone", TK_CLONE},
    {"yield", TK_YIELD},
    {"resume", TK_RESUME},
    {"switch", TK_SWITCH},
    {"case", TK_CASE},
    {"default", TK_DEFAULT},
    {"this", TK_THIS},
    {"parent", TK_PARENT},
    {"class", TK_CLASS},
    {"extends", TK_EXTENDS},
    {"constructor", TK_CONSTRUCTOR},
    {"instanceof", TK_INSTANCEOF},
    {"vargc", TK_VARGC},
    {"vargv", TK_VARGV},
    {"true", TK_TRUE},
    {"false", TK_FALSE},
    {"static", TK_STATIC},
    {"enum", TK_ENUM},
    {"const", TK_CONST},
    {"__LINE__", TK___LINE__},
    {"__FILE__", TK___FILE__},
};

struct Operator
{
    const char* text;
    SQInteger token;
};

// Row order does not matter to next(), which keeps the longest match. The "..." row serves
// tokenName(), because next() deals with two points in a row before it searches here. Operators of
// one character have no row: their token is the character code itself.
constexpr Operator cOperators[] = {
    {"==", TK_EQ},         {"!=", TK_NE},       {"<=", TK_LE},           {">=", TK_GE},
    {"&&", TK_AND},        {"||", TK_OR},       {"<-", TK_NEWSLOT},      {"<<", TK_SHIFTL},
    {">>", TK_SHIFTR},     {">>>", TK_USHIFTR}, {"::", TK_DOUBLE_COLON}, {"++", TK_PLUSPLUS},
    {"--", TK_MINUSMINUS}, {"+=", TK_PLUSEQ},   {"-=", TK_MINUSEQ},      {"*=", TK_MULEQ},
    {"/=", TK_DIVEQ},      {"%=", TK_MODEQ},    {"...", TK_VARPARAMS},   {"</", TK_ATTR_OPEN},
    {"/>", TK_ATTR_CLOSE},
};

// Plain ASCII ranges, so the answer does not depend on the locale and bytes from 0x80 up cannot be
// part of an identifier.
bool isIdentStart(int c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isDigit(int c) noexcept
{
    return c >= '0' && c <= '9';
}

// The -1 for anything but a hex digit also covers the zero that marks the end of the source, so
// digit loops stop there on their own.
int hexValue(int c) noexcept
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Float literals are read the same whatever locale the process runs in.
locale_t cLocale()
{
    // Created on first use and kept for the life of the process. Under a locale with a decimal
    // comma, "1.5" would stop converting at the point and give 1.
    static const locale_t sLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return sLocale;
}

} // namespace

std::string tokenName(SQInteger token)
{
    switch (token)
    {
        case TK_EOF:
            return "end of file";
        case TK_ERROR:
            return "invalid token";
        case TK_IDENTIFIER:
            return "IDENTIFIER";
        case TK_STRING_LITERAL:
            return "STRING_LITERAL";
        case TK_INTEGER:
            return "INTEGER";
        case TK_FLOAT:
            return "FLOAT";
        default:
            break;
    }
    // Codes 1 to 255 are taken as single characters, so 43 yields "+". This test comes before the
    // tables, so a table token numbered in this range would be printed as a character.
    if (token > 0 && token < 256)
        return std::string(1, static_cast<char>(token));
    for (const Operator& op : cOperators)
    {
        if (op.token == token)
            return op.text;
    }
    for (const Keyword& keyword : cKeywords)
    {
        if (keyword.token == token)
            return std::string(keyword.text);
    }
    return "?";
}

Lexer::Lexer(std::string_view source) noexcept : mSource(source) {}

// Moves one character on and keeps the line count right, so text that may hold a newline has to be
// passed through here and not by adding to mPos. With newColumn false the line is counted but the
// column origin stays where it was.
void Lexer::advance(bool newColumn) noexcept
{
    if (peek() == '\n')
    {
        ++mLine;
        if (newColumn)
        {
            // mPos is still on the newline here, so the new line begins one further.
            mLineStart = mPos + 1;
            mColumnBase = 1;
        }
    }
    ++mPos;
}

// The error is a token like the others: its message goes into mText, and its position is where
// reading stopped, not where the token began. Setting mFinished makes the error final, so the
// lexer does not resume after it.
SQInteger Lexer::fail(const char* message)
{
    mText = message;
    mTokenLine = mLine;
    mTokenColumn = endColumn();
    mFinished = true;
    return mToken = TK_ERROR;
}

// Skips white space and comments; false when a block comment is left open.
bool Lexer::skipBlank()
{
    for (;;)
    {
        const int c = peek();
        if (c == '\n')
        {
            mNewlineBefore = true;
            advance();
        }
        else if (c == ' ' || c == '\t' || c == '\r')
        {
            advance();
        }
        else if (c == '/' && peek(1) == '/')
        {
            // The newline itself is left for the next round of the loop, which records it in
            // mNewlineBefore.
            while (peek() != '\n' && peek() != 0)
                advance();
        }
        else if (c == '/' && peek(1) == '*')
        {
            advance();
            advance();
            while (!(peek() == '*' && peek(1) == '/'))
            {
                if (peek() == 0)
                    return false;
                if (peek() == '\n')
                    mNewlineBefore = true;
                // Lines inside a comment are counted, but its columns run on from where it started.
                advance(false);
            }
            advance();
            advance();
        }
        else
        {
            return true;
        }
    }
}

SQInteger Lexer::next()
{
    if (mFinished)
        return mToken;
    mNewlineBefore = false;
    if (!skipBlank())
        return fail("missing \"*/\" in comment");

    mTokenLine = mLine;
    mTokenColumn = static_cast<SQInteger>(mPos - mLineStart) + 1;
    const int c = peek();
    if (c == 0)
    {
        mFinished = true;
        return mToken = TK_EOF;
    }
    if (isIdentStart(c))
        return readIdentifier();
    if (isDigit(c))
        return readNumber();
    if (c == '"' || c == '\'')
        return readString(c, false);
    if (c == '@')
    {
        advance();
        if (peek() != '"')
            return fail("string expected");
        return readString('"', true);
    }
    if (c == '.' && peek(1) == '.')
    {
        // Adding to mPos directly is enough here, since points never change the line count.
        mPos += 2;
        if (peek() != '.')
            return fail("invalid token '..'");
        ++mPos;
        return mToken = TK_VARPARAMS;
    }

    // The longest operator that matches wins.
    SQInteger best = 0;
    size_t bestLength = 0;
    for (const Operator& op : cOperators)
    {
        const std::string_view text(op.text);
        // Only a strictly longer match replaces the current one: for ">>>" the ">>" row matches
        // first with length 2, then ">>>" takes over with 3. Spacing can matter as a result:
        // "a<-1" reads as a, "<-" and 1, not as a comparison with -1.
        if (text.size() > bestLength && mSource.substr(mPos, text.size()) == text)
        {
            best = op.token;
            bestLength = text.size();
        }
    }
    if (best != 0)
    {
        mPos += bestLength;
        return mToken = best;
    }

    switch (c)
    {
        case '{':
        case '}':
        case '(':
        case ')':
        case '[':
        case ']':
        case ';':
        case ',':
        case '?':
        case ':':
        case '.':
        case '=':
        case '<':
        case '>':
        case '!':
        case '+':
        case '-':
        case '*':
        case '/':
        case '%':
        case '&':
        case '|':
        case '^':
        case '~':
            advance();
            return mToken = c;
        default:
            // Any other character is a token of its own, which no rule of the grammar accepts: also the
            // bytes 0x80-0xFF, which are no control characters in the C locale. Control characters
            // (\v and \f among them) are refused.
            if (c < 0x20 || c == 0x7F)
                return fail("unexpected character(control)");
            advance();
            return mToken = c;
    }
}

SQInteger Lexer::readIdentifier()
{
    const size_t start = mPos;
    while (isIdentStart(peek()) || isDigit(peek()))
        advance();
    const std::string_view word = mSource.substr(start, mPos - start);
    for (const Keyword& keyword : cKeywords)
    {
        // Keywords leave mText alone, so it may still hold the text of an earlier token.
        if (keyword.text == word)
            return mToken = keyword.token;
    }
    mText.assign(word);
    return mToken = TK_IDENTIFIER;
}

// Integers wrap to 32 bits as the original platform's did, so "-2147483648" reads as the smallest integer.
SQInteger Lexer::readNumber()
{
    // Unsigned, so that a literal too large wraps around instead of overflowing a signed type,
    // which would be undefined.
    SQUnsignedInteger value = 0;
    if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'X'))
    {
        advance();
        advance();
        int digits = 0;
        while (hexValue(peek()) >= 0)
        {
            ++digits;
            value = value * 16 + static_cast<SQUnsignedInteger>(hexValue(peek()));
            advance();
        }
        // Counts digits, not magnitude: "0x000000001" has nine and is refused although its value
        // is 1.
        if (digits > 8)
            return fail("too many digits for an Hex number");
        mInteger = static_cast<SQInteger>(value);
        return mToken = TK_INTEGER;
    }
    // A leading zero means octal only if an octal digit follows: "017" is 1 * 8 + 7 = 15, while
    // "08" falls through to the decimal branch and reads as 8.
    if (peek() == '0' && peek(1) >= '0' && peek(1) <= '7')
    {
        advance();
        while (isDigit(peek()))
        {
            // Catches an 8 or 9 further in, as in "018".
            if (peek() > '7')
                return fail("invalid octal number");
            value = value * 8 + static_cast<SQUnsignedInteger>(peek() - '0');
            advance();
        }
        mInteger = static_cast<SQInteger>(value);
        return mToken = TK_INTEGER;
    }

    // Digits, points and exponents are read as one token, in any order, and the text converts as far as it
    // is a number: "1.5.5" is 1.5, "1e10.5e-3" is 1e10. An exponent needs a digit after its sign.
    const size_t start = mPos;
    bool isFloat = false;
    while (isDigit(peek()))
    {
        value = value * 10 + static_cast<SQUnsignedInteger>(peek() - '0');
        advance();
    }
    // The loop above stopped at a non-digit, so a plain integer leaves at once with isFloat still
    // false. The first point or exponent makes the token a float, and from then on digits are
    // consumed here too.
    for (;;)
    {
        if (peek() == 'e' || peek() == 'E')
        {
            advance();
            if (peek() == '+' || peek() == '-')
                advance();
            // The digit is checked but not consumed; the advance() at the end of the loop takes
            // it. Both "1e" and "1e+" fail here.
            if (!isDigit(peek()))
                return fail("exponent expected");
        }
        else if (peek() != '.' && !isDigit(peek()))
        {
            break;
        }
        isFloat = true;
        advance();
    }
    if (!isFloat)
    {
        mInteger = static_cast<SQInteger>(value);
        return mToken = TK_INTEGER;
    }
    // Read in double precision and rounded once to single, like the original's string conversion.
    const std::string text(mSource.substr(start, mPos - start));
    // strtod_l() needs a terminated string, hence the copy of the slice. It stops at the first
    // character that does not fit, which is what drops the tail of "1.5.5".
    mFloat = static_cast<SQFloat>(strtod_l(text.c_str(), nullptr, cLocale()));
    return mToken = TK_FLOAT;
}

// Reads the escape after a backslash (the backslash already consumed) and appends its character.
bool Lexer::readEscape(std::string& out)
{
    const int c = peek();
    switch (c)
    {
        case 't':
            out += '\t';
            break;
        case 'a':
            out += '\a';
            break;
        case 'b':
            out += '\b';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 'v':
            out += '\v';
            break;
        case 'f':
            out += '\f';
            break;
        // Takes no further digits: "\012" is a zero character followed by "12". The zero is stored
        // in the string and does not end it.
        case '0':
            out += '\0';
            break;
        case '\\':
            out += '\\';
            break;
        case '"':
            out += '"';
            break;
        case '\'':
            out += '\'';
            break;
        case 'x':
        {
            advance();
            if (hexValue(peek()) < 0)
            {
                fail("hexadecimal number expected");
                return false;
            }
            int value = 0;
            // Up to four digits; the value is cut to a character.
            for (int digits = 0; digits < 4 && hexValue(peek()) >= 0; ++digits)
            {
                value = value * 16 + hexValue(peek());
                advance();
            }
            // "\x41" gives 65, an "A"; "\x141" gives 321, which is cut to its low byte 0x41, also
            // an "A". The digit loop has already moved past the escape, so this returns without
            // the advance() the other cases share.
            out += static_cast<char>(value);
            return true;
        }
        default:
            fail("unrecognised escaper char");
            return false;
    }
    advance();
    return true;
}

// Reads string literals in double quotes and character constants in single quotes, starting on the
// opening quote. The text is gathered in a local, so mText changes on success or through fail(),
// never halfway.
SQInteger Lexer::readString(int quote, bool verbatim)
{
    advance(); // the opening quote
    if (peek() == 0)
        return fail("error parsing the string");
    std::string value;
    for (;;)
    {
        const int c = peek();
        if (c == 0)
            return fail("unfinished string");
        if (c == quote)
        {
            // The closing quote is consumed first, so the next character can tell an end from a
            // doubled quote: @"a""b" holds a"b.
            advance();
            // In a verbatim string a doubled quote stands for one quote.
            if (verbatim && peek() == quote)
            {
                value += static_cast<char>(quote);
                advance();
                continue;
            }
            break;
        }
        if (c == '\n' && !verbatim)
            return fail("newline in a constant");
        if (c == '\\' && !verbatim)
        {
            advance();
            // readEscape() has already called fail(), so mToken is the error token here.
            if (!readEscape(value))
                return mToken;
            continue;
        }
        value += static_cast<char>(c);
        // The lines of a verbatim string are counted, but its columns run on from where it started.
        advance(!verbatim);
    }

    if (quote == '"')
    {
        mText = std::move(value);
        return mToken = TK_STRING_LITERAL;
    }
    // A character constant is the integer value of its one (signed) character.
    if (value.empty())
        return fail("empty constant");
    // Size is counted in bytes after escapes: '\n' is one, but a character that UTF-8 encodes in
    // two bytes is refused.
    if (value.size() > 1)
        return fail("constant too long");
    // The cast through signed char gives the same result whether or not plain char is signed:
    // '\xFF' is -1, never 255.
    mInteger = static_cast<SQInteger>(static_cast<signed char>(value[0]));
    return mToken = TK_INTEGER;
}

} // namespace Sq
