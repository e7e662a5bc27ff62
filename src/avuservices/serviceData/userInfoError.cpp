#include "avuservices/serviceData/userInfoError.hpp"

#include "avuservices/http/restErrorHandler.hpp"
#include "avuservices/json/jsonReader.hpp"
#include "avuservices/json/jsonSecrets.hpp"
#include "avuservices/log/logMacros.hpp"

namespace avuservices
{

bool UserInfoError::parseJson(const JsonReader& item)
{
    if (!item.isTypeObject())
    {
        AVU_LOG(Debug, User, "Couldn't parse the user info error");
        return false;
    }
    for (const JsonReader& member : item.getItems())
    {
        const String key = member.getName();
        if (member.isTypeNumber())
        {
            if (key == "ErrorCode")
                errorCode = member.getValueInt();
            continue;
        }
        if (!member.isTypeString())
            continue;
        if (key == "Field")
            field = member.getValueString();
        else if (key == "Message")
            message = member.getValueString();
        else if (key == "FieldValueSuggestion")
            fieldValueSuggestion = member.getValueString();
    }
    return true;
}

StringStream& operator<<(StringStream& stream, const UserInfoError& error)
{
    return stream << "On Field: \"" << error.field << "\". Error: \""
                  << getServerErrorCodeName(error.errorCode) << "\". Reason: \"" << error.message
                  << "\". Suggestion: \"" << error.fieldValueSuggestion << "\".";
}

void UserJobsHelper::parseValidationReports(const JsonReader& root, List<UserInfoError>& findings)
{
    AVU_LOG(Debug, User, "ValidationJson: \n" << maskJsonSecrets(root.renderContent(0)));
    for (const JsonReader& member : root.getItems())
    {
        if (member.getName() != "validationReports" || !member.isTypeArray())
            continue;
        for (const JsonReader& element : member.getItems())
        {
            UserInfoError finding;
            if (!finding.parseJson(element))
                continue;
            findings.push_back(finding);
            AVU_LOG(Error, User, "An error occured. " << finding);
        }
    }
}

ErrorDetails UserJobsHelper::readValidationAnswer(const String& body, List<UserInfoError>& findings)
{
    const JsonReader root(body);
    if (!root.isTypeObject())
        return ErrorDetails(6, String("Invalid JSON returned by server"), String(__FILE__), __LINE__);
    parseValidationReports(root, findings);
    return ErrorDetails(0, String("OK"), String(__FILE__), __LINE__);
}

} // namespace avuservices
