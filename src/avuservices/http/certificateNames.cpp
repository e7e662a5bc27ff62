#include "avuservices/http/certificateNames.hpp"

#include "avuservices/json/jsonReader.hpp"

namespace avuservices
{

bool isHostTargetMatch(const JsonReader& entry, const String& host, bool wildcard)
{
    String target = entry["HostTarget"].getValueString();
    if (wildcard && !target.isEmpty())
        target = target.replaceAll("*", "");
    if (target.isEmpty())
        return false;
    return host.findIgnoreCase(target) != -1;
}

bool isCertificateNameMatch(const String& first, const String& second)
{
    auto strip = [](const String& text)
    { return text.isEmpty() ? text : text.replaceAll("*", "").replaceAll(" ", ""); };
    const String a = strip(first);
    const String b = strip(second);
    if (a.isEmpty() || b.isEmpty())
        return false;
    return b.findIgnoreCase(a) != -1 || a.findIgnoreCase(b) != -1;
}

int32_t getCertificateVerifyError(int32_t failureCode)
{
    switch (failureCode)
    {
        case 144:
            return 28; // certificate rejected
        case 145:
            return 20; // unable to get local issuer certificate
        case 146:
            return 24; // invalid CA certificate
        case 147:
            return 10; // certificate has expired
        case 148:
            return 9; // certificate is not yet valid
        default:
            return 50; // application verification failure
    }
}

} // namespace avuservices
