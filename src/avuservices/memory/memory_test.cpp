#include "avuservices/memory/containers.hpp"
#include "avuservices/memory/sharedValue.hpp"
#include "avuservices/memory/smartPointer.hpp"
#include "avuservices/testSupport/recordingHeap.hpp"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace avuservices
{
namespace
{

using testing::RecordingHeap;

struct Counted : RefCountedObject
{
    explicit Counted(int* destroyed) : destroyedCount(destroyed) {}
    ~Counted() override { ++*destroyedCount; }
    int* destroyedCount;
};

TEST(ContainerAllocator, EveryRequestCarriesTheAllocatorsPosition)
{
    RecordingHeap heap;
    {
        Vector<uint32_t> values;
        values.reserve(10);
    }
    ASSERT_EQ(heap.allocations().size(), 1u);
    EXPECT_EQ(heap.allocations()[0].size, 40u);
    EXPECT_EQ(heap.allocations()[0].alignment, alignof(std::max_align_t));
    EXPECT_TRUE(RecordingHeap::endsWith(heap.allocations()[0].file, "containerAllocator.cpp"));
    EXPECT_EQ(heap.allocations()[0].line, 51);
    ASSERT_EQ(heap.releases().size(), 1u);
    EXPECT_EQ(heap.releases()[0].file, heap.allocations()[0].file);
    EXPECT_EQ(heap.releases()[0].line, 58);

    // Storage from one element type may go back through another.
    ContainerAllocator<uint64_t> wide;
    ContainerAllocator<char> narrow;
    uint64_t* block = wide.allocate(2);
    narrow.deallocate(reinterpret_cast<char*>(block), 16);
    EXPECT_TRUE(wide == narrow);
    EXPECT_EQ(narrow.allocate(0), nullptr) << "no request for zero elements";
}

TEST(ContainerAllocator, LargestCountsComeFromTheAddressSpace)
{
    EXPECT_EQ(ContainerAllocator<char>().max_size(), SIZE_MAX);
    EXPECT_EQ(ContainerAllocator<char16_t>().max_size(), SIZE_MAX / 2);
    EXPECT_EQ((ContainerAllocator<std::array<char, 24>>().max_size()), SIZE_MAX / 24);
}

TEST(RootObject, RefusedAllocationSkipsTheConstructor)
{
    RecordingHeap heap;
    heap.refusing() = true;
    int destroyed = 0;
    Counted* object = AVU_NEW Counted(&destroyed);
    EXPECT_EQ(object, nullptr);
    heap.refusing() = false;
    EXPECT_EQ(RootObject::operator new(0), nullptr) << "size 0 is refused";
    EXPECT_EQ(RootObject::operator new[](0), nullptr);
}

TEST(SmartPointer, CountsFollowCopiesAndTheLastReleaseDestroysOnce)
{
    RecordingHeap heap;
    int destroyed = 0;
    auto* object = AVU_NEW Counted(&destroyed);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getReferenceCount(), 0);
    {
        SmartPointer<Counted> first(object);
        EXPECT_EQ(object->getReferenceCount(), 1);
        SmartPointer<Counted> second(first);
        EXPECT_EQ(object->getReferenceCount(), 2);
        second = first; // same pointee: no count traffic
        first = first;
        EXPECT_EQ(object->getReferenceCount(), 2);
        SmartPointer<Counted> empty;
        SmartPointer<Counted> emptyCopy(empty);
        EXPECT_EQ(emptyCopy.get(), nullptr);
        second = empty;
        EXPECT_EQ(object->getReferenceCount(), 1);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
    ASSERT_FALSE(heap.releases().empty());
    EXPECT_TRUE(RecordingHeap::endsWith(heap.releases().back().file, "refCountedObject.cpp"));
    EXPECT_EQ(heap.releases().back().line, 42);
}

TEST(SmartPointer, AssigningOverTheLastReferenceDestroysTheOldPointee)
{
    int destroyedA = 0;
    int destroyedB = 0;
    SmartPointer<Counted> holder(AVU_NEW Counted(&destroyedA));
    SmartPointer<Counted> other(AVU_NEW Counted(&destroyedB));
    holder = other;
    EXPECT_EQ(destroyedA, 1);
    EXPECT_EQ(destroyedB, 0);
    EXPECT_EQ(other->getReferenceCount(), 2);
}

TEST(SmartPointer, TwoThreadsReleasingTheLastReferencesDestroyOnce)
{
    for (int round = 0; round < 200; ++round)
    {
        int destroyed = 0;
        auto* first = new SmartPointer<Counted>(AVU_NEW Counted(&destroyed));
        auto* second = new SmartPointer<Counted>(*first);
        std::atomic<bool> go{false};
        std::thread a(
            [&]
            {
                while (!go.load())
                {
                }
                delete first;
            });
        std::thread b(
            [&]
            {
                while (!go.load())
                {
                }
                delete second;
            });
        go.store(true);
        a.join();
        b.join();
        ASSERT_EQ(destroyed, 1);
    }
}

TEST(RefCountedObjectDeathTest, DestroyingAnObjectThatIsStillHeldStopsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            int destroyed = 0;
            auto* object = AVU_NEW Counted(&destroyed);
            object->addReference();
            deleteRefCountedObject(object, __FILE__, __LINE__);
        },
        "");
}

TEST(ArrayAllocation, HeaderLeadsTheElementsAndTheReleaseFindsTheBlockStart)
{
    RecordingHeap heap;
    for (const size_t alignment : {size_t{4}, size_t{16}, size_t{64}})
    {
        heap.allocations().clear();
        uint32_t* array = allocateArray<uint32_t>(5, alignment, "array.cpp", 3);
        ASSERT_NE(array, nullptr);
        const size_t header = alignment > 16 ? alignment : 16;
        EXPECT_EQ(heap.allocations().back().size, header + 5 * sizeof(uint32_t));
        EXPECT_EQ(getArrayCount(array), 5u);
        EXPECT_EQ(array[4], 0u) << "elements are value-initialised";
        deleteArray(array, "array.cpp", 4);
        EXPECT_EQ(array, nullptr);
    }
    EXPECT_EQ(allocateArray<uint32_t>(0, 4, "array.cpp", 5), nullptr);
}

} // namespace
} // namespace avuservices

namespace avuservices
{
namespace
{

struct Holder : RefCountedObject
{
    explicit Holder(int v) : value(v) {}
    int getValue() const { return value; }
    int value;
};

struct Component
{
    std::vector<int>* calls;
    int id;
    void onCancel(const SmartPointer<Holder>& argument) { calls->push_back(id * 100 + argument->value); }
};

TEST(SharedValue, NullAwareEqualityAndCallOut)
{
    Holder a(1);
    Holder b(1);
    Holder c(2);
    EXPECT_TRUE(areSharedValuesEqual<Holder>(nullptr, nullptr));
    EXPECT_FALSE(areSharedValuesEqual<Holder>(&a, nullptr));
    EXPECT_FALSE(areSharedValuesEqual<Holder>(nullptr, &a));
    EXPECT_TRUE(areSharedValuesEqual(&a, &b));
    EXPECT_FALSE(areSharedValuesEqual(&a, &c));

    std::vector<int> calls;
    Component first{&calls, 1};
    Component second{&calls, 2};
    const std::vector<Component*> components{&first, &second};
    int destroyed = 0;
    struct Argument : Holder
    {
        Argument(int* d) : Holder(7), destroyedCount(d) {}
        ~Argument() override { ++*destroyedCount; }
        int* destroyedCount;
    };
    callEach(components, &Component::onCancel, SmartPointer<Holder>(AVU_NEW Argument(&destroyed)));
    EXPECT_EQ(calls, (std::vector<int>{107, 207}));
    EXPECT_EQ(destroyed, 1) << "the only reference is released after the call-out";
    callEach(std::vector<Component*>{}, &Component::onCancel,
             SmartPointer<Holder>(AVU_NEW Argument(&destroyed)));
    EXPECT_EQ(destroyed, 2);
}

} // namespace
} // namespace avuservices
