/*
 * Checks the printed form of a result, the borders of the code groups and the sharing of the feed
 * text between copies. The expected texts are written out in full, so a changed name, group or
 * separator shows up here. The sharing test follows one buffer through copying, changing,
 * assigning and self-assignment by its address and its share count.
 */
#include "nimbral/base/EResult.hpp"

#include "vorn/testing/LeakChecked.hpp"

namespace nimbral
{
namespace
{
using EResultTest = Vorn::Testing::LeakChecked;

TEST_F(EResultTest, PrintsNameGroupAndFeed)
{
    struct Case
    {
        S32 code;
        const char* feed;
        const char* text;
    };
    // The rows take codes with their own switch case, table entries with and without a group
    // range, the last table entry and a number outside the table. Only the row with a feed fills
    // it, so the others must end after the label.
    const Case cases[] = {
        {0, nullptr, "ErrorCode: NotAssigned, ErrorGroup: General, ErrorFeed: "},
        {1, nullptr, "ErrorCode: Ok, ErrorGroup: General, ErrorFeed: "},
        {-999976, "10.0.0.1", "ErrorCode: Open failure, ErrorGroup: MainSocket, ErrorFeed: 10.0.0.1"},
        {12345, nullptr,
         "ErrorCode: EResult::GetErrorName() - Unknown Error, ErrorGroup: General, ErrorFeed: "},
        {-999986, nullptr,
         "ErrorCode: Failed, because of unregistered protocol entry id, ErrorGroup: General, ErrorFeed: "},
        {-999950, nullptr, "ErrorCode: Audio Hardware Error, ErrorGroup: Voice, ErrorFeed: "},
        {-999955, nullptr,
         "ErrorCode: ObjectObserver was already removed, ErrorGroup: ObjectObserver, ErrorFeed: "},
    };
    for (const Case& c : cases)
    {
        EResult result(c.code);
        if (c.feed)
            result.ErrorFeed().Assign(c.feed);
        EXPECT_STREQ(result.ToString().CStr(), c.text) << c.code;
    }
}

TEST_F(EResultTest, GroupsFollowTheTable)
{
    // Both ends of each group with several codes, except the NetworkEngine codes between them and
    // -999954 for the first of group 8; -999949 is one past the table and must fall back to 0.
    const std::pair<S32, S32> cases[] = {
        {-1000000, 0}, {-999986, 0}, {-999985, 1}, {-999978, 1}, {-999977, 2}, {-999974, 2}, {-999973, 3},
        {-999972, 3},  {-999971, 4}, {-999964, 4}, {-999963, 5}, {-999961, 5}, {-999960, 6}, {-999956, 6},
        {-999955, 7},  {-999954, 8}, {-999951, 8}, {-999950, 9}, {2, 0},       {-999949, 0}};
    for (const auto& [code, group] : cases)
        EXPECT_EQ(EResult(code).GetErrorGroup(), group) << code;
    EXPECT_STREQ(EResult(-999967).GetErrorGroupName().CStr(), "NetworkEngine");
    EXPECT_STREQ(EResult(2).GetErrorName().CStr(), "Ok_Async, operation is asynchronous, will finish later");
    EXPECT_STREQ(EResult(-999949).GetErrorName().CStr(), "EResult::GetErrorName() - Unknown Error");
}

TEST_F(EResultTest, CopiesShareTheFeedUntilOneChanges)
{
    EResult original(EResult::Failed);
    original.ErrorFeed().Assign("first");
    {
        EResult copy(original);
        EXPECT_EQ(copy.GetErrorFeed().BufferAddress(), original.GetErrorFeed().BufferAddress());
        // The count is read through the reference from ErrorFeed(), since GetErrorFeed() returns a
        // String of its own that would share the buffer too.
        EXPECT_EQ(original.ErrorFeed().ShareCount(), 2);
        // The append must move the copy to its own buffer, leaving "first" and a count of 1
        // behind.
        copy.ErrorFeed().Append(", second");
        EXPECT_STREQ(original.GetErrorFeed().CStr(), "first");
        EXPECT_STREQ(copy.GetErrorFeed().CStr(), "first, second");
        EXPECT_EQ(original.ErrorFeed().ShareCount(), 1);

        EResult assigned;
        assigned = original;
        EXPECT_EQ(assigned.GetCode(), EResult::Failed);
        EXPECT_EQ(original.ErrorFeed().ShareCount(), 2);
    }
    // The block has ended and its two results are gone, so the original holds its buffer alone;
    // assigning it to itself must keep both text and count.
    EResult& self = original;
    original = self;
    EXPECT_STREQ(original.GetErrorFeed().CStr(), "first");
    EXPECT_EQ(original.ErrorFeed().ShareCount(), 1);
}
} // namespace
} // namespace nimbral
