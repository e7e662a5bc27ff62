#include "nimbral/cipher/XteaPacketCipher.hpp"

namespace nimbral::sonvel
{
EResult XteaPacketCipher::SetKey(const U8* key, U32 length) noexcept
{
    if (!mCipher.SetKey(key, length))
        return EResult::Failed;
    mKeyed = true;
    return EResult::Ok;
}
} // namespace nimbral::sonvel
