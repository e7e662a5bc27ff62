/*
 * Turns profile events into text lines and passes them on to a sink when one is installed. Each
 * line is stored before its sink is called, so the record does not depend on a sink being there.
 * Transaction numbers link an open line to its commit or cancel line, but the sink is not given
 * them.
 */
#include "game/profile/tProfileEventLog.hpp"

namespace Gav
{
Ekr::u32 tProfileEventLog::fOpenWalletTransaction(const std::string& vector, const std::string& location,
                                                  Ekr::s32 value, Ekr::f32 sessionTime)
{
    // Numbers start at 1 and are used up even without a sink; fClear does not restart them.
    const Ekr::u32 id = mNextTransaction++;
    mEvents.push_back("wallet open " + std::to_string(id) + " " + vector + " " + location + " " +
                      std::to_string(value) + " " + std::to_string(sessionTime));
    if (mSink != nullptr)
    {
        mSink->fOpenTransaction(vector, location, static_cast<Ekr::u32>(value), sessionTime);
    }
    return id;
}

void tProfileEventLog::fCommitWalletTransaction(Ekr::u32 id)
{
    mEvents.push_back("wallet commit " + std::to_string(id));
    if (mSink != nullptr)
    {
        // With no number passed on, nested transactions must be ended innermost first.
        mSink->fEndTransaction(true);
    }
}

void tProfileEventLog::fCancelWalletTransaction(Ekr::u32 id)
{
    mEvents.push_back("wallet cancel " + std::to_string(id));
    if (mSink != nullptr)
    {
        mSink->fEndTransaction(false);
    }
}

void tProfileEventLog::fPostItem(const std::string& type, const std::string& id)
{
    mEvents.push_back("item " + type + " " + id);
    if (mSink != nullptr)
    {
        mSink->fAddItem(type, id);
    }
}

void tProfileEventLog::fAddSoftCurrency(Ekr::s32 amount)
{
    // A zero amount changes no balance, so it is not sent.
    if (mSink != nullptr && amount != 0)
    {
        mSink->fAddSoftCurrency(amount);
    }
}

void tProfileEventLog::fPostToWall(const std::string& subtype, const std::string& messageKey,
                                   const std::vector<tFeedValue>& values)
{
    std::string line = "feed " + subtype + " " + messageKey;
    for (const tFeedValue& value : values)
    {
        line += " " + value.mName + "=" + value.mValue;
    }
    mEvents.push_back(std::move(line));
    if (mFeedSink != nullptr)
    {
        mFeedSink->fPostToWall(messageKey, subtype, values);
    }
}

} // namespace Gav
