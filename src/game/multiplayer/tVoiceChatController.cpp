/*
 * Runs the library's default handling of a chatter event first, then tells the owning manager, and
 * hands the library's result back unchanged.
 */
#include "game/multiplayer/tVoiceChatController.hpp"

#include "game/multiplayer/tOZMNetwork.hpp"

namespace Gav
{
const nimbral::ChatterRecord* tVoiceChatController::fFindByGameId(Ekr::s64 id) const noexcept
{
    // Cast to unsigned, -1 would become the largest 64-bit value and could match a descriptor, so
    // it is turned away first.
    if (id == -1)
    {
        return nullptr;
    }
    for (Ekr::u32 i = 0; i < GetChatterCount(); ++i)
    {
        const nimbral::ChatterRecord* chatter = GetChatterByIndex(i);
        if (chatter != nullptr && chatter->descriptor.value.Get() == static_cast<nimbral::U64>(id))
        {
            return chatter;
        }
    }
    return nullptr;
}

nimbral::EResult tVoiceChatController::OnCreateLocalChatterResult(
    const nimbral::sonvel::voicechat::resultEvent::CreateLocalChatter& result) noexcept
{
    const nimbral::EResult kept = DefaultVoiceChatController::OnCreateLocalChatterResult(result);
    mOwner.fOnLocalChatterCreated(result.controllerIndex, result.GetResult().GetCode() >= nimbral::EResult::Ok);
    return kept;
}

nimbral::EResult tVoiceChatController::OnChatterReady(const ChatterReady& event) noexcept
{
    const nimbral::EResult kept = DefaultVoiceChatController::OnChatterReady(event);
    const nimbral::ChatterRecord* chatter = FindChatter(event.chatterId);
    // Only remote chatters are reported here; local ones reach the manager through their creation
    // result, failed or not.
    if (chatter != nullptr && chatter->local == 0)
    {
        mOwner.fOnRemoteChatterReady();
    }
    return kept;
}
} // namespace Gav
