#include "nimbral/core/PoolActor.hpp"

namespace nimbral
{
EResult PoolActor::OnInit(ActorParam*, ActorResult*) noexcept
{
    return mPool.Open() ? EResult::Ok : EResult::Failed;
}

EResult PoolActor::OnTeardown() noexcept
{
    mPool.Close();
    return EResult::Ok;
}
} // namespace nimbral
