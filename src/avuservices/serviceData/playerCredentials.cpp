#include "avuservices/serviceData/playerCredentials.hpp"

namespace avuservices
{
namespace
{

// Stands for every secret, whatever its value and length.
const char kSecretMask[] = "***";

} // namespace

const char* getCredentialKindName(int32_t kind)
{
    switch (kind)
    {
        case PlayerCredentials::Facebook:
            return "Facebook";
        case PlayerCredentials::OrviaPC:
            return "OrviaPC";
        case PlayerCredentials::AvuMobile:
            return "AvuMobile";
        case PlayerCredentials::AvuServices:
            return "AvuServices";
        default:
            return "Unknown";
    }
}

StringStream& operator<<(StringStream& stream, const PlayerCredentials& credentials)
{
    stream << "PlayerCredentials: "
           << "EmailAddress(" << credentials.emailAddress << "), "
           << "Password(" << kSecretMask << "), "
           << "Token(";
    if (!credentials.token.isEmpty())
        stream << getCredentialKindName(credentials.kind) << ": " << kSecretMask;
    return stream << ")";
}

} // namespace avuservices
