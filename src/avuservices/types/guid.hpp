#pragma once

// GUIDs are kept as their text. A text is valid when it has 36 characters, "-" at 8, 13, 18 and 23
// and is not the all-zero GUID; the other characters are not checked.

#include "avuservices/log/string.hpp"

#include <cstdint>

namespace avuservices
{

struct GuidData
{
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint16_t data4 = 0;
    uint16_t data5 = 0;
    uint16_t data6 = 0;
    uint16_t data7 = 0;
};

class Guid
{
public:
    Guid() = default;
    // Keeps the text when it is a valid GUID (a refusal is logged), else stays empty.
    explicit Guid(const String& text) { assignText(text); }
    // The 16-byte binary form: one 32-bit word and six 16-bit words in the machine's byte order.
    explicit Guid(const uint8_t (&bytes)[16]) { assignBinary(bytes); }

    // Keeps the text when it is a valid GUID (a refusal is logged), else empties the GUID; true
    // when the text was kept.
    bool assignText(const String& text);
    // The binary form as "%08x-%04x-%04x-%04x-%04x%04x%04x", kept as `assignText` keeps a text.
    bool assignBinary(const uint8_t (&bytes)[16]);

    static bool isValidText(const String& text, bool logErrors);
    bool isValid() const { return isValidText(m_text, false); }
    const String& getText() const noexcept { return m_text; }
    GuidData getData() const;

private:
    String m_text;
};

// Keeps its text only when it is a valid GUID (refusals are logged); empty otherwise.
class SessionId
{
public:
    SessionId() = default;
    explicit SessionId(const String& text);
    const String& getText() const noexcept { return m_text; }

private:
    String m_text;
};

// One hexadecimal group of a GUID: 0 for a character that is not a hexadecimal digit or an
// overflow; a text of the wrong length (4 or 8 digits) is reported and then read all the same.
uint16_t hexToUInt16(const String& text);
uint32_t hexToUInt32(const String& text);

} // namespace avuservices
