#pragma once

// The events the profile's progress reports to the online services: wallet transactions, items
// received, tokens spent or earned inside a transaction, and social-feed posts. They are recorded
// here, in order, as text lines that tests and the dev menu can read, and the wallet side goes on
// to the sink the player's online services install (its user's telemetry).

#include "engine/base/core/Types.hpp"

#include <string>
#include <vector>

namespace Gav
{
class tProfileEventLog
{
public:
    // Where wallet transactions go besides the record. Transactions nest: commit, cancel, items
    // and tokens apply to the most recently opened one.
    class tWalletSink
    {
    public:
        virtual ~tWalletSink() = default;
        virtual void fOpenTransaction(const std::string& vector, const std::string& location,
                                      Ekr::u32 isComplete, Ekr::f32 sessionTime) = 0;
        virtual void fEndTransaction(bool committed) = 0;
        virtual void fAddItem(const std::string& type, const std::string& sku) = 0;
        virtual void fAddSoftCurrency(Ekr::s32 amount) = 0;
    };
    // Null: the record only.
    void fSetWalletSink(tWalletSink* sink) noexcept { mSink = sink; }

    // A value of a wall post: a text (a localisation key, or a name shown as it is) or a number,
    // given by its digits.
    struct tFeedValue
    {
        std::string mName;
        std::string mValue;
        bool mNumber = false;
    };
    // Where the player's own wall posts go besides the record: the message key (a localisation
    // key), the subtype ("Hero", "Store") and the post's values.
    class tFeedSink
    {
    public:
        virtual ~tFeedSink() = default;
        virtual void fPostToWall(const std::string& messageKey, const std::string& subtype,
                                 const std::vector<tFeedValue>& values) = 0;
    };
    void fSetFeedSink(tFeedSink* sink) noexcept { mFeedSink = sink; }

    // Opens a wallet transaction; its number for the commit or cancel.
    Ekr::u32 fOpenWalletTransaction(const std::string& vector, const std::string& location, Ekr::s32 value,
                                    Ekr::f32 sessionTime);
    void fCommitWalletTransaction(Ekr::u32 id);
    void fCancelWalletTransaction(Ekr::u32 id);
    void fPostItem(const std::string& type, const std::string& id);
    // Tokens spent (negative) or earned inside the open transaction; the sink's only.
    void fAddSoftCurrency(Ekr::s32 amount);
    // Records "feed <subtype> <key> <name>=<value>..." and hands the post to the feed sink.
    void fPostToWall(const std::string& subtype, const std::string& messageKey,
                     const std::vector<tFeedValue>& values);

    const std::vector<std::string>& fEvents() const noexcept { return mEvents; }
    void fClear() { mEvents.clear(); }

private:
    std::vector<std::string> mEvents;
    Ekr::u32 mNextTransaction = 1;
    tWalletSink* mSink = nullptr;
    tFeedSink* mFeedSink = nullptr;
};
} // namespace Gav
