/*
 * Tests the factory from registration to shutdown and the object streaming built on it, with small
 * product classes defined here. The fixture is the leak check itself, so an entry or product left
 * behind counts against a test even where no line asserts it. The first tests follow entries and
 * live counts through registering, retiring and reporting. The later ones write objects into a
 * fixed buffer and read them back through separate streams over the same bytes, first intact, then
 * cut short or with flipped bits.
 */
#include "nimbral/data/ObjectFactory.hpp"

#include "nimbral/data/DataClassCopies.hpp"

#include "nimbral/data/DataMembers.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/stream/BitStream.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <random>
#include <vector>

namespace nimbral
{
namespace
{
using ObjectFactoryTest = Vorn::Testing::LeakChecked;

class FactoryPlayer : public DataContainer
{
public:
    NIMBRAL_DYNAMIC_TYPE(FactoryPlayer, "test::FactoryPlayer", DataContainer)

    void Accept(DataVisitor& visitor) noexcept override
    {
        name.Accept(visitor);
        level.Accept(visitor);
        avatar.Accept(visitor);
    }
    void AssignFrom(const DataContainer& other) noexcept override { AssignDataContainer(*this, other); }

    TextMember name{this};
    UInt32Member level{this};
    ByteBufferMember avatar{this};
};

// Stands for a class the reader lacks: the streaming test writes it without registering it, and
// later files a different product under its id.
class FactoryUnknown : public DataContainer
{
public:
    NIMBRAL_DYNAMIC_TYPE(FactoryUnknown, "test::FactoryUnknown", DataContainer)

    void Accept(DataVisitor& visitor) noexcept override { note.Accept(visitor); }
    void AssignFrom(const DataContainer& other) noexcept override { AssignDataContainer(*this, other); }

    TextMember note{this};
};

// A product that is no data container.
class FactoryPlain : public TypedObject
{
public:
    // With void as its parent type it fails the IsA check for DataContainer, which is what the
    // last case of the streaming test needs.
    NIMBRAL_DYNAMIC_TYPE(FactoryPlain, "test::FactoryPlain", void)
};

// A class no other test makes an entry for.
class FactoryCarried : public DataContainer
{
public:
    NIMBRAL_DYNAMIC_TYPE(FactoryCarried, "test::FactoryCarried", DataContainer)

    void Accept(DataVisitor& visitor) noexcept override { level.Accept(visitor); }
    void AssignFrom(const DataContainer& other) noexcept override { AssignDataContainer(*this, other); }

    UInt32Member level{this};
};

// Registering a class with a factory files its copy functions (nothing else files this class):
// data of it can then be copied through a base reference, and the copy belongs to its holder,
// outliving the factory.
TEST_F(ObjectFactoryTest, RegisteredDataClassesCanBeCopiedByClass)
{
    FactoryCarried source;
    source.level.Set(12);
    // Copying through the base type means the class has to be found at run time from the object.
    const DataContainer& base = source;
    DataContainer* copy = nullptr;
    {
        ObjectFactory factory;
        ASSERT_EQ(RegisterDefaultFactoryEntry<FactoryCarried>(factory).GetCode(), EResult::Ok);
        copy = DataClassCopies::MakeCopy(base);
    }
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(IsA<FactoryCarried>(*copy));
    // Changing the source after the copy was made shows that the two share no value: the copy
    // stays at 12.
    source.level.Set(13);
    EXPECT_EQ(static_cast<FactoryCarried*>(copy)->level.Get(), 12u);
    EXPECT_TRUE(static_cast<FactoryCarried*>(copy)->level.IsTouched());
    // The factory is already gone and did not make this object, so it is given back to
    // DataClassCopies.
    DataClassCopies::DestroyCopy(copy);
}

TEST_F(ObjectFactoryTest, EntriesRegisterRetireAndFree)
{
    ObjectFactory factory;
    const U32 id = GetFactoryTypeId<FactoryPlayer>();
    // The factory owns this entry once it is registered. The pointer is used below for its counts
    // and is valid until the entry is freed, which happens when its last product goes after
    // Unregister.
    auto* first = NewObject<FactoryEntry<FactoryPlayer>>();
    EXPECT_STREQ(first->GetType().GetName(), "FactoryEntrytest::FactoryPlayer");
    EXPECT_TRUE(IsA<BaseFactoryEntry>(*first));

    EXPECT_EQ(factory.Register(id, first).GetCode(), EResult::Ok);
    // A second registration keeps the first entry (the second is freed: the leak check sees it).
    EXPECT_EQ(factory.Register(id, NewObject<FactoryEntry<FactoryPlayer>>()).GetCode(), EResult::Ok);
    // Finds the id active and returns Ok without building an entry.
    EXPECT_EQ(RegisterDefaultFactoryEntry<FactoryPlayer>(factory).GetCode(), EResult::Ok);
    EXPECT_TRUE(factory.HasEntry(id));

    // An entry counts what it made and has not destroyed: 0, 2, 1, 0.
    EXPECT_EQ(first->GetLiveCount(), 0u);
    TypedObject* pair[2] = {factory.Create(id), factory.Create(id)};
    EXPECT_EQ(first->GetLiveCount(), 2u);
    EXPECT_EQ(factory.Destroy(pair[0]).GetCode(), EResult::Ok);
    EXPECT_EQ(first->GetLiveCount(), 1u);
    // Destroys the product still left in pair[1], so that pointer must not be used or destroyed
    // again.
    first->DestroyAll();
    EXPECT_EQ(first->GetLiveCount(), 0u);

    TypedObject* product = factory.Create(id);
    ASSERT_NE(product, nullptr);
    EXPECT_TRUE(IsA<FactoryPlayer>(*product));
    EXPECT_EQ(first->GetLiveCount(), 1u);
    EXPECT_EQ(factory.Create(0x12345678), nullptr);

    // Unregistering with a live product retires the entry; destroying the product frees it.
    EXPECT_EQ(factory.Unregister(id).GetCode(), EResult::Ok);
    EXPECT_FALSE(factory.HasEntry(id));
    EXPECT_EQ(factory.Create(id), nullptr);
    EXPECT_EQ(factory.GetRetiredCount(), 1u);
    // This was the retired entry's last product, so the entry goes with it and first dangles from
    // here on.
    EXPECT_EQ(factory.Destroy(product).GetCode(), EResult::Ok);
    EXPECT_EQ(factory.GetRetiredCount(), 0u);

    // Registering again while an entry is retired frees the retired one at once; its products
    // live on and are destroyed through the new entry.
    ASSERT_EQ(RegisterDefaultFactoryEntry<FactoryPlayer>(factory).GetCode(), EResult::Ok);
    product = factory.Create(id);
    // The name marks this object, so the check after the entries are swapped shows that it was
    // carried over and not rebuilt.
    static_cast<FactoryPlayer*>(product)->name.Set("kept");
    factory.Unregister(id);
    EXPECT_EQ(factory.GetRetiredCount(), 1u);
    ASSERT_EQ(RegisterDefaultFactoryEntry<FactoryPlayer>(factory).GetCode(), EResult::Ok);
    EXPECT_EQ(factory.GetRetiredCount(), 0u);
    // The new entry has created nothing itself; its count of 1 is the adopted product.
    EXPECT_EQ(factory.GetLiveCount(id), 1u);
    EXPECT_TRUE(static_cast<FactoryPlayer*>(product)->name.Get() == "kept");
    EXPECT_EQ(factory.Destroy(product).GetCode(), EResult::Ok);
    EXPECT_EQ(factory.GetLiveCount(id), 0u);

    // Objects no entry made are refused: null, a class without entry, a stranger of a known class.
    FactoryUnknown unknown;
    FactoryPlayer stranger;
    EXPECT_EQ(factory.Destroy(nullptr).GetCode(), EResult::Failed);
    // The two objects are refused at different points: this class has no entry in either map,
    // while the stranger's class has one, which does not know the object.
    EXPECT_EQ(factory.Destroy(&unknown).GetCode(), EResult::Failed);
    EXPECT_EQ(factory.Destroy(&stranger).GetCode(), EResult::Failed);
    // Unregistering an id never registered is fine; an entry without products goes at once.
    EXPECT_EQ(factory.Unregister(0x12345678).GetCode(), EResult::Ok);
    // The live count is back at 0, so the entry is freed without passing through the retired map.
    EXPECT_EQ(factory.Unregister(id).GetCode(), EResult::Ok);
    EXPECT_EQ(factory.GetRetiredCount(), 0u);
}

TEST_F(ObjectFactoryTest, ShutdownReportsWhatIsLeft)
{
    Testing::CapturingLogContext context;
    {
        ObjectFactory factory;
        ASSERT_EQ(RegisterDefaultFactoryEntry<FactoryPlayer>(factory).GetCode(), EResult::Ok);
        ASSERT_EQ(RegisterDefaultFactoryEntry<FactoryUnknown>(factory).GetCode(), EResult::Ok);
        factory.Create(GetFactoryTypeId<FactoryPlayer>());
        factory.Create(GetFactoryTypeId<FactoryPlayer>());
        factory.Create(GetFactoryTypeId<FactoryUnknown>());
        // One product is alive, so this entry is retired. It then gives a leak line but no line
        // about being unregistered.
        factory.Unregister(GetFactoryTypeId<FactoryUnknown>());
        factory.ReportLeaks(&context);
        // Asked while the factory still exists, which shows that ReportLeaks emptied it and not
        // the destructor.
        EXPECT_FALSE(factory.HasEntry(GetFactoryTypeId<FactoryPlayer>()));
    }
    std::vector<std::string> texts;
    for (const auto& line : context.mLines)
    {
        EXPECT_EQ(line.channel, "memory");
        EXPECT_EQ(line.level, 1);
        texts.push_back(line.text);
    }
    // Active entries are reported before retired ones. The active player entry gives two lines,
    // one for itself and one for its two products.
    const std::vector<std::string> expected = {
        "Dynamic type <test::FactoryPlayer> has not been unregistered",
        "Leaking 2 entries of type test::FactoryPlayer",
        "Leaking 1 entries of type test::FactoryUnknown",
    };
    EXPECT_EQ(texts, expected);
}

TEST_F(ObjectFactoryTest, ObjectsStreamAndUnknownOnesAreSkipped)
{
    ObjectFactory factory;
    ASSERT_EQ(RegisterDefaultFactoryEntry<FactoryPlayer>(factory).GetCode(), EResult::Ok);

    FactoryUnknown unknown;
    unknown.note.Set("not known to the reader");
    FactoryPlayer player;
    player.name.Set("ana");
    player.level.Set(12);

    U8 buffer[256] = {};
    BitStream stream(sizeof(buffer), buffer);
    ASSERT_EQ(SerializeObject(unknown, stream).GetCode(), EResult::Ok);
    // Both the end of the first object and the start of the second, in bits. As the first starts
    // at 0, it is also that object's length.
    const U32 between = stream.GetWritePosition();
    ASSERT_EQ(SerializeObject(player, stream).GetCode(), EResult::Ok);

    // Header: the type id, then the length from the id's first bit to the end of the data.
    BitStream header(sizeof(buffer), stream.GetWritePosition(), buffer);
    U32 id = 0;
    U32 length = 0;
    header.ReadU32(id);
    header.ReadU32(length);
    EXPECT_EQ(id, GetFactoryTypeId<FactoryUnknown>());
    EXPECT_EQ(length, between);

    // The second argument is how many bits count as written, which bounds the reads. A new stream
    // over the buffer starts reading at 0 again.
    BitStream input(sizeof(buffer), stream.GetWritePosition(), buffer);
    DataContainer* object = nullptr;
    EXPECT_EQ(DeserializeObject(object, input, factory).GetCode(), EResult::Failed);
    EXPECT_EQ(object, nullptr);
    // The read failed but stopped exactly where the next object begins, so the call below can read
    // the player.
    EXPECT_EQ(input.GetReadPosition(), between);
    ASSERT_EQ(DeserializeObject(object, input, factory).GetCode(), EResult::Ok);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(AreDataContainersEqual(*object, player));
    EXPECT_EQ(input.GetReadPosition(), stream.GetWritePosition());
    EXPECT_EQ(factory.Destroy(object).GetCode(), EResult::Ok);

    // A length beyond the data leaves the read position after the header.
    BitStream cut(sizeof(buffer), stream.GetWritePosition() - 8, buffer);
    cut.SetReadPosition(between);
    EXPECT_EQ(DeserializeObject(object, cut, factory).GetCode(), EResult::Failed);
    EXPECT_EQ(cut.GetReadPosition(), between + 64);

    // A registered product that is no data container is destroyed again and skipped.
    ObjectFactory plain;
    // Files a plain product under the id that the first object carries, so creation succeeds and
    // the type check after it fails.
    plain.Register(GetFactoryTypeId<FactoryUnknown>(), NewObject<FactoryEntry<FactoryPlain>>());
    BitStream again(sizeof(buffer), stream.GetWritePosition(), buffer);
    EXPECT_EQ(DeserializeObject(object, again, plain).GetCode(), EResult::Failed);
    EXPECT_EQ(again.GetReadPosition(), between);
}

// Flips random bits in two stored objects and reads them back 2000 times. A read may succeed or
// fail, but it must stay within the data, hand out an object only on success and leave nothing
// allocated.
TEST_F(ObjectFactoryTest, DamagedStreamsNeverCrashOrLeak)
{
    ObjectFactory factory;
    ASSERT_EQ(RegisterDefaultFactoryEntry<FactoryPlayer>(factory).GetCode(), EResult::Ok);
    FactoryPlayer player;
    player.name.Set("damaged");
    player.level.Set(99);
    const U8 avatar[40] = {1, 2, 3};
    player.avatar.Set(avatar, sizeof(avatar));

    U8 original[256] = {};
    BitStream stream(sizeof(original), original);
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(SerializeObject(player, stream).GetCode(), EResult::Ok);
    const U32 bits = stream.GetWritePosition();

    // The seed is fixed, so a failing round comes up again on the next run.
    std::mt19937 random(20261217);
    U32 read = 0;
    for (int round = 0; round < 2000; ++round)
    {
        U8 damaged[sizeof(original)];
        // Starts from the intact bytes in each round, so damage does not add up.
        std::memcpy(damaged, original, sizeof(damaged));
        const int flips = 1 + int(random() % 4);
        for (int f = 0; f < flips; ++f)
        {
            // Bits are counted from the top of each byte: bit 10 is in byte 1 with mask 0x80 >> 2,
            // or 0x20. The same bit may be drawn twice, which restores it.
            const U32 bit = random() % bits;
            damaged[bit / 8] ^= U8(0x80 >> (bit % 8));
        }
        BitStream input(sizeof(damaged), bits, damaged);
        // There are two objects, so a third attempt also covers reading once the data is used up.
        for (int i = 0; i < 3; ++i)
        {
            DataContainer* object = nullptr;
            const U32 before = input.GetReadPosition();
            const EResult result = DeserializeObject(object, input, factory);
            ASSERT_LE(input.GetReadPosition(), bits);
            if (result.HasSucceeded())
            {
                ASSERT_NE(object, nullptr);
                ++read;
                EXPECT_EQ(factory.Destroy(object).GetCode(), EResult::Ok);
            }
            else
                EXPECT_EQ(object, nullptr);
            // A bad length leaves the position 64 bits further on, and the next attempt then reads
            // from inside an object. Without any movement it would only repeat this one.
            if (input.GetReadPosition() == before)
                break;
        }
    }
    // Guards against a run in which every read failed, which would leave the success branch
    // untested.
    EXPECT_GT(read, 0u);
    EXPECT_TRUE(factory.HasEntry(GetFactoryTypeId<FactoryPlayer>()));
}
} // namespace
} // namespace nimbral
