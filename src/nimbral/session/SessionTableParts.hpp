#pragma once

// The parts of one version of the session table. The list owns its parts and destroys them through
// the factory that made them; network thread only.

#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/protocol/SessionTableMessage.hpp"
#include "nimbral/session/SessionPeer.hpp"
#include "vorn/containers/Vector.hpp"

namespace nimbral::sonvel::session
{
// The parts of one version of the session table: the host's built table, or the parts received so
// far. The list owns its parts and destroys them through the factory that made them.
class SessionTableParts
{
public:
    static constexpr U32 NO_VERSION = 0xFFFFFFFF;

    explicit SessionTableParts(ObjectFactory& factory) noexcept : mFactory(factory) {}
    ~SessionTableParts() { Clear(); }
    SessionTableParts(const SessionTableParts&) = delete;
    SessionTableParts& operator=(const SessionTableParts&) = delete;

    // Takes the part over.
    void Add(SessionTableMessage* part) noexcept;
    // The host's side: a new version from the peers that are accepted, joining or connected, in
    // PeerId order, two to a part (the last part holds the rest). The version grows with every
    // build, also when no peer is listed and no part is made. Answers the version built.
    U32 Build(const SessionPeerMap& peers) noexcept;
    // The receiver's side: keeps a copy of the part. A part older than the parts held is refused
    // (false); a newer one replaces them.
    bool AddPart(const SessionTableMessage& part) noexcept;
    const Vorn::Vector<SessionTableMessage*>& GetParts() const noexcept { return mParts; }
    U32 GetBuiltVersion() const noexcept { return mBuiltVersion; }
    // At least one part, and as many as the first part counts, in whatever order they came.
    bool IsComplete() const noexcept;
    // The first part's version once complete, else NO_VERSION.
    U32 GetVersion() const noexcept;
    // Every entry, parts in list order and entries in array order; nothing unless complete.
    template <class Visit>
    void ForEachEntry(Visit visit) const noexcept
    {
        if (!IsComplete())
            return;
        for (const SessionTableMessage* part : mParts)
            for (U32 i = 0; i < part->entries.GetCount(); ++i)
                visit(part->entries[i].Get());
    }
    void Clear() noexcept;
    U32 Count() const noexcept { return mParts.Count(); }

private:
    ObjectFactory& mFactory;
    Vorn::Vector<SessionTableMessage*> mParts;
    U32 mBuiltVersion = 0;
};
} // namespace nimbral::sonvel::session
