#pragma once

// One finding of the users service about account data (a creation or an update it would refuse):
// the field, the service's code, its reason and a suggested value; and the reader of a validation
// answer's findings.

#include "avuservices/log/string.hpp"
#include "avuservices/log/stringStream.hpp"
#include "avuservices/memory/containers.hpp"
#include "avuservices/tasks/asyncResult.hpp"

#include <cstdint>

namespace avuservices
{

class JsonReader;

struct UserInfoError
{
    // Any object is a finding: "Field", "Message", "FieldValueSuggestion" (strings) and
    // "ErrorCode" (a number) are taken when they come with that kind. False for anything else.
    bool parseJson(const JsonReader& item);

    // The suggestion is not compared.
    bool operator==(const UserInfoError& other) const
    {
        return field == other.field && errorCode == other.errorCode && message == other.message;
    }

    String field;
    int32_t errorCode = 0;
    String message;
    String fieldValueSuggestion;
};

// "On Field: "..."". Error: "<code name>". Reason: "...". Suggestion: "...".".
StringStream& operator<<(StringStream& stream, const UserInfoError& error);

class UserJobsHelper
{
public:
    // Appends the findings of every "validationReports" array of the answer, in order (each one
    // logged at Error); elements that are not objects are skipped.
    static void parseValidationReports(const JsonReader& root, List<UserInfoError>& findings);
    // A validation answer's findings, appended: code 0 "OK", or 6 when the body is not a JSON
    // object.
    static ErrorDetails readValidationAnswer(const String& body, List<UserInfoError>& findings);
};

} // namespace avuservices
