#include "engine/anim/skeleton/tKeyFrameEvent.hpp"

#include <atomic>

namespace Ekr
{
namespace Anim
{
namespace
{
// Written once by the game's start-up, read by the tracks that post on the workers.
std::atomic<s32> gKeyFrameEventId{-1};
} // namespace

s32 fKeyFrameEventId() noexcept
{
    return gKeyFrameEventId.load(std::memory_order_relaxed);
}

void fSetKeyFrameEventId(s32 id) noexcept
{
    gKeyFrameEventId.store(id, std::memory_order_relaxed);
}
} // namespace Anim

namespace Rtti
{
template <>
const tClassDescriptor& tDescribe<tKeyFrameEventContext>::fDescriptor()
{
    // The event lies after the counted base, where the compiler put it: measured on an object.
    static const u32 cEventOffset = []
    {
        const tKeyFrameEventContext probe;
        return static_cast<u32>(reinterpret_cast<const char*>(&probe.mValue) -
                                reinterpret_cast<const char*>(static_cast<const tEventContext*>(&probe)));
    }();
    static const tBaseDescriptor cBases[] = {fDescribeBase<tEventContext>(0, "tEventContext"), {}};
    static const tMemberDescriptor cMembers[] = {
        fUndescribedMember<Anim::tKeyFrameEvent>(cEventOffset, "Anim::tKeyFrameEvent", "mEvent"), {}};
    return fBuildNativeClassDescriptor<tKeyFrameEventContext>(
        "tKeyFrameEventContext", tClassIdSource::fFixed(tKeyFrameEventContext::cKindClassId), 1, cBases,
        cMembers);
}

namespace
{
constexpr tDescriptorAccessor cKeyFrameEventContextDescribed[] = {&fDescriptorOf<tKeyFrameEventContext>};
const tRegistration cKeyFrameEventContextRegistration(cKeyFrameEventContextDescribed);
} // namespace
} // namespace Rtti
} // namespace Ekr
