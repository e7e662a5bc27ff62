#include "nimbral/core/ProductImpl.hpp"

#include "nimbral/core/CoreImplMain.hpp"
#include "nimbral/core/CoreImplNetwork.hpp"

namespace nimbral
{
EResult ProductImplMain::RunMainStep(CoreImplMain& core, core::internal::ProductImplMainStep& step) noexcept
{
    if ((step.kind == PRODUCT_STEP_INIT || step.kind == PRODUCT_STEP_STARTUP) &&
        (GetInitState() == CREATED || GetInitState() == TORN_DOWN))
        SetRoot(&core);
    return OnMainStep(core, step);
}

EResult ProductImplNetwork::RunNetworkInit(CoreImplNetwork& core, ActorParam* param,
                                           ActorResult* second) noexcept
{
    SetRoot(&core);
    return OnNetworkInit(core, param, second);
}

void ProductImplNetwork::StoreStep(ProductImplMain* main, S32 kind, S32 replyTo, U64 cookie) noexcept
{
    mStepMain = main;
    mStepKind = kind;
    mStepReplyTo = replyTo;
    mStepCookie = cookie;
}
} // namespace nimbral
