/*
 * Checks the JSON reader and the document types it fills by reading short literal texts and
 * comparing what arrives. Many tests read a whole object through one helper and then look members
 * up by name. Others hold a reader and step through the text, where the calls must follow the
 * order of the text because a search does not go back. The later tests search, change, copy and
 * destroy parsed documents to pin down look-up rules and ownership.
 */
#include "engine/base/json/tJsonReader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Ekr
{
namespace
{
// The reader only views the string, which outlives this call even when the caller passes a
// temporary. Members are added to what the object already holds.
bool fJsonReaderParse(const std::string& json, tJsonObject& object)
{
    return tJsonReader(json).fReadObject(object);
}

// Null both for a name that is not found and for a value of another kind. The pointer leads into
// the object, so it is good only while that member stays.
const f64* fJsonReaderNumber(tJsonObject& object, const char* name)
{
    tJsonMember* member = object.fFind(name);
    return member != nullptr ? member->mValue.fGet<f64>() : nullptr;
}

TEST(tJsonReader, DuplicateMembersInAnyCase)
{
    const std::string json = R"({"A": 1, "a": 2})";
    tJsonObject insensitive(0);
    ASSERT_TRUE(fJsonReaderParse(json, insensitive));
    // The case flag governs look-up, not storage: both spellings stay as separate members.
    ASSERT_EQ(insensitive.mMembers.fCount(), 2u);
    EXPECT_EQ(insensitive.mMembers[0].mName.fView(), "A");
    EXPECT_EQ(insensitive.mMembers[1].mName.fView(), "a");
    EXPECT_EQ(*fJsonReaderNumber(insensitive, "a"), 2.0);
    EXPECT_EQ(*fJsonReaderNumber(insensitive, "A"), 2.0) << "both names find the newer member";

    tJsonObject sensitive(1);
    ASSERT_TRUE(fJsonReaderParse(json, sensitive));
    EXPECT_EQ(*fJsonReaderNumber(sensitive, "A"), 1.0);
    EXPECT_EQ(*fJsonReaderNumber(sensitive, "a"), 2.0);
}

TEST(tJsonReader, NullMembersAndElementsAreDropped)
{
    tJsonObject object;
    ASSERT_TRUE(fJsonReaderParse(R"({"x": null, "y": true, "list": [1, null, "s"], "none": [], "empty": {}})",
                                 object));
    // Five names are in the text and x is null, which leaves four. An empty array or object is
    // still a value and makes a member.
    ASSERT_EQ(object.mMembers.fCount(), 4u);
    EXPECT_EQ(object.fFind("x"), nullptr);
    ASSERT_NE(object.fFind("y")->mValue.fGet<u32>(), nullptr);
    EXPECT_EQ(*object.fFind("y")->mValue.fGet<u32>(), 1u);
    EXPECT_EQ(object.fFind("y")->mValue.fGet<f64>(), nullptr) << "another kind gives null";

    const tJsonArray* list = object.fFind("list")->mValue.fGet<tJsonArray>();
    ASSERT_NE(list, nullptr);
    // The dropped null leaves no gap: "s" is third in the text but has index 1 here.
    ASSERT_EQ(list->fCount(), 2u);
    EXPECT_EQ(*(*list)[0].fGet<f64>(), 1.0);
    EXPECT_EQ(*(*list)[1].fGet<std::string>(), "s");
    EXPECT_EQ(object.fFind("none")->mValue.fGet<tJsonArray>()->fCount(), 0u);
    EXPECT_EQ(object.fFind("empty")->mValue.fGet<tJsonObject>()->mMembers.fCount(), 0u);
}

TEST(tJsonReader, WholeNumbersReadExactly)
{
    tJsonObject object;
    ASSERT_TRUE(fJsonReaderParse(
        R"({"z":-0,"big":999999999999999,"neg":-42,"e":1e2,"long":1234567890123456789})", object));
    EXPECT_EQ(*fJsonReaderNumber(object, "z"), 0.0);
    // Negative zero compares equal to 0.0, so only the sign bit shows that the minus survived.
    EXPECT_TRUE(std::signbit(*fJsonReaderNumber(object, "z")));
    // Fifteen digits stay below 2 to the power 53, so a double holds this number exactly.
    EXPECT_EQ(*fJsonReaderNumber(object, "big"), 999999999999999.0);
    EXPECT_EQ(*fJsonReaderNumber(object, "neg"), -42.0);
    EXPECT_EQ(*fJsonReaderNumber(object, "e"), 100.0);
    // 19 digits: the full conversion, to the nearest double (a multiple of 256 here).
    EXPECT_EQ(*fJsonReaderNumber(object, "long"), 1234567890123456768.0);
}

TEST(tJsonReader, EmptyContainersAndNestedCaseFlag)
{
    tJsonObject object(0);
    ASSERT_TRUE(fJsonReaderParse("{}", object));
    EXPECT_EQ(object.mMembers.fCount(), 0u);
    tJsonArray array;
    ASSERT_TRUE(tJsonReader("[]").fReadArray(array, 0));
    EXPECT_EQ(array.fCount(), 0u);

    ASSERT_TRUE(tJsonReader(R"([{"Key": "v"}, [{"K": 1}]])").fReadArray(array, 0));
    ASSERT_EQ(array.fCount(), 2u);
    tJsonObject* inner = array[0].fGet<tJsonObject>();
    ASSERT_NE(inner, nullptr);
    // The 0 given to fReadArray is handed down to the objects inside the array, so "KEY" finds
    // "Key".
    EXPECT_EQ(inner->mCaseSensitive, 0u);
    EXPECT_NE(inner->fFind("KEY"), nullptr);
}

TEST(tJsonReader, MissingOpeningTokenLeavesTheDocumentEmpty)
{
    tJsonObject object;
    // The seek wants an opening brace one level down. In "[1, 2]" the depth goes to 1 and back to
    // 0 without one and the tokens run out, so no member read starts and the object can serve both
    // texts.
    EXPECT_FALSE(fJsonReaderParse("[1, 2]", object));
    EXPECT_FALSE(fJsonReaderParse("", object));
    EXPECT_EQ(object.mMembers.fCount(), 0u);
}

TEST(tJsonReader, TruncatedOrMalformedTextFails)
{
    const std::string json = R"({"a": [1, {"b": "c"}], "d": {"e": true}, "f": "g"})";
    // Each cut lacks the last closing brace, which alone completes the object. A cut of 21 ends
    // right after the whole member "a" and must still fail.
    for (std::size_t cut = 1; cut < json.size(); ++cut)
    {
        tJsonObject object;
        EXPECT_FALSE(fJsonReaderParse(json.substr(0, cut), object)) << json.substr(0, cut);
    }
    tJsonObject whole;
    EXPECT_TRUE(fJsonReaderParse(json, whole));

    tJsonObject partial;
    // The read stops at "b". By then "a" is on the reader's member stack, and fReadMembers moves
    // what is there into the object before it reports the failure.
    EXPECT_FALSE(fJsonReaderParse(R"({"a": 1, "b": "x\u0000y", "c": 3})", partial));
    EXPECT_NE(partial.fFind("a"), nullptr) << "what was read before the failure stays";
    EXPECT_EQ(partial.fFind("c"), nullptr);
    EXPECT_FALSE(fJsonReaderParse(R"({"a": [1, 2 @]})", partial));
    tJsonObject zero;
    // The length is given because a plain char pointer would end the text at the zero byte; the 12
    // counts that byte and the closing brace.
    EXPECT_FALSE(fJsonReaderParse(std::string("{\"a\": \"x\0y\"}", 12), zero))
        << "a raw zero byte in a string";
    EXPECT_FALSE(fJsonReaderParse("{\"a\nb\": 1}", zero)) << "a raw line feed in a name";
}

TEST(tJsonReader, NestingDeeperThanTheBoundFails)
{
    // The document itself is the first level, so a member can nest one level less.
    const auto nested = [](s32 levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    tJsonObject atBound;
    // With 511 arrays inside the object the innermost opens at depth 512, which equals cMaxDepth
    // and is accepted.
    EXPECT_TRUE(fJsonReaderParse("{\"a\": " + nested(tJsonReader::cMaxDepth - 1) + "}", atBound));
    ASSERT_NE(atBound.fFind("a"), nullptr);

    tJsonObject beyond;
    // One array more opens at depth 513 and is refused before its elements are read.
    EXPECT_FALSE(fJsonReaderParse("{\"x\": 1, \"a\": " + nested(tJsonReader::cMaxDepth) + "}", beyond));
    EXPECT_NE(beyond.fFind("x"), nullptr) << "what was read before the failure stays";

    // Far deeper than any call stack would take.
    tJsonArray array;
    // The read gives up at the 513th bracket, so the recursion stays bounded however long the run
    // of brackets is.
    tJsonReader reader(std::string(200000, '[') + std::string(200000, ']'));
    EXPECT_FALSE(reader.fReadArray(array, 1));
}

// The reader reads its text in place; a text handed over as a temporary string is kept by the
// reader itself, also by a copy that outlives it.
TEST(tJsonReader, ATemporaryTextLivesAsLongAsItsReader)
{
    const std::string value(300, 'v');
    std::string out;
    // The joined string is a temporary that ends with this statement; a mere view of it would
    // dangle in the reads below.
    tJsonReader reader(std::string("{\"skip\": 1, \"a\": \"") + value + "\"}");
    ASSERT_TRUE(reader.fSeekBeginObject());
    // Copied after the opening brace, so the copy has the same position and depth and can find "a"
    // itself after the first reader has gone past it.
    auto copy = std::make_unique<tJsonReader>(reader);
    ASSERT_TRUE(reader.fReadMember("a", out));
    EXPECT_EQ(out, value);
    tJsonReader after(*copy);
    copy.reset();
    // Cleared so that the first result cannot pass for the second.
    out.clear();
    ASSERT_TRUE(after.fReadMember("a", out));
    EXPECT_EQ(out, value);
}

TEST(tJsonReader, LongTextsAndNumbersArriveWhole)
{
    const std::string text(5000, 'q');
    tJsonObject object;
    // A name of 5000 bytes is above the 23-byte limit of the reader's name cache, so its handle is
    // made straight from the text.
    ASSERT_TRUE(fJsonReaderParse(
        "{\"" + text + "\": \"" + text + "\", \"n\": -12.5e2, \"big\": 123456789012}", object));
    EXPECT_EQ(*object.fFind(text)->mValue.fGet<std::string>(), text);
    EXPECT_EQ(*fJsonReaderNumber(object, "n"), -1250.0);
    EXPECT_EQ(*fJsonReaderNumber(object, "big"), 123456789012.0);
}

TEST(tJsonReader, SingleValueReadsMoveOnlyOnSuccess)
{
    tJsonReader reader(R"(["text", 2.5, true, null, 7x])");
    ASSERT_TRUE(reader.fSeekBeginArray());
    f64 number = 0.0;
    EXPECT_EQ(reader.fPeekKind(), cTokenString);
    // On a wrong kind the advanced copy of the cursor is dropped, so the string is still next for
    // fReadString.
    EXPECT_FALSE(reader.fReadNumber(number));
    std::string text;
    ASSERT_TRUE(reader.fReadString(text));
    EXPECT_EQ(text, "text");
    ASSERT_TRUE(reader.fReadNumber(number));
    EXPECT_EQ(number, 2.5);
    bool flag = false;
    EXPECT_FALSE(reader.fReadNull());
    ASSERT_TRUE(reader.fReadBool(flag));
    EXPECT_TRUE(flag);
    ASSERT_TRUE(reader.fReadNull());
    EXPECT_EQ(reader.fPeekKind(), cTokenInvalid) << "the malformed number ends the tokens";
    // Single-value reads move the cursor without touching the depth, so it is still the 1 that the
    // seek set.
    EXPECT_EQ(reader.fDepth(), 1);
}

TEST(tJsonReader, ReadMemberSkipsContainersAndParsesScalars)
{
    tJsonReader reader(R"({"id": {"id": 5}, "id": "seven", "n": 300, "s": -5, "w": "h\u00e9", "id": 42})");
    ASSERT_TRUE(reader.fSeekBeginObject());
    // A search consumes what it passes, so looking ahead runs on a copy and the reader stays
    // before the first member.
    tJsonReader lookahead(reader);
    EXPECT_TRUE(lookahead.fHasMember("w"));
    EXPECT_FALSE(lookahead.fHasMember("n")) << "passed by the first search";

    std::string text;
    // The first "id" opens an object, which takes the depth from 1 to 2. The search goes on for
    // names at depth 1, so the inner "id" does not match and the next outer one does.
    ASSERT_TRUE(reader.fReadMember("id", text));
    EXPECT_EQ(text, "seven") << "the object value was passed over, with its inner id";
    u8 small = 9;
    // 300 parses as an s32 but is above 255, so the output keeps its 9. The member is consumed all
    // the same, and the next read starts at "s".
    EXPECT_FALSE(reader.fReadMember("n", small));
    EXPECT_EQ(small, 9u);
    s8 signedSmall = 0;
    ASSERT_TRUE(reader.fReadMember("s", signedSmall));
    EXPECT_EQ(signedSmall, -5);
    std::u16string wide;
    ASSERT_TRUE(reader.fReadMember("w", wide));
    EXPECT_EQ(wide, u"h\u00e9");
    u32 id = 0;
    ASSERT_TRUE(reader.fReadMember("id", id));
    EXPECT_EQ(id, 42u);
    // The closing brace takes the depth below the object's level, which ends the search.
    EXPECT_FALSE(reader.fReadMember("id", id));

    tJsonReader numbers(R"({"a": "x1", "b": 12.9, "c": -1, "d": "77"})");
    s32 value = 0;
    u32 unsignedValue = 0;
    tStringPtr interned;
    ASSERT_TRUE(numbers.fSeekBeginObject());
    // A string's text goes through the same integer parse as a number's; "x1" fails because no
    // digit stands at its start.
    EXPECT_FALSE(numbers.fReadMember("a", value));
    ASSERT_TRUE(numbers.fReadMember("b", value));
    // The parse stops at the decimal point, so 12.9 is cut to 12 and not rounded.
    EXPECT_EQ(value, 12);
    EXPECT_FALSE(numbers.fReadMember("c", unsignedValue)) << "no negative unsigned values";
    ASSERT_TRUE(numbers.fReadMember("d", interned));
    EXPECT_EQ(interned.fView(), "77");
}

// Member names are counted references: a document holds one per member, from the read until it
// is destroyed, however many objects share a name and whatever the name's length.
TEST(tJsonReader, DocumentsHoldOneNameReferencePerMember)
{
    // These handles hold the names throughout the test, so the counts taken from them here are a
    // steady base for the comparisons below.
    const tStringPtr id("id");
    const tStringPtr child("child");
    const tStringPtr longName("a_member_name_longer_than_most_names");
    const s32 idBase = id.fRefCount();
    const s32 childBase = child.fRefCount();
    const s32 longBase = longName.fRefCount();
    std::string json = "[";
    for (u32 i = 0; i < 300; ++i)
    {
        // Each object uses "id" twice, once inside "child", so 300 objects make 600 references to
        // it and 300 to each other name. The 36-byte name bypasses the reader's name cache.
        json += (i != 0 ? "," : "") +
                std::string(R"({"id": 1, "child": {"id": 2}, "a_member_name_longer_than_most_names": true})");
    }
    json += "]";
    {
        tJsonArray array;
        // The name cache takes references in banks of 1, 2, 4 and so on. The 600 uses of "id" draw
        // 1023 up to the bank of 512, and the 423 left over go back when the reader's work ends,
        // within this statement. Otherwise the counts below would be too high.
        ASSERT_TRUE(tJsonReader(json).fReadArray(array, 1));
        ASSERT_EQ(array.fCount(), 300u);
        EXPECT_EQ(id.fRefCount(), idBase + 600);
        EXPECT_EQ(child.fRefCount(), childBase + 300);
        EXPECT_EQ(longName.fRefCount(), longBase + 300);
        {
            const tJsonArray copy(array);
            EXPECT_EQ(id.fRefCount(), idBase + 1200);
        }
        EXPECT_EQ(id.fRefCount(), idBase + 600);
        // Only the outer "id" of the first object goes; the one inside "child" belongs to another
        // object.
        EXPECT_EQ(array[0].fGet<tJsonObject>()->fRemove(id), 1u);
        EXPECT_EQ(id.fRefCount(), idBase + 599);
    }
    EXPECT_EQ(id.fRefCount(), idBase);
    EXPECT_EQ(child.fRefCount(), childBase);
    EXPECT_EQ(longName.fRefCount(), longBase);
}

// A reader walks the lexer itself unless a copy of it shares the token window or a peek read
// ahead; both ways must build the same document and leave the reader at the same place.
TEST(tJsonReader, SharedAndPrivateReadersBuildTheSameDocument)
{
    const std::string json = R"({"t": "a\"b\u00e9", "n": [1, [2, {"x": true}], null], "d": 1, "d": 2}
                                {"next": 7})";
    for (const bool shared : {false, true})
    {
        SCOPED_TRACE(shared ? "shared window" : "lexer");
        tJsonReader reader(json);
        std::optional<tJsonReader> copy;
        if (shared)
        {
            // With both readers alive during the read the tokens come through the cursor. Without
            // a copy fReadContainer can walk the lexer and then reports the number of tokens taken
            // through fEndDirect.
            copy.emplace(reader);
        }
        tJsonReader& used = shared ? *copy : reader;
        tJsonObject object;
        ASSERT_TRUE(used.fReadObject(object));
        EXPECT_EQ(*object.fFind("t")->mValue.fGet<std::string>(), "a\"b\xC3\xA9");
        const tJsonArray& list = *object.fFind("n")->mValue.fGet<tJsonArray>();
        ASSERT_EQ(list.fCount(), 2u) << "null makes no element";
        EXPECT_EQ(*list[0].fGet<f64>(), 1.0);
        const tJsonArray& inner = *list[1].fGet<tJsonArray>();
        EXPECT_EQ(*inner[1].fGet<tJsonObject>()->fFind("x")->mValue.fGet<u32>(), 1u);
        EXPECT_EQ(*fJsonReaderNumber(object, "d"), 2.0);
        EXPECT_EQ(used.fDepth(), 0);
        s32 next = 0;
        // Finds the second object only if the first read left both the position and the depth
        // right after its closing brace.
        EXPECT_TRUE(used.fSeekBeginObject() && used.fReadMember("next", next));
        EXPECT_EQ(next, 7);
    }
}

// A document large enough to fill several of the reader's value slabs: values moved out of it
// must stay whole after it is gone, also when another thread deletes them.
TEST(tJsonReader, ValuesMovedOutOutliveTheirDocument)
{
    constexpr u32 count = 4000;
    std::string json = R"({"items": [)";
    for (u32 i = 0; i < count; ++i)
    {
        json += (i != 0 ? "," : "");
        json += R"({"i": )" + std::to_string(i) + R"(, "s": "a text longer than fifteen bytes )" +
                std::to_string(i) + R"(", "t": [true, )" + std::to_string(i * 2) + "]}";
    }
    json += "]}";

    // Item 2000, for example, must hold 2000, a text ending in 2000 and the array [true, 4000].
    // Members are reached by position, which is their order in the text.
    const auto check = [](const tJsonValuePtr& value, u32 i)
    {
        const tJsonObject* object = value.fGet<tJsonObject>();
        ASSERT_NE(object, nullptr);
        ASSERT_EQ(object->mMembers.fCount(), 3u);
        EXPECT_EQ(*object->mMembers[0].mValue.fGet<f64>(), static_cast<f64>(i));
        EXPECT_EQ(*object->mMembers[1].mValue.fGet<std::string>(),
                  "a text longer than fifteen bytes " + std::to_string(i));
        const tJsonArray& tags = *object->mMembers[2].mValue.fGet<tJsonArray>();
        ASSERT_EQ(tags.fCount(), 2u);
        EXPECT_EQ(*tags[0].fGet<u32>(), 1u);
        EXPECT_EQ(*tags[1].fGet<f64>(), static_cast<f64>(i * 2));
    };

    const u32 kept[] = {0, count / 2, count - 1};
    tJsonValuePtr first;
    tJsonValuePtr middle;
    tJsonValuePtr last;
    tJsonValuePtr copied;
    {
        tJsonObject document;
        ASSERT_TRUE(fJsonReaderParse(json, document));
        tJsonArray& items = *document.fFind("items")->mValue.fGet<tJsonArray>();
        ASSERT_EQ(items.fCount(), count);
        first = std::move(items[kept[0]]);
        middle = std::move(items[kept[1]]);
        last = std::move(items[kept[2]]);
        // A copy, unlike the three moves above: the item it was made from dies with the document.
        copied = items[1];
        // The document dies on another thread while this one keeps the moved values.
        std::thread([gone = std::move(document)]() mutable { gone = tJsonObject(); }).join();
    }
    check(first, kept[0]);
    check(middle, kept[1]);
    check(last, kept[2]);
    check(copied, 1);
    // Values of one read are released on different threads, and the last must still read whole
    // after its neighbours are gone.
    std::thread([&middle] { middle.fReset(); }).join();
    first.fReset();
    check(last, kept[2]);
}

// Small objects are searched member by member, large ones through their index: either way a
// name finds its newest member, in the object's case rule, also after a member is added.
TEST(tJsonObject, SearchesFindTheNewestMemberOfAName)
{
    const auto lower = [](std::string text)
    {
        for (char& c : text)
        {
            c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
        return text;
    };
    for (const u32 count : {20u, 80u})
    {
        for (const u32 caseSensitive : {1u, 0u})
        {
            SCOPED_TRACE(std::to_string(count) + " members, case flag " + std::to_string(caseSensitive));
            // Names repeat every twelve members, every third in capitals; one is empty. Each
            // member's value is its place.
            std::vector<std::string> names;
            std::string json = "{";
            for (u32 i = 0; i < count; ++i)
            {
                // For example, 3 gives M3, 4 gives m4, 5 the empty name and 15 gives M3 again. As
                // 12 is a multiple of 3, a number keeps its case each time it returns, so m3 and
                // M11 match nothing in a case-sensitive object.
                names.push_back(i == 5 ? "" : (i % 3 == 0 ? "M" : "m") + std::to_string(i % 12));
                json += (i != 0 ? ", \"" : "\"") + names.back() + "\": " + std::to_string(i);
            }
            json += "}";
            tJsonObject object(caseSensitive);
            ASSERT_TRUE(fJsonReaderParse(json, object));
            ASSERT_EQ(object.mMembers.fCount(), count);
            const auto check = [&](const std::string& name)
            {
                SCOPED_TRACE("\"" + name + "\"");
                // The newest member whose name matches, by the rule itself.
                s64 expected = -1;
                // Walks back from the newest name and stops at the first match: "M3" gives 15
                // among 20 members and 75 among 80. A result of -1 means no match.
                for (u32 i = static_cast<u32>(names.size()); i-- > 0 && expected < 0;)
                {
                    if (caseSensitive != 0 ? names[i] == name : lower(names[i]) == lower(name))
                    {
                        expected = i;
                    }
                }
                const f64* found = fJsonReaderNumber(object, name.c_str());
                ASSERT_EQ(found != nullptr, expected >= 0);
                if (found != nullptr)
                {
                    EXPECT_EQ(*found, static_cast<f64>(expected));
                }
            };
            for (const char* name : {"m3", "M3", "m11", "M11", "M0", "m0", "m12", "", "mm"})
            {
                check(name);
            }
            const tJsonMember* unnamed = object.fFind(tStringPtr());
            EXPECT_EQ(unnamed != nullptr, caseSensitive == 0)
                << "the null name reads as the empty one only here";
            // The expected list grows along with the object, so the new member's value is again
            // its place. In the case-sensitive object M11 still finds nothing.
            names.push_back("m11");
            ASSERT_TRUE(object.fAdd(tStringPtr("m11"), static_cast<f64>(count)));
            check("m11");
            check("M11");
        }
    }
}

TEST(tJsonObject, RemoveMovesTheLastMemberIntoPlace)
{
    tJsonObject object;
    ASSERT_TRUE(fJsonReaderParse(R"({"first": 1, "second": 2, "third": 3})", object));
    EXPECT_EQ(object.fRemove(tStringPtr("first")), 1u);
    EXPECT_EQ(object.fRemove(tStringPtr("first")), 0u);
    ASSERT_EQ(object.mMembers.fCount(), 2u);
    // The last member fills the hole, so a removal does not keep the order of the members.
    EXPECT_EQ(object.mMembers[0].mName.fView(), "third");
    EXPECT_EQ(*object.fFindIndex(tStringPtr("third")), 0u);
    EXPECT_EQ(*fJsonReaderNumber(object, "second"), 2.0);

    // A member moved into a hole keeps the index of the newer member of its name.
    tJsonObject shadowed;
    ASSERT_TRUE(fJsonReaderParse(R"({"x": 0, "y": 1, "a": "old", "a": "new"})", shadowed));
    // The members start as x, y, old, new. Removing y puts new at index 1, then removing x puts
    // old at index 0, and the search must still give new.
    shadowed.fRemove(tStringPtr("y"));
    shadowed.fRemove(tStringPtr("x"));
    EXPECT_EQ(*shadowed.fFind("a")->mValue.fGet<std::string>(), "new");
}

// A payload of a kind no document read makes still goes with its container.
TEST(tJsonObject, ValuesOfOtherKindsGoWithTheirContainer)
{
    // Counts its living instances in a variable of the test. A copy adds one; assignment creates
    // nothing and leaves the count alone.
    struct tCounted
    {
        explicit tCounted(s32& live) : mLive(&live) { ++*mLive; }
        tCounted(const tCounted& other) : mLive(other.mLive) { ++*mLive; }
        tCounted& operator=(const tCounted&) = default;
        ~tCounted() { --*mLive; }
        s32* mLive;
    };
    s32 live = 0;
    {
        tJsonObject object;
        ASSERT_TRUE(fJsonReaderParse(R"({"list": [1, "text"], "inner": {"k": true}})", object));
        tJsonArray& list = *object.fFind("list")->mValue.fGet<tJsonArray>();
        list.fEmplaceBack(tJsonValueOf<tCounted>::fCreate(live));
        object.fFind("inner")->mValue.fGet<tJsonObject>()->fAdd(
            tStringPtr("other"), tJsonValuePtr(tJsonValueOf<tCounted>::fCreate(live)));
        // One instance sits in an array and one in a nested object, so the count returns to 0 only
        // if destroying the document reaches into both.
        EXPECT_EQ(live, 2);
    }
    EXPECT_EQ(live, 0);
}

TEST(tJsonObject, CopiesOwnTheirValues)
{
    tJsonObject object(0);
    tJsonObject inner;
    inner.fAdd(tStringPtr("k"), std::string_view("v"));
    tJsonArray array;
    array.fPushBack(tJsonValuePtr(tJsonValueOf<f64>::fCreate(1.5)));
    ASSERT_TRUE(object.fAdd(tStringPtr("Inner"), inner));
    ASSERT_TRUE(object.fAdd(tStringPtr("list"), array));
    ASSERT_TRUE(object.fAdd(tStringPtr("flag"), 1u));
    ASSERT_TRUE(object.fAdd(tJsonMember(tStringPtr("n"), tJsonValuePtr(tJsonValueOf<f64>::fCreate(2.0)))));

    // The nested text is changed through the copy next, so the original keeps its "v" only if
    // copying reaches into inner objects.
    tJsonObject copy(object);
    *copy.fFind("inner")->mValue.fGet<tJsonObject>()->fFind("k")->mValue.fGet<std::string>() = "changed";
    EXPECT_EQ(*object.fFind("INNER")->mValue.fGet<tJsonObject>()->fFind("k")->mValue.fGet<std::string>(),
              "v");
    EXPECT_EQ(copy.mCaseSensitive, 0u);
    EXPECT_EQ(*(*copy.fFind("list")->mValue.fGet<tJsonArray>())[0].fGet<f64>(), 1.5);

    tJsonValue* number = copy.fFind("n")->mValue.fValue();
    // The flag holds a u32 and n an f64, and an assignment between different kinds leaves the
    // target as it was.
    number->fAssign(*object.fFind("flag")->mValue.fValue());
    EXPECT_EQ(*copy.fFind("n")->mValue.fGet<f64>(), 2.0) << "another kind is not assigned";
    tJsonValuePtr three(tJsonValueOf<f64>::fCreate(3.0));
    number->fAssign(*three.fValue());
    EXPECT_EQ(*copy.fFind("n")->mValue.fGet<f64>(), 3.0);
    EXPECT_EQ(tJsonValuePtr().fGet<f64>(), nullptr);
}
} // namespace
} // namespace Ekr
