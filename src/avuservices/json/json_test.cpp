#include "avuservices/json/jsonReader.hpp"
#include "avuservices/json/jsonSecrets.hpp"
#include "avuservices/json/jsonWriter.hpp"
#include "avuservices/testSupport/libraryScope.hpp"
#include "avuservices/testSupport/recordingHeap.hpp"

#include <gtest/gtest.h>

#include <cjson/cJSON.h>

#include <utility>

namespace avuservices
{
namespace
{

using testing::AssertRecorder;
using testing::LibraryScope;
using testing::RecordingHeap;

TEST(JsonWriter, EmptyDocumentsAndMemberOrder)
{
    EXPECT_EQ(JsonWriter().renderContent(0), "{}");
    EXPECT_EQ(JsonWriter(JsonWriter::Type_Array).renderContent(0), "[]");

    JsonWriter writer;
    writer["name"] = "first";
    writer["count"] = 3;
    writer["ratio"] = 0.5;
    writer["big"] = uint32_t{4000000000u};
    writer["on"] = true;
    writer["name"] = String("again"); // a key added twice gives two members
    writer["wide"] = u"\u00e9";
    writer["none"] = static_cast<const char*>(nullptr);
    EXPECT_EQ(writer.renderContent(0),
              "{\"name\":\"first\",\"count\":3,\"ratio\":0.5,\"big\":4000000000,\"on\":true,"
              "\"name\":\"again\",\"wide\":\"\xC3\xA9\",\"none\":\"\"}");
    EXPECT_EQ(writer.renderContent(1).getLength() > writer.renderContent(0).getLength(), true);
}

TEST(JsonWriter, NestedItemsFindTheirParentIgnoringCase)
{
    JsonWriter writer;
    writer["a"]["b"] = 1;
    writer["a"]["c"] = 2;
    writer["A"]["d"] = 3;
    EXPECT_EQ(writer.renderContent(0), "{\"a\":{\"b\":1,\"c\":2,\"d\":3}}");
}

TEST(JsonWriter, CopiesAreIndependentAndTransfersMoveTheTree)
{
    JsonWriter inner;
    inner["x"] = 1;
    JsonWriter copy(inner);
    inner["y"] = 2;
    EXPECT_EQ(copy.renderContent(0), "{\"x\":1}");

    JsonWriter outer;
    outer.addItemToObjectTransfer("inner", inner);
    inner["z"] = 3; // still reaches the tree, which now lives in the receiver
    EXPECT_EQ(outer.renderContent(0), "{\"inner\":{\"x\":1,\"y\":2,\"z\":3}}");

    JsonWriter array(JsonWriter::Type_Array);
    array.addItemToArray(1);
    array.addItemToArray("two");
    array.addNullToArray();
    array.addJsonToArray("{\"k\":[1,2]}");
    Vector<JsonWriter> writers(2);
    writers[1]["n"] = 5;
    JsonWriter holder;
    holder["list"] = writers;
    holder["ints"] = Vector<int>{1, 2, 3};
    holder["names"] = List<String>{"a", "b"};
    holder["array"] = array;
    EXPECT_EQ(holder.renderContent(0), "{\"list\":[{},{\"n\":5}],\"ints\":[1,2,3],\"names\":[\"a\",\"b\"],"
                                       "\"array\":[1,\"two\",null,{\"k\":[1,2]}]}");
}

TEST(JsonWriter, WrongKindsAndBadInputsAreReported)
{
    AssertRecorder asserts;
    JsonWriter array(JsonWriter::Type_Array);
    array.addItemToObject("k", 1);
    EXPECT_EQ(AssertRecorder::records().size(), 1u);
    JsonWriter object;
    object.addJsonToObject("k", "{not json");
    EXPECT_EQ(object.renderContent(0), "{}");
    // A reader without item: the invalid reader and the null member are both reported.
    object.addItemToObject("r", JsonReader(String("")));
    EXPECT_EQ(object.renderContent(0), "{}");
    EXPECT_EQ(AssertRecorder::records().size(), 4u);
}

TEST(JsonReader, ValuesDefaultsAndNavigation)
{
    const JsonReader reader(String("{\"Name\":\"x\",\"n\":3.5,\"t\":true,\"one\":1,\"list\":[1,2],"
                                   "\"obj\":{\"Inner\":{\"v\":7}}}"));
    ASSERT_TRUE(reader.isTypeObject());
    EXPECT_EQ(reader["name"].getValueString(), "x");
    EXPECT_EQ(reader["n"].getValueDouble(), 3.5);
    EXPECT_EQ(reader["n"].getValueInt(), 3);
    int32_t integer = -1;
    EXPECT_TRUE(reader["n"].getValue(integer));
    EXPECT_EQ(integer, 3);
    EXPECT_TRUE(reader["t"].getValueBool());
    EXPECT_TRUE(reader["t"].isTypeBool());
    EXPECT_FALSE(reader["t"].getValue(integer));
    EXPECT_FALSE(reader["one"].getValueBool());
    bool flag = true;
    EXPECT_FALSE(reader["one"].getValue(flag));
    EXPECT_EQ(reader["OBJ"]["inner"]["V"].getValueInt(), 7);
    EXPECT_EQ(reader["missing"]["deeper"].getValueInt(), 0);
    EXPECT_FALSE(reader["missing"].isValid());

    const List<JsonReader> members = reader.getItems();
    ASSERT_EQ(members.size(), 6u);
    EXPECT_EQ(members.front().getName(), "Name");
    EXPECT_EQ(members.back().getName(), "obj");
    EXPECT_EQ(reader["list"].getValueArray().size(), 2u);
    EXPECT_TRUE(reader["t"].getValueArray().empty());

    const JsonReader child = reader["obj"];
    EXPECT_TRUE(child["obj"].sharesHolderWith(child)) << "indexing with its own name shares the holder";
}

TEST(JsonReader, TextsThatDoNotParseReadAsDefaults)
{
    for (const char* text : {"", "{\"a\":", "nonsense"})
    {
        const JsonReader reader{String(text)};
        EXPECT_FALSE(reader.isValid()) << text;
        EXPECT_TRUE(reader.getValueString().isEmpty());
        EXPECT_EQ(reader.getValueInt(), 0);
        EXPECT_TRUE(reader.getItems().empty());
        EXPECT_FALSE(reader["k"].isValid());
        EXPECT_FALSE(reader.isTypeObject() || reader.isTypeNumber() || reader.isTypeNull());
    }
    EXPECT_TRUE(JsonReader(String("{}trailing")).isTypeObject());

    AssertRecorder asserts;
    const JsonReader empty{String("")};
    EXPECT_FALSE(empty.clone().isValid());
    EXPECT_EQ(AssertRecorder::records().size(), 1u) << "Cannot clone empty reader";
}

TEST(JsonReader, MemberReadersKeepTheirDocumentAlive)
{
    JsonReader member(String("dummy"));
    {
        const JsonReader document(String("{\"a\":{\"b\":\"kept\"}}"));
        member = document["a"];
    }
    EXPECT_EQ(member["b"].getValueString(), "kept");

    const JsonReader original(String("{\"k\":1}"));
    cJSON* copy = original.getJsonCopy();
    cJSON_Delete(copy);
    EXPECT_EQ(original["k"].getValueInt(), 1) << "a deep copy is independent";
    const Vector<int> none;
    cJSON* emptyArray = buildIntArray(none);
    EXPECT_EQ(cJSON_GetArraySize(emptyArray), 0);
    cJSON_Delete(emptyArray);
}

TEST(JsonReader, TransferIntoAWriter)
{
    JsonReader reader(String("[1,2]"));
    JsonWriter writer;
    writer.addItemToObjectTransfer("r", reader);
    EXPECT_EQ(writer.renderContent(0), "{\"r\":[1,2]}");
    EXPECT_EQ(reader.getItemsCount(), 2) << "the reader keeps a view of the moved tree";
}

TEST(JsonSecrets, CredentialValuesAreMaskedAtAnyDepthAndOtherTextsHidden)
{
    using testing::text;
    const std::pair<const char*, const char*> cases[] = {
        // Every credential member, whatever its value's kind or the name's letter case.
        {R"({"ticket":"t1","Token":7,"PASSWORD":{"a":[1]},"user":"bob"})",
         R"({"ticket":"***","Token":"***","PASSWORD":"***","user":"bob"})"},
        // Inside arrays and nested objects; a credential word that is a value stays.
        {R"([{"s":{"token":null}},"password",["ticket"]])",
         R"([{"s":{"token":"***"}},"password",["ticket"]])"},
        // A name that merely contains the word is not a credential member.
        {R"({"ticketId":"x","passwordHint":"y"})", R"({"ticketId":"x","passwordHint":"y"})"},
        // The ticket of another session that a profile link sends.
        {R"({"otherTicket":"t2","OTHERTICKET":"t3"})", R"({"otherTicket":"***","OTHERTICKET":"***"})"},
        // Escapes that hide a quote or a comma in the value do not leak its tail.
        {R"({"password" : "p\"w,}\"}", "n":1})", R"({"password":"***","n":1})"},
        {"", ""},
        // Not JSON: only the length, never the text.
        {"ticket=abc", "<10 bytes, not JSON>"},
        {R"({"ticket":"abc")", "<15 bytes, not JSON>"},
    };
    for (const auto& [body, expected] : cases)
        EXPECT_EQ(text(maskJsonSecrets(String(body))), expected) << body;

    // Deep nesting does not recurse on the stack.
    std::string deep;
    for (int i = 0; i < 500; ++i)
        deep += "{\"a\":";
    deep += "{\"token\":\"deep\"}";
    deep += std::string(500, '}');
    const std::string masked = text(maskJsonSecrets(String(deep.c_str())));
    EXPECT_EQ(masked.find("deep"), std::string::npos);
    EXPECT_NE(masked.find("\"token\":\"***\""), std::string::npos);

    // A long log form is cut after 16 KiB, never inside a character, and says how long it was;
    // the cut comes after the masking. The masked form starts with 21 bytes ({"ticket":"***","n":")
    // and here puts the two bytes of an e acute at 16383 and 16384.
    const std::string prefix = R"({"ticket":"secret","n":")";
    const std::string head = R"({"ticket":"***","n":")" + std::string(16362, 'a');
    const std::string body = prefix + std::string(16362, 'a') + "\xC3\xA9" + std::string(100, 'b') + "\"}";
    // 21 + 16362 + 2 + 100 + 2 bytes masked.
    EXPECT_EQ(text(maskJsonSecrets(String(body.c_str()))), head + "... <16487 bytes in all>");
    // A form of exactly 16 KiB stays whole.
    EXPECT_EQ(text(maskJsonSecrets(String((prefix + std::string(16361, 'a') + "\"}").c_str()))).size(),
              16384u);
}

// From the library's initialisation to its last shutdown cJSON takes and gives back every block
// through the library's allocator (the hooks name their own file); before and after, the C heap
// serves it. The library's threads allocate meanwhile, so only the hooks' blocks are counted.
TEST(JsonHooks, TreesComeFromTheLibraryAllocator)
{
    RecordingHeap heap;
    const char* const hooks = "jsonHolder.cpp";
    // The hooks' blocks taken and given back while a tree of one text member lives: at least the
    // object, the member and the member's key and value texts, which a cJSON item owns.
    const auto treeBlocks = [&]
    {
        const size_t taken = RecordingHeap::allocationsFrom(hooks);
        const size_t given = RecordingHeap::releasesFrom(hooks);
        cJSON* tree = cJSON_CreateObject();
        cJSON_AddStringToObject(tree, "k", "v");
        cJSON_Delete(tree);
        return std::pair(RecordingHeap::allocationsFrom(hooks) - taken,
                         RecordingHeap::releasesFrom(hooks) - given);
    };
    EXPECT_EQ(treeBlocks(), std::pair(size_t{0}, size_t{0})) << "before initialisation";
    {
        LibraryScope library;
        const auto [taken, given] = treeBlocks();
        EXPECT_GE(taken, 4u);
        EXPECT_EQ(given, taken);

        const size_t writerTaken = RecordingHeap::allocationsFrom(hooks);
        const size_t writerGiven = RecordingHeap::releasesFrom(hooks);
        {
            JsonWriter writer;
            writer["k"] = "v";
            EXPECT_EQ(writer.renderContent(0), "{\"k\":\"v\"}");
        }
        const size_t writerBlocks = RecordingHeap::allocationsFrom(hooks) - writerTaken;
        // The holder, made in the same file, goes back through its reference count elsewhere.
        EXPECT_GE(writerBlocks, 5u) << "the holder and the tree";
        EXPECT_EQ(RecordingHeap::releasesFrom(hooks) - writerGiven, writerBlocks - 1);
    }
    EXPECT_EQ(treeBlocks(), std::pair(size_t{0}, size_t{0})) << "after the last shutdown";
}

} // namespace
} // namespace avuservices
