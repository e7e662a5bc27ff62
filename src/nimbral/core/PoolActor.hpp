#pragma once

// The actor that keeps one of the core's pools open from its initialisation to its teardown. It
// runs on the main half's thread; the pool it opens belongs to the core's services.

#include "nimbral/actors/Actor.hpp"
#include "nimbral/memory/PoolHolder.hpp"

namespace nimbral
{
// The actor that keeps one of the core's pools open from its initialisation to its teardown, which
// frees every pooled item.
class PoolActor final : public PlainActor
{
public:
    explicit PoolActor(ItemPool& pool) noexcept : mPool(pool) {}

protected:
    EResult OnInit(ActorParam*, ActorResult*) noexcept override;
    EResult OnTeardown() noexcept override;

private:
    ItemPool& mPool;
};
} // namespace nimbral
