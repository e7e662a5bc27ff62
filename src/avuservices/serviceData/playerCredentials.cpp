#include "avuservices/serviceData/playerCredentials.hpp"

#include "avuservices/log/logMacros.hpp"

#include <atomic>
#include <string>

namespace avuservices
{
namespace
{

// Stands for every secret that is set, whatever its value and length.
const char kCredentialMask[] = "***";

std::atomic<bool> s_developmentBannerLogged{false};

const char* maskedCredential(const String& secret)
{
    return secret.isEmpty() ? "" : kCredentialMask;
}

void logDevelopmentBanner()
{
    if (s_developmentBannerLogged.exchange(true))
        return;
    const std::string rule(118, '#');
    AVU_LOG(Warning, Authentication,
            "\n" << rule.c_str() << "\n"
                 << "# This constructor should only be used during development. Final game should be using "
                    "OrviaPC or AvuServices ticket. #\n"
                 << rule.c_str());
}

} // namespace

PlayerCredentials::PlayerCredentials(const String& ticketText, int32_t ticketKind)
    : kind(ticketKind), ticket(ticketText)
{
}

PlayerCredentials::PlayerCredentials(const String& ticketText) : kind(AvuServices), ticket(ticketText) {}

PlayerCredentials::PlayerCredentials(const String& emailAddressText, const String& passwordText)
    : emailAddress(emailAddressText), password(passwordText), kind(Facebook)
{
    logDevelopmentBanner();
}

PlayerCredentials::PlayerCredentials(const PlayerCredentials& other)
    : RefCountedObject(), emailAddress(other.emailAddress), password(other.password), kind(other.kind),
      ticket(other.ticket)
{
}

PlayerCredentials& PlayerCredentials::operator=(const PlayerCredentials& other)
{
    emailAddress = other.emailAddress;
    password = other.password;
    kind = other.kind;
    ticket = other.ticket;
    return *this;
}

bool PlayerCredentials::hasLoggedDevelopmentBanner() noexcept
{
    return s_developmentBannerLogged.load();
}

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
           << "Password(" << maskedCredential(credentials.password) << "), "
           << "Token(";
    if (!credentials.ticket.isEmpty())
        stream << getCredentialKindName(credentials.kind) << ": " << kCredentialMask;
    return stream << ")";
}

} // namespace avuservices
