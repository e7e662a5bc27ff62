/*
 * Writes files with one serializer and reads them back with its counterpart, for text, XML and
 * binary files, narrow and wide characters and both byte orders. Record holds one fixed sequence
 * of calls that serves both directions, and kFamilies pairs writers with readers so that a test
 * can loop over the families. Other tests pin the exact bytes of a layout or feed hand-made and
 * randomly changed files to a reader. A writer is closed or leaves its scope before its file is
 * read, so that the file is complete.
 */
#include "vorn/serial/BinarySerializer.hpp"
#include "vorn/serial/TextSerializer.hpp"
#include "vorn/serial/ValueText.hpp"
#include "vorn/serial/XmlSerializer.hpp"

#include "vorn/system/Error.hpp"
#include "vorn/testing/DiskFolder.hpp"
#include "vorn/testing/TestAllocators.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Vorn
{
namespace
{
using SerializerTest = Testing::DiskFolderTest;

// Every kind, the float values that need an exact pattern, arrays long enough to wrap, strings and
// nested named sub-objects. The same code writes and reads, as callers use a serializer.
struct Record
{
    // Members of different widths leave padding between them, for example 7 bytes after this one
    // where F64 is aligned to 8. The memory comparison sees those bytes too.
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
    // Comes after the strings and the empty array, so it reads back right only if each of them
    // consumed exactly its own part of the file.
    U32 afterStrings = 0;
    // Serialized with count 0. The 77 must survive reading, which shows that an empty array stores
    // nothing through its pointer.
    S32 empty[1] = {77};

    void Fill()
    {
        flag = true;
        const F64 d[] = {0.1,    0.123456789,
                         -1e300, std::numeric_limits<F64>::quiet_NaN(),
                         -0.0,   std::numeric_limits<F64>::infinity()};
        std::memcpy(f64, d, sizeof(d));
        // The fourth value, pattern 0x3F800001, is the first F32 above 1, that is 1 + 2^-23. Short
        // decimal digits would turn it into 1, so it survives only if its pattern is stored. The
        // smallest denormal would likewise become 0.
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
        // The literal 2147483648 does not fit a 32-bit int, so the minimum is reached by a
        // subtraction.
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
        // Runs from -2 at i = 0 through 0 at i = 14 to about 2.14 at i = 29; most of the sevenths
        // between have no exact binary or short decimal form.
        for (U32 i = 0; i < 30; ++i)
            floats[i] = F32(i) / 7.0f - 2.0f;
        s64s[0] = -1;
        s64s[1] = 1ll << 62;
        s64s[2] = -(1ll << 40);
        u64s[0] = 1ull << 63;
        u64s[1] = 12345678901234567ull;
        // Runs from -2000000 to 1900117 and changes sign between i = 19 (-99943) and i = 20 (60),
        // so the printed values differ in length as well as in sign.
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
        // The product wraps at 256: i = 7 gives 259, stored as 3.
        for (U32 i = 0; i < 50; ++i)
            u8s[i] = U8(i * 37);
        // Gives 250 to 255 and then 256, which wraps to 0. The block thus ends in a zero byte,
        // which must not be taken for the end of a string.
        for (U32 i = 0; i < 7; ++i)
            bytes[i] = U8(250 + i);
        // 24 characters that carry meaning in one format or another: angle brackets, ampersand and
        // quotes in XML, and the line break, equals sign, comma and braces in text files.
        std::strcpy(text, "a <b> & \"c\"\nline = 2, {}");
        // Ten characters and the terminator: one that fits in 8 bits (0xE9), one that does not
        // (0x20AC), a surrogate pair (0xD83D, 0xDE00), markup characters, 0xFFFF and a control
        // character. Each must come back as the same 16-bit unit.
        const WChar w[] = {'W', 0xE9, 0x20AC, 0xD83D, 0xDE00, '<', '"', 0xFFFF, 1, 'z', 0};
        std::memcpy(wide, w, sizeof(w));
        afterStrings = 0xABCDEF;
    }

    // The order of these calls is the file format: nothing in a binary file names a value, so a
    // call moved or added here shifts every value after it. Writer and reader share this one body
    // and cannot drift apart.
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
        // A name set before BeginSubObject belongs to the sub-object, not to the first value
        // inside it. The next level down is opened without a name, so both forms are covered.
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
        // Writes 11 units, the zero at the end included. The array has 12, which leaves a reader
        // room for the terminator it adds after the 11.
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

// One row of the table that the tests loop over. The two functions hide the concrete classes, so a
// test handles only ISerializer.
struct Family
{
    const char* name;
    std::function<std::unique_ptr<ISerializer>(FileManager*, Allocator*)> writer;
    std::function<std::unique_ptr<ISerializer>(FileManager*, Allocator*)> reader;
    U32 width;   // bytes per character of the file
    bool binary; // string counts as 4 bytes ahead of the characters
    bool xml;    // narrow strings carry no count
};

// Gives a function that creates a T from a file manager and an allocator. The result is owned
// through the base class, whose virtual destructor lets unique_ptr delete the real type.
template <class T>
std::function<std::unique_ptr<ISerializer>(FileManager*, Allocator*)> Make()
{
    return [](FileManager* manager, Allocator* allocator)
    { return std::unique_ptr<ISerializer>(new T(manager, allocator)); };
}

// The names also serve as file names and as the keys by which a test finds a row. Both binary rows
// use the same reader class, which takes the byte order from the file header.
const Family kFamilies[] = {
    {"text", Make<TextSerializerWriter>(), Make<TextSerializerReader>(), 1, false, false},
    {"wide text", Make<TextSerializerWriterW>(), Make<TextSerializerReaderW>(), 2, false, false},
    {"xml", Make<XmlSerializerWriter>(), Make<XmlSerializerReader>(), 1, false, true},
    {"wide xml", Make<XmlSerializerWriterW>(), Make<XmlSerializerReaderW>(), 2, false, true},
    {"binary", Make<BinarySerializerWriter>(), Make<BinarySerializerReader>(), 1, true, false},
    {"binary be", Make<BinarySerializerWriterBE>(), Make<BinarySerializerReader>(), 1, true, false},
};

TEST_F(SerializerTest, EveryKindRoundTripsBitExactInEveryFamily)
{
    // Both records are compared as memory, padding included: the written one starts from zero
    // bytes too, as the read one does, or its padding holds whatever the stack held.
    Record written;
    // Zeroing also wipes the 77 set by the member initializer, so it is put back afterwards. The
    // cast to void pointer tells the compiler that overwriting a class with initializers is
    // intended.
    std::memset(static_cast<void*>(&written), 0, sizeof(written));
    written.empty[0] = 77;
    written.Fill();
    for (const Family& family : kFamilies)
    {
        const std::string path = PathOf(family.name);
        {
            auto writer = family.writer(&mManager, nullptr);
            ASSERT_TRUE(writer->Open(path.c_str(), 0)) << family.name;
            EXPECT_EQ(writer->GetMajorVersion(), 3u);
            written.Serialize(*writer);
            // Closed by hand here; the layout tests leave this out and rely on the writer's
            // destructor to finish the file.
            writer->Close();
        }
        Record read;
        std::memset(static_cast<void*>(&read), 0, sizeof(read));
        read.empty[0] = 77;
        auto reader = family.reader(&mManager, nullptr);
        ASSERT_TRUE(reader->Open(path.c_str(), 1)) << family.name;
        EXPECT_EQ(reader->GetMajorVersion(), 3u) << family.name;
        read.Serialize(*reader);
        // A failure prints the file itself, except for the two families whose names begin with b,
        // as their binary content would not be legible.
        EXPECT_TRUE(read.SameBits(written)) << family.name << "\n"
                                            << (family.name[0] == 'b' ? "" : ReadBytes(path));
        // The memory comparison covers these members already; checked one by one, they tell which
        // part went wrong.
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
        // Held as F64 even for the single cases, which are converted to F32 just before
        // formatting. That choice matters: 0.1 is shortened to "0.1" in both widths because each
        // width reads those digits back to its own nearest value.
        F64 value;
        bool single;
        // The whole expected text, or null where the digits ahead of the suffix are not fixed by
        // the test.
        const char* text;
        // The expected ending, or null when no pattern may appear at all.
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
            // The minimum keeps the start from wrapping below zero when the text is shorter than
            // the suffix. With "0.1" and a suffix of 26 characters, 3 - 26 would be a huge
            // position and substr would throw; with it the whole text is compared and the check
            // simply fails.
            EXPECT_EQ(written.substr(written.size() - std::min(written.size(), std::strlen(c.suffix))),
                      c.suffix);
        }
        else
        {
            EXPECT_EQ(written.find("(BIN="), std::string::npos) << text;
        }
    }
    char text[VALUE_TEXT_SIZE];
    // The digits of a NaN are left open, so only the pattern is looked for: 9221120237041090560 is
    // 0x7FF8000000000000, the quiet F64 NaN.
    FormatValueText<char>(std::numeric_limits<F64>::quiet_NaN(), text);
    EXPECT_NE(std::strstr(text, " (BIN=9221120237041090560)"), nullptr) << text;

    // Text to value: the pattern wins over the digits; Bool is "TRUE" alone, in any case.
    F32 f = 0;
    // The pattern is that of an F64, 0x3FF0000020000000 or 1 + 2^-23, and is narrowed on the way
    // into an F32, which gives 0x3F800001. The 7 has no effect.
    ValueFromText("7 (BIN=4607182419336888320)", f);
    EXPECT_EQ(std::bit_cast<U32>(f), 0x3F800001u);
    const struct
    {
        const char* text;
        bool value;
    } bools[] = {{"TRUE", true}, {"true", true}, {"True", true}, {"1", false}, {"TRUEX", false}, {"", false}};
    for (const auto& b : bools)
    {
        // Starts as the opposite of the expected value, so a conversion that leaves it alone
        // fails.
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
        // Three digits each, to force a wrap: after the 12 characters of "U8_Array = {" come
        // twelve values of 5 characters with their separators, 72 in all, and 112 opens the next
        // line, indented by 12 to stand under the first value.
        for (U32 i = 0; i < 15; ++i)
            values[i] = U8(100 + i);
        writer.SerializeU8Array(values, 15);
        S32 none = 0;
        writer.SerializeS32Array(&none, 0);
        // This name appears nowhere in the expected text, whereas the one below becomes the
        // "[Inner]" line and indents its values by two spaces.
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
        // Opened without a name, so the element is called Object; the string below likewise gets
        // its type name, String, while the named value becomes the element Size. The closing root
        // tag is expected although the test never calls Close.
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
    // One entry per line from a to e. The names in the file are never asked for: values are taken
    // in order. The last line also lacks the spaces around its equals sign.
    const bool expected[] = {false, false, false, true, true};
    for (bool e : expected)
    {
        bool value = !e;
        reader.SerializeBool(value);
        EXPECT_EQ(value, e);
    }
    // The 9s mark what was not read: four values are asked for, the file has two, so the answer is
    // 2 and the third element stays 9.
    S32 values[4] = {9, 9, 9, 9};
    EXPECT_EQ(reader.SerializeS32Array(values, 4), 2u);
    EXPECT_EQ(values[1], 2);
    EXPECT_EQ(values[2], 9);
    // The reader must have left the short array behind to find this one, whose second value stands
    // on a line of its own.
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
    // Each flag starts as the opposite of what is expected, so both must really be stored. Here
    // "no" reads as false, unlike the text reader, which took "x" as true.
    bool flags[2] = {false, true};
    reader.SerializeBoolArray(flags, 2);
    EXPECT_TRUE(flags[0]);
    EXPECT_FALSE(flags[1]);
    // The element is there but has no Data attribute: the count is 0 and the variable keeps its 3.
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
        // Cleared first, so that an error left by the previous case cannot pass for this one.
        SetError(ERROR_OK);
        // Two unrelated pointer types cannot meet in a conditional expression, so one side is cast
        // to the shared base.
        std::unique_ptr<ISerializer> reader(
            r.text ? static_cast<ISerializer*>(new TextSerializerReader(&mManager))
                   : new XmlSerializerReader(&mManager));
        EXPECT_FALSE(reader->Open(path.c_str(), 1)) << r.name;
        EXPECT_EQ(GetError(), r.error) << r.name;
    }

    // The length is given because the literal contains zero bytes. The 20 bytes are the tag with
    // its zero padding (14), the byte order, the major version 3 and a 4-byte minor version. The
    // byte order must be L or B, so X is refused.
    const std::string bad = WriteBytes("bad.bin", std::string("<Binary>\0\0\0\0\0\0X\3\0\0\0\0", 20));
    BinarySerializerReader reader(&mManager);
    SetError(ERROR_OK);
    EXPECT_FALSE(reader.Open(bad.c_str()));
    EXPECT_EQ(GetError(), U32(ERROR_CORRUPTED));
    // With this longer tag the version comes before the byte order: the character d is 100, B
    // means big-endian, and the value starts at offset 20. The same reader object is used again
    // after a refused Open.
    const std::string old = WriteBytes("old.bin", std::string("<BinarySerializer>dB\x01\x02", 22));
    ASSERT_TRUE(reader.Open(old.c_str()));
    EXPECT_EQ(reader.GetMajorVersion(), 100u);
    EXPECT_TRUE(reader.IsBigEndian());
    U16 value = 0;
    reader.SerializeU16(value);
    EXPECT_EQ(value, 0x0102);
    // The qualified call bypasses the virtual dispatch and reaches the base body, which answers
    // false whatever the path.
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
        // Built in pieces with explicit lengths, since a plain literal would end at its first zero
        // byte.
        const std::string header =
            std::string("<Binary>\0\0\0\0\0\0", 14) + (big ? "B" : "L") + "\3" + std::string("\0\0\0\0", 4);
        const std::string value = big ? "\x01\x02\x03\x04" : "\x04\x03\x02\x01";
        // Only the value follows the chosen byte order. The count ahead of "abc" is 3, 0, 0, 0 in
        // both files, so string counts are little-endian even in a big-endian one.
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
    // The file holds 8 characters and the buffer takes 3 and a terminator. The other 5 must still
    // be skipped, or the next read would take them for a count.
    EXPECT_EQ(reader.SerializeString(buffer, 3), buffer);
    EXPECT_STREQ(buffer, "abc");
    // An empty string is not a failure: it comes back as an allocated terminator, and null is kept
    // for strings that could not be read.
    char* empty = reader.SerializeString(nullptr, ISerializer::ANY_LENGTH);
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    reader.FreeText(empty);
    const char* mine = "untouched";
    // Passes over the seven characters of the stored text and answers its own argument, so the
    // pointer comparison is the whole check.
    EXPECT_EQ(reader.SerializeCString(mine), mine);
    U32 after = 0;
    reader.SerializeU32(after);
    EXPECT_EQ(after, 42u);
    U32 beyond = 5;
    EXPECT_EQ(reader.SerializeU32(beyond), 0u);
    EXPECT_EQ(beyond, 5u) << "a short read leaves the value";
}

const char kTextHeader[] = "// This file has been generated with the VORN Text Serializer\n// Version 3.0\n";
const char kXmlHeader[] = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                          "<!-- Version 3.0 DO NOT DELETE -->\n<vorn_xmlserializer>\n";

// The file a wide text or XML writer would hold for the same characters: 16 bits each, in memory
// order.
std::string Widen(const std::string& bytes)
{
    std::string wide;
    for (char c : bytes)
        wide += std::string{c, '\0'};
    return wide;
}

// No request may be larger than the stream's window (the largest block a reader takes for itself)
// and the little a header adds to it: every string count must be checked against the file first.
constexpr size_t kLargestFairRequest = BufferedStream::DEFAULT_WINDOW + 256;

// Files whose string count is larger than the file: the count alone once asked for 4 GiB (narrow)
// or 8 GiB (wide) before a byte was read, and a wide count of 1,610,612,737 wrapped its encoded
// length to 3 characters, so the check against the text passed and the decoder read past its
// buffer. Each string is refused (null) with no request above the window, whatever form reads it.
TEST_F(SerializerTest, StringCountsBeyondTheFileAreRefusedBeforeAllocating)
{
    enum Operation
    {
        NARROW_ALLOCATED,
        NARROW_INTO_BUFFER,
        NARROW_SKIPPED,
        WIDE_ALLOCATED,
        WIDE_INTO_BUFFER,
        WIDE_SKIPPED,
    };
    // A count of 4,294,967,295 characters before 3 of them (27 bytes in the binary file).
    const std::string count = "\xFF\xFF\xFF\xFF";
    const std::string binary = std::string("<Binary>\0\0\0\0\0\0L\3\0\0\0\0", 20) + count + "abc";
    // Narrow strings in a text file keep their count as four raw characters, not digits, so the
    // bytes of the binary count can be used as they stand.
    const std::string textNarrow = std::string(kTextHeader) + "Value = " + count + "abc\n";
    const std::string textWrapped = std::string(kTextHeader) + "WideString = 1610612737:AAA\n";
    // This count is 2^32. Cut to 32 bits it would be 0, which agrees with the empty text behind
    // the colon, so it must be refused before it is narrowed.
    const std::string textAboveU32 = std::string(kTextHeader) + "WideString = 4294967296:\n";
    const std::string xmlWrapped =
        std::string(kXmlHeader) + "<WideString Data = \"1610612737:AAA\" />\n</vorn_xmlserializer>\n";
    const std::string xmlAboveU32 =
        std::string(kXmlHeader) + "<WideString Data = \"4294967296:\" />\n</vorn_xmlserializer>\n";
    const struct
    {
        const char* name;
        const char* family;
        std::string bytes;
        Operation operation;
    } cases[] = {
        {"binary narrow", "binary", binary, NARROW_ALLOCATED},
        {"binary narrow, buffer", "binary", binary, NARROW_INTO_BUFFER},
        {"binary narrow, skipped", "binary", binary, NARROW_SKIPPED},
        {"binary wide", "binary", binary, WIDE_ALLOCATED},
        {"binary wide, skipped", "binary", binary, WIDE_SKIPPED},
        {"text narrow", "text", textNarrow, NARROW_ALLOCATED},
        {"text narrow, skipped", "text", textNarrow, NARROW_SKIPPED},
        {"wide text narrow", "wide text", Widen(textNarrow), NARROW_ALLOCATED},
        {"text wide, wrapped length", "text", textWrapped, WIDE_ALLOCATED},
        {"text wide, wrapped length, buffer", "text", textWrapped, WIDE_INTO_BUFFER},
        {"text wide, wrapped length, skipped", "text", textWrapped, WIDE_SKIPPED},
        {"wide text wide, wrapped length", "wide text", Widen(textWrapped), WIDE_ALLOCATED},
        {"text wide, count above 32 bits", "text", textAboveU32, WIDE_ALLOCATED},
        {"xml wide, wrapped length", "xml", xmlWrapped, WIDE_ALLOCATED},
        {"xml wide, wrapped length, buffer", "xml", xmlWrapped, WIDE_INTO_BUFFER},
        {"wide xml wide, wrapped length", "wide xml", Widen(xmlWrapped), WIDE_ALLOCATED},
        {"xml wide, count above 32 bits", "xml", xmlAboveU32, WIDE_ALLOCATED},
    };
    for (const auto& c : cases)
    {
        const std::string path = WriteBytes("lying", c.bytes);
        Testing::FailingAllocator allocator;
        // Caps a single request at 1 MiB, so that a count in the billions cannot take gigabytes
        // from the machine. The check after the switch then applies the much tighter limit.
        allocator.RefuseAbove(size_t(1) << 20);
        // Each family named in the cases must exist in kFamilies, since the result of the search
        // is dereferenced directly.
        const Family& family =
            *std::find_if(std::begin(kFamilies), std::end(kFamilies),
                          [&](const Family& f) { return std::strcmp(f.name, c.family) == 0; });
        const std::unique_ptr<ISerializer> reader = family.reader(&mManager, &allocator);
        ASSERT_TRUE(reader->Open(path.c_str(), 1)) << c.name;
        char narrow[4] = "xyz";
        WChar wide[4] = {'x', 'y', 'z', 0};
        const char* mine = "mine";
        const WChar mineWide[] = {'m', 0};
        switch (c.operation)
        {
            case NARROW_ALLOCATED:
            {
                char* text = reader->SerializeString(nullptr, ISerializer::ANY_LENGTH);
                EXPECT_EQ(text, nullptr) << c.name;
                reader->FreeText(text);
                break;
            }
            case NARROW_INTO_BUFFER:
                EXPECT_EQ(reader->SerializeString(narrow, 3), nullptr) << c.name;
                break;
            case NARROW_SKIPPED:
                // The skipping forms answer their argument even for a refused string, so the
                // refusal shows only in the read that follows the switch.
                EXPECT_EQ(reader->SerializeCString(mine), mine) << c.name;
                break;
            case WIDE_ALLOCATED:
            {
                WChar* text = reader->SerializeWideString(nullptr, ISerializer::ANY_LENGTH);
                EXPECT_EQ(text, nullptr) << c.name;
                reader->FreeText(text);
                break;
            }
            case WIDE_INTO_BUFFER:
                EXPECT_EQ(reader->SerializeWideString(wide, 3), nullptr) << c.name;
                break;
            case WIDE_SKIPPED:
                EXPECT_EQ(reader->SerializeWideCString(mineWide), mineWide) << c.name;
                break;
        }
        EXPECT_LE(allocator.GetLargestRequest(), kLargestFairRequest) << c.name;
        // The string claimed the rest of the file: nothing follows it.
        U32 after = 7;
        EXPECT_EQ(reader->SerializeU32(after), 0u) << c.name;
        EXPECT_EQ(after, 7u) << c.name;
    }
}

// The count check looks past the stream's window to the rest of the file: strings longer than a
// window read back whole in every family.
TEST_F(SerializerTest, StringsLongerThanTheWindowReadBack)
{
    // One and a half windows of narrow characters, and below a full window of 16-bit units, which
    // is twice the window in bytes. Neither can be checked against the buffered part of the file
    // alone.
    std::string narrow(3 * BufferedStream::DEFAULT_WINDOW / 2, 'x');
    std::u16string wide(BufferedStream::DEFAULT_WINDOW, u'x');
    for (size_t i = 0; i < narrow.size(); ++i)
        narrow[i] = char('a' + i % 26);
    // Units run from 0x100 to 0x70FF: never zero, which would end the string early in the
    // comparison below, and never a surrogate.
    for (size_t i = 0; i < wide.size(); ++i)
        wide[i] = char16_t(0x100 + i % 0x7000);
    for (const Family& family : kFamilies)
    {
        const std::string path = PathOf(family.name);
        {
            auto writer = family.writer(&mManager, nullptr);
            ASSERT_TRUE(writer->Open(path.c_str(), 0)) << family.name;
            writer->SerializeString(narrow.data(), U32(narrow.size()));
            writer->SerializeWideString(reinterpret_cast<WChar*>(wide.data()), U32(wide.size()));
        }
        auto reader = family.reader(&mManager, nullptr);
        ASSERT_TRUE(reader->Open(path.c_str(), 1)) << family.name;
        char* text = reader->SerializeString(nullptr, ISerializer::ANY_LENGTH);
        // A std::string must not be built from null, so a refused string is shown as a marker text
        // instead.
        EXPECT_EQ(text ? std::string(text) : "<null>", narrow) << family.name;
        reader->FreeText(text);
        WChar* wideText = reader->SerializeWideString(nullptr, ISerializer::ANY_LENGTH);
        ASSERT_NE(wideText, nullptr) << family.name;
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(wideText)), wide) << family.name;
        reader->FreeText(wideText);
    }
}

// Files from the real writers whose string counts are then changed at random: counts a little off,
// counts of the bytes left, and the values that once wrapped or asked for gigabytes. Reading them
// in any form stays inside the file's memory (no request above the window), and an unchanged
// file reads back what was written.
TEST_F(SerializerTest, MutatedStringCountsNeverAllocateBeyondTheFile)
{
    auto widen = [](const std::string& bytes, U32 width) { return width == 1 ? bytes : Widen(bytes); };
    // A fixed seed gives the same files on every run, so a failing round can be repeated by its
    // number.
    std::mt19937 random(4747);
    for (int round = 0; round < 300; ++round)
    {
        const Family& w = kFamilies[random() % std::size(kFamilies)];
        // Narrow, wide, narrow, wide, in this order; each written with its count.
        std::string narrow[2];
        std::u16string wide[2];
        for (int i = 0; i < 2; ++i)
        {
            // At most 29 characters here and 19 units below, so both fit the 32-element buffers
            // used for reading, with room for a terminator.
            narrow[i] = std::string(random() % 30, 'a');
            for (char& c : narrow[i])
                c = char('a' + random() % 26);
            wide[i] = std::u16string(random() % 20, u'a');
            // Gives 1 to 0xFFFF. Zero is left out because the strings are compared up to their
            // terminator; unpaired surrogates are allowed and must survive.
            for (char16_t& c : wide[i])
                c = char16_t(1 + random() % 0xFFFF);
        }
        const std::string path = PathOf("counts");
        {
            const std::unique_ptr<ISerializer> writer = w.writer(&mManager, nullptr);
            ASSERT_TRUE(writer->Open(path.c_str(), 0));
            for (int i = 0; i < 2; ++i)
            {
                writer->SerializeString(narrow[i].data(), U32(narrow[i].size()));
                writer->SerializeWideString(reinterpret_cast<WChar*>(wide[i].data()), U32(wide[i].size()));
            }
            U32 marker = 0x5EED;
            writer->SerializeU32(marker);
        }
        std::string bytes = ReadBytes(path);

        // Where the counts stand: 4-byte fields in a binary file, decimal digits before ":" for wide
        // text strings, 4 raw characters after "Value = " for narrow text strings.
        struct Field
        {
            // Offset and length count bytes of the file, not characters, so a raw count has length
            // 4 in a narrow file and 8 in a wide one.
            size_t at;
            size_t length;
            bool digits;
        };
        std::vector<Field> fields;
        if (w.binary)
        {
            // The first count stands right after the 20-byte header. With 5 narrow and 3 wide
            // characters, the counts stand at 20, at 20 + 4 + 5 = 29 and at 29 + 4 + 6 = 39.
            size_t at = 20;
            for (int i = 0; i < 2; ++i)
            {
                fields.push_back({at, 4, false});
                at += 4 + narrow[i].size();
                fields.push_back({at, 4, false});
                at += 4 + 2 * wide[i].size();
            }
        }
        else
        {
            const std::string value = widen("Value = ", w.width);
            // The loop does nothing for XML, whose narrow strings have no count to change.
            for (size_t at = bytes.find(value); !w.xml && at != std::string::npos;
                 at = bytes.find(value, at + 1))
                fields.push_back({at + value.size(), 4 * w.width, false});
            const std::string wideValue = widen(w.xml ? "WideString Data = \"" : "WideString = ", w.width);
            for (size_t at = bytes.find(wideValue); at != std::string::npos;
                 at = bytes.find(wideValue, at + 1))
            {
                const size_t start = at + wideValue.size();
                fields.push_back({start, bytes.find(widen(":", w.width), start) - start, true});
            }
        }
        // Guards the search itself: had it missed a count, the rounds below would pass without
        // testing it. XML has only the two wide ones.
        ASSERT_EQ(fields.size(), w.xml ? 2u : 4u) << w.name;

        // Rounds 0, 4, 8 and so on, 75 of the 300, keep their file and check the content.
        const bool mutated = round % 4 != 0;
        if (mutated)
        {
            // Later fields first, so that earlier offsets hold when digits change length.
            std::sort(fields.begin(), fields.end(),
                      [](const Field& a, const Field& b) { return a.at > b.at; });
            for (const Field& f : fields)
            {
                if (random() % 3 == 0)
                    continue;
                // Measured from the count itself to the end of the file, so it is slightly more
                // than the characters that can follow. Divided by the width it gives a count just
                // past the limit, where a check that is off by a little would show.
                const U64 left = bytes.size() - f.at;
                const U64 choices[] = {0,          1,          left / w.width, left / w.width + 1, left / 2,
                                       0x7FFFFFFF, 0x80000000, 0xFFFFFFFF,     1610612736,         1610612737,
                                       0xAAAAAAAB, random(),   4294967296ull,  9999999999ull};
                // The last two choices need more than 32 bits. Digits can spell them, but a 4-byte
                // field cannot hold them, so raw fields draw from the first twelve.
                const U64 value =
                    choices[random() % (f.digits ? std::size(choices) : std::size(choices) - 2)];
                std::string field;
                if (f.digits)
                    field = widen(std::to_string(value), w.width);
                else
                {
                    // Lowest byte first for every family, the big-endian binary one included,
                    // because string counts keep that order there.
                    for (int b = 0; b < 4; ++b)
                        field += widen(std::string(1, char(value >> (8 * b))), w.width);
                }
                bytes.replace(f.at, f.length, field);
            }
            WriteBytes("counts", bytes);
        }

        Testing::FailingAllocator allocator;
        allocator.RefuseAbove(size_t(1) << 20);
        const std::unique_ptr<ISerializer> reader = w.reader(&mManager, &allocator);
        ASSERT_TRUE(reader->Open(path.c_str(), 1)) << w.name;
        for (int i = 0; i < 2; ++i)
        {
            // Allocated, into a buffer of the right size, or skipped.
            const U32 form = U32(random() % 3);
            char buffer[32] = {};
            // The third branch calls the skipping form for its effect on the stream and then
            // yields null through the comma operator, so all three have one type.
            char* text = form == 0   ? reader->SerializeString(nullptr, ISerializer::ANY_LENGTH)
                         : form == 1 ? reader->SerializeString(buffer, U32(narrow[i].size()))
                                     : (reader->SerializeCString("skipped"), nullptr);
            // After a change the content can be anything, even null, so such rounds check only
            // that reading ends and how much was requested.
            if (!mutated && form != 2)
            {
                EXPECT_EQ(text ? std::string(text) : "<null>", narrow[i]) << w.name << " round " << round;
            }
            // Only the first form gets allocated memory; the second answers the local buffer,
            // which must not be freed.
            if (form == 0)
                reader->FreeText(text);
            WChar wideBuffer[32] = {};
            const WChar skipped[] = {'s', 0};
            WChar* wideText = form == 0   ? reader->SerializeWideString(nullptr, ISerializer::ANY_LENGTH)
                              : form == 1 ? reader->SerializeWideString(wideBuffer, U32(wide[i].size()))
                                          : (reader->SerializeWideCString(skipped), nullptr);
            if (!mutated && form != 2)
            {
                ASSERT_NE(wideText, nullptr) << w.name << " round " << round;
                EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(wideText)), wide[i]) << w.name;
            }
            if (form == 0)
                reader->FreeText(wideText);
        }
        U32 marker = 0;
        reader->SerializeU32(marker);
        if (!mutated)
        {
            EXPECT_EQ(marker, 0x5EEDu) << w.name;
        }
        EXPECT_LE(allocator.GetLargestRequest(), kLargestFairRequest) << w.name << " round " << round;
    }
}

TEST_F(SerializerTest, IdMap)
{
    // Neither serializer is opened: the id map works without a file.
    BinarySerializerWriter writer(&mManager);
    BinarySerializerReader reader(&mManager);
    EXPECT_FALSE(writer.ResolveId(9));
    EXPECT_FALSE(reader.ResolveId(9));
    EXPECT_TRUE(writer.HasId(9));
    EXPECT_EQ(writer.LookupId(9), 0u);
    EXPECT_EQ(reader.LookupId(9), 9u);
    // The second call finds the key registered by the first and leaves its value alone.
    EXPECT_TRUE(writer.ResolveId(9));
    EXPECT_TRUE(reader.ResolveId(9));
    ASSERT_NE(writer.RegisterId(9, 5), nullptr);
    EXPECT_EQ(writer.LookupId(9), 5u);
    // The same 0 that key 9 had before it was set to 5; only HasId tells an absent key from one
    // stored as 0.
    EXPECT_EQ(writer.LookupId(10), 0u);
    EXPECT_FALSE(writer.HasId(10));
}

TEST_F(SerializerTest, MutatedXmlFilesNeverCrashTheReader)
{
    const std::string source = PathOf("source.xml");
    Record record;
    // Not zeroed first as in the round trip, because this record is only written and never
    // compared.
    record.Fill();
    {
        XmlSerializerWriter writer(&mManager);
        ASSERT_TRUE(writer.Open(source.c_str()));
        record.Serialize(writer);
    }
    const std::string original = ReadBytes(source);
    // Mostly characters that steer an XML or array parser, so that an edit tends to break the
    // structure and not just a value.
    const char alphabet[] = "<>/=\"!?-&{}, \n0aT";
    std::mt19937 random(1729);
    // Some mutants still open (an edit inside a value), most do not.
    U32 opened = 0;
    for (int round = 0; round < 150; ++round)
    {
        std::string text = original;
        for (int e = 0, edits = 1 + int(random() % 4); e < edits; ++e)
        {
            // At most four edits remove up to 40 characters each, 160 in all, which is far less
            // than the file, so the size never becomes 0 here. An erase near the end stops at the
            // end of the string.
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
        {
            ++opened;
            // What is read does not matter; the whole sequence of calls must simply return, even
            // when elements are missing or cut short.
            read.Serialize(reader);
        }
    }
    // Together these bounds show that both paths ran: some files were refused by Open, and others
    // were read through to the end.
    EXPECT_GT(opened, 0u);
    EXPECT_LT(opened, 150u);
}
} // namespace
} // namespace Vorn
