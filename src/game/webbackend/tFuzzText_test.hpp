#pragma once

// Mutations of good texts for the readers' fuzz tests: a byte changed, a run removed, doubled
// or cut off, a byte added, a number made huge, or brackets piled up. Fixed seeds make every
// run the same.

#include <random>
#include <string>

namespace Gav::Client
{
// One mutation of the text: a byte changed, a run removed, doubled or cut off, a byte added, a
// number made huge, or brackets piled up.
inline std::string fMutate(std::string text, std::mt19937& random, bool printable)
{
    const auto pick = [&random](std::size_t bound) { return bound == 0 ? 0 : random() % bound; };
    const auto byte = [&random, printable]
    {
        static const char cTokens[] = "{}[]\":,-0123456789.eE \\tfnu";
        return printable ? cTokens[random() % (sizeof(cTokens) - 1)] : static_cast<char>(random() % 256);
    };
    switch (random() % 7)
    {
        case 0:
            if (!text.empty())
            {
                text[pick(text.size())] = byte();
            }
            break;
        case 1:
        {
            const std::size_t at = pick(text.size());
            text.erase(at, pick(text.size() - at + 1));
            break;
        }
        case 2:
        {
            const std::size_t at = pick(text.size());
            text.insert(at, text.substr(at, pick(16)));
            break;
        }
        case 3:
            text.resize(pick(text.size() + 1));
            break;
        case 4:
            text.insert(pick(text.size() + 1), 1, byte());
            break;
        case 5:
        {
            const std::size_t digit = text.find_first_of("0123456789", pick(text.size()));
            if (digit != std::string::npos)
            {
                text.insert(digit, "99999999999999999999");
            }
            break;
        }
        default:
            text.insert(pick(text.size() + 1), std::string(pick(600), random() % 2 == 0 ? '[' : '{'));
            break;
    }
    return text;
}


// One of the good texts, mutated one to four times.
inline std::string fMutatedFrom(const char* const* goods, std::size_t count, std::mt19937& random, bool printable)
{
    std::string text = goods[random() % count];
    const unsigned rounds = 1 + random() % 4;
    for (unsigned i = 0; i < rounds; ++i)
    {
        text = fMutate(text, random, printable);
    }
    return text;
}
} // namespace Gav::Client
