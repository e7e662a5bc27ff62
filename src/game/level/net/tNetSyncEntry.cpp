#include "game/level/net/tNetSyncEntry.hpp"

#include "game/uidata/ProfileArchive.hpp"

#include "engine/base/files/tBinaryStream.hpp"

namespace Gav
{
using namespace Ekr;

void tNetSyncEntry::fWrite(tBinaryStream& stream) const
{
    tArchiveWriter archive(stream);
    u16 id = mId;
    archive.fU16(id);
    if (mData.size() <= cMaxPayload)
    {
        u16 length = static_cast<u16>(mData.size());
        archive.fU16(length);
        if (length > 0)
        {
            stream.fWrite(mData.data(), length);
        }
    }
    if (mChildren.size() <= cMaxChildren)
    {
        u8 count = static_cast<u8>(mChildren.size());
        archive.fU8(count);
        // The trees written are our own components', a few levels deep.
        for (const tNetSyncEntry& child : mChildren)
        {
            child.fWrite(stream);
        }
    }
}

bool tNetSyncEntry::fRead(tBinaryStream& stream)
{
    // Depth first without recursion: a hostile message may nest as deep as its bytes allow.
    // Every length and child count is held against the bytes left before anything is sized
    // by it: an entry takes at least cLeafBytes, so a count the message cannot hold fails it.
    struct tLevel
    {
        tNetSyncEntry* mEntry;
        u32 mChildrenLeft;
    };
    tArchiveReader archive(stream);
    std::vector<tLevel> stack;
    tNetSyncEntry* entry = this;
    for (;;)
    {
        archive.fU16(entry->mId);
        u16 length = 0;
        archive.fU16(length);
        if (archive.fOk() && length > stream.fBytesLeft())
        {
            stream.fSetFailed();
        }
        if (!archive.fOk())
        {
            return false;
        }
        entry->mData.assign(length, 0);
        stream.fRead(entry->mData.data(), length);
        u8 count = 0;
        archive.fU8(count);
        if (!archive.fOk())
        {
            return false;
        }
        if (count > 0 && (stack.size() >= cMaxDepth || u32{count} * cLeafBytes > stream.fBytesLeft()))
        {
            stream.fSetFailed();
            return false;
        }
        entry->mChildren.reserve(count);
        stack.push_back({entry, count});
        // The next entry to read: the first child still owed, climbing up past finished levels.
        entry = nullptr;
        while (!stack.empty())
        {
            tLevel& top = stack.back();
            if (top.mChildrenLeft > 0)
            {
                --top.mChildrenLeft;
                top.mEntry->mChildren.emplace_back();
                entry = &top.mEntry->mChildren.back();
                break;
            }
            stack.pop_back();
        }
        if (entry == nullptr)
        {
            return true;
        }
    }
}

bool tNetSyncEntry::fFitsWire() const
{
    std::vector<const tNetSyncEntry*> todo{this};
    while (!todo.empty())
    {
        const tNetSyncEntry* entry = todo.back();
        todo.pop_back();
        if (entry->mData.size() > cMaxPayload || entry->mChildren.size() > cMaxChildren)
        {
            return false;
        }
        for (const tNetSyncEntry& child : entry->mChildren)
        {
            todo.push_back(&child);
        }
    }
    return true;
}
} // namespace Gav
