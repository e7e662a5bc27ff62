/*
 * Turns a lobby id into the session id block: high 0x11223344 and low 0x55667788 give the bytes 11
 * 22 33 44 55 66 77 88.
 */
#include "game/multiplayer/tLobbySessionEntry.hpp"

namespace Gav
{
void tLobbySessionEntry::fSetLobbyId(Ekr::u32 low, Ekr::u32 high) noexcept
{
    const Ekr::u8 block[8] = {Ekr::u8(high >> 24), Ekr::u8(high >> 16), Ekr::u8(high >> 8), Ekr::u8(high),
                              Ekr::u8(low >> 24),  Ekr::u8(low >> 16),  Ekr::u8(low >> 8),  Ekr::u8(low)};
    descriptor.sessionId.Set(block, 8);
    mLobbyLow = low;
    mLobbyHigh = high;
}
} // namespace Gav
