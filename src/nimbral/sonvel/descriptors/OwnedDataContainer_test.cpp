#include "nimbral/sonvel/descriptors/OwnedDataContainer.hpp"
#include "nimbral/sonvel/descriptors/DefaultPlayer.hpp"

#include "vorn/testing/LeakChecked.hpp"

namespace nimbral
{
namespace
{
using OwnedDataContainerTest = Vorn::Testing::LeakChecked;

// A class no test files: data of it cannot be carried through a base reference.
class OwnedUnfiledData : public DataContainer
{
public:
    NIMBRAL_DYNAMIC_TYPE(OwnedUnfiledData, "nimbral::OwnedUnfiledData", DataContainer)
    void Accept(DataVisitor& visitor) noexcept override { value.Accept(visitor); }
    void AssignFrom(const DataContainer& other) noexcept override { AssignDataContainer(*this, other); }
    UInt32Member value{this};
};
// The same data in a class the test files. Filing lasts for the process: the refusal is checked on
// the class never filed, so that it holds in every run of the test in one process.
class OwnedFiledData : public OwnedUnfiledData
{
public:
    NIMBRAL_DYNAMIC_TYPE(OwnedFiledData, "nimbral::OwnedFiledData", OwnedUnfiledData)
};

TEST_F(OwnedDataContainerTest, CopiesAreIndependentAndKeepTheTouchedFlags)
{
    DefaultPlayer player;
    player.name.Set("Ada");
    player.value.SetTouched(false);
    sonvel::OwnedDataContainer held;
    ASSERT_TRUE(held.Set(player));
    sonvel::OwnedDataContainer copy(held);
    player.name.Set("Bea");
    static_cast<DefaultPlayer*>(held.Get())->name.Set("Cid");

    auto* copied = static_cast<DefaultPlayer*>(copy.Get());
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(copied, held.Get());
    EXPECT_TRUE(copied->name.Get() == "Ada");
    EXPECT_TRUE(copied->name.IsTouched());
    EXPECT_FALSE(copied->value.IsTouched());
    EXPECT_EQ(copied->GetType().GetName(), DefaultPlayer::GetStaticType().GetName());

    copy = sonvel::OwnedDataContainer();
    EXPECT_TRUE(copy.IsEmpty());
}

TEST_F(OwnedDataContainerTest, DataThroughABaseReferenceNeedsAFiledClass)
{
    OwnedUnfiledData unfiled;
    const DataContainer& base = unfiled;
    sonvel::OwnedDataContainer held;
    EXPECT_FALSE(held.SetCopy(base));
    EXPECT_FALSE(held.ShareFiled(base));
    EXPECT_TRUE(held.IsEmpty());
    EXPECT_EQ(sonvel::OwnedDataContainer::MakeCopy(base), nullptr);

    OwnedFiledData filed;
    const DataContainer& filedBase = filed;
    sonvel::OwnedDataContainer::FileClass<OwnedFiledData>();
    filed.value.Set(9);
    ASSERT_TRUE(held.SetCopy(filedBase));
    EXPECT_EQ(static_cast<OwnedFiledData*>(held.Get())->value.Get(), 9u);
    DataContainer* made = sonvel::OwnedDataContainer::MakeCopy(filedBase);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(IsA<OwnedFiledData>(*made));
    sonvel::OwnedDataContainer::DestroyCopy(made);

    // Shared through the base reference: the holder never frees the caller's data, its copies
    // are of the data's own class and free themselves.
    {
        sonvel::OwnedDataContainer shared;
        ASSERT_TRUE(shared.ShareFiled(filedBase));
        EXPECT_TRUE(shared.IsShared());
        EXPECT_EQ(shared.Get(), &filed);
        sonvel::OwnedDataContainer copy(shared);
        EXPECT_FALSE(copy.IsShared());
        ASSERT_NE(copy.Get(), &filed);
        ASSERT_TRUE(IsA<OwnedFiledData>(*copy.Get()));
        EXPECT_EQ(static_cast<OwnedFiledData*>(copy.Get())->value.Get(), 9u);
    }
    EXPECT_EQ(filed.value.Get(), 9u);
}
} // namespace
} // namespace nimbral
