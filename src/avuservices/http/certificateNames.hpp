#pragma once

// Name comparisons of the certificate check. They only narrow the accepted certificates: the chain
// and host-name verification of the TLS layer run as well.

#include "avuservices/http/httpHeader.hpp"
#include "avuservices/log/string.hpp"

#include <openssl/types.h>

#include <cstdint>

namespace avuservices
{

class JsonReader;

// True when the host contains the entry's "HostTarget" (case ignored; "*" removed when `wildcard`);
// an entry without a target matches nothing.
bool isHostTargetMatch(const JsonReader& entry, const String& host, bool wildcard);

// True when one text contains the other once "*" and " " are removed (case ignored); false when
// either is empty then.
bool isCertificateNameMatch(const String& first, const String& second);

// What the certificate validator is shown of a server certificate: its "subject" and "issuer" in
// OpenSSL's one-line form, "start date" and "expire date" as "YYYY-MM-DD hh:mm:ss GMT".
HttpHeader describeCertificate(X509* certificate);

// The OpenSSL verification error set on a chain the check rejected with `failureCode`.
int32_t getCertificateVerifyError(int32_t failureCode);

} // namespace avuservices
