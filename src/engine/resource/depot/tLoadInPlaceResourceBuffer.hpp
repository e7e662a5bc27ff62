#pragma once

// The counted holder of one resource's bytes: one block of resource memory, allocated with an
// allocation stamp that names the resource. Loaders size and fill it, the resource's type reads
// it where it lies, and the resource frees the block (`fFree`) before it lets the holder go:
// releasing the holder never frees the block. Main thread only, apart from the file reader
// writing into the block while a read is pending.

#include "engine/base/core/Types.hpp"
#include "engine/base/alloc/tAllocStamp.hpp"
#include "engine/base/memory/tPooledObject.hpp"
#include "engine/base/core/tRefCounter.hpp"

namespace Ekr
{
// Work a resource type does on a load's bytes on the file reader, right after they arrive:
// made by the type (tResourceTypeInfo::fNewReadStep) when the read is queued, run on the
// reader, then held by the buffer until the type's load hook takes it. It touches nothing but
// the block and what is safe from any thread.
class tResourceReadStep
{
public:
    virtual ~tResourceReadStep() = default;
    // On the file reader, once the read succeeded.
    void fRunOn(u8* block, u32 bytes) noexcept
    {
        mBlock = block;
        mBytes = bytes;
        fRun(block, bytes);
    }
    // Whether the step ran on exactly this block.
    bool fRanOn(const u8* block, u32 bytes) const noexcept
    {
        return block != nullptr && mBlock == block && mBytes == bytes;
    }

protected:
    virtual void fRun(u8* block, u32 bytes) noexcept = 0;

private:
    u8* mBlock = nullptr;
    u32 mBytes = 0;
};

class tLoadInPlaceResourceBuffer : public tPooledObject<tLoadInPlaceResourceBuffer, 512, 13>
{
public:
    static constexpr const char* cPoolName = "tLoadInPlaceResourceBuffer";

    // A holder from the pool, with no block.
    static tLoadInPlaceResourceBuffer* fCreate() noexcept;

    // A block of `size` bytes from the resource memory, in place of any block held before; on
    // failure there is no block and the size is 0, so a caller goes on only when `fSize`
    // reaches what it asked.
    void fAlloc(u32 size, const tAllocStamp& stamp) noexcept;
    // Takes a block of `size` bytes that came from the resource memory (read on the file
    // reader into a block of its own) in place of any block held before.
    void fAdopt(u8* data, u32 size) noexcept;
    // Frees the block, if any, and the step that ran on it.
    void fFree() noexcept;
    // The step that ran on the block just read, taken over (replacing any held before); the
    // type's load hook takes it back (null when there is none).
    void fSetReadStep(tResourceReadStep* step) noexcept;
    tResourceReadStep* fTakeReadStep() noexcept;
    // Moves the content to a block of the new size, keeping what fits; nothing changes on
    // failure.
    void fRealloc(u32 size) noexcept;

    u8* fData() const noexcept { return mData; }
    u32 fSize() const noexcept { return mSize; }

    void fAddRef() noexcept { ++mRefCount; }
    // The last release returns the holder to its pool.
    void fRelease() noexcept;
    u32 fRefCount() const noexcept { return mRefCount; }

private:
    tLoadInPlaceResourceBuffer() noexcept = default;
    ~tLoadInPlaceResourceBuffer() { delete mReadStep; }

    u32 mRefCount = 0;
    u8* mData = nullptr;
    u32 mSize = 0;
    tResourceReadStep* mReadStep = nullptr;
};

using tLoadInPlaceResourceBufferPtr = tRefCounterPtr<tLoadInPlaceResourceBuffer>;
} // namespace Ekr
