#pragma once
// Test helper: hostile copies of a valid text (an answer, a document) for readers to survive. A
// fixed seed gives the same copies on every run.
#include <cstddef>
#include <random>
#include <string>

namespace avuservices::testing
{

// `seed` after one to `maxEdits` edits: a byte replaced by one of `alphabet`, a short run erased,
// a byte of `alphabet` inserted, or the text cut at a place.
inline std::string mutateText(const std::string& seed, std::mt19937& random, const std::string& alphabet,
                              int maxEdits = 6)
{
    std::string mutated = seed;
    const int edits = 1 + static_cast<int>(random() % static_cast<unsigned>(maxEdits));
    for (int edit = 0; edit < edits && !mutated.empty(); ++edit)
    {
        const size_t at = random() % mutated.size();
        const char byte = alphabet[random() % alphabet.size()];
        switch (random() % 4)
        {
            case 0:
                mutated[at] = byte;
                break;
            case 1:
                mutated.erase(at, 1 + random() % 8);
                break;
            case 2:
                mutated.insert(at, 1, byte);
                break;
            default:
                mutated.resize(at);
                break;
        }
    }
    return mutated;
}

// Characters that keep a mutated JSON text close to JSON.
inline const std::string kJsonMutationAlphabet = "{}[]\":,\\0123456789-aeltrusfnxT ";

} // namespace avuservices::testing
