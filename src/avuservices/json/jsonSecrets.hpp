#pragma once

// The log form of a body that may carry credentials: a JSON text is walked and the value of every
// member named "ticket", "otherTicket", "token" or "password" (ASCII letter case ignored), at any
// depth, becomes "***"; the result is printed compact, and cut after 16 KiB with a note of its
// whole length. A text that is not JSON is never shown: only its length.

#include "avuservices/log/string.hpp"

namespace avuservices
{

// Empty for an empty text; "<N bytes, not JSON>" for a text that does not parse.
String maskJsonSecrets(const String& text);

// Whether a JSON member of that name holds a credential.
bool isSecretJsonMember(const char* name) noexcept;

} // namespace avuservices
