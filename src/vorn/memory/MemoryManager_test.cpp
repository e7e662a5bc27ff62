/*
 * Exercises the manager chain, the release routes, the memory debugger's reports and the small
 * allocators and helpers around them. Most tests send requests through the process-wide current
 * manager, where the debugger watches them; the chain test builds a holder of its own, so its
 * managers never join the process-wide chain. State that outlives a test, such as a registered
 * address range or the leak callback, is put back before the locals it points to go away.
 */
#include "vorn/memory/MemoryManager.hpp"

#include "vorn/memory/Allocation.hpp"
#include "vorn/memory/MemDebug.hpp"
#include "vorn/testing/LeakChecked.hpp"
#include "vorn/testing/TestAllocators.hpp"
#include "vorn/text/String.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace Vorn
{
namespace
{
using MemoryManagerTest = Testing::LeakChecked;

// Records which requests pass it, then forwards them.
class RecordingManager final : public ForwardingMemoryManager
{
public:
    void* Allocate(U32 kind, size_t size, Allocator* allocator, const AllocationInfo& info) noexcept override
    {
        // Noted before forwarding, so a request is recorded whether or not the inner manager can
        // serve it.
        kinds.push_back(kind);
        return ForwardingMemoryManager::Allocate(kind, size, allocator, info);
    }
    void Free(U32 kind, void* block, Allocator* allocator, U32 line, const char* file) noexcept override
    {
        kinds.push_back(kind);
        ForwardingMemoryManager::Free(kind, block, allocator, line, file);
    }
    std::vector<U32> kinds;
};

TEST_F(MemoryManagerTest, ChainLinksInstalledManagersAfterTheCurrentOne)
{
    // A local holder keeps the process-wide chain untouched; the managers linked here die with the
    // test and could not stay installed there.
    MemoryManagerHolder holder;
    MemoryManager& base = holder.GetCurrent();
    RecordingManager first;
    RecordingManager second;
    RecordingManager middle;
    holder.Install(first);
    EXPECT_EQ(&holder.GetCurrent(), &first);
    EXPECT_EQ(first.GetInner(), &base);
    EXPECT_EQ(first.GetHolder(), &holder);
    holder.Install(second);
    EXPECT_EQ(&holder.GetCurrent(), &second);
    // Linked after a manager that has a next one: it goes between them and the current one stays.
    middle.LinkAfter(&first);
    EXPECT_EQ(&holder.GetCurrent(), &second);
    EXPECT_EQ(middle.GetHolder(), &holder);
    EXPECT_EQ(first.GetNext(), &middle);
    EXPECT_EQ(middle.GetNext(), &second);
    EXPECT_EQ(second.GetInner(), &middle);
    EXPECT_EQ(middle.GetInner(), &first);

    // The request enters at second and runs through middle and first to the holder's default
    // manager. Equal lists in all three show that each inner link is followed exactly once per
    // call.
    void* block = holder.GetCurrent().Allocate(KIND_ALLOC, 16, GetDefaultAllocator(), {});
    holder.GetCurrent().Free(KIND_FREE, block, GetDefaultAllocator(), 0, nullptr);
    EXPECT_EQ(second.kinds, (std::vector<U32>{KIND_ALLOC, KIND_FREE}));
    EXPECT_EQ(middle.kinds, second.kinds);
    EXPECT_EQ(first.kinds, second.kinds);
}

TEST_F(MemoryManagerTest, ZeroBytesMakeNoRequestAndNullIsIgnored)
{
    Testing::FailingAllocator allocator;
    // The owner names a working allocator, so the null result comes from the size of 0 and not
    // from a failure; the count of 0 allocations below confirms it.
    EXPECT_EQ(MemoryManager::AllocateFromOwner({&allocator, true}, 0), nullptr);
    AllocatorHandle handle(&allocator);
    EXPECT_EQ(handle.Allocate<U32>(0), nullptr);
    EXPECT_EQ(Allocate<U64>(KIND_ALLOC, 0, &allocator), nullptr);
    EXPECT_EQ(allocator.GetAllocations(), 0u);
    MemoryManager::FreeAny(KIND_FREE, nullptr);
    Delete<int>(nullptr, &allocator);
    EXPECT_EQ(allocator.GetFrees(), 0u);
}

TEST_F(MemoryManagerTest, ReleaseWithoutOwnershipGoesToTheAllocatorOwningTheAddress)
{
    Testing::ArenaAllocator arena(4096);
    void* inArena = MemoryManager::AllocateFromOwner({&arena, true}, 32);
    ASSERT_NE(inArena, nullptr);
    EXPECT_EQ(MemoryManager::GetAllocatorForAddress(inArena), &arena);
    // Byte 31 is the last of the 32-byte block: the lookup goes by address range, so a pointer
    // into the middle or end of a block finds the same allocator as its start.
    EXPECT_EQ(MemoryManager::GetAllocatorForAddress(static_cast<U8*>(inArena) + 31), &arena);

    // The holder names the default allocator but does not own the block: the arena gets it.
    MemoryManager::FreeFromOwner({GetDefaultAllocator(), false}, inArena);
    EXPECT_EQ(arena.GetFrees(), 1u);

    // Outside every registered range: the default allocator.
    int local = 0;
    // A stack address lies in no registered range, which shows the fallback of the lookup.
    EXPECT_EQ(MemoryManager::GetAllocatorForAddress(&local), GetDefaultAllocator());
}

TEST_F(MemoryManagerTest, RegistryRefusesOverlappingRanges)
{
    Testing::ArenaAllocator arena(256);
    static U8 other[64];
    Testing::FailingAllocator second;
    AllocatorRegistry& registry = AllocatorRegistry::Get();
    EXPECT_TRUE(registry.RegisterRange(other, sizeof(other), &second));
    // Offsets 8 to 15 lie inside the 64 bytes registered above, so this range overlaps even though
    // it names the same allocator.
    EXPECT_FALSE(registry.RegisterRange(other + 8, 8, &second));
    EXPECT_FALSE(registry.RegisterRange(other, 0, &second));
    EXPECT_EQ(registry.Find(other + 63), &second);
    // The range is removed by its start address. This has to happen before the test ends, as the
    // registry would otherwise go on answering with a destroyed local allocator.
    EXPECT_TRUE(registry.UnregisterRange(other));
    EXPECT_FALSE(registry.UnregisterRange(other));
    EXPECT_EQ(registry.Find(other), GetDefaultAllocator());
}

// Adds one to an outside counter on destruction, so a test can tell that a release ran the
// destructor exactly once. The counter is borrowed and must outlive the object.
struct Counted
{
    explicit Counted(int* counter) : counter(counter) {}
    ~Counted() { ++*counter; }
    int* counter;
};

TEST_F(MemoryManagerTest, MismatchedReleaseIsReported)
{
    Testing::CapturedOutput output;
    void* block = MemoryManager::Current().Allocate(KIND_ALLOC, 24, GetDefaultAllocator(),
                                                    AllocationInfo{"tag", nullptr, "alloc.cpp", 12, nullptr});
    ASSERT_NE(block, nullptr);
    // A block allocated as raw memory released as an object.
    Free(KIND_DELETE, block, GetDefaultAllocator(), 34, "free.cpp");
    ExpectReleaseErrors(1);
    const std::string& text = output.Text();
    // The searched text stops at the # because the number after it depends on how many blocks were
    // recorded earlier.
    EXPECT_NE(text.find("free.cpp(34): Error detected on Buffer #"), std::string::npos) << text;
    EXPECT_NE(text.find("Allocated with Alloc, but released with Delete\nalloc.cpp(12)\n"), std::string::npos)
        << text;

    // From here each release matches its allocation: one object, then an array of three strings of
    // which one holds text.
    int destroyed = 0;
    Counted* object = New<Counted>(nullptr, &destroyed);
    Delete(object, nullptr);
    EXPECT_EQ(destroyed, 1);
    String* strings = NewArray<String>(3, nullptr);
    strings[2].Assign("kept until the array goes");
    DeleteArray(strings, nullptr);
    EXPECT_EQ(text.find("released with Free"), std::string::npos);
}

TEST_F(MemoryManagerTest, ReallocationKeepsTheRecord)
{
    MemDebug& debugger = MemDebug::Install();
    void* block = MemoryManager::Current().Allocate(KIND_ALLOC, 8, GetDefaultAllocator(), {});
    // Counted after the allocation, so the figure includes the block; an equal count after the
    // resize means its record was neither dropped nor doubled.
    const U32 live = debugger.GetLiveCount();
    block = Reallocate(block, 4096);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(debugger.GetLiveCount(), live);
    block = MemoryManager::Current().ReallocateAligned(block, 64, 32, GetDefaultAllocator(), nullptr, 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 32, 0u);
    Free(KIND_FREE, block, GetDefaultAllocator()); // still a kind-1 block: no mismatch
}

TEST_F(MemoryManagerTest, ReservedOperationsAnswerTheirDefaultsThroughTheChain)
{
    // The memory debugger installed by the fixture forwards every reserved operation.
    MemoryManager& manager = MemoryManager::Current();
    Allocator* allocator = GetDefaultAllocator();
    EXPECT_EQ(manager.GetAllocatorUsage(allocator), 0u);
    manager.MaintainAllocator(0, allocator);
    EXPECT_EQ(manager.QueryState(), 0u);
    EXPECT_EQ(manager.Query(), 0u);
    EXPECT_EQ(manager.QueryOther(), 0u);
    // The nonzero bytes behind the flag byte would reveal a write that goes too far.
    U8 record[4] = {0, 9, 9, 9};
    EXPECT_EQ(manager.MarkRecord(record), record);
    EXPECT_EQ(record[0], 1);
    EXPECT_EQ(record[1], 9);

    EXPECT_FALSE(allocator->Query(1, 2));
    EXPECT_EQ(allocator->GetSmallHeaderSize(), 4u);
    EXPECT_EQ(allocator->GetLargeHeaderSize(), 8u);
    DefaultAllocator& general = DefaultAllocator::Get();
    general.SetReleaseLimits(false);
    // With the limits off, the release limit is the largest size_t value, so no size exceeds it.
    EXPECT_EQ(general.GetReleaseLimit(), ~size_t(0));
    general.SetReleaseLimits(true);
    EXPECT_EQ(general.GetReleaseLimit(), general.GetPadLimit());

    // Stubs out the memory operations so that the name, version and header size inherited from
    // UnixAllocator can be read without any memory being requested.
    struct Platform : UnixAllocator
    {
        void* Allocate(size_t) noexcept override { return nullptr; }
        void* AllocateAligned(size_t, size_t) noexcept override { return nullptr; }
        void* Reallocate(void*, size_t) noexcept override { return nullptr; }
        void* ReallocateAligned(void*, size_t, size_t) noexcept override { return nullptr; }
        void Free(void*) noexcept override {}
        size_t GetGranularity() const noexcept override { return 4096; }
        size_t GetBlockSize(const void*, size_t&) const noexcept override { return 0; }
        size_t GetDefaultAlignment() const noexcept override { return 8; }
    } platform;
    EXPECT_STREQ(platform.GetName(), "Vorn Unix Allocator");
    EXPECT_STREQ(platform.GetVersion(), "3.19.01 NG5");
    EXPECT_EQ(platform.GetSmallHeaderSize(), 0u);
}

TEST_F(MemoryManagerTest, KindNames)
{
    // The index is the kind. Entries 0 and 7 lie just outside the valid kinds 1 to 6 and must give
    // the unknown name.
    const char* expected[] = {"???", "Alloc", "New", "New[]", "Free", "Delete", "Delete[]", "???"};
    for (U32 kind = 0; kind < 8; ++kind)
        EXPECT_STREQ(MemDebug::KindName(kind), expected[kind]);
}

TEST_F(MemoryManagerTest, LeaksReachTheCallback)
{
    struct Seen
    {
        std::vector<const void*> blocks;
    } seen;
    void* leaked = MemoryManager::AllocateFromOwner({GetDefaultAllocator(), true}, 40);
    // The callback is a plain function pointer, so the lambda captures nothing and reaches the
    // list through the context pointer.
    MemDebug::SetLeakCallback([](void* context, const MemDebug::Record& record)
                              { static_cast<Seen*>(context)->blocks.push_back(record.block); },
                              &seen);
    const U32 live = MemDebug::ReportLeaks();
    // Restored before seen goes out of scope; a later report would otherwise write through a
    // dangling context.
    MemDebug::SetLeakCallback(nullptr, nullptr);
    // A lower bound, since other blocks may be alive in the process at this point.
    EXPECT_GE(live, 1u);
    EXPECT_NE(std::find(seen.blocks.begin(), seen.blocks.end(), leaked), seen.blocks.end());
    MemoryManager::FreeFromOwner({GetDefaultAllocator(), true}, leaked);
}

TEST_F(MemoryManagerTest, FailedAllocationIsReported)
{
    Testing::CapturedOutput output;
    Testing::FailingAllocator allocator;
    allocator.FailAfter(0);
    EXPECT_EQ(MemoryManager::Current().Allocate(KIND_NEW, 100, &allocator, AllocationInfo{"Pool", "Packet"}),
              nullptr);
    // The message is checked in two pieces because the Parent address between them varies from run
    // to run.
    EXPECT_NE(output.Text().find("[Vorn::OutOfMemory] ERROR: Allocation of 100 bytes FAILED."),
              std::string::npos);
    EXPECT_NE(output.Text().find("Tag: Pool, ObjType: Packet.\n"), std::string::npos);
}

TEST_F(MemoryManagerTest, AlignmentAndFixedBuffer)
{
    EXPECT_EQ(AlignUp(13, 8), 16u);
    EXPECT_EQ(AlignUp(16, 8), 16u);
    EXPECT_EQ(AlignDown(13, 8), 8u);

    void* aligned = AllocateAligned(KIND_ALLOC, 100, 64, GetDefaultAllocator());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 64, 0u);
    Free(KIND_FREE, aligned, GetDefaultAllocator());

    // 82 bytes hold three slots of 24 at offsets 0, 24 and 48; the 10 bytes left over are too few
    // for a fourth.
    alignas(8) U8 buffer[3 * 24 + 10];
    FixedBufferAllocator slots(buffer, sizeof(buffer));
    EXPECT_EQ(slots.Allocate(25), nullptr);
    // A request for 1 byte uses up a whole slot, which is why the next block starts at offset 24.
    EXPECT_EQ(slots.Allocate(1), buffer);
    EXPECT_EQ(slots.Allocate(24), buffer + 24);
    EXPECT_EQ(slots.Allocate(8), buffer + 48);
    EXPECT_EQ(slots.Allocate(8), nullptr);
    EXPECT_EQ(FixedBufferAllocator().Allocate(8), nullptr);
}

TEST_F(MemoryManagerTest, SafePointerTextAndContainerAssert)
{
    EXPECT_STREQ(SafePointerText(nullptr), "<NULL>");
    const char* text = "name";
    // Compares addresses, not characters: a valid text comes back as the same pointer.
    EXPECT_EQ(SafePointerText(text), text);
    // Address 16 is not null but no readable text either, so it must be recognised by its value
    // without being read.
    EXPECT_STREQ(SafePointerText(reinterpret_cast<const char*>(uintptr_t(16))), "<Bad Pointer>");

    Testing::CapturedOutput output;
    ContainerAssert(true, "fine");
    ContainerAssert(false, nullptr);
    // Neither a condition that holds nor a failed one with a null message prints anything, so the
    // line expected below comes from the last call alone.
    EXPECT_EQ(output.Text(), "");
    ContainerAssert(false, "index");
    EXPECT_EQ(output.Text(), "[Vorn::VornNoMemContainerInterface] CRITICAL: Container Assert: index\n");
}
} // namespace
} // namespace Vorn
