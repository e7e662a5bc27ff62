#pragma once

// Percent-coding of URL components over the Latin-1 form of a text.

#include "avuservices/log/string.hpp"

namespace avuservices
{

// Keeps ASCII letters, digits, "-", ".", "_" and "~"; every other byte of the Latin-1 form becomes
// "%XX" (upper-case hexadecimal). Characters without a Latin-1 form are "#" there, so "%23".
String urlEncode(const String& text);

// Turns "%XX" into its byte when two characters follow the "%"; a "%" nearer the end stays. A
// digit that is not hexadecimal is reported and counts as 0. "+" stays "+". The decoded bytes are
// read as Latin-1.
String urlDecode(const String& text);

} // namespace avuservices
