#pragma once

// One set of legal texts of the users service (privacy policy and terms of use, each with its
// acceptance text, default choice and whether acceptance is required) for a country and a
// language, known to the service by its key. A new account is created with the key of the set the
// player was shown; a logged-in player's acceptance sends the key back.

#include "avuservices/log/string.hpp"

#include <cstdint>

namespace avuservices
{

class JsonReader;

struct LegalOptins
{
    // The mask of a complete answer: one bit per required member.
    static constexpr uint32_t kCompleteMask = 0x3FF;

    // Reads the answer's root object, taking each known member only with its JSON kind (a flag
    // only as true or false); true when the record is complete. "termOfUseLocaleCode" is optional.
    bool parseJson(const JsonReader& root);
    // True for the full mask; otherwise logs the missing members' names (each followed by ", ")
    // at Error.
    static bool isComplete(uint32_t foundMask);
    // A record holding only what account requests send of it: the key and the two codes.
    LegalOptins keyAndCodes() const;

    String key;
    // The codes and the format of the request; the answer does not carry them.
    String countryCode;
    String languageCode;
    int32_t requiredAge = 0;
    // 0 plain text, any other value HTML.
    int32_t contentFormat = 0;
    String privacyPolicyContent;
    String privacyPolicyAcceptance;
    bool privacyPolicyAcceptanceDefaultValue = false;
    bool isPrivacyPolicyAcceptanceRequired = false;
    String termOfUseContent;
    String termOfUseAcceptance;
    bool termOfUseAcceptanceDefaultValue = false;
    bool isTermOfUseAcceptanceRequired = false;
    String termOfUseLocaleCode;
};

} // namespace avuservices
