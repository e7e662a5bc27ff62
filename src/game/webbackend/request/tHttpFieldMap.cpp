/*
 * Keeps an ordered list of named fields and renders it either as a header block or as a query
 * string. Header text is written out unescaped, so outside values must enter through fSetHeader,
 * which checks them; query values may use fSet, because fQueryText encodes them. fSign adds its
 * two results as ordinary fields, so it has to run before fHeaderText if they are to be sent.
 */
#include "game/webbackend/request/tHttpFieldMap.hpp"

#include "engine/base/text/StringUtil.hpp"
#include "engine/web/UrlUtil.hpp"
#include "game/webbackend/request/tSigningKey.hpp"

namespace Gav::Client
{
namespace
{
bool fIsHeaderSafe(std::string_view text) noexcept
{
    // The colon is refused in values as well as names, so a value such as 12:30 cannot be sent as
    // a header.
    return text.find_first_of(":\r\n") == std::string_view::npos;
}

const Ekr::tStringPtr& fInterned(const char* text)
{
    // Made on first use and kept for the process.
    return *new Ekr::tStringPtr(text);
}
} // namespace

const Ekr::tStringPtr& fChecksumName()
{
    static const Ekr::tStringPtr& name = fInterned("Checksum");
    return name;
}

const Ekr::tStringPtr& fSigningKeyName()
{
    static const Ekr::tStringPtr& name = fInterned("Signing-Key");
    return name;
}

const Ekr::tStringPtr& fSessionIdName()
{
    static const Ekr::tStringPtr& name = fInterned("Session-Id");
    return name;
}

const Ekr::tStringPtr& fCookieName()
{
    static const Ekr::tStringPtr& name = fInterned("Cookie");
    return name;
}

bool tHttpFieldMap::fSetHeader(const Ekr::tStringPtr& name, std::string_view value)
{
    if (name.fEmpty() || !fIsHeaderSafe(name.fView()) || !fIsHeaderSafe(value))
    {
        return false;
    }
    fSet(name, value);
    return true;
}

bool tHttpFieldMap::fSetHeader(const Ekr::tStringPtr& name, const char* value)
{
    return value != nullptr && fSetHeader(name, std::string_view(value));
}

bool tHttpFieldMap::fSetCookie(std::string_view value)
{
    return fSetHeader(fCookieName(), value);
}

void tHttpFieldMap::fSet(const Ekr::tStringPtr& name, std::string_view value)
{
    if (name.fNull())
    {
        return;
    }
    // Overwriting in place keeps names unique, so signing the same map again for a resend replaces
    // the earlier checksum and does not add a second one.
    for (tField& field : mFields)
    {
        if (field.mName == name)
        {
            field.mValue.assign(value);
            return;
        }
    }
    mFields.push_back({name, std::string(value)});
}

void tHttpFieldMap::fRemove(const Ekr::tStringPtr& name)
{
    std::erase_if(mFields, [&name](const tField& field) { return field.mName == name; });
}

const std::string* tHttpFieldMap::fFind(const Ekr::tStringPtr& name) const noexcept
{
    for (const tField& field : mFields)
    {
        if (field.mName == name)
        {
            return &field.mValue;
        }
    }
    return nullptr;
}

std::optional<std::string> tHttpFieldMap::fValue(std::string_view name) const
{
    const std::string* const value = fFind(Ekr::tStringPtr(name));
    return value != nullptr ? std::optional<std::string>(*value) : std::nullopt;
}

std::string tHttpFieldMap::fHeaderText() const
{
    std::string text;
    for (const tField& field : mFields)
    {
        text.append(field.mName.fView()).append(": ").append(field.mValue).append("\r\n");
    }
    return text;
}

std::string tHttpFieldMap::fQueryText() const
{
    std::string text;
    std::string encoded;
    for (const tField& field : mFields)
    {
        // Each field adds at least its equals sign, so the text is empty only before the first
        // one. Fields a=1 and b with no value give "a=1&b=".
        if (!text.empty())
        {
            text += '&';
        }
        Ekr::fUrlEncode(field.mName.fCStr(), static_cast<Ekr::s32>(field.mName.fLength()), encoded);
        text += encoded;
        text += '=';
        Ekr::fUrlEncode(field.mValue, encoded);
        text += encoded;
    }
    return text;
}

void tHttpFieldMap::fSign(const tSigningKey& key, std::string_view method, std::string_view path,
                          const void* body, Ekr::u32 bodyLength, std::optional<Ekr::s64> number)
{
    // The parts are joined with no separators, in this fixed order, and the hash depends on every
    // byte: GET, /v1, the body {} and the number 7 are signed as "GET/v1{}7".
    std::string signedText;
    signedText.append(method).append(path);
    if (body != nullptr && bodyLength != 0)
    {
        signedText.append(static_cast<const char*>(body), bodyLength);
    }
    if (number.has_value())
    {
        signedText += Ekr::StringUtil::fIntToString(*number);
    }
    const Ekr::u64 hash = key.fHash(signedText.data(), static_cast<Ekr::u32>(signedText.size()));
    static const char cDigits[] = "0123456789ABCDEF";
    char hex[16];
    for (int i = 0; i < 16; ++i)
    {
        // Takes the highest four bits first (shift 60 down to 0) and keeps leading zeros, so the
        // text is 16 digits long for any hash: 0x1F becomes 000000000000001F.
        hex[i] = cDigits[(hash >> (60 - 4 * i)) & 0xF];
    }
    // These values hold only digits and letters made here, so the unchecked fSet is enough.
    fSet(fSigningKeyName(), Ekr::StringUtil::fIntToString(key.fId()));
    fSet(fChecksumName(), std::string_view(hex, sizeof(hex)));
}
} // namespace Gav::Client
