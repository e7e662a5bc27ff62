#include "avuservices/serviceData/profileInfo.hpp"

#include "avuservices/json/jsonReader.hpp"
#include "avuservices/json/jsonSecrets.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/serviceData/fieldLimits.hpp"
#include "avuservices/types/guid.hpp"

#include <iterator>
#include <string_view>

namespace avuservices
{

bool ProfileInfo::parseJson(const JsonReader& object)
{
    struct Member
    {
        const char* key;
        const char* name;
        String ProfileInfo::*field;
        bool guid;
    };
    static const Member kMembers[] = {
        {"profileId", "m_profileId, ", &ProfileInfo::profileId, true},
        {"userId", "m_userId, ", &ProfileInfo::userId, true},
        {"platformType", "m_platformType, ", &ProfileInfo::platformType, false},
        {"idOnPlatform", "m_idOnPlatform, ", &ProfileInfo::idOnPlatform, false},
        {"nameOnPlatform", "m_nameOnPlatform, ", &ProfileInfo::nameOnPlatform, false},
    };
    constexpr uint32_t kAll = (1u << std::size(kMembers)) - 1;
    uint32_t found = 0;
    for (const JsonReader& member : object.getItems())
    {
        const String key = member.getName();
        bool used = false;
        for (size_t index = 0; index < std::size(kMembers) && !used; ++index)
        {
            const Member& known = kMembers[index];
            if (key != known.key || !member.isTypeString())
                continue;
            const String value = member.getValueString();
            // Too long for its kind: logged here and counted as missing.
            used = true;
            if (!fitsField(value, FieldKind::Name, key, LogCategory::Profile))
                break;
            this->*known.field = !known.guid || Guid::isValidText(value, true) ? value : String();
            found |= 1u << index;
            used = true;
        }
        if (!used)
            AVU_LOG(Info, User, "Unused ProfileInfo field " << key);
    }
    if (found == kAll)
        return true;
    StringStream missing;
    for (size_t index = 0; index < std::size(kMembers); ++index)
        if ((found & (1u << index)) == 0)
            missing << kMembers[index].name;
    AVU_LOG(
        Warning, Profile,
        "ProfileInfo JSON is invalid, the following fields are missing or invalid: " << missing.getString());
    AVU_LOG(Warning, Profile,
            "ProfileInfo failed parsing invalid JSON: " << maskJsonSecrets(object.renderContent(1)));
    return false;
}

StringStream& operator<<(StringStream& stream, const ProfileInfo& profile)
{
    return stream << "\n---- ProfileInfo content [BEGIN] ----\n"
                  << "ProfileId: " << profile.profileId << "\n"
                  << "UserId: " << profile.userId << "\n"
                  << "PlatformType: " << profile.platformType << "\n"
                  << "IdOnPlatform: " << profile.idOnPlatform << "\n"
                  << "NameOnPlatform: " << profile.nameOnPlatform << "\n"
                  << "\n---- ProfileInfo content [END] ----\n";
}

bool ProfilesLookupHelper::ExactOrder::operator()(const String& left, const String& right) const noexcept
{
    return std::string_view(left.getUtf8(), left.getLength()) <
           std::string_view(right.getUtf8(), right.getLength());
}

String ProfilesLookupHelper::memberOf(const MemberTable& table, const char* name)
{
    const auto found = table.find(String(name));
    return found == table.end() ? String() : found->second;
}

bool ProfilesLookupHelper::parse(const String& body, List<MemberTable>& tables, StringStream& errors)
{
    const JsonReader reader(body);
    AVU_LOG(Debug, Profile,
            "ProfilesLookupHelper parsing JSON: " << maskJsonSecrets(reader.renderContent(0)));
    // The body goes into the error text in its log form: an answer is never shown unmasked.
    if (!reader.isValid())
    {
        errors << "Failed to parse the following JSON body: " << maskJsonSecrets(body);
        return false;
    }
    if (!reader.isTypeObject())
    {
        errors << "Did not find JSON object at the root of the following body: " << maskJsonSecrets(body);
        return false;
    }
    const List<JsonReader> members = reader.getItems();
    if (members.empty())
        return true;
    if (members.size() != 1 || !members.front().isTypeArray())
    {
        errors << "Malformed JSON data found. Body: " << maskJsonSecrets(body);
        return false;
    }
    for (const JsonReader& element : members.front().getItems())
    {
        if (!element.isTypeObject())
        {
            AVU_LOG(Warning, User,
                    "Unexpected JSON format. Ignoring user " << maskJsonSecrets(element.renderContent(0)));
            continue;
        }
        // Every member of a profile is an id, a type or a name: a record with a longer one is no
        // profile.
        MemberTable table;
        bool fits = true;
        for (const JsonReader& member : element.getItems())
        {
            const String value = member.isTypeString() ? member.getValueString() : String();
            fits = fitsField(member.getName(), FieldKind::Name, member.getName(), LogCategory::Profile) &&
                   fitsField(value, FieldKind::Name, member.getName(), LogCategory::Profile);
            if (!fits)
                break;
            table[member.getName()] = value;
        }
        if (fits)
            tables.push_back(table);
    }
    return true;
}

bool ProfilesLookupHelper::answersLookup(const List<String>& askedIds, const String& returnedId,
                                         LogCategory category)
{
    if (!returnedId.isEmpty())
        for (const String& asked : askedIds)
            if (asked.compare(returnedId) == 0)
                return true;
    // The id is the service's text: only its start goes into the log.
    AVU_LOG_AT(LogLevel::Warning, category, __FILE__, __LINE__,
               "The look-up answered a profile for '" << returnedId.left(64)
                                                      << "', which it did not ask for: it is left out.");
    return false;
}

} // namespace avuservices
