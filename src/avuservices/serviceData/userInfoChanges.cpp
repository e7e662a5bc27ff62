#include "avuservices/serviceData/userInfoChanges.hpp"

#include "avuservices/json/jsonWriter.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/serviceData/legalOptins.hpp"
#include "avuservices/serviceData/serviceTexts.hpp"

namespace avuservices
{
namespace
{

// The first of the date of birth, the age and the age group that is given.
void addAgeInformation(JsonWriter& body, const Date& dateOfBirth, int32_t age, AgeGroup ageGroup)
{
    if (dateOfBirth.isValid())
        body.addItemToObject(
            "dateOfBirth",
            DateTimeHelper::formatISO8601(
                DateTime(dateOfBirth.year, dateOfBirth.month, dateOfBirth.day, 0, 0, 0), 0, 0));
    else if (age != 0)
        body.addItemToObject("age", static_cast<int>(age));
    else if (ageGroup != AgeGroup::Unset)
        body.addItemToObject("ageGroup", getAgeGroupName(static_cast<int32_t>(ageGroup)));
}

void addGender(JsonWriter& body, Gender gender)
{
    if (gender != Gender::Unset)
        body.addItemToObject("gender", gender == Gender::Male ? "M" : "F");
}

void addText(JsonWriter& body, const char* key, const String& value, bool always = false)
{
    if (always || !value.isEmpty())
        body.addItemToObject(key, value);
}

} // namespace

String UserInfoCreation::toJson(const UserInfoCreation& user, const LegalOptins& legal, int32_t mode)
{
    AVU_ASSERT(user.password.isEmpty() || !user.isPasswordGenerationRequested,
               "Password fields are not coherent: m_isPasswordGenerationRequested is set to true, but "
               "m_password is not empty. Check coherency before serializing UserInfoCreation to JSON");
    AVU_LOG(Warning, User,
            "Communication opt-ins are no longer part of the user creation: m_commOptIn and "
            "m_thirdPartyCommOptIn are not sent.");
    const bool creation = mode == Creation;
    JsonWriter body;
    addText(body, "country", legal.countryCode, creation);
    addAgeInformation(body, user.dateOfBirth, user.age, user.ageGroup);
    addText(body, "email", user.email, creation);
    addText(body, "legalOptinsKey", legal.key, creation);
    if (user.isPasswordGenerationRequested)
        body.addNullToObject("password");
    else
        body.addItemToObject("password", user.password);
    addText(body, "firstName", user.firstName);
    addGender(body, user.gender);
    addText(body, "lastName", user.lastName);
    addText(body, "preferredLanguage", legal.languageCode);
    if (!user.nameOnPlatform.isEmpty())
        body.addItemToObject("nameOnPlatform", user.nameOnPlatform);
    else if (!user.username.isEmpty())
    {
        AVU_LOG(
            Warning, User,
            "UserInfoCreation::m_username is deprecated. Use m_nameOnPlatform. m_username is considered as "
            "such for the time being.");
        body.addItemToObject("nameOnPlatform", user.username);
    }
    return body.renderContent(0);
}

String UserInfoUpdate::toJson(const UserInfoUpdate& user)
{
    JsonWriter body;
    addAgeInformation(body, user.dateOfBirth, user.age, user.ageGroup);
    AVU_LOG(Warning, User,
            "Communication opt-ins are no longer part of the user update: m_commOptIn and "
            "m_thirdPartyCommOptIn are not sent.");
    addGender(body, user.gender);
    addText(body, "lastName", user.lastName);
    addText(body, "firstName", user.firstName);
    addText(body, "preferredLanguage", user.preferredLanguage);
    addText(body, "country", user.country);
    return body.renderContent(0);
}

} // namespace avuservices
