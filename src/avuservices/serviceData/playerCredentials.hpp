#pragma once

// What a player logs in with: a platform's ticket and its kind, or an e-mail address and a
// password (development and the account jobs). Counted, so that a session keeps the copy it was
// made with. Its log form never shows the password or the ticket.

#include "avuservices/log/stringStream.hpp"
#include "avuservices/log/string.hpp"
#include "avuservices/memory/refCountedObject.hpp"

#include <cstdint>

namespace avuservices
{

class PlayerCredentials final : public RefCountedObject
{
public:
    enum Kind : int32_t
    {
        Facebook = 0,
        OrviaPC = 1,
        AvuMobile = 2,
        AvuServices = 3,
    };

    // Every text empty, kind AvuServices.
    PlayerCredentials() = default;
    // A platform's ticket of the given kind (the game's login: kind OrviaPC).
    PlayerCredentials(const String& ticket, int32_t kind);
    // A ticket of the library's own kind (AvuServices).
    explicit PlayerCredentials(const String& ticket);
    // The development form: kind Facebook and no ticket. The first one made in a process logs a
    // Warning banner; later ones log nothing.
    PlayerCredentials(const String& emailAddress, const String& password);
    PlayerCredentials(const PlayerCredentials& other);
    PlayerCredentials& operator=(const PlayerCredentials& other);

    // Whether this process has written the development banner.
    static bool hasLoggedDevelopmentBanner() noexcept;

    // The e-mail address or the user name.
    String emailAddress;
    String password;
    int32_t kind = AvuServices;
    String ticket;
};

// "Facebook", "OrviaPC", "AvuMobile", "AvuServices"; "Unknown" for any other value.
const char* getCredentialKindName(int32_t kind);

// "PlayerCredentials: EmailAddress(..), Password(***), Token(<kind>: ***)": a secret that is set
// shows as "***", an empty one as nothing; the token part is empty without a ticket.
StringStream& operator<<(StringStream& stream, const PlayerCredentials& credentials);

} // namespace avuservices
