#pragma once

// The context every path event carries (script class "PathContext"): the unit path that sent it
// and the path point the event is about.

#include "engine/scene/events/tEventContext.hpp"

namespace Ekr
{
class tPathEntity;
} // namespace Ekr

namespace Gav
{
class tUnitPath;

class tPathContext : public Ekr::tEventContext
{
public:
    static Ekr::Rtti::tClassId fKindClassId() noexcept;

    explicit tPathContext(tUnitPath* path) noexcept : mPath(path) {}

    Ekr::Rtti::tClassId fClassId() const noexcept override { return fKindClassId(); }
    Ekr::u32 fSize() const noexcept override { return sizeof(tPathContext); }
    tEventContext* fQueryDerived(Ekr::Rtti::tClassId id) noexcept override
    {
        return id == fKindClassId() ? this : tEventContext::fQueryDerived(id);
    }

    bool fIsFromPath(const tUnitPath* path) const noexcept { return path != nullptr && mPath == path; }
    Ekr::tPathEntity* fWaypoint() const noexcept { return mWaypoint; }

    // Not counted: the path owns its context.
    tUnitPath* mPath;
    Ekr::tPathEntity* mWaypoint = nullptr;
};
} // namespace Gav
