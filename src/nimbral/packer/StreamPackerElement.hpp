#pragma once

// A manager's element of one session as the stream packer holds it, the kinds of element tables and
// the factory they come from. The packer's halves own the elements they make; each runs on the
// thread of the half that holds it.

#include "nimbral/events/Handler.hpp"
#include "nimbral/packer/StreamContent.hpp"

namespace nimbral::sonvel
{
class SessionDescriptor;
namespace stats
{
class StatsManager;
}

// A manager's element of one session as the stream packer holds it in its per-session tables: the
// owner of a block of the session's packets, the receiver of the events and functions addressed to
// the session, and a per-tick update.
class StreamPackerElement : public StreamContent, public Handler
{
public:
    EResult OnEvent(Event&) noexcept override { return EResult::NotImplemented; }
    virtual EResult Update() noexcept { return EResult::Ok; }
    virtual EResult OnSessionDescriptorUpdate(S32, const SessionDescriptor&) noexcept { return EResult::Ok; }
    // The main half's element learns its network half's element of the same session.
    virtual void Link(StreamPackerElement*) noexcept {}
    // The session's own peer id, as each discovered peer's notice brings it.
    virtual void OnSessionLocalPeer(S32, S32) noexcept {}
    // The session's own peer descriptor, from the notice that names the local peer.
    virtual void OnSessionLocalPeerDescriptor(S32, const PeerDescriptor&) noexcept {}
    // An element another thread still uses outlives its session: it is marked at the session's end
    // and goes at the first update that finds it no longer used.
    virtual bool IsInUse() const noexcept { return false; }
    virtual void MarkForRemoval() noexcept {}
    virtual bool IsMarkedForRemoval() const noexcept { return false; }
    // The packer's statistics, given at the session's stream set-up to an element that reports
    // what it writes itself (null: none).
    virtual void SetStatistics(stats::StatsManager*) noexcept {}
};

// The kinds of per-session table the two halves of the packer hold.
enum class StreamElementKind : U32
{
    MainPeerChannel,
    MainObject,
    NetworkPeerChannel,
    NetworkObject,
    Voice,
};

// Where the elements come from: the peer-channel, object and voice managers (null: that manager is
// not there, and its table stays empty).
class StreamElementFactory
{
public:
    virtual ~StreamElementFactory() = default;
    // The element of the kind for a new session, or null. The object elements are told whether the
    // session announces joining peers to every member (its descriptor's mesh flag).
    virtual StreamPackerElement* CreateElement(StreamElementKind kind, S32 sessionRefId,
                                               bool mesh) noexcept = 0;
    virtual void DestroyElement(StreamElementKind kind, StreamPackerElement* element) noexcept = 0;
};

// The rule of the packer's per-session tables: elements from the factory, events routed by the
// session they name (peer-channel requests by their session, object events by their object's id).
struct StreamElementRule
{
    using Element = StreamPackerElement;

    Element* Create(S32 sessionRefId) const noexcept
    {
        return factory ? factory->CreateElement(kind, sessionRefId, mesh) : nullptr;
    }
    void Destroy(Element* element, bool) const noexcept
    {
        if (factory)
            factory->DestroyElement(kind, element);
    }
    static Handler& GetHandler(Element& element) noexcept { return element; }
    static EResult Update(Element& element) noexcept { return element.Update(); }
    static void Mark(Element& element) noexcept { element.MarkForRemoval(); }
    // Marked and used by no other thread any more.
    static bool IsDue(const Element& element) noexcept
    {
        return element.IsMarkedForRemoval() && !element.IsInUse();
    }
    S32 GetEventSessionIndex(const Event& event) const noexcept;
    S32 GetFunctionSessionIndex(const CallRecord& call, void* data) const noexcept;

    StreamElementFactory* factory = nullptr;
    StreamElementKind kind = StreamElementKind::Voice;
    // The mesh flag of the session being created (object elements).
    bool mesh = false;
};
} // namespace nimbral::sonvel
