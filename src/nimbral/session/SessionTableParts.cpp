#include "nimbral/session/SessionTableParts.hpp"

namespace nimbral::sonvel::session
{
void SessionTableParts::Add(SessionTableMessage* part) noexcept
{
    if (part && !mParts.PushBack(part))
        mFactory.Destroy(part);
}

bool SessionTableParts::IsComplete() const noexcept
{
    return !mParts.IsEmpty() && mParts.Count() == mParts[0]->partCount.Get();
}

U32 SessionTableParts::GetVersion() const noexcept
{
    return IsComplete() ? mParts[0]->version.Get() : NO_VERSION;
}

void SessionTableParts::Clear() noexcept
{
    for (SessionTableMessage* part : mParts)
        mFactory.Destroy(part);
    mParts.FreeStorage();
}
} // namespace nimbral::sonvel::session
