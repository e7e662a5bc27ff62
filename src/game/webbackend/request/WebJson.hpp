#pragma once

// Reading and writing the JSON of the game's web backend. Its 64-bit ids travel as strings
// holding decimal numbers, read strictly (digits only, within range). A reply is read only
// when its text begins with the container the caller expects.

#include "engine/base/core/Types.hpp"
#include "engine/base/json/tJsonObject.hpp"
#include "engine/base/json/tJsonWriter.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace Gav::Client
{
// The finished text; empty when the writer holds none.
std::string fJsonText(const Ekr::tJsonWriter& writer);

// A whole reply read as an object, or as an array of objects (false when any element is not
// an object, or for text that is not such a reply).
bool fReadJsonObject(std::string_view text, Ekr::tJsonObject& object);
bool fReadJsonObjectArray(std::string_view text, Ekr::tJsonArray& array);

// Members of an object; null (or nothing) when absent or of another kind.
const std::string* fJsonString(const Ekr::tJsonObject& object, std::string_view name);
std::optional<Ekr::f64> fJsonNumber(const Ekr::tJsonObject& object, std::string_view name);
std::optional<bool> fJsonBool(const Ekr::tJsonObject& object, std::string_view name);
// A string member holding a signed 64-bit decimal number.
std::optional<Ekr::s64> fJsonDecimalId(const Ekr::tJsonObject& object, std::string_view name);
// A number truncated to 32 bits, as the backend's flag words are read: the low 32 bits of the
// number's integer part when it is finite and within the 64-bit range, else 0.
Ekr::u32 fTruncatedFlags(Ekr::f64 value) noexcept;
} // namespace Gav::Client
