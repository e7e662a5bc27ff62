/*
 * Keeps the process-wide debug geometry pointer; the release store and acquire load let other
 * threads see the object fully built.
 */
#include "engine/scene/tDebugGeometry.hpp"

#include <atomic>

namespace Ekr
{
namespace
{
std::atomic<tDebugGeometry*> gInstance{nullptr};
} // namespace

tDebugGeometry* tDebugGeometry::fInstance() noexcept
{
    return gInstance.load(std::memory_order_acquire);
}

void tDebugGeometry::fSetInstance(tDebugGeometry* geometry) noexcept
{
    gInstance.store(geometry, std::memory_order_release);
}
} // namespace Ekr
