#include "game/level/net/tNetSyncComponent.hpp"
#include "game/level/net/tNetSyncEntry.hpp"

#include "engine/base/files/tBinaryStream.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::tBinaryStream;
using Ekr::u16;
using Ekr::u8;
using tBytes = std::vector<u8>;

// A component that writes the bytes it is given and records the bytes it is handed.
struct tProbe : tNetSyncComponent
{
    tProbe(u16 id, tBytes out = {}, bool says = true)
        : tNetSyncComponent(true, id), mOut(std::move(out)), mSays(says)
    {
    }
    bool fSerialize(tBinaryStream& stream) override
    {
        if (!mOut.empty())
        {
            stream.fWrite(mOut.data(), static_cast<Ekr::u32>(mOut.size()));
        }
        return !mOut.empty() && mSays;
    }
    void fDeserialize(tBinaryStream& stream) override
    {
        tBytes in(stream.fBytesLeft());
        stream.fRead(in.data(), static_cast<Ekr::u32>(in.size()));
        mIn.push_back(in);
    }
    bool fIsReady() const override { return mReady; }
    void fOnOrphanEntry(const tNetSyncEntry& entry) override { fKeepUnmadeChildEntry(entry); }
    tBytes mOut;
    bool mSays;
    bool mReady = true;
    std::vector<tBytes> mIn;
};

tBytes fWire(const tNetSyncEntry& entry)
{
    tBinaryStream out;
    entry.fWrite(out);
    return tBytes(out.fBuffer().fBegin(), out.fBuffer().fBegin() + out.fBuffer().fCount());
}

TEST(NetSyncEntry, ASilentTreeGivesABareRootAndOnlyWritersThatSaySoCount)
{
    Ekr::tRefCounterPtr<tProbe> root(new tProbe(9));
    root->fAddChild(new tProbe(0));
    tNetSyncEntry entry;
    EXPECT_FALSE(root->fSerializeTree(&entry));
    EXPECT_EQ(entry.mId, 9);
    EXPECT_TRUE(entry.fIsSilent());
    // Id 9, length 0, no children: 5 bytes.
    EXPECT_EQ(fWire(entry), tBytes({9, 0, 0, 0, 0}));
    EXPECT_FALSE(root->fSerializeTree(nullptr));
    // Bytes written with "nothing to send" keep their entry but not the result.
    root->fAddChild(new tProbe(1, {7}, false));
    tNetSyncEntry second;
    EXPECT_FALSE(root->fSerializeTree(&second));
    ASSERT_EQ(second.mChildren.size(), 1u);
    EXPECT_EQ(fWire(second), tBytes({9, 0, 0, 0, 1, 1, 0, 1, 0, 7, 0}));
}

TEST(NetSyncEntry, EntriesFindTheirComponentsByIdWhereverPruningPutThem)
{
    Ekr::tRefCounterPtr<tProbe> sender(new tProbe(3, {0xaa}));
    sender->fAddChild(new tProbe(0));
    sender->fAddChild(new tProbe(1, {1, 2}));
    sender->fAddChild(new tProbe(2, {3}));
    tNetSyncEntry entry;
    ASSERT_TRUE(sender->fSerializeTree(&entry));
    // The silent child 0 went; the last entry (child 2) took its place.
    ASSERT_EQ(entry.mChildren.size(), 2u);
    EXPECT_EQ(entry.mChildren[0].mId, 2);
    EXPECT_EQ(entry.mChildren[1].mId, 1);

    Ekr::tRefCounterPtr<tProbe> receiver(new tProbe(3));
    auto* a = static_cast<tProbe*>(receiver->fAddChild(new tProbe(0)));
    auto* b = static_cast<tProbe*>(receiver->fAddChild(new tProbe(1)));
    auto* c = static_cast<tProbe*>(receiver->fAddChild(new tProbe(2)));
    const tBytes wire = fWire(entry);
    tBinaryStream in(wire.data(), static_cast<Ekr::u32>(wire.size()));
    receiver->fReadEntryTree(in);
    EXPECT_EQ(in.fBytesLeft(), 0u);
    EXPECT_TRUE(b->mIn.empty()) << "nothing is applied on arrival";
    receiver->fApplyPending();
    EXPECT_TRUE(a->mIn.empty());
    EXPECT_EQ(b->mIn, std::vector<tBytes>({{1, 2}}));
    EXPECT_EQ(c->mIn, std::vector<tBytes>({{3}}));
    EXPECT_EQ(receiver->mIn, std::vector<tBytes>({{0xaa}}));
    EXPECT_EQ(receiver->fPendingEntryCount(), 0u);
}

TEST(NetSyncEntry, EntriesWaitForChildrenNotMadeOrNotReady)
{
    // A parent that has given out ids 0 to 4: an entry for 7 waits, one for 3 (gone) is dropped.
    Ekr::tRefCounterPtr<tProbe> parent(new tProbe(0));
    for (int i = 0; i < 5; ++i)
    {
        parent->fTakeNextChildId();
    }
    tNetSyncEntry message;
    message.mChildren.resize(2);
    message.mChildren[0].mId = 7;
    message.mChildren[0].mData = {5};
    message.mChildren[1].mId = 3;
    message.mChildren[1].mData = {6};
    parent->fQueuePendingEntry(message);
    parent->fApplyPending();
    EXPECT_EQ(parent->fOrphanEntryCount(), 1u);
    while (parent->fNextChildId() < 7)
    {
        parent->fTakeNextChildId();
    }
    auto* seven = static_cast<tProbe*>(parent->fAddChild(new tProbe(parent->fTakeNextChildId())));
    parent->fApplyPending();
    EXPECT_EQ(seven->mIn, std::vector<tBytes>({{5}})) << "applied in the call that finds it";
    EXPECT_EQ(parent->fOrphanEntryCount(), 0u);

    // A child that is not ready keeps its entries across frames and applies them oldest first.
    seven->mReady = false;
    for (const u8 value : {8, 9})
    {
        tNetSyncEntry next;
        next.mChildren.resize(1);
        next.mChildren[0].mId = 7;
        next.mChildren[0].mData = {value};
        parent->fQueuePendingEntry(next);
        parent->fApplyPending();
    }
    EXPECT_EQ(seven->fPendingEntryCount(), 2u);
    EXPECT_EQ(seven->mIn.size(), 1u);
    seven->mReady = true;
    parent->fApplyPending();
    EXPECT_EQ(seven->mIn, std::vector<tBytes>({{5}, {8}, {9}}));
}

TEST(NetSyncEntry, CutMessagesAndOversizedBlocks)
{
    // Id 4, length 3 with one byte there: the length is refused before the payload is sized.
    const u8 cut[] = {4, 0, 3, 0, 0xee};
    tNetSyncEntry entry;
    tBinaryStream in(cut, sizeof(cut));
    EXPECT_FALSE(entry.fRead(in));
    EXPECT_TRUE(in.fFailed());
    EXPECT_TRUE(entry.mData.empty());
    EXPECT_TRUE(entry.mChildren.empty());
    // 255 children announced in 10 bytes: none is made, nothing is reserved for them.
    const u8 lying[] = {1, 0, 0, 0, 255, 2, 0, 0, 0, 0};
    tNetSyncEntry claimed;
    tBinaryStream lie(lying, sizeof(lying));
    EXPECT_FALSE(claimed.fRead(lie));
    EXPECT_TRUE(claimed.mChildren.empty());
    EXPECT_EQ(claimed.mChildren.capacity(), 0u);
    // A nesting deeper than 32 levels is refused there, however many bytes follow.
    tBytes deep;
    for (int i = 0; i < 20000; ++i)
    {
        deep.insert(deep.end(), {0, 0, 0, 0, 1});
    }
    tNetSyncEntry nested;
    tBinaryStream nest(deep.data(), static_cast<Ekr::u32>(deep.size()));
    nested.fRead(nest);
    EXPECT_TRUE(nest.fFailed());
    EXPECT_EQ(nest.fBytesLeft(), deep.size() - 33 * 5);
    Ekr::u32 depth = 0;
    for (const tNetSyncEntry* at = &nested; !at->mChildren.empty(); at = &at->mChildren[0])
    {
        ++depth;
    }
    EXPECT_EQ(depth, 32u);

    // 65536 payload bytes or 256 children are left out, count and all.
    tNetSyncEntry big;
    big.mId = 1;
    big.mData.assign(65536, 1);
    big.mChildren.resize(256);
    EXPECT_EQ(fWire(big), tBytes({1, 0}));
    // 65535 payload bytes and 255 children are the most that go: told so, written whole and read
    // back whole.
    tNetSyncEntry most;
    most.mId = 2;
    most.mData.assign(65535, 3);
    most.mChildren.resize(255);
    EXPECT_TRUE(most.fFitsWire());
    const tBytes wire = fWire(most);
    EXPECT_EQ(wire.size(), 2u + 2u + 65535u + 1u + 255u * tNetSyncEntry::cLeafBytes);
    tNetSyncEntry back;
    tBinaryStream mostIn(wire.data(), static_cast<Ekr::u32>(wire.size()));
    ASSERT_TRUE(back.fRead(mostIn));
    EXPECT_EQ(back.mId, 2u);
    EXPECT_EQ(back.mData, most.mData);
    EXPECT_EQ(back.mChildren.size(), 255u);
    // Told beforehand, at any depth.
    tNetSyncEntry holder;
    holder.mChildren.resize(1);
    EXPECT_TRUE(holder.fFitsWire());
    holder.mChildren[0].mChildren.push_back(big);
    EXPECT_FALSE(holder.fFitsWire());
}
TEST(NetSyncEntry, ACutOrScrambledMessageAppliesNothing)
{
    // A root with children 0 and 1 that both write, as a sender would send it.
    tNetSyncComponentPtr sender(new tProbe(9));
    sender->fAddChild(new tProbe(0, {1, 2, 3}));
    sender->fAddChild(new tProbe(1, {4}));
    tNetSyncEntry tree;
    ASSERT_TRUE(sender->fSerializeTree(&tree));
    const tBytes whole = fWire(tree);
    // 5 + (5 + 3) + (5 + 1) bytes.
    ASSERT_EQ(whole.size(), 19u);

    const auto fReceiver = [] {
        tNetSyncComponentPtr root(new tProbe(9));
        root->fAddChild(new tProbe(0));
        root->fAddChild(new tProbe(1));
        return root;
    };
    const auto fApplied = [](const tNetSyncComponentPtr& root) {
        size_t applied = 0;
        for (const tNetSyncComponentPtr& child : root->fChildComponents())
        {
            applied += static_cast<tProbe*>(child.fGetRawPtr())->mIn.size();
        }
        return applied;
    };
    for (size_t length = 0; length < whole.size(); ++length)
    {
        // A copy of exactly that length, so a read past its end shows under the sanitizer.
        const tBytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        tNetSyncComponentPtr root = fReceiver();
        tBinaryStream in(part.data(), static_cast<Ekr::u32>(part.size()));
        EXPECT_FALSE(root->fReadEntryTree(in)) << length;
        EXPECT_EQ(root->fPendingEntryCount(), 0u) << length;
        root->fApplyPending();
        EXPECT_EQ(fApplied(root), 0u) << length;
    }
    {
        tNetSyncComponentPtr root = fReceiver();
        tBinaryStream in(whole.data(), static_cast<Ekr::u32>(whole.size()));
        EXPECT_TRUE(root->fReadEntryTree(in));
        root->fApplyPending();
        EXPECT_EQ(fApplied(root), 2u);
    }

    // Scrambled bytes: a read either fails and queues nothing, or stays within the message.
    std::mt19937 random(153);
    for (int round = 0; round < 2000; ++round)
    {
        tBytes bytes = whole;
        bytes.resize(random() % 40);
        for (u8& byte : bytes)
        {
            if (random() % 3 == 0)
            {
                byte = static_cast<u8>(random());
            }
        }
        tNetSyncComponentPtr root = fReceiver();
        tBinaryStream in(bytes.data(), static_cast<Ekr::u32>(bytes.size()));
        const bool read = root->fReadEntryTree(in);
        EXPECT_EQ(root->fPendingEntryCount(), read ? 1u : 0u);
        root->fApplyPending();
        if (!read)
        {
            EXPECT_EQ(fApplied(root), 0u);
        }
    }
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
// A probe that its parent's tick may drop.
struct tFinishing : tProbe
{
    using tProbe::tProbe;
    bool fIsFinished() const override { return mFinished; }
    bool mFinished = false;
};

TEST(NetSyncEntry, ASendTicksTheTreeAfterItAndHoldsBackATreeTooLargeForTheWire)
{
    // Finished components at two depths write their last bytes and are dropped after the send.
    tNetSyncComponentPtr root(new tProbe(9));
    tNetSyncComponent* keeper = root->fAddChild(new tProbe(0, {7}));
    tFinishing* gone = new tFinishing(1, {8});
    gone->mFinished = true;
    root->fAddChild(gone);
    tFinishing* deep = new tFinishing(0);
    deep->mFinished = true;
    keeper->fAddChild(deep);
    tBytes bytes{1, 2};
    ASSERT_TRUE(root->fSerializeForSend(bytes));
    // Root 9 with two child entries: 0 carrying 7, 1 carrying 8.
    EXPECT_EQ(bytes, tBytes({9, 0, 0, 0, 2, 0, 0, 1, 0, 7, 0, 1, 0, 1, 0, 8, 0}));
    ASSERT_EQ(root->fChildComponents().size(), 1u);
    EXPECT_EQ(root->fChildComponents()[0].fGetRawPtr(), keeper);
    EXPECT_TRUE(keeper->fChildComponents().empty());

    // Nothing to say, and a payload past 65535 bytes: no bytes either way.
    tNetSyncComponentPtr quiet(new tProbe(3));
    EXPECT_FALSE(quiet->fSerializeForSend(bytes));
    EXPECT_TRUE(bytes.empty());
    tNetSyncComponentPtr huge(new tProbe(3));
    huge->fAddChild(new tProbe(0, tBytes(65536, 1)));
    EXPECT_FALSE(huge->fSerializeForSend(bytes));
    EXPECT_TRUE(bytes.empty());
}
} // namespace
} // namespace Gav
