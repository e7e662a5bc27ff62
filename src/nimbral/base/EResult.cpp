/*
 * Turns result codes into texts and groups for log lines. A failure code is an offset into a name
 * table that starts at Failed; its group comes from a search through code ranges, and the group
 * number then picks the group's name. The tables must change together with the code enumeration: a
 * new code after the last one needs a name at its own offset and a range that covers it, or it
 * reads as General.
 */
#include "nimbral/base/EResult.hpp"

namespace nimbral
{
namespace
{
// Texts of the failure codes, from -1000000 upwards.
const char* const kFailureNames[] = {
    "Failed",
    "Not implemented",
    "Feature not activated",
    "Invalid handler reference id",
    "Handler was already removed",
    "Unexpected Actor's InitState",
    "Result event not available",
    "Failed, because leave host migration is running",
    "Failed, because peer is not a host",
    "Failed, because peer can invoke operation only to neighbours",
    "Failed, because proxy was not found",
    "Failed, because of unregistered object type",
    "Failed, because of unregistered object type id",
    "Failed, because of unregistered object group type",
    "Failed, because of unregistered protocol entry id",
    "Stream read error",
    "Invalid connection state",
    "Invalid prototype type",
    "Missing transmission table",
    "Checksum mismatch",
    "Message was not sent to the peer",
    "Message was sent but its delivery wasn't confirmed",
    "Message was sent but not delivered, transmission failed",
    "Bind failure",
    "Open failure",
    "Set blocking failure",
    "Socket already created",
    "Matchmaking socket setup failed",
    "Discovery socket setup failed",
    "Engine not created",
    "Already started",
    "Engine not shutdown",
    "Engine not started",
    "Protocol validation failure",
    "No shutdown during update",
    "Module not available",
    "Module only available in a session",
    "Target peer is invalid",
    "Target peer is not present or gone; message will be locally dropped",
    "Can not unicast to local peer/instance",
    "Invalid object reference id",
    "Route is not available for specific peer",
    "Connection to peer is not published",
    "Message was not sent, no valid route found to target peer",
    "Message was not sent, resolved replica not ready",
    "ObjectObserver was already removed",
    "Invalid session reference id",
    "Invalid group for session ticket",
    "Host migration disabled",
    "Invalid topology for host migration",
    "Audio Hardware Error",
};
// Codes -1000000 to -999950 make 51 entries, the last at index 50. The check catches a missing or
// extra text, but not two that changed places.
static_assert(sizeof(kFailureNames) / sizeof(kFailureNames[0]) == 51);

// Each group's last code; groups are consecutive ranges from -999985 on.
struct GroupRange
{
    S32 first;
    S32 last;
    S32 group;
};
// Both ends belong to the range, so groups 7 and 9 hold one code each. Codes from -1000000 to
// -999986 lie in no range and fall to group 0, as do 0, the success codes and unknown numbers.
const GroupRange kGroups[] = {
    {-999985, -999978, 1}, {-999977, -999974, 2}, {-999973, -999972, 3},
    {-999971, -999964, 4}, {-999963, -999961, 5}, {-999960, -999956, 6},
    {-999955, -999955, 7}, {-999954, -999951, 8}, {-999950, -999950, 9},
};
// Indexed by group number, so the order must stay that of groups 0 to 9.
const char* const kGroupNames[] = {"General",       "Transmission", "MainSocket", "EGroupLanModule",
                                   "NetworkEngine", "PeerChannel",  "Object",     "ObjectObserver",
                                   "Session",       "Voice"};
} // namespace

// The answer is a string literal: it lives as long as the program and nobody frees it.
const char* EResult::NameOf(S32 code) noexcept
{
    switch (code)
    {
        case NotAssigned:
            return "NotAssigned";
        case Ok:
            return "Ok";
        case OkAsync:
            return "Ok_Async, operation is asynchronous, will finish later";
        default:
            break;
    }
    // The bounds keep the index inside the table: -999976 is 24 above Failed and gives "Open
    // failure", while -999949 would be index 51 and goes on to the unknown text.
    if (code >= Failed && code <= AudioHardwareError)
        return kFailureNames[code - Failed];
    return "EResult::GetErrorName() - Unknown Error";
}

Vorn::String EResult::GetErrorName() const noexcept
{
    return Vorn::String(NameOf(mCode));
}

S32 EResult::GetErrorGroup() const noexcept
{
    for (const GroupRange& range : kGroups)
        if (mCode >= range.first && mCode <= range.last)
            return range.group;
    return 0;
}

Vorn::String EResult::GetErrorGroupName() const noexcept
{
    return Vorn::String(kGroupNames[GetErrorGroup()]);
}

Vorn::String EResult::ToString() const noexcept
{
    Vorn::String text("ErrorCode: ");
    text.Append(NameOf(mCode));
    text.Append(", ErrorGroup: ");
    text.Append(kGroupNames[GetErrorGroup()]);
    text.Append(", ErrorFeed: ");
    // A feed that was not filled adds nothing, so the line then ends right after "ErrorFeed: ".
    text.Append(mFeed);
    return text;
}
} // namespace nimbral
