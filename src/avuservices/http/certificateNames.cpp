#include "avuservices/http/certificateNames.hpp"

#include "avuservices/http/httpCertificateValidator.hpp"
#include "avuservices/json/jsonReader.hpp"

#include <openssl/asn1.h>
#include <openssl/crypto.h>
#include <openssl/x509.h>

#include <ctime>

namespace avuservices
{
namespace
{

String describedCertificateTime(const ASN1_TIME* time)
{
    if (!time)
        return String("Invalid Time Received from certificate.");
    if (ASN1_STRING_type(time) == V_ASN1_UTCTIME)
        return formatCertificateTime(reinterpret_cast<const char*>(ASN1_STRING_get0_data(time)),
                                     static_cast<size_t>(ASN1_STRING_length(time)));
    // Times from 2050 on are generalized times with a four-digit year.
    std::tm broken{};
    if (ASN1_TIME_to_tm(time, &broken) != 1)
        return String("Invalid Time Received from certificate.");
    return String::formatText("%04d-%02d-%02d %02d:%02d:%02d %s", broken.tm_year + 1900, broken.tm_mon + 1,
                              broken.tm_mday, broken.tm_hour, broken.tm_min, broken.tm_sec, "GMT");
}

String describedCertificateName(const X509_NAME* name)
{
    char* text = X509_NAME_oneline(name, nullptr, 0);
    String result(text ? text : "");
    OPENSSL_free(text);
    return result;
}

} // namespace

HttpHeader describeCertificate(X509* certificate)
{
    HttpHeader details;
    details.setValue(String("subject"), describedCertificateName(X509_get_subject_name(certificate)));
    details.setValue(String("issuer"), describedCertificateName(X509_get_issuer_name(certificate)));
    details.setValue(String("start date"), describedCertificateTime(X509_get0_notBefore(certificate)));
    details.setValue(String("expire date"), describedCertificateTime(X509_get0_notAfter(certificate)));
    return details;
}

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
