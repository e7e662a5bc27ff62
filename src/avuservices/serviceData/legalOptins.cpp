#include "avuservices/serviceData/legalOptins.hpp"

#include "avuservices/json/jsonReader.hpp"
#include "avuservices/log/logMacros.hpp"

#include <iterator>

namespace avuservices
{
namespace
{

// The required members in mask order; a text, a number or a flag each.
struct Member
{
    const char* key;
    const char* name;
    String LegalOptins::*text;
    int32_t LegalOptins::*number;
    bool LegalOptins::*flag;
};

const Member kMembers[] = {
    {"legalOptinsKey", "m_key", &LegalOptins::key, nullptr, nullptr},
    {"ageRequired", "m_requiredAge", nullptr, &LegalOptins::requiredAge, nullptr},
    {"privacyPolicyContent", "m_privacyPolicyContent", &LegalOptins::privacyPolicyContent, nullptr, nullptr},
    {"privacyPolicyAcceptance", "m_privacyPolicyAcceptance", &LegalOptins::privacyPolicyAcceptance, nullptr,
     nullptr},
    {"privacyPolicyAcceptanceDefaultValue", "m_privacyPolicyAcceptanceDefaultValue", nullptr, nullptr,
     &LegalOptins::privacyPolicyAcceptanceDefaultValue},
    {"privacyPolicyAcceptanceIsRequired", "m_isPrivacyPolicyAcceptanceRequired", nullptr, nullptr,
     &LegalOptins::isPrivacyPolicyAcceptanceRequired},
    {"termOfUseContent", "m_termOfUseContent", &LegalOptins::termOfUseContent, nullptr, nullptr},
    {"termOfUseAcceptance", "m_termOfUseAcceptance", &LegalOptins::termOfUseAcceptance, nullptr, nullptr},
    {"termOfUseAcceptanceDefaultValue", "m_termOfUseAcceptanceDefaultValue", nullptr, nullptr,
     &LegalOptins::termOfUseAcceptanceDefaultValue},
    {"termOfUseAcceptanceIsRequired", "m_isTermOfUseAcceptanceRequired", nullptr, nullptr,
     &LegalOptins::isTermOfUseAcceptanceRequired},
};
static_assert((1u << std::size(kMembers)) - 1 == LegalOptins::kCompleteMask);

} // namespace

bool LegalOptins::parseJson(const JsonReader& root)
{
    uint32_t found = 0;
    for (const JsonReader& member : root.getItems())
    {
        const String name = member.getName();
        if (name == "termOfUseLocaleCode" && member.isTypeString())
        {
            termOfUseLocaleCode = member.getValueString();
            continue;
        }
        for (size_t index = 0; index < std::size(kMembers); ++index)
        {
            const Member& known = kMembers[index];
            if (name != known.key)
                continue;
            if (known.text && member.isTypeString())
                this->*known.text = member.getValueString();
            else if (known.number && member.isTypeNumber())
                this->*known.number = member.getValueInt();
            else if (known.flag && member.isTypeBool())
                this->*known.flag = member.getValueBool();
            else
                break;
            found |= 1u << index;
            break;
        }
    }
    return isComplete(found);
}

bool LegalOptins::isComplete(uint32_t foundMask)
{
    if (foundMask == kCompleteMask)
        return true;
    StringStream missing;
    for (size_t index = 0; index < std::size(kMembers); ++index)
        if ((foundMask & (1u << index)) == 0)
            missing << kMembers[index].name << ", ";
    AVU_LOG(Error, User,
            "LegalOptins Json is invalid, the following fields are missing: " << missing.getString());
    return false;
}

LegalOptins LegalOptins::keyAndCodes() const
{
    LegalOptins sent;
    sent.key = key;
    sent.countryCode = countryCode;
    sent.languageCode = languageCode;
    return sent;
}

} // namespace avuservices
