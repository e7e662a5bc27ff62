#pragma once

// What a player logs in with. Its log form never shows the password or the token.

#include "avuservices/log/stringStream.hpp"
#include "avuservices/log/string.hpp"

#include <cstdint>

namespace avuservices
{

struct PlayerCredentials
{
    enum Kind : int32_t
    {
        Facebook = 0,
        OrviaPC = 1,
        AvuMobile = 2,
        AvuServices = 3,
    };

    // The e-mail address or the user name.
    String emailAddress;
    String password;
    int32_t kind = AvuServices;
    String token;
};

// "Facebook", "OrviaPC", "AvuMobile", "AvuServices"; "Unknown" for any other value.
const char* getCredentialKindName(int32_t kind);

// "PlayerCredentials: EmailAddress(..), Password(***), Token(<kind>: ***)"; the token part is
// empty without a token.
StringStream& operator<<(StringStream& stream, const PlayerCredentials& credentials);

} // namespace avuservices
