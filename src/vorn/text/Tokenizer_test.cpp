#include "vorn/text/Tokenizer.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <string>
#include <vector>

namespace Vorn
{
namespace
{
using TokenizerTest = Testing::LeakChecked;

template <class Char>
std::vector<std::basic_string<Char>> AllTokens(BasicTokenizer<Char>& tokenizer)
{
    std::vector<std::basic_string<Char>> tokens;
    while (const Char* token = tokenizer.NextToken())
        tokens.push_back(token);
    return tokens;
}

using Tokens = std::vector<std::string>;

TEST_F(TokenizerTest, SplitsAtWholeStringDelimiters)
{
    const struct
    {
        const char* text;
        std::vector<const char*> delimiters;
        Tokens expected;
    } cases[] = {
        {"1.5 (BIN=4607182419336888320)", {"(BIN=", ")"}, {"1.5 ", "4607182419336888320"}},
        {"{1, 2, 3}", {", ", "{", "}"}, {"", "1", "2", "3"}},
        {"a,,b", {","}, {"a", "b"}},
        {"", {","}, {}},
        {"a,b", {"", ","}, {"a", "b"}},
    };
    for (const auto& c : cases)
    {
        std::vector<const char*> delimiters = c.delimiters;
        delimiters.push_back(nullptr);
        std::string text = c.text;
        Tokenizer tokenizer(text.data(), delimiters.data());
        EXPECT_EQ(AllTokens(tokenizer), c.expected) << c.text;
        EXPECT_EQ(tokenizer.NextToken(), nullptr);
        EXPECT_EQ(text, c.text) << "the tokenizer works on its own copy";
    }
}

TEST_F(TokenizerTest, CharacterDelimitersSpacesAndTheCallersBuffer)
{
    char path[] = "a\\b/c";
    Tokenizer inPlace(path, "\\/", false, false);
    EXPECT_EQ(AllTokens(inPlace), (Tokens{"a", "b", "c"}));
    EXPECT_EQ(path[1], 0);
    EXPECT_EQ(path[3], 0);

    char spaced[] = "x ,  y";
    Tokenizer skipping(spaced, ",", true, true);
    EXPECT_EQ(AllTokens(skipping), (Tokens{"x ", "y"}));

    char leading[] = ",,a,b";
    Tokenizer skipDelimiters(leading, ",");
    skipDelimiters.SetSkipDelimiters(true);
    // Separators before the first token stay part of it.
    EXPECT_EQ(AllTokens(skipDelimiters), (Tokens{",,a", "b"}));

    WChar wide[] = {'a', '/', 'b', 0};
    const WChar slash[] = {'/', 0};
    WTokenizer wideTokenizer(wide, slash);
    const auto tokens = AllTokens(wideTokenizer);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[1], std::u16string(u"b"));
}

TEST_F(TokenizerTest, QuotedTokensEndOnlyAtAQuote)
{
    char text[] = "a \"b c\" d";
    const char* delimiters[] = {" ", "\"", nullptr};
    Tokenizer tokenizer(text, delimiters);
    tokenizer.SetQuoteIndex(1);
    // Nothing is skipped after a closing quote, so the space behind it ends an empty token.
    EXPECT_EQ(AllTokens(tokenizer), (Tokens{"a", "b c", "", "d"}));
}
} // namespace
} // namespace Vorn
