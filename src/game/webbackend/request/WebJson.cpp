/*
 * Turns finished writers into text, and backend replies into JSON containers and typed member
 * values. Both read functions look at the first non-blank character before they run the parser, so
 * a reply of the wrong kind is refused unparsed. The getters share one look-up and give the same
 * empty result for an absent member and for one of another kind.
 */
#include "game/webbackend/request/WebJson.hpp"

#include "engine/base/json/tJsonReader.hpp"
#include "engine/base/text/StringUtil.hpp"

#include <cmath>
#include <vector>

namespace Gav::Client
{
namespace
{
char fFirstSignificant(std::string_view text) noexcept
{
    for (const char c : text)
    {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
        {
            return c;
        }
    }
    // Empty or all-blank text ends here and matches neither bracket, so both readers refuse it.
    return '\0';
}

const Ekr::tJsonMember* fMember(const Ekr::tJsonObject& object, std::string_view name)
{
    // The look-up builds the index of a large object; the object itself does not change.
    return const_cast<Ekr::tJsonObject&>(object).fFind(name);
}
} // namespace

std::string fJsonText(const Ekr::tJsonWriter& writer)
{
    // The first call only asks for the size, which counts one character more than the text; hence
    // 1 means empty, and the last line cuts that character off.
    Ekr::u32 size = 0;
    writer.fGetText(nullptr, &size);
    if (size <= 1)
    {
        return {};
    }
    std::vector<char> buffer(size);
    if (!writer.fGetText(buffer.data(), &size))
    {
        return {};
    }
    return std::string(buffer.data(), size - 1);
}

bool fReadJsonObject(std::string_view text, Ekr::tJsonObject& object)
{
    return fFirstSignificant(text) == '{' && Ekr::tJsonReader(text).fReadObject(object);
}

bool fReadJsonObjectArray(std::string_view text, Ekr::tJsonArray& array)
{
    if (fFirstSignificant(text) != '[' || !Ekr::tJsonReader(text).fReadArray(array, 1))
    {
        return false;
    }
    // The array is already filled when this check fails, so its content means nothing after false.
    // An empty array passes.
    for (const Ekr::tJsonValuePtr& element : array)
    {
        if (element.fGet<Ekr::tJsonObject>() == nullptr)
        {
            return false;
        }
    }
    return true;
}

const std::string* fJsonString(const Ekr::tJsonObject& object, std::string_view name)
{
    const Ekr::tJsonMember* const member = fMember(object, name);
    return member != nullptr ? member->mValue.fGet<std::string>() : nullptr;
}

std::optional<Ekr::f64> fJsonNumber(const Ekr::tJsonObject& object, std::string_view name)
{
    const Ekr::tJsonMember* const member = fMember(object, name);
    const Ekr::f64* const value = member != nullptr ? member->mValue.fGet<Ekr::f64>() : nullptr;
    return value != nullptr ? std::optional<Ekr::f64>(*value) : std::nullopt;
}

std::optional<bool> fJsonBool(const Ekr::tJsonObject& object, std::string_view name)
{
    const Ekr::tJsonMember* const member = fMember(object, name);
    // Booleans are held as a 32-bit integer and numbers as a double, so a member written as 1 is
    // not taken for true.
    const Ekr::u32* const value = member != nullptr ? member->mValue.fGet<Ekr::u32>() : nullptr;
    return value != nullptr ? std::optional<bool>(*value != 0) : std::nullopt;
}

std::optional<Ekr::s64> fJsonDecimalId(const Ekr::tJsonObject& object, std::string_view name)
{
    // Only a quoted id is accepted: "42" gives 42, a bare 42 gives nothing. A double could not
    // hold every 64-bit id exactly.
    const std::string* const text = fJsonString(object, name);
    Ekr::s64 value = 0;
    if (text == nullptr ||
        !Ekr::StringUtil::fParseInt(&value, text->data(), static_cast<Ekr::u32>(text->size())))
    {
        return std::nullopt;
    }
    return value;
}

Ekr::u32 fTruncatedFlags(Ekr::f64 value) noexcept
{
    // Converting a double outside the signed 64-bit range is undefined, so such values stop here.
    // Going through the signed type keeps negative numbers defined: -1.0 gives 0xFFFFFFFF, and
    // 4294967297.0 gives 1.
    if (!std::isfinite(value) || value <= -9223372036854775808.0 || value >= 9223372036854775808.0)
    {
        return 0;
    }
    return static_cast<Ekr::u32>(static_cast<Ekr::u64>(static_cast<Ekr::s64>(value)));
}
} // namespace Gav::Client
