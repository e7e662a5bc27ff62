#include "nimbral/controllers/ResultRelayer.hpp"

#include "nimbral/core/Core.hpp"

namespace nimbral
{
ResultRelayer::ResultRelayer(Core& core, const char* file, S32 line) noexcept
    : ResultHandler(file, line), mCore(core)
{
    // A relayer that could not register never gets its result; the waiting caller times out.
    mCore.AddHandler(this, __FILE__, __LINE__);
}

ResultRelayer::~ResultRelayer()
{
    if (GetRefId() != -1)
        mCore.RemoveHandler(this);
}

EResult ResultRelayer::OnEvent(Event& event) noexcept
{
    if (!IsA<ResultEvent>(event))
        return EResult::Failed;
    HoldResult(static_cast<ResultEvent&>(event));
    Handler* target = GetTarget();
    const EResult result = target ? target->OnEvent(event) : EResult(EResult::Ok);
    if (mCallback)
        mCallback(*this, mCallbackData);
    return result;
}

void ResultRelayer::SetCompletionCallback(CompletionCallback callback, void* userData) noexcept
{
    if (callback && !mCallback)
    {
        mCallback = callback;
        mCallbackData = userData;
    }
}

void ResultRelayer::Arm(Handler* target) noexcept
{
    ReleaseResult();
    mTarget = target;
    mTargetRefId = target ? target->GetRefId() : HandlerRefId::NONE;
}

Handler* ResultRelayer::GetTarget() const noexcept
{
    if (mTargetRefId == HandlerRefId::NONE)
        return mTarget;
    // The id names the target only until its owner removes it; the slot's next user has another.
    return mCore.FindHandler(mTargetRefId) == mTarget ? mTarget : nullptr;
}
} // namespace nimbral
