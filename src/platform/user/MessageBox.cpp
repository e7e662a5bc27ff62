#include "platform/user/MessageBox.hpp"

#include <atomic>
#include <cstdio>

namespace Platform
{
namespace
{
std::atomic<tMessageBoxHook> gMessageBoxHook{nullptr};

eMessageBoxAnswer fFirstButton(eMessageBoxButtons buttons) noexcept
{
    switch (buttons)
    {
        case eMessageBoxButtons::cYesNo:
            return eMessageBoxAnswer::cYes;
        case eMessageBoxButtons::cRetryCancel:
            return eMessageBoxAnswer::cRetry;
        case eMessageBoxButtons::cOk:
        case eMessageBoxButtons::cOkCancel:
            break;
    }
    return eMessageBoxAnswer::cOk;
}
} // namespace

eMessageBoxAnswer fMessageBox(const tMessageBoxRequest& request) noexcept
{
    if (const tMessageBoxHook hook = gMessageBoxHook.load(std::memory_order_acquire))
    {
        return hook(request);
    }
    std::fprintf(stderr, "[%s]\n%s\n", request.mCaption ? request.mCaption : "",
                 request.mText ? request.mText : "");
    return fFirstButton(request.mButtons);
}

tMessageBoxHook fSetMessageBoxHook(tMessageBoxHook hook) noexcept
{
    return gMessageBoxHook.exchange(hook, std::memory_order_acq_rel);
}
} // namespace Platform
