#include "nimbral/punch/ProductPunchClientImpl_Main.hpp"

#include "nimbral/core/CoreImplMain.hpp"

namespace nimbral::punch
{
template <class Build>
void ProductPunchClientImpl_Main::Log(Build build) noexcept
{
    WriteLogLine(&mCore, LogChannel(LOG_PUNCHCLIENT), LOG_INFO, build);
}

EResult ProductPunchClientImpl_Main::PostStep(S32 kind) noexcept
{
    ActorParam* param = kind == PRODUCT_STEP_INIT ? &mInit : nullptr;
    ActorResult* second = kind == PRODUCT_STEP_STARTUP ? &mStartupResult : nullptr;
    mCore.AddProductStep();
    const EResult posted = mCore.PostNetworkStep(kind, &mNetwork, param, second, this);
    if (posted.HasFailed())
        mCore.RemoveProductStep();
    else
        ++mStepsInFlight;
    return posted;
}

void ProductPunchClientImpl_Main::Answer(const EResult& result) noexcept
{
    const S32 requester = mRequester;
    const U64 cookie = mCookie;
    mPendingKind = 0;
    mRequester = -1;
    mCookie = 0;
    if (requester == -1)
        return;
    ResultEvent answer(result, cookie);
    mCore.InvokeCopy(answer, requester);
}

EResult ProductPunchClientImpl_Main::OnEvent(Event& event) noexcept
{
    if (IsA<inEvent::Start>(event))
        return Begin(&static_cast<const inEvent::Start&>(event).parameters, event.GetReplyTo(),
                     event.GetCookie());
    if (IsA<inEvent::Stop>(event))
        return Begin(nullptr, event.GetReplyTo(), event.GetCookie());
    return EResult::NotImplemented;
}

EResult ProductPunchClientImpl_Main::OnMainStep(CoreImplMain&,
                                                core::internal::ProductImplMainStep& step) noexcept
{
    if (step.kind == PRODUCT_STEP_STARTUP)
        return IsA<ProductPunchClientImplMainStartupEvent>(step)
                   ? Begin(&static_cast<const ProductPunchClientImplMainStartupEvent&>(step).parameters,
                           step.GetReplyTo(), step.GetCookie())
                   : EResult(EResult::Failed);
    if (step.kind == PRODUCT_STEP_SHUTDOWN)
        return Begin(nullptr, step.GetReplyTo(), step.GetCookie());
    return EResult::NotImplemented;
}

EResult ProductPunchClientImpl_Main::Begin(const ClientParams* start, S32 replyTo, U64 cookie) noexcept
{
    if (mPendingKind != 0)
        return EResult::Failed;
    if (start)
    {
        if (GetTraversalHandler() != -1)
            return EResult::Failed;
        Log([](Vorn::String& line)
            { line << "Starting Nimbral NAT Client v" << MAJOR << "." << MINOR << " $Change: 137926 $"; });
        mInit.parameters = *start;
        mStartupResult = ProductPunchClientImplNetworkStartupResult();
    }
    else
    {
        if (GetTraversalHandler() == -1)
            return EResult::Ok;
        Log([](Vorn::String& line) { line << "Stopping Nimbral NAT Client"; });
        mDetectionHandler.store(-1, std::memory_order_release);
        mTraversalHandler.store(-1, std::memory_order_release);
    }
    const EResult posted = PostStep(start ? PRODUCT_STEP_INIT : PRODUCT_STEP_SHUTDOWN);
    if (posted.HasFailed())
        return posted;
    mPendingKind = start ? PRODUCT_STEP_STARTUP : PRODUCT_STEP_SHUTDOWN;
    mRequester = replyTo;
    mCookie = cookie;
    return EResult::OkAsync;
}

EResult ProductPunchClientImpl_Main::OnProductImplNetworkStepResult(S32 kind, const EResult& result) noexcept
{
    mCore.RemoveProductStep();
    --mStepsInFlight;
    // A network step never answers later than its own result.
    const EResult outcome = result.GetCode() == EResult::OkAsync ? EResult(EResult::Failed) : result;
    if (outcome.HasFailed())
    {
        // A start that failed half-way leaves nothing behind on the network thread.
        if (kind == PRODUCT_STEP_STARTUP)
            PostStep(PRODUCT_STEP_SHUTDOWN);
        if (kind == PRODUCT_STEP_INIT || kind == PRODUCT_STEP_STARTUP)
            PostStep(PRODUCT_STEP_TEARDOWN);
        Answer(outcome);
        return EResult::Ok;
    }
    switch (kind)
    {
        case PRODUCT_STEP_INIT:
            if (PostStep(PRODUCT_STEP_STARTUP).HasFailed())
                Answer(EResult::Failed);
            break;
        case PRODUCT_STEP_STARTUP:
            mDetectionHandler.store(mStartupResult.detectionHandler, std::memory_order_release);
            mTraversalHandler.store(mStartupResult.traversalHandler, std::memory_order_release);
            Log([](Vorn::String& line) { line << "Nimbral NAT Client started"; });
            Answer(EResult::Ok);
            break;
        case PRODUCT_STEP_SHUTDOWN:
            if (mPendingKind == PRODUCT_STEP_SHUTDOWN && PostStep(PRODUCT_STEP_TEARDOWN).HasFailed())
                Answer(EResult::Failed);
            break;
        case PRODUCT_STEP_TEARDOWN:
            if (mPendingKind == PRODUCT_STEP_SHUTDOWN)
            {
                Log([](Vorn::String& line) { line << "Nimbral NAT Client stopped"; });
                Answer(EResult::Ok);
            }
            break;
        default:
            break;
    }
    return EResult::Ok;
}
} // namespace nimbral::punch
