/*
 * Turns the backend's JSON into transaction records, either one object or a whole array. An array
 * is all or nothing, whereas a single record that fails keeps the fields read so far.
 */
#include "game/webbackend/store/tSteamTransactionState.hpp"

#include "game/webbackend/request/WebJson.hpp"

namespace Gav::Client
{
bool tSteamTransactionState::fRead(const Ekr::tJsonObject& object)
{
    const std::optional<Ekr::s64> id = fJsonDecimalId(object, "id");
    if (!id)
    {
        return false;
    }
    mId = *id;
    const std::optional<Ekr::s64> offerId = fJsonDecimalId(object, "offerId");
    if (!offerId)
    {
        return false;
    }
    mOfferId = *offerId;
    const std::string* const state = fJsonString(object, "state");
    if (state == nullptr)
    {
        return false;
    }
    mState = Ekr::tStringPtr(*state);
    const std::optional<Ekr::f64> flags = fJsonNumber(object, "flags");
    if (!flags)
    {
        return false;
    }
    mFlags = fTruncatedFlags(*flags);
    return true;
}

bool tSteamTransactionState::fReadReply(std::string_view text)
{
    Ekr::tJsonObject object;
    return fReadJsonObject(text, object) && fRead(object);
}

bool fReadTransactionStates(std::string_view text, std::vector<tSteamTransactionState>& states)
{
    // Cleared before parsing, so that entries from an earlier call do not survive a text that
    // fails to read.
    states.clear();
    Ekr::tJsonArray array;
    if (!fReadJsonObjectArray(text, array))
    {
        return false;
    }
    for (const Ekr::tJsonValuePtr& element : array)
    {
        tSteamTransactionState state;
        // The pointer is not checked: this relies on fReadJsonObjectArray accepting only arrays of
        // objects.
        if (!state.fRead(*element.fGet<Ekr::tJsonObject>()))
        {
            states.clear();
            return false;
        }
        states.push_back(state);
    }
    return true;
}
} // namespace Gav::Client
