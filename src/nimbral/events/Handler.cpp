/*
 * Keeps a clone of the latest result event, readable after its delivery has ended.
 */
#include "nimbral/events/Handler.hpp"

namespace nimbral
{
EResult ResultHandler::OnEvent(Event& event) noexcept
{
    if (!IsA<ResultEvent>(event))
        return EResult::Failed;
    HoldResult(static_cast<ResultEvent&>(event));
    // The new result is already held here, so the callback can read it.
    return mCallback ? mCallback(*this, mUserData) : EResult(EResult::Ok);
}

void ResultHandler::SetCallback(Callback callback, void* userData) noexcept
{
    if (callback && !mCallback)
    {
        mCallback = callback;
        mUserData = userData;
    }
}

EResult ResultHandler::GetResult() const noexcept
{
    return mHeld ? mHeld->GetResult() : EResult(EResult::ResultEventNotAvailable);
}

void ResultHandler::HoldResult(const ResultEvent& result) noexcept
{
    // Frees before cloning, so the argument must not be the held event itself.
    ReleaseResult();
    mHeld = static_cast<ResultEvent*>(result.Clone());
}

void ResultHandler::ReleaseResult() noexcept
{
    Event::Destroy(mHeld);
    // Keeps the destructor's release from destroying it again.
    mHeld = nullptr;
}
} // namespace nimbral
