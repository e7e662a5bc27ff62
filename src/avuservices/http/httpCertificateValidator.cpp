#include "avuservices/http/httpCertificateValidator.hpp"

#include "avuservices/http/certificateNames.hpp"
#include "avuservices/json/jsonReader.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/types/dateTime.hpp"

#include <cjson/cJSON.h>

#include <cctype>
#include <cstdio>
#include <mutex>

namespace avuservices
{
namespace
{

std::mutex s_tableLock;

String& certificateTable()
{
    static String table;
    return table;
}

String field(const HttpHeader& certificate, const char* name)
{
    const auto found = certificate.getEntries().find(String(name));
    return found == certificate.getEntries().end() ? String() : found->second;
}

void logCertificates(const List<HttpHeader>& certificates)
{
    for (const HttpHeader& certificate : certificates)
        AVU_LOG(Debug, HttpInternal, certificate.toString());
}

// "YYYY-MM-DD hh:mm:ss" with any zone text after it; the calendar value in UTC.
DateTime parseCertificateDate(const String& text)
{
    std::string value(text.getUtf8(), text.getLength());
    if (value.size() > 10)
        value[10] = 'T';
    return DateTimeHelper::parseISO8601(String(value.substr(0, 19).c_str()));
}

} // namespace

void HttpCertificateValidator::setCertificateTable(const String& json)
{
    std::lock_guard<std::mutex> lock(s_tableLock);
    certificateTable() = json;
}

String HttpCertificateValidator::getCertificateTable()
{
    std::lock_guard<std::mutex> lock(s_tableLock);
    return certificateTable();
}

void HttpCertificateValidator::prepare(const URLInfo& url)
{
    const String scheme = url.scheme.toLower();
    if (scheme == "https" || scheme == "wss")
    {
        m_expectedCertificate = lookupCertificate(url);
        m_enforce = !m_expectedCertificate.isEmpty();
    }
    else
        m_enforce = false;
    if (m_enforce)
        AVU_LOG(Debug, HttpInternal, "Enforcing SSL/TLS on request: " << url.toDisplayString());
}

String HttpCertificateValidator::lookupCertificate(const URLInfo& url)
{
    const String table = getCertificateTable();
    if (table.isEmpty())
        return String();
    JsonReader reader(table);
    AVU_VERIFY(reader.isValid());
    const JsonReader entries = reader["Certificates"];
    if (!entries.isTypeArray())
        return String();
    for (const JsonReader& entry : entries.getValueArray())
    {
        if (!isHostTargetMatch(entry, url.host, true))
            continue;
        char* text = cJSON_PrintUnformatted(entry.getItem());
        String result(text ? text : "");
        cJSON_free(text);
        return result;
    }
    return String();
}

bool HttpCertificateValidator::validate(const List<HttpHeader>& certificates)
{
    return validate(certificates, std::time(nullptr));
}

bool HttpCertificateValidator::validate(const List<HttpHeader>& certificates, std::time_t now)
{
    m_validated = true;
    if (!m_enforce)
    {
        m_valid = true;
        return true;
    }
    const JsonReader expected(m_expectedCertificate);
    const String commonName = expected["CN"].getValueString();
    const String issuer = expected["Issuer"].getValueString();
    m_valid = false;
    if (certificates.empty())
    {
        AVU_LOG(Error, HttpInternal,
                "[SSL Error] We were expecting a certificate chain for hostname " << commonName
                                                                                  << ", but it is empty.");
        m_error =
            ErrorDetails(145, String("Server didn't return any CA certificate as expected for hostname ") +
                                  commonName + String(". Please contact AvuServices support."));
        return false;
    }
    const HttpHeader* match = nullptr;
    for (const HttpHeader& certificate : certificates)
    {
        if (isCertificateNameMatch(field(certificate, "subject"), commonName) &&
            isCertificateNameMatch(field(certificate, "issuer"), issuer))
        {
            match = &certificate;
            break;
        }
    }
    if (!match)
    {
        AVU_LOG(Error, HttpInternal,
                "[SSL Error] We should have found a CA concording to hostname: "
                    << commonName << " with issuer " << issuer << "  in the received certificates: ");
        logCertificates(certificates);
        m_error = ErrorDetails(146, String("Couldn't match CA TSL/SSL certificate for hostname ") +
                                        commonName + String(". Please contact AvuServices support."));
        return false;
    }
    if (!checkValidityDates(field(*match, "start date"), field(*match, "expire date"), m_error, now))
    {
        AVU_LOG(Error, HttpInternal, "[SSL Error] for hostname " << commonName);
        logCertificates(certificates);
        return false;
    }
    m_valid = true;
    return true;
}

bool HttpCertificateValidator::checkValidityDates(const String& startText, const String& expireText,
                                                  ErrorDetails& error, std::time_t now) const
{
    // Certificate times are universal time, so "now" is taken in UTC as well.
    std::tm broken{};
    gmtime_r(&now, &broken);
    const DateTime current(broken);
    if (parseCertificateDate(startText) > current)
    {
        AVU_LOG(Error, HttpInternal, "[SSL Error] We have parsed a not yet valid SSL Certificate.");
        error = ErrorDetails(148, String("CA certificate is not yet valid. Start date: ") + startText);
        return false;
    }
    if (parseCertificateDate(expireText) < current)
    {
        AVU_LOG(Error, HttpInternal, "[SSL Error] We have parsed an expired SSL Certificate.");
        error = ErrorDetails(147, String("CA certificate has expired. Expire Date: ") + expireText);
        return false;
    }
    return true;
}

bool HttpCertificateValidator::hasFailed() const
{
    if (!m_enforce)
        return false;
    AVU_ASSERT(m_validated, "Validation should have occurred before checking for failure");
    return m_error.code != -1;
}

bool HttpCertificateValidator::isValid() const
{
    if (!m_enforce)
        return true;
    AVU_ASSERT(m_validated, "Validation should have occurred before checking for validitiy");
    return m_valid;
}

String formatCertificateTime(const char* text, size_t length)
{
    auto digit = [&](size_t i)
    { return i < length && std::isdigit(static_cast<unsigned char>(text[i])) != 0; };
    auto number = [&](size_t i) { return (text[i] - '0') * 10 + (text[i + 1] - '0'); };
    bool valid = length >= 10;
    for (size_t i = 0; valid && i < 10; ++i)
        valid = digit(i);
    if (!valid || number(2) < 1 || number(2) > 12)
        return String("Invalid Time Received from certificate.");
    int year = number(0);
    year += year < 50 ? 2000 : 1900;
    const int second = digit(10) && digit(11) ? number(10) : 0;
    const bool utc = text[length - 1] == 'Z';
    return String::formatText("%04d-%02d-%02d %02d:%02d:%02d %s", year, number(2), number(4), number(6),
                              number(8), second, utc ? "GMT" : "");
}

} // namespace avuservices
