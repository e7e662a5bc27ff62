/*
 * Builds signing keys and hashes data with them; a key that fails the checks in fMake stays all
 * zero, and hashing with it gives 0.
 */
#include "game/webbackend/request/tSigningKey.hpp"

#include "engine/web/Digest.hpp"

#include <cstring>

namespace Gav::Client
{
namespace
{
// Goes from the last byte down, so the result does not depend on the machine's byte order: the
// bytes 1, 2 and six zeros give 0x0201.
Ekr::u64 fLittleEndian64(const Ekr::u8* bytes) noexcept
{
    Ekr::u64 value = 0;
    for (int i = 7; i >= 0; --i)
    {
        value = value << 8 | bytes[i];
    }
    return value;
}
} // namespace

tSigningKey tSigningKey::fMake(Ekr::u32 idLow, Ekr::u32 idHigh, std::string_view keyText) noexcept
{
    tSigningKey key;
    if ((idLow == 0 && idHigh == 0) || keyText.size() != sizeof(key.mKey))
    {
        return key;
    }
    key.mIdLow = idLow;
    key.mIdHigh = idHigh;
    std::memcpy(key.mKey, keyText.data(), sizeof(key.mKey));
    return key;
}

Ekr::s64 tSigningKey::fId() const noexcept
{
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined: low 5 and high 1
    // give 4294967301.
    return static_cast<Ekr::s64>(static_cast<Ekr::u64>(mIdHigh) << 32 | mIdLow);
}

Ekr::u64 tSigningKey::fHash(const void* data, Ekr::u32 length) const noexcept
{
    if (fIsZero())
    {
        return 0;
    }
    return Ekr::fSipHash(data, length, fLittleEndian64(mKey), fLittleEndian64(mKey + 8));
}
} // namespace Gav::Client
