#include "avuservices/serviceData/sessionInfo.hpp"

#include "avuservices/chrono/clockServer.hpp"
#include "avuservices/json/jsonReader.hpp"
#include "avuservices/json/jsonSecrets.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/serviceData/environment.hpp"
#include "avuservices/serviceData/fieldLimits.hpp"

namespace avuservices
{
namespace
{

const char kSessionSecretMask[] = "***";

const char* maskedSessionSecret(const String& secret)
{
    return secret.isEmpty() ? "" : kSessionSecretMask;
}

// One of the GUID members: false (logged) when it is not a GUID text.
bool readSessionGuid(const JsonReader& member, const char* errorText, String& target)
{
    const String value = member.getValueString();
    if (!Guid::isValidText(value, true))
    {
        AVU_LOG(Error, Authentication, errorText);
        return false;
    }
    target = value;
    return true;
}

bool isOneOf(const String& key, const char* first, const char* second = nullptr)
{
    return key == first || (second && key == second);
}

// The kind of a text member the reader takes, for its size limit; false for any other member.
bool sessionFieldKind(const String& key, FieldKind& kind)
{
    if (isOneOf(key, "ticket", "token"))
        kind = FieldKind::Ticket;
    else if (isOneOf(key, "profileId", "userId") || isOneOf(key, "spaceId", "productId") ||
             key == "sessionId")
        kind = FieldKind::Id;
    else if (isOneOf(key, "expiration", "serverTime"))
        kind = FieldKind::Date;
    else if (isOneOf(key, "nameOnPlatform", "environment") || isOneOf(key, "clientIp", "platformType"))
        kind = FieldKind::Name;
    else
        return false;
    return true;
}

} // namespace

SessionInfo::SessionInfo(const PlayerCredentials& playerCredentials)
    : credentials(AVU_NEW PlayerCredentials(playerCredentials))
{
}

SessionInfo::SessionInfo(const String& sessionIdText, const String& ticketText, uint64_t localExpiry)
    : credentials(AVU_NEW PlayerCredentials()), sessionId(sessionIdText), ticket(ticketText),
      localExpiryMs(localExpiry)
{
}

SessionInfo::SessionInfo(const SessionInfo& other) : RefCountedObject()
{
    *this = other;
}

SessionInfo& SessionInfo::operator=(const SessionInfo& other)
{
    if (this == &other)
        return *this;
    credentials = other.credentials;
    sessionId = other.sessionId;
    token = other.token;
    ticket = other.ticket;
    profileId = other.profileId;
    userId = other.userId;
    username = other.username;
    nameOnPlatform = other.nameOnPlatform;
    spaceId = other.spaceId;
    environment = other.environment;
    clientIp = other.clientIp;
    initializeUser = other.initializeUser;
    localExpiryMs = other.localExpiryMs;
    platformType = other.platformType;
    accountIssues = other.accountIssues;
    expiration = other.expiration;
    acceptedOptIns = other.acceptedOptIns;
    return *this;
}

bool SessionInfo::parseJson(const JsonReader& root, int32_t applicationEnvironment)
{
    uint32_t flags = 0;
    DateTime serverTime;
    for (const JsonReader& member : root.getItems())
    {
        const String key = member.getName();
        const bool isText = member.isTypeString();
        const bool isFlag = member.isTypeBool();
        // A text past what its kind can need refuses the whole record: the caller drops it.
        FieldKind kind;
        if (isText && sessionFieldKind(key, kind) &&
            !fitsField(member.getValueString(), kind, key, LogCategory::Authentication))
            return false;
        if (key == "token" && isText)
            token = member.getValueString();
        else if (key == "ticket" && isText)
        {
            ticket = member.getValueString();
            // An empty ticket is no ticket: stored, the session would count as logged out.
            if (!ticket.isEmpty())
                flags |= TicketFound;
        }
        else if (key == "profileId" && isText)
        {
            flags |= ProfileIdFound;
            if (!readSessionGuid(member, "Login: Invalid Guid format found for 'profileId'.", profileId))
                return false;
        }
        else if (key == "userId" && isText)
        {
            if (!member.getValueString().isEmpty() &&
                !readSessionGuid(member, "Login: Invalid Guid format found for 'userId'.", userId))
                return false;
        }
        else if (key == "nameOnPlatform" && isText)
        {
            nameOnPlatform = member.getValueString();
            username = nameOnPlatform;
        }
        else if (key == "hasAcceptedLegalOptins" && isFlag)
        {
            acceptedOptIns = member.getValueBool();
            flags |= AcceptedOptInsFound;
        }
        else if (isOneOf(key, "spaceId", "productId") && isText)
        {
            flags |= SpaceIdFound;
            if (!readSessionGuid(member, "Login: invalid Guid format found for 'spaceId'.", spaceId))
                return false;
        }
        else if (key == "environment" && isText)
        {
            environment = parseEnvironment(member.getValueString(), applicationEnvironment);
            flags |= EnvironmentFound;
        }
        else if (key == "expiration" && isText)
        {
            expiration = DateTimeHelper::parseISO8601(member.getValueString());
            flags |= ExpirationFound;
        }
        else if (key == "serverTime" && isText)
        {
            serverTime = DateTimeHelper::parseISO8601(member.getValueString());
            if (ClockServer* clock = ClockServer::findLibraryClock())
                clock->syncTime(serverTime);
            flags |= ServerTimeFound;
        }
        else if (key == "clientIp" && isText)
        {
            clientIp = member.getValueString();
            flags |= ClientIpFound;
        }
        else if (key == "initializeUser" && isFlag)
        {
            initializeUser = member.getValueBool();
            flags |= InitializeUserFound;
        }
        else if (key == "sessionId" && isText)
        {
            const String value = member.getValueString();
            sessionId = Guid::isValidText(value, true) ? value : String();
            flags |= SessionIdFound;
        }
        else if (key == "platformType" && isText)
        {
            platformType = member.getValueString();
            flags |= PlatformTypeFound;
        }
        else if (key == "accountIssues" && member.isTypeArray())
        {
            for (const JsonReader& element : member.getItems())
            {
                AccountIssue issue;
                if (issue.parseJson(element))
                    accountIssues.push_back(issue);
                else
                    AVU_LOG(Error, Authentication, "Failed to parse AccountIssue");
            }
            flags |= AccountIssuesFound;
        }
    }

    const bool complete = checkMandatoryMembers(flags, root.renderContent(0));
    if (complete)
    {
        AVU_LOG(Info, Authentication,
                "Environment retrieved when parsing session information from server: '"
                    << avuservices::getEnvironmentName(environment) << "'");
        if (token.isEmpty())
            AVU_LOG(Debug, Authentication,
                    "SessionInfo: Could not find the legacy Token from : "
                        << maskJsonSecrets(root.renderContent(0)));
    }

    // The validity counts from this reading, whatever time the answer took to arrive.
    uint64_t validityMs = kDefaultValidityMs;
    if (serverTime.isValid() && expiration.isValid() && serverTime < expiration)
        validityMs = expiration.toJulianMilliseconds() - serverTime.toJulianMilliseconds();
    else
        AVU_LOG(Warning, Authentication,
                "Problem with ServerTime or ExpirationTime. Defaults expiration time to 3 hours");
    localExpiryMs = ClockSteady::getTimeMs() + validityMs;

    if (hasValidUserId() && !initializeUser && (flags & InitializeUserFound) != 0)
        AVU_LOG(Warning, Authentication,
                "Registration to Orvia did not work during login. Orvia features might not be accessible.");
    return complete;
}

bool SessionInfo::checkMandatoryMembers(uint32_t flags, const String& jsonText)
{
    static constexpr struct
    {
        uint32_t flag;
        const char* name;
    } kMandatory[] = {
        {TicketFound, "ticket, "},
        {ProfileIdFound, "ProfileId, "},
        {AcceptedOptInsFound, "AcceptedOptIns, "},
        {SpaceIdFound, "spaceId, "},
        {EnvironmentFound, "Environment, "},
        {ExpirationFound, "Expiration, "},
    };
    StringStream missing;
    bool complete = true;
    for (const auto& member : kMandatory)
        if ((flags & member.flag) == 0)
        {
            missing << member.name;
            complete = false;
        }
    if (!complete)
        AVU_LOG(Error, Authentication,
                "SessionInfo: Could not find the following JSON member(s): "
                    << missing.getString() << " from: " << maskJsonSecrets(jsonText));
    return complete;
}

int32_t SessionInfo::parseEnvironment(const String& text, int32_t applicationEnvironment)
{
    const bool china = applicationEnvironment == static_cast<int32_t>(Environment::automaticCn);
    struct Row
    {
        const char* name;
        const char* alias;
        Environment global;
        Environment chinese;
    };
    static constexpr Row kRows[] = {
        {"DEV", nullptr, Environment::dev, Environment::devCn},
        {"UAT", nullptr, Environment::uat, Environment::uatCn},
        {"CERT", "PreProd", Environment::cert, Environment::certCn},
        {"CERT2", "PreProd2", Environment::cert2, Environment::cert2Cn},
        {"LT", nullptr, Environment::lt, Environment::lt},
        {"LT2", nullptr, Environment::lt2, Environment::lt2},
        {"Demo", nullptr, Environment::demo, Environment::demoCn},
        {"Prod", nullptr, Environment::prod, Environment::prodCn},
    };
    for (const Row& row : kRows)
    {
        if (text.compare(String(row.name)) != 0 && (!row.alias || text.compare(String(row.alias)) != 0))
            continue;
        if (china && row.global == row.chinese)
            AVU_ASSERT(false, "Not available");
        return static_cast<int32_t>(china ? row.chinese : row.global);
    }
    AVU_LOG(Error, Authentication,
            "Resolving environment falls down to default (using dev). Couldn't figure out environment from: "
                << text);
    return static_cast<int32_t>(Environment::dev);
}

SmartPointer<const PlayerCredentials> SessionInfo::getPlayerCredentials() const
{
    AVU_ASSERT(credentials, "This method shall not be called with using the default constructor");
    return credentials;
}

const String& SessionInfo::getUsername() const
{
    AVU_LOG(
        Warning, Authentication,
        "This method is deprecated and will be removed soon. Use getNameOnPlatform instead. It is currently "
        "returning nameOnPlatform");
    return nameOnPlatform;
}

String SessionInfo::getEnvironmentName() const
{
    return avuservices::getEnvironmentName(environment);
}

StringStream& operator<<(StringStream& stream, const SessionInfo& session)
{
    stream << "\n>>>> SessionInfo:  [BEGIN] <<<<\n"
           << "token(" << maskedSessionSecret(session.token) << "), "
           << "ticket(" << maskedSessionSecret(session.ticket) << "), "
           << "profileId(" << session.profileId << "), "
           << "userId(" << session.userId << "), "
           << "nameOnPlatform(" << session.nameOnPlatform << "), "
           << "spaceId(" << session.spaceId << "), "
           << "environment(" << session.environment << "), "
           << "expiration(" << DateTimeHelper::formatISO8601(session.expiration, 0, 0) << "), "
           << "acceptedOptIns(" << (session.acceptedOptIns ? 1 : 0) << "), "
           << "clientIp(" << session.clientIp << "), "
           << "sessionId(" << session.sessionId << "),"
           << "platformType(" << session.platformType << "),";
    for (const AccountIssue& issue : session.accountIssues)
        stream << issue;
    if (session.credentials)
        stream << *session.credentials;
    return stream << "\n>>>> SessionInfo: [END] <<<<\n";
}

} // namespace avuservices
