#pragma once
// Pins the TLS certificate of configured hosts. Before a transfer the owner calls `prepare` with
// the URL: a secure URL whose host matches an entry of the pin table is enforced. During the TLS
// handshake the owner's certificate check describes the server's certificate and calls `validate`;
// a refusal ends the handshake and the owner reports `getError`. Pinning only narrows what the TLS
// layer accepts: chain and host-name verification run as well.
#include "avuservices/http/httpHeader.hpp"
#include "avuservices/http/urlInfo.hpp"
#include "avuservices/memory/containers.hpp"
#include "avuservices/tasks/asyncResult.hpp"

#include <ctime>

namespace avuservices
{

class HttpCertificateValidator
{
public:
    // The pin table: {"Certificates": [{"HostTarget": ..., "CN": ..., "Issuer": ...}, ...]}.
    // Empty by default: which hosts are pinned is configuration.
    static void setCertificateTable(const String& json);
    static String getCertificateTable();

    HttpCertificateValidator() = default;
    virtual ~HttpCertificateValidator() = default;

    void prepare(const URLInfo& url);
    // The first table entry whose host target occurs in the URL's host, as compact JSON; else empty.
    static String lookupCertificate(const URLInfo& url);
    // Each description holds "subject", "issuer", "start date" and "expire date" texts.
    bool validate(const List<HttpHeader>& certificates);
    bool validate(const List<HttpHeader>& certificates, std::time_t now);
    // Both ends inclusive; the texts are "YYYY-MM-DD hh:mm:ss GMT" (UTC).
    bool checkValidityDates(const String& startText, const String& expireText, ErrorDetails& error,
                            std::time_t now) const;

    bool hasFailed() const;
    bool isValid() const;
    bool isEnforced() const noexcept { return m_enforce; }
    bool isValidated() const noexcept { return m_validated; }
    const ErrorDetails& getError() const noexcept { return m_error; }

private:
    bool m_enforce = true;
    String m_expectedCertificate;
    bool m_valid = false;
    ErrorDetails m_error{-1, String("N/A")};
    bool m_validated = false;
};

// "%04d-%02d-%02d %02d:%02d:%02d %s" from an ASN.1 UTCTime text (YYMMDDhhmm[ss][Z]); the zone is
// "GMT" for a text ending in "Z". A malformed text gives "Invalid Time Received from certificate.".
String formatCertificateTime(const char* text, size_t length);

} // namespace avuservices
