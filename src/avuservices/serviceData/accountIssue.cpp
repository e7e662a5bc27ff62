#include "avuservices/serviceData/accountIssue.hpp"

#include "avuservices/json/jsonReader.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/serviceData/fieldLimits.hpp"

namespace avuservices
{
namespace
{

// A text member: null leaves the default and counts as seen, a string that fits its kind sets it.
bool readIssueText(const JsonReader& member, FieldKind kind, String& target)
{
    if (member.isTypeNull())
        return true;
    if (!member.isTypeString())
        return false;
    const String value = member.getValueString();
    if (!fitsField(value, kind, member.getName(), LogCategory::Authentication))
        return false;
    target = value;
    return true;
}

} // namespace

bool AccountIssue::parseJson(const JsonReader& element)
{
    enum : uint32_t
    {
        kType = 1,
        kBlocking = 2,
        kLocale = 4,
        kTitle = 8,
        kContent = 16,
        kLinkUrl = 32,
        kLinkText = 64,
        kAll = 127,
    };
    type = Unhandled;
    uint32_t seen = 0;
    if (!element.isTypeObject())
        return false;
    for (const JsonReader& member : element.getItems())
    {
        const String key = member.getName();
        if (key == "type" && member.isTypeNumber())
        {
            const int32_t value = member.getValueInt();
            if (value >= Unhandled && value <= MissingRequiredInfo)
                type = value;
            else
                AVU_LOG(Warning, Authentication, "Unhandled AccountIssue type: " << value);
            seen |= kType;
        }
        else if (key == "blocking" && (member.isTypeNull() || member.isTypeBool()))
        {
            if (member.isTypeBool())
                isBlocking = member.getValueBool();
            seen |= kBlocking;
        }
        else if (key == "localeCode" && readIssueText(member, FieldKind::Name, localeCode))
            seen |= kLocale;
        else if (key == "title" && readIssueText(member, FieldKind::Text, title))
            seen |= kTitle;
        else if (key == "content" && readIssueText(member, FieldKind::Text, content))
            seen |= kContent;
        else if (key == "urlRef" && readIssueText(member, FieldKind::Address, linkUrl))
            seen |= kLinkUrl;
        else if (key == "urlText" && readIssueText(member, FieldKind::Text, linkText))
            seen |= kLinkText;
    }
    return seen == kAll;
}

StringStream& operator<<(StringStream& stream, const AccountIssue& issue)
{
    stream << "\n>>>> AccountIssue [BEGIN] <<<<\n"
           << "type: ";
    switch (issue.type)
    {
        case AccountIssue::Unhandled:
            stream << "Unhandled (1)\n";
            break;
        case AccountIssue::PasswordCompromized:
            stream << "PasswordCompromized (2)\n";
            break;
        case AccountIssue::MissingRequiredInfo:
            stream << "MissingRequiredInfo (3)\n";
            break;
        default:
            break;
    }
    return stream << "isBlocking: " << (issue.isBlocking ? "True\n" : "False\n")
                  << "localeCode: " << issue.localeCode << "\n"
                  << "title: " << issue.title << "\n"
                  << "content: " << issue.content << "\n"
                  << "linkUrl: " << issue.linkUrl << "\n"
                  << "linkText: " << issue.linkText << "\n"
                  << "\n>>>> AccountIssue [END] <<<<\n";
}

} // namespace avuservices
