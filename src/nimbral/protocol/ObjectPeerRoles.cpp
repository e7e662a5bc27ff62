/*
 * Builds the text for an object's role and its three peers; the descriptor variant puts the
 * caller's text in front of the same result.
 */
#include "nimbral/protocol/ObjectPeerRoles.hpp"

namespace nimbral::sonvel
{
namespace
{
void AppendRole(Vorn::String& text, const char* label, SessionPeerId peer, const char* invalid) noexcept
{
    // The invalid text closes the parenthesis itself, which lets the local peer's end differ from
    // the others'.
    text << label;
    if (peer.IsValid())
        text << peer << ")";
    else
        text << invalid;
}
} // namespace

Vorn::String ObjectPeerRoles::ToString() const noexcept
{
    Vorn::String text;
    // The role compares only master and local, so two unknown peers read "Master".
    text << "-- " << (IsMaster() ? "\"Master\"" : "\"Replica\"");
    AppendRole(text, "-Host(", hostPeerId, "invalid)");
    AppendRole(text, "-Master(", masterPeerId, "invalid)");
    AppendRole(text, "-Local(", localPeerId, "invalid).");
    return text;
}

Vorn::String ObjectPeerRoles::ToStringWithDescriptor(const Vorn::String* descriptorText) const noexcept
{
    Vorn::String text;
    if (descriptorText)
        text << *descriptorText;
    text << ToString();
    return text;
}
} // namespace nimbral::sonvel
