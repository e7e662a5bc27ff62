/*
 * Feeds the compiler cut, altered and random texts and checks how each attempt ends. A seeded
 * generator makes the inputs, and one shared check accepts either a prototype that validates or an
 * error with a message and a plausible position. That check also counts the texts that compile,
 * and the tests use the count to make sure their inputs are neither all accepted nor all refused
 * where that matters.
 */
#include "Corpus.hpp"

#include "squirrel/Compiler.hpp"
#include "squirrel/ConstTable.hpp"
#include "squirrel/FuncProto.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

// Random, truncated and mutated scripts: the compiler must either produce prototypes that pass
// validation or report an error with a position inside the text, and never crash (the asan preset runs
// this too). Seeds and case counts are fixed, so every run sees the same inputs.

namespace Sq
{
namespace
{

// Most words end in a space so that they stay apart from the next piece. Names and numbers do not,
// so "x" followed by "1" becomes the single name x1.
const char* const cFragments[] = {
    "local ", "function ", "class ",  "extends ",    "return ", "yield ",  "if ",         "else ",
    "while ", "do ",       "for ",    "foreach ",    "in ",     "switch ", "case ",       "default ",
    "break ", "continue ", "try ",    "catch ",      "throw ",  "const ",  "enum ",       "delegate ",
    "parent", "vargc",     "vargv",   "this",        "null",    "static ", "constructor", "typeof ",
    "clone ", "resume ",   "delete ", "instanceof ", "true",    "false",   "__LINE__",    "__FILE__",
    "x",      "y",         "foo",     "E",           "K",       "1",       "0x1F",        "017",
    "'c'",    "1.5e3",     "\"str\"", "@\"v\"",      "(",       ")",       "[",           "]",
    "{",      "}",         ";",       ",",           ".",       ":",       "::",          "?",
    "=",      "<-",        "+=",      "-=",          "*=",      "/=",      "%=",          "++",
    "--",     "+",         "-",       "*",           "/",       "%",       "==",          "!=",
    "<",      "<=",        ">",       ">=",          "&&",      "||",      "!",           "~",
    "&",      "|",         "^",       "<<",          ">>",      ">>>",     "...",         "</",
    "/>",     "\n",        " ",       "\r\n",        "//c\n",   "/*c*/",   "#c\n",
};

// The source of all random choices. Every choice draws from one generator, so an added or removed
// draw changes all inputs after it.
class Fuzz
{
public:
    explicit Fuzz(unsigned seed) : mRandom(seed) {}

    // Gives 0 to bound - 1. The bound must be at least 1, because 0 - 1 wraps to the largest
    // size_t.
    size_t below(size_t bound) { return std::uniform_int_distribution<size_t>(0, bound - 1)(mRandom); }

    std::string fragments(size_t count)
    {
        std::string text;
        for (size_t i = 0; i < count; ++i)
            text += cFragments[below(std::size(cFragments))];
        return text;
    }

    std::string bytes(size_t count)
    {
        std::string text;
        for (size_t i = 0; i < count; ++i)
            text += static_cast<char>(below(256));
        return text;
    }

    // Applies 1 to 8 edits to its own copy: replace a byte, insert a fragment, erase a stretch or
    // repeat one. Some edits may change nothing.
    std::string mutate(std::string text)
    {
        const size_t edits = 1 + below(8);
        for (size_t i = 0; i < edits; ++i)
        {
            // The end of the text is a valid position, so pieces can be appended and an empty text
            // still gives below a bound of 1. Only replacing a byte has to exclude it.
            const size_t at = below(text.size() + 1);
            switch (below(4))
            {
                case 0:
                    if (at < text.size())
                        text[at] = static_cast<char>(below(256));
                    break;
                case 1:
                    text.insert(at, cFragments[below(std::size(cFragments))]);
                    break;
                case 2:
                    // Erases 0 to 15 characters; erase itself stops at the end of the text.
                    text.erase(at, below(16));
                    break;
                default:
                {
                    // Clamped to what follows the position: with 10 characters, position 7 and a
                    // draw of 40, the length is 3. substr makes a copy, so inserting into the same
                    // text does not disturb it.
                    const size_t length = std::min<size_t>(below(64), text.size() - at);
                    text.insert(below(text.size() + 1), text.substr(at, length));
                    break;
                }
            }
        }
        return text;
    }

private:
    std::mt19937 mRandom;
};

// Compiles and checks the outcome, counting the texts that compile; the constant table is
// shared, as a VM's is.
void compileChecked(const std::string& text, ConstTable& consts, size_t& compiled)
{
    CompileOptions options;
    options.mConsts = &consts;
    CompileError error;
    const std::shared_ptr<FuncProto> proto = compile(text, "fuzz.nut", options, &error);
    if (proto != nullptr)
    {
        ++compiled;
        std::string why;
        ASSERT_TRUE(proto->validate(why)) << why << "\n" << text;
        return;
    }
    const SQInteger lines = 1 + static_cast<SQInteger>(std::count(text.begin(), text.end(), '\n'));
    ASSERT_FALSE(error.mMessage.empty()) << text;
    // An internal error counts as a failure of the compiler, not as a refusal of the script.
    ASSERT_NE(error.mMessage, "internal compiler error") << text;
    ASSERT_GE(error.mLine, 1) << text;
    ASSERT_LE(error.mLine, lines) << text;
    // Columns count the characters read on the line: from 0 on the first, from 1 after a line break.
    ASSERT_GE(error.mColumn, error.mLine == 1 ? 0 : 1) << text;
    // A loose upper bound: it measures the whole text and not the line the error is on.
    ASSERT_LE(static_cast<size_t>(error.mColumn), text.size() + 1) << text;
}

TEST(CompileFuzz, EveryTruncationOfTheCorpus)
{
    BasicConstTable consts;
    for (const Scripts::CorpusFile& file : Scripts::corpusFiles())
    {
        size_t compiled = 0;
        // Runs up to and including the full size, so a script of 100 characters is compiled 101
        // times, from empty to whole.
        for (size_t length = 0; length <= file.mText.size(); ++length)
        {
            compileChecked(file.mText.substr(0, length), consts, compiled);
            // A fatal assertion returns only from compileChecked, so the loop has to stop itself.
            if (HasFatalFailure())
                return;
        }
        // At least the empty text and the whole script compile.
        EXPECT_GE(compiled, 2u) << file.mName;
    }
}

TEST(CompileFuzz, MutatedCorpus)
{
    const std::vector<Scripts::CorpusFile> files = Scripts::corpusFiles();
    // Without a file, the draw below would have a bound of 0.
    ASSERT_FALSE(files.empty());
    Fuzz fuzz(20260101);
    BasicConstTable consts;
    size_t compiled = 0;
    for (int i = 0; i < 3000; ++i)
    {
        compileChecked(fuzz.mutate(files[fuzz.below(files.size())].mText), consts, compiled);
        if (HasFatalFailure())
            return;
    }
    // Both outcomes are met: some mutants still compile (and validate), most are refused.
    EXPECT_GT(compiled, 0u);
    EXPECT_LT(compiled, 3000u);
}

TEST(CompileFuzz, RandomTokensAndBytes)
{
    Fuzz fuzz(7);
    BasicConstTable consts;
    size_t compiled = 0;
    for (int i = 0; i < 3000; ++i)
    {
        // Joins 1 to 200 fragments, never none, so an empty text cannot account for the programs
        // counted.
        compileChecked(fuzz.fragments(1 + fuzz.below(200)), consts, compiled);
        if (HasFatalFailure())
            return;
    }
    EXPECT_GT(compiled, 0u) << "token runs that form a program";
    EXPECT_LT(compiled, 3000u);
    // Reset so that the byte texts are judged by their own count.
    compiled = 0;
    for (int i = 0; i < 500; ++i)
    {
        compileChecked(fuzz.bytes(fuzz.below(400)), consts, compiled);
        if (HasFatalFailure())
            return;
    }
    // Only the upper bound is checked, since random bytes need not ever form a program; an empty
    // text is possible here, as the length is 0 to 399.
    EXPECT_LT(compiled, 500u);
}

} // namespace
} // namespace Sq
