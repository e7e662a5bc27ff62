#pragma once

// A session manager and a peer link for tests of the session layer's protocols: the link records
// what sessions and the player manager send on connections, the manager keeps what they post.
#include "nimbral/protocol/ProtocolClasses.hpp"
#include "nimbral/session/SessionManager_Network.hpp"

#include <string>
#include <vector>

namespace nimbral::Testing
{
// "<class> <connection>><receiver>" for each session message sent on a connection (a refusal adds
// its reason and reason id) and "<class> <connection> session <n>" for each player message; every
// peer is found on connection 0xFFFF.
class RecordingSessionLink : public sonvel::session::SessionPeerLink
{
public:
    EResult DropPeer(U16) noexcept override { return EResult(EResult::Ok); }
    EResult DropPeer(const sonvel::PeerDescriptor&, U64) noexcept override { return EResult(EResult::Ok); }
    EResult SendSessionMessageOnConnection(U16 connectionId, U32, DataContainer& message) noexcept override
    {
        using namespace sonvel::session;
        std::string line = ShortName(message) + " " + std::to_string(connectionId) + ">" +
                           std::to_string(static_cast<SessionRefIdBaseMessage&>(message).sessionRefId.Get());
        if (IsA<SessionJoinRefuseMessage>(message))
        {
            const auto& refuse = static_cast<const SessionJoinRefuseMessage&>(message);
            const char* reasonId = refuse.reasonId.Get().GetText();
            line += std::string(" '") + refuse.reason.Get().CStr() + "' " + (reasonId ? reasonId : "");
        }
        routed.push_back(line);
        return EResult(EResult::Ok);
    }
    EResult SendPlayerMessageOnConnection(U16 connectionId, U32 sessionRefId,
                                          DataContainer& message) noexcept override
    {
        players.push_back(ShortName(message) + " " + std::to_string(connectionId) + " session " +
                          std::to_string(sessionRefId));
        return EResult(EResult::Ok);
    }
    EResult SetRoutingConnection(U32, U16) noexcept override { return EResult(EResult::Ok); }
    U16 FindConnectionId(const sonvel::PeerDescriptor&, U64) const noexcept override { return connection; }
    static std::string ShortName(const DataContainer& message)
    {
        const std::string name = message.GetType().GetName();
        return name.substr(name.rfind(':') + 1);
    }
    std::vector<std::string> routed;
    std::vector<std::string> players;
    U16 connection = 0xFFFF;
};

// Keeps what the sessions post: "<target> <class>" ("self" for the manager's own queue, "main <id>"
// for the main thread), the events with them.
class RecordingSessionManager : public sonvel::session::SessionManager_Network
{
public:
    using SessionManager_Network::SessionManager_Network;
    ~RecordingSessionManager() override { Clear(); }
    EResult Post(S32 handlerId, Event* event, S32) noexcept override
    {
        Record(std::to_string(handlerId), event);
        return EResult(EResult::Ok);
    }
    EResult PostToMain(S32 handlerId, Event* event) noexcept override
    {
        Record("main " + std::to_string(handlerId), event);
        return EResult(EResult::Ok);
    }
    void PostNetworkEvent(Event* event) noexcept override { Record("self", event); }
    void Clear()
    {
        for (Event* event : events)
            Event::Destroy(event);
        events.clear();
        posts.clear();
    }
    // The result code the requester got last (0: none).
    S32 LastResult(S32 requester) const
    {
        for (size_t i = events.size(); i-- > 0;)
            if (posts[i].rfind(std::to_string(requester) + " ", 0) == 0 && IsA<ResultEvent>(*events[i]))
                return static_cast<const ResultEvent&>(*events[i]).GetResult().GetCode();
        return 0;
    }
    size_t CountPosts(const std::string& post) const
    {
        size_t count = 0;
        for (const std::string& kept : posts)
            count += kept == post;
        return count;
    }
    std::vector<std::string> posts;
    std::vector<Event*> events;

private:
    void Record(const std::string& target, Event* event)
    {
        const std::string name = event->GetType().GetName();
        const size_t at = name.find("session::");
        posts.push_back(target + " " + (at == std::string::npos ? name : name.substr(at + 9)));
        events.push_back(event);
    }
};
} // namespace nimbral::Testing
