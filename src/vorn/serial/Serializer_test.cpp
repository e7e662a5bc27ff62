#include "vorn/serial/BinarySerializer.hpp"
#include "vorn/serial/TextSerializer.hpp"
#include "vorn/serial/ValueText.hpp"
#include "vorn/serial/XmlSerializer.hpp"

#include "vorn/system/Error.hpp"
#include "vorn/testing/DiskFolder.hpp"

#include <bit>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>

namespace Vorn
{
namespace
{
using SerializerTest = Testing::DiskFolderTest;

// Every kind, the float values that need an exact pattern, arrays long enough to wrap, strings and
// nested named sub-objects. The same code writes and reads, as callers use a serializer.
struct Record
{
    bool flag = false;
    F64 f64[6] = {};
    F32 f32[7] = {};
    S64 s64 = 0;
    U64 u64 = 0;
    S32 s32 = 0;
    U32 u32 = 0;
    S16 s16 = 0;
    U16 u16 = 0;
    S8 s8 = 0;
    U8 u8 = 0;
    bool flags[5] = {};
    F64 doubles[3] = {};
    F32 floats[30] = {};
    S64 s64s[3] = {};
    U64 u64s[2] = {};
    S32 s32s[40] = {};
    U32 u32s[2] = {};
    S16 s16s[2] = {};
    U16 u16s[2] = {};
    S8 s8s[3] = {};
    U8 u8s[50] = {};
    U8 bytes[7] = {};
    char text[40] = {};
    WChar wide[12] = {};
    U32 afterStrings = 0;
    S32 empty[1] = {77};

    void Fill()
    {
        flag = true;
        const F64 d[] = {0.1,    0.123456789,
                         -1e300, std::numeric_limits<F64>::quiet_NaN(),
                         -0.0,   std::numeric_limits<F64>::infinity()};
        std::memcpy(f64, d, sizeof(d));
        const F32 f[] = {0.5f,
                         0.1f,
                         1e-7f,
                         std::bit_cast<F32>(0x3F800001u),
                         std::numeric_limits<F32>::quiet_NaN(),
                         -std::numeric_limits<F32>::infinity(),
                         std::numeric_limits<F32>::denorm_min()};
        std::memcpy(f32, f, sizeof(f));
        s64 = std::numeric_limits<S64>::min();
        u64 = std::numeric_limits<U64>::max();
        s32 = -2147483647 - 1;
        u32 = 4000000000u;
        s16 = -32768;
        u16 = 65535;
        s8 = -128;
        u8 = 255;
        const bool b[] = {true, false, false, true, true};
        std::memcpy(flags, b, sizeof(b));
        doubles[0] = 1.0 / 3;
        doubles[1] = -2.5;
        doubles[2] = 1e-300;
        for (U32 i = 0; i < 30; ++i)
            floats[i] = F32(i) / 7.0f - 2.0f;
        s64s[0] = -1;
        s64s[1] = 1ll << 62;
        s64s[2] = -(1ll << 40);
        u64s[0] = 1ull << 63;
        u64s[1] = 12345678901234567ull;
        for (U32 i = 0; i < 40; ++i)
            s32s[i] = S32(i * 100003) - 2000000;
        u32s[0] = 0xFFFFFFFFu;
        u32s[1] = 7;
        s16s[0] = -300;
        s16s[1] = 300;
        u16s[0] = 0;
        u16s[1] = 40000;
        s8s[0] = -1;
        s8s[1] = 127;
        s8s[2] = -100;
        for (U32 i = 0; i < 50; ++i)
            u8s[i] = U8(i * 37);
        for (U32 i = 0; i < 7; ++i)
            bytes[i] = U8(250 + i);
        std::strcpy(text, "a <b> & \"c\"\nline = 2, {}");
        const WChar w[] = {'W', 0xE9, 0x20AC, 0xD83D, 0xDE00, '<', '"', 0xFFFF, 1, 'z', 0};
        std::memcpy(wide, w, sizeof(w));
        afterStrings = 0xABCDEF;
    }

    void Serialize(ISerializer& s)
    {
        s.BeginSubObject();
        s.SerializeBool(flag);
        for (F64& v : f64)
            s.SerializeF64(v);
        for (F32& v : f32)
            s.SerializeF32(v);
        s.SerializeNamed("Low", s64);
        s.SerializeU64(u64);
        s.SetNextName("Count");
        s.SerializeS32(s32);
        s.SerializeU32(u32);
        s.SerializeS16(s16);
        s.SerializeU16(u16);
        s.SerializeS8(s8);
        s.SerializeU8(u8);
        s.SetNextName("Inner");
        s.BeginSubObject();
        s.SerializeBoolArray(flags, 5);
        s.SerializeF64Array(doubles, 3);
        s.SerializeF32Array(floats, 30);
        s.BeginSubObject();
        s.SerializeS64Array(s64s, 3);
        s.SerializeU64Array(u64s, 2);
        s.SerializeS32Array(s32s, 40);
        s.EndSubObject();
        s.SerializeU32Array(u32s, 2);
        s.SerializeS16Array(s16s, 2);
        s.EndSubObject();
        s.SerializeU16Array(u16s, 2);
        s.SerializeS8Array(s8s, 3);
        s.SerializeU8Array(u8s, 50);
        s.SerializeBytes(bytes, 7);
        // XML keeps no NUL inside a value: the written count is the text's own.
        s.SerializeString(text, s.IsWriter() ? U32(std::strlen(text)) : U32(sizeof(text) - 1));
        s.SerializeWideString(wide, 11);
        s.SerializeS32Array(empty, 0);
        s.SerializeU32(afterStrings);
        s.EndSubObject();
    }

    bool SameBits(const Record& o) const
    {
        // Compared as memory: every float pattern, NaNs and the sign of zero included.
        return std::memcmp(this, &o, sizeof(Record)) == 0;
    }
};

struct Family
{
    const char* name;
    std::function<std::unique_ptr<ISerializer>(FileManager*)> writer;
    std::function<std::unique_ptr<ISerializer>(FileManager*)> reader;
};

template <class T>
std::function<std::unique_ptr<ISerializer>(FileManager*)> Make()
{
    return [](FileManager* manager) { return std::unique_ptr<ISerializer>(new T(manager)); };
}

const Family kFamilies[] = {
    {"text", Make<TextSerializerWriter>(), Make<TextSerializerReader>()},
    {"wide text", Make<TextSerializerWriterW>(), Make<TextSerializerReaderW>()},
    {"xml", Make<XmlSerializerWriter>(), Make<XmlSerializerReader>()},
    {"wide xml", Make<XmlSerializerWriterW>(), Make<XmlSerializerReaderW>()},
    {"binary", Make<BinarySerializerWriter>(), Make<BinarySerializerReader>()},
    {"binary be", Make<BinarySerializerWriterBE>(), Make<BinarySerializerReader>()},
};

TEST_F(SerializerTest, EveryKindRoundTripsBitExactInEveryFamily)
{
    Record written;
    written.Fill();
    for (const Family& family : kFamilies)
    {
        const std::string path = PathOf(family.name);
        {
            auto writer = family.writer(&mManager);
            ASSERT_TRUE(writer->Open(path.c_str(), 0)) << family.name;
            EXPECT_EQ(writer->GetMajorVersion(), 3u);
            written.Serialize(*writer);
            writer->Close();
        }
        Record read;
        std::memset(static_cast<void*>(&read), 0, sizeof(read));
        read.empty[0] = 77;
        auto reader = family.reader(&mManager);
        ASSERT_TRUE(reader->Open(path.c_str(), 1)) << family.name;
        EXPECT_EQ(reader->GetMajorVersion(), 3u) << family.name;
        read.Serialize(*reader);
        EXPECT_TRUE(read.SameBits(written)) << family.name << "\n"
                                            << (family.name[0] == 'b' ? "" : ReadBytes(path));
        EXPECT_STREQ(read.text, written.text) << family.name;
        EXPECT_EQ(read.afterStrings, written.afterStrings) << family.name;
        EXPECT_EQ(std::bit_cast<U32>(read.f32[3]), 0x3F800001u) << family.name;
    }
}

TEST_F(SerializerTest, FloatTextCarriesThePatternOnlyWhenNeeded)
{
    // The digits before a suffix are informative only; the suffix holds the widened pattern.
    const struct
    {
        F64 value;
        bool single;
        const char* text;
        const char* suffix;
    } cases[] = {
        {0.5, true, "0.5", nullptr},
        {0.1, true, "0.1", nullptr},
        {1e-7, true, nullptr, " (BIN=4502148214576644096)"},                      // 6 digits read back as 0
        {1.00000011920928955078125, true, nullptr, " (BIN=4607182419336888320)"}, // 1 + 2^-23
        {0.1, false, "0.1", nullptr},
        {-2.5, false, "-2.5", nullptr},
        {0.123456789, false, nullptr, " (BIN=4593560419846153055)"},
        {-0.0, false, nullptr, " (BIN=9223372036854775808)"},
    };
    for (const auto& c : cases)
    {
        char text[VALUE_TEXT_SIZE];
        const U32 length =
            c.single ? FormatValueText<char>(F32(c.value), text) : FormatValueText<char>(c.value, text);
        EXPECT_EQ(length, std::strlen(text));
        if (c.text)
        {
            EXPECT_STREQ(text, c.text);
        }
        const std::string written(text);
        if (c.suffix)
        {
            EXPECT_EQ(written.substr(written.size() - std::min(written.size(), std::strlen(c.suffix))),
                      c.suffix);
        }
        else
        {
            EXPECT_EQ(written.find("(BIN="), std::string::npos) << text;
        }
    }
    char text[VALUE_TEXT_SIZE];
    FormatValueText<char>(std::numeric_limits<F64>::quiet_NaN(), text);
    EXPECT_NE(std::strstr(text, " (BIN=9221120237041090560)"), nullptr) << text;

    // Text to value: the pattern wins over the digits; Bool is "TRUE" alone, in any case.
    F32 f = 0;
    ValueFromText("7 (BIN=4607182419336888320)", f);
    EXPECT_EQ(std::bit_cast<U32>(f), 0x3F800001u);
    const struct
    {
        const char* text;
        bool value;
    } bools[] = {{"TRUE", true}, {"true", true}, {"True", true}, {"1", false}, {"TRUEX", false}, {"", false}};
    for (const auto& b : bools)
    {
        bool value = !b.value;
        ValueFromText(b.text, value);
        EXPECT_EQ(value, b.value) << b.text;
    }
}

TEST_F(SerializerTest, TextLayout)
{
    const std::string path = PathOf("layout.txt");
    {
        TextSerializerWriter writer(&mManager);
        ASSERT_TRUE(writer.Open(path.c_str()));
        U8 values[15];
        for (U32 i = 0; i < 15; ++i)
            values[i] = U8(100 + i);
        writer.SerializeU8Array(values, 15);
        S32 none = 0;
        writer.SerializeS32Array(&none, 0);
        writer.SetNextName("Outer");
        writer.BeginSubObject(); // the outermost writes no marker
        writer.SetNextName("Inner");
        writer.BeginSubObject();
        U8 small[] = {1, 2, 3};
        writer.SerializeU8Array(small, 3);
        bool no = false;
        writer.SerializeBool(no);
        writer.EndSubObject();
        writer.EndSubObject();
    }
    EXPECT_EQ(ReadBytes(path), "// This file has been generated with the VORN Text Serializer\n"
                               "// Version 3.0\n"
                               "U8_Array = {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, \n"
                               "            112, 113, 114}\n"
                               "S32_Array = {}\n"
                               "[Inner]\n"
                               "  U8_Array = {1, 2, 3}\n"
                               "  Bool = FALSE\n");
}

TEST_F(SerializerTest, XmlLayout)
{
    const std::string path = PathOf("layout.xml");
    {
        XmlSerializerWriter writer(&mManager);
        ASSERT_TRUE(writer.Open(path.c_str()));
        writer.BeginSubObject();
        U16 value = 12;
        writer.SerializeNamed("Size", value);
        writer.SerializeCString("a&b");
        writer.EndSubObject();
    }
    EXPECT_EQ(ReadBytes(path), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                               "<!-- Version 3.0 DO NOT DELETE -->\n"
                               "<vorn_xmlserializer>\n"
                               "<Object>\n"
                               "<Size Data = \"12\" />\n"
                               "<String Data = \"a&amp;b\" />\n"
                               "</Object>\n"
                               "</vorn_xmlserializer>\n");
}

TEST_F(SerializerTest, TextReaderLeniency)
{
    // Bool reads false only for "false" in any case, "0" included as true; a short array stops at
    // "}" and leaves the rest; a continuation line is read when the line ends.
    const std::string path = WriteBytes("hand.txt", "// any banner\r\n// Version 3.7\r\n"
                                                    "a = false\r\nb = False\r\nc = FALSE\r\nd = 0\r\ne=x\r\n"
                                                    "f = {1, 2}\r\ng = {-5,\r\n   6}\r\n");
    TextSerializerReader reader(&mManager);
    ASSERT_TRUE(reader.Open(path.c_str()));
    EXPECT_EQ(reader.GetMinorVersion(), 7u);
    const bool expected[] = {false, false, false, true, true};
    for (bool e : expected)
    {
        bool value = !e;
        reader.SerializeBool(value);
        EXPECT_EQ(value, e);
    }
    S32 values[4] = {9, 9, 9, 9};
    EXPECT_EQ(reader.SerializeS32Array(values, 4), 2u);
    EXPECT_EQ(values[1], 2);
    EXPECT_EQ(values[2], 9);
    S16 wrapped[2] = {};
    EXPECT_EQ(reader.SerializeS16Array(wrapped, 2), 2u);
    EXPECT_EQ(wrapped[0], -5);
    EXPECT_EQ(wrapped[1], 6);
}

TEST_F(SerializerTest, XmlShortArrayLeavesTheRest)
{
    const std::string path =
        WriteBytes("short.xml", "<?xml version=\"1.0\"?>\n<!-- Version 3.0 DO NOT DELETE -->\n"
                                "<vorn_xmlserializer>\n<Object>\n"
                                "<U16_Array Data = \"{4, 5}\" />\n<Bool_Array Data = \"{true, no}\" />\n"
                                "<NoData />\n</Object>\n</vorn_xmlserializer>\n");
    XmlSerializerReader reader(&mManager);
    ASSERT_TRUE(reader.Open(path.c_str()));
    reader.BeginSubObject();
    U16 values[4] = {1, 1, 1, 1};
    EXPECT_EQ(reader.SerializeU16Array(values, 4), 2u);
    EXPECT_EQ(values[1], 5);
    EXPECT_EQ(values[2], 1);
    bool flags[2] = {false, true};
    reader.SerializeBoolArray(flags, 2);
    EXPECT_TRUE(flags[0]);
    EXPECT_FALSE(flags[1]);
    U32 missing = 3;
    EXPECT_EQ(reader.SerializeU32(missing), 0u);
    EXPECT_EQ(missing, 3u);
}

TEST_F(SerializerTest, VersionsAndHeaders)
{
    const struct
    {
        const char* name;
        const char* bytes;
        bool text;
        U32 error;
    } refused[] = {
        {"v4.txt", "// VORN\n// Version 4.0\n", true, ERROR_WRONG_VERSION},
        {"nover.txt", "// VORN\nValue = 1\n", true, ERROR_CORRUPTED},
        {"v4.xml", "<!-- Version 4.1 DO NOT DELETE -->\n<vorn_xmlserializer/>\n", false, ERROR_WRONG_VERSION},
        {"noroot.xml", "<!-- Version 3.0 DO NOT DELETE -->\n<other/>\n", false, ERROR_CORRUPTED},
    };
    for (const auto& r : refused)
    {
        const std::string path = WriteBytes(r.name, r.bytes);
        SetError(ERROR_OK);
        std::unique_ptr<ISerializer> reader(
            r.text ? static_cast<ISerializer*>(new TextSerializerReader(&mManager))
                   : new XmlSerializerReader(&mManager));
        EXPECT_FALSE(reader->Open(path.c_str(), 1)) << r.name;
        EXPECT_EQ(GetError(), r.error) << r.name;
    }

    const std::string bad = WriteBytes("bad.bin", std::string("<Binary>\0\0\0\0\0\0X\3\0\0\0\0", 20));
    BinarySerializerReader reader(&mManager);
    SetError(ERROR_OK);
    EXPECT_FALSE(reader.Open(bad.c_str()));
    EXPECT_EQ(GetError(), U32(ERROR_CORRUPTED));
    const std::string old = WriteBytes("old.bin", std::string("<BinarySerializer>dB\x01\x02", 22));
    ASSERT_TRUE(reader.Open(old.c_str()));
    EXPECT_EQ(reader.GetMajorVersion(), 100u);
    EXPECT_TRUE(reader.IsBigEndian());
    U16 value = 0;
    reader.SerializeU16(value);
    EXPECT_EQ(value, 0x0102);
    ISerializer* base = &reader;
    EXPECT_FALSE(base->ISerializer::Open("x", 1)) << "the interface alone opens nothing";
}

TEST_F(SerializerTest, BinaryByteOrderAndStrings)
{
    for (const bool big : {false, true})
    {
        const std::string path = PathOf(big ? "be.bin" : "le.bin");
        {
            std::unique_ptr<BinarySerializerWriter> writer(big ? new BinarySerializerWriterBE(&mManager)
                                                               : new BinarySerializerWriter(&mManager));
            ASSERT_TRUE(writer->Open(path.c_str()));
            U32 value = 0x01020304;
            writer->SetNextName("ignored");
            writer->SerializeU32(value);
            writer->SerializeCString("abc");
        }
        const std::string bytes = ReadBytes(path);
        const std::string header =
            std::string("<Binary>\0\0\0\0\0\0", 14) + (big ? "B" : "L") + "\3" + std::string("\0\0\0\0", 4);
        const std::string value = big ? "\x01\x02\x03\x04" : "\x04\x03\x02\x01";
        EXPECT_EQ(bytes, header + value + std::string("\3\0\0\0abc", 7)) << "names are not written";
    }

    // A string longer than the buffer gives its first characters; the next value still reads.
    const std::string path = PathOf("strings.bin");
    {
        BinarySerializerWriter writer(&mManager);
        ASSERT_TRUE(writer.Open(path.c_str()));
        writer.SerializeCString("abcdefgh");
        writer.SerializeCString("");
        writer.SerializeCString("skipped");
        U32 after = 42;
        writer.SerializeU32(after);
    }
    BinarySerializerReader reader(&mManager);
    ASSERT_TRUE(reader.Open(path.c_str()));
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(reader.SerializeString(buffer, 3), buffer);
    EXPECT_STREQ(buffer, "abc");
    char* empty = reader.SerializeString(nullptr, ISerializer::ANY_LENGTH);
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    reader.FreeText(empty);
    const char* mine = "untouched";
    EXPECT_EQ(reader.SerializeCString(mine), mine);
    U32 after = 0;
    reader.SerializeU32(after);
    EXPECT_EQ(after, 42u);
    U32 beyond = 5;
    EXPECT_EQ(reader.SerializeU32(beyond), 0u);
    EXPECT_EQ(beyond, 5u) << "a short read leaves the value";
}

TEST_F(SerializerTest, IdMap)
{
    BinarySerializerWriter writer(&mManager);
    BinarySerializerReader reader(&mManager);
    EXPECT_FALSE(writer.ResolveId(9));
    EXPECT_FALSE(reader.ResolveId(9));
    EXPECT_TRUE(writer.HasId(9));
    EXPECT_EQ(writer.LookupId(9), 0u);
    EXPECT_EQ(reader.LookupId(9), 9u);
    EXPECT_TRUE(writer.ResolveId(9));
    EXPECT_TRUE(reader.ResolveId(9));
    ASSERT_NE(writer.RegisterId(9, 5), nullptr);
    EXPECT_EQ(writer.LookupId(9), 5u);
    EXPECT_EQ(writer.LookupId(10), 0u);
    EXPECT_FALSE(writer.HasId(10));
}

TEST_F(SerializerTest, MutatedXmlFilesNeverCrashTheReader)
{
    const std::string source = PathOf("source.xml");
    Record record;
    record.Fill();
    {
        XmlSerializerWriter writer(&mManager);
        ASSERT_TRUE(writer.Open(source.c_str()));
        record.Serialize(writer);
    }
    const std::string original = ReadBytes(source);
    const char alphabet[] = "<>/=\"!?-&{}, \n0aT";
    std::mt19937 random(1729);
    for (int round = 0; round < 150; ++round)
    {
        std::string text = original;
        for (int e = 0, edits = 1 + int(random() % 4); e < edits; ++e)
        {
            const size_t at = random() % text.size();
            if (random() % 2)
                text[at] = alphabet[random() % (sizeof(alphabet) - 1)];
            else
                text.erase(at, 1 + random() % 40);
        }
        const std::string path = WriteBytes("mutated.xml", text);
        XmlSerializerReader reader(&mManager);
        Record read;
        if (reader.Open(path.c_str()))
            read.Serialize(reader);
    }
    SUCCEED();
}
} // namespace
} // namespace Vorn
