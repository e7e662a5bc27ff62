#pragma once

// A problem with the player's user account that the services report with a session: shown to the
// player (types 1 and 2) or repaired by the library (type 3).

#include "avuservices/log/string.hpp"
#include "avuservices/log/stringStream.hpp"

#include <cstdint>

namespace avuservices
{

class JsonReader;

struct AccountIssue
{
    enum Type : int32_t
    {
        Unhandled = 1,
        PasswordCompromized = 2,
        MissingRequiredInfo = 3,
    };

    // Reads one element of a session's "accountIssues": true when all seven members were seen
    // ("type" a number, "blocking" a literal or null, the five texts a string within its kind's
    // size limit, or null). A type outside 1 to 3 is logged and read as Unhandled.
    bool parseJson(const JsonReader& element);

    int32_t type = Unhandled;
    bool isBlocking = false;
    String localeCode;
    String title;
    String content;
    String linkUrl;
    String linkText;
};

// The debug text: the type's name and number, the blocking flag and the five texts, one per line,
// between "AccountIssue" marker lines.
StringStream& operator<<(StringStream& stream, const AccountIssue& issue);

} // namespace avuservices
