#pragma once

// Percent-coding of URL components.

#include "avuservices/log/string.hpp"

namespace avuservices
{

// Keeps ASCII letters, digits, "-", ".", "_" and "~"; every other byte of the Latin-1 form becomes
// "%XX" (upper-case hexadecimal). Characters without a Latin-1 form are "#" there, so "%23".
String urlEncode(const String& text);
// The same over the UTF-8 bytes: what a path segment or a query value made of outside text (a
// user id, a country code) is written as, so that it cannot add segments or parameters; "." and
// ".." alone become "%2E" and "%2E%2E", so that they cannot climb either. A GUID text passes
// unchanged.
String percentEncode(const String& text);
// The texts percent-encoded and joined by ",": a list of outside values in one query value.
String joinEncoded(const List<String>& texts);

// Turns "%XX" into its byte when two characters follow the "%"; a "%" nearer the end stays. A
// digit that is not hexadecimal is reported and counts as 0. "+" stays "+". The decoded bytes are
// read as Latin-1.
String urlDecode(const String& text);

} // namespace avuservices
