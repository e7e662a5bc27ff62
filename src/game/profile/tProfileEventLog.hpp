#pragma once

// The events the profile's progress reports to the online services: wallet transactions, items
// received and social-feed posts. Until the telemetry and online-service clients take them, they
// are recorded here, in order, as text lines that tests and the dev menu can read.

#include "engine/base/core/Types.hpp"

#include <string>
#include <vector>

namespace Gav
{
class tProfileEventLog
{
public:
    // Opens a wallet transaction; its number for the commit or cancel.
    Ekr::u32 fOpenWalletTransaction(const std::string& vector, const std::string& location, Ekr::s32 value,
                                    Ekr::f32 sessionTime);
    void fCommitWalletTransaction(Ekr::u32 id);
    void fCancelWalletTransaction(Ekr::u32 id);
    void fPostItem(const std::string& type, const std::string& id);
    void fPostSocialFeed(const std::string& tag, const std::string& text);

    const std::vector<std::string>& fEvents() const noexcept { return mEvents; }
    void fClear() { mEvents.clear(); }

private:
    std::vector<std::string> mEvents;
    Ekr::u32 mNextTransaction = 1;
};
} // namespace Gav
