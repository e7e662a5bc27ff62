#pragma once

// How sqrun tells a script-file image (".nutb") from a script or a closure stream without the engine:
// the engine's load-in-place files carry this signature after their first word. ScriptFileImage.cpp
// checks that it is the engine's.

#include <cstddef>
#include <cstring>
#include <string_view>

namespace SqRun
{
inline constexpr char cImageSignature[8] = {0x21, 0x45, 0x6B, 0x72, 0x42, 0x21, 0x09, 0x00};
inline constexpr std::size_t cImageSignatureOffset = 4;

inline bool hasImageSignature(std::string_view bytes) noexcept
{
    return bytes.size() >= cImageSignatureOffset + sizeof cImageSignature &&
           std::memcmp(bytes.data() + cImageSignatureOffset, cImageSignature, sizeof cImageSignature) == 0;
}
} // namespace SqRun
