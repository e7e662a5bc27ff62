/*
 * Answers the lobby's voice questions by a linear scan of the library's chatter table, and passes
 * two library events on to the network manager. Both event overrides run the default controller
 * first, so its own handling is done before the manager reacts, and they return its result
 * unchanged.
 */
#include "game/multiplayer/tGameVoiceChatController.hpp"

#include "game/multiplayer/tOZMNetwork.hpp"

namespace Gav
{
const nimbral::ChatterRecord* tGameVoiceChatController::fFindByGameId(Ekr::s64 id) const noexcept
{
    // -1 means no chatter; without this test the cast below would turn it into 0xFFFFFFFFFFFFFFFF
    // and compare that with real descriptors.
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

Ekr::s32 tGameVoiceChatController::fVoiceState(Ekr::s64 id) const noexcept
{
    const nimbral::ChatterRecord* const chatter = fFindByGameId(id);
    if (chatter == nullptr || chatter->headset == 0)
    {
        return 0;
    }
    // The order of the tests sets the priority: a muted chatter that is also marked as talking
    // gives 3, not 2.
    if (chatter->firstMute != 0)
    {
        return 3;
    }
    return chatter->talking != 0 ? 2 : 1;
}

nimbral::EResult tGameVoiceChatController::OnCreateLocalChatterResult(
    const nimbral::sonvel::voicechat::resultEvent::CreateLocalChatter& result) noexcept
{
    const nimbral::EResult kept = DefaultVoiceChatController::OnCreateLocalChatterResult(result);
    if (result.GetResult().GetCode() < nimbral::EResult::Ok)
    {
        // Nothing was made: the user's next session tries again.
        mNetwork.fOnLocalChatterRefused(result.controllerIndex);
    }
    else
    {
        mNetwork.fApplyLocalVoiceBlocks();
    }
    return kept;
}

nimbral::EResult tGameVoiceChatController::OnChatterEnterSession(const ChatterEnterSession& event) noexcept
{
    const nimbral::EResult kept = DefaultVoiceChatController::OnChatterEnterSession(event);
    mNetwork.fUpdateRelationMutes(false, false);
    return kept;
}
} // namespace Gav
