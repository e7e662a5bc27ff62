/*
 * Feeds the XML reader literal texts and small files and checks the trees, strings and return
 * values that come back. The parsing tests call Parse on a reader in memory and then walk its
 * children, since the reader itself is the document node. The loading tests first write bytes to a
 * file, then read it through the fixture's file manager with working buffers of several sizes.
 * Nodes that a test makes itself and that no tree has taken over are destroyed by that test.
 */
#include "vorn/serial/XmlReader.hpp"

#include "vorn/base/Output.hpp"
#include "vorn/serial/ByteOrderMark.hpp"
#include "vorn/testing/DiskFolder.hpp"

#include <random>
#include <string>

namespace Vorn
{
namespace
{
using XmlReaderTest = Testing::LeakChecked;

TEST_F(XmlReaderTest, AcceptsAndRefusesDocuments)
{
    // The table marks where the leniency ends. Running out of tokens inside an open element is
    // accepted, as in "<a>", but a closing tag that names another element fails. Text must be
    // followed by a "<", so "<a>trailing text" fails although "<a>" passes.
    const struct
    {
        const char* text;
        bool parses;
    } cases[] = {
        {"<a><b/></a>", true},
        {"<a></a>", true},
        {"<abc></ab>", false},       // closing tag names a prefix
        {"<ab></abc>", false},       // closing tag names more
        {"<a x='1'/>", false},       // only double quotes delimit values
        {"<a x=\"1/>", false},       // unterminated value
        {"<a x/>", false},           // attribute without value
        {"<a/></b><c/>", true},      // a stray closing tag ends the document
        {"<a><!-- open</a>", false}, // unclosed comment
        {"<!DOCTYPE a", false},      // unclosed declaration
        {"<a><!x></a>", false},      // "!" starting neither
        {"", false},                 // no token
        {" \n\t ", false},           // blanks only
        {"text<a/>", false},         // must begin with "<"
        {"<a>trailing text", false}, // character data without a following "<"
        {"<a", false},               // ends inside a name
        {"<a>&</a>", true},
        {"<a>", true}, // tokens end inside the element
    };
    for (const auto& c : cases)
    {
        // A new reader for each case, so no result depends on a tree left by the case before.
        VornXmlReader reader;
        EXPECT_EQ(reader.Parse(c.text), c.parses) << c.text;
    }
}

TEST_F(XmlReaderTest, DeclarationAndElementWithAttribute)
{
    VornXmlReader reader;
    ASSERT_TRUE(reader.Parse("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<item Data = \"12\" />\n"));
    // The declaration counts as a child of the document like any element, while the line breaks
    // around it make no nodes. The spaces around "=" in the item are the form the XML writer
    // produces.
    ASSERT_EQ(reader.GetChildren().Count(), 2u);
    XmlNode* declaration = reader.FirstChild();
    EXPECT_EQ(declaration->GetKind(), XmlNode::KIND_PROCESSING);
    EXPECT_TRUE(declaration->GetName() == "xml");
    ASSERT_NE(declaration->FindAttribute("encoding"), nullptr);
    EXPECT_TRUE(*declaration->FindAttribute("encoding") == "ISO-8859-1");
    XmlNode* item = reader.FindChild("item");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetKind(), XmlNode::KIND_ELEMENT);
    EXPECT_EQ(item->GetParent(), &reader);
    EXPECT_EQ(declaration->NextSibling(), item);
    EXPECT_EQ(item->NextSibling(), nullptr);
    ASSERT_NE(item->FindAttribute("Data"), nullptr);
    EXPECT_TRUE(*item->FindAttribute("Data") == "12");
    EXPECT_EQ(reader.FindChild("Item"), nullptr) << "names compare case-sensitively";
}

TEST_F(XmlReaderTest, TextCommentsEntitiesAndDuplicateAttributes)
{
    VornXmlReader reader;
    // The text before <b/> is replaced by the run after it, so "first" is gone from the result.
    // "&amp;lt;" becomes "&lt;" and stays so because decoded output is not scanned again; "&#65;"
    // stays because numeric references are not among the five that are replaced.
    ASSERT_TRUE(reader.Parse("<a k=\"1\" k=\"2\">first<b/>&amp;lt; &#65; &quot;x&quot;<!-- a b --></a>"));
    XmlNode* a = reader.FindChild("a");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->GetText() == "&lt; &#65; \"x\"") << a->GetText().CStr();
    EXPECT_TRUE(*a->FindAttribute("k") == "1") << "the first value stays";
    // The two children are <b/> and the comment; text runs are kept on the element and are not
    // nodes.
    ASSERT_EQ(a->GetChildren().Count(), 2u);
    XmlNode* comment = a->LastChild();
    EXPECT_EQ(comment->GetKind(), XmlNode::KIND_COMMENT);
    EXPECT_TRUE(comment->GetText() == " a b ");
    // A comment refuses children, so the orphan still belongs to the test and has to be destroyed
    // here.
    XmlNode* orphan = XmlNode::CreateComment("x");
    EXPECT_EQ(comment->AppendChild(orphan), nullptr);
    XmlNode::Destroy(orphan);
}

TEST_F(XmlReaderTest, FailedParseKeepsTheEarlierTree)
{
    VornXmlReader reader;
    ASSERT_TRUE(reader.Parse("<keep/>"));
    // "</a>" arrives while <b> is open, which fails the parse after part of a new tree could
    // already exist. The earlier tree must survive that, and only the next successful parse may
    // replace it.
    EXPECT_FALSE(reader.Parse("<a><b></a>"));
    EXPECT_NE(reader.FindChild("keep"), nullptr);
    ASSERT_TRUE(reader.Parse("<other/>"));
    EXPECT_EQ(reader.FindChild("keep"), nullptr);
}

TEST_F(XmlReaderTest, NodesAndNames)
{
    EXPECT_EQ(XmlNode::CreateElement("a b", false), nullptr);
    // Accepting an invalid name applies to this creation only: SetName on the same node still
    // refuses "x=y".
    XmlNode* root = XmlNode::CreateElement("a/b", true);
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(root->SetName("x=y"));
    EXPECT_TRUE(root->SetName("x_y"));
    EXPECT_TRUE(root->SetAttribute("n", "1"));
    EXPECT_FALSE(root->SetAttribute("n", "2"));
    // "n?" was not there before, so false here means that the name itself was refused, unlike the
    // line above, where false means a duplicate.
    EXPECT_FALSE(root->SetAttribute("n?", "3"));
    // A chain far deeper than any stack would take recursively is freed in a loop.
    XmlNode* node = root;
    for (U32 i = 0; i < 50000; ++i)
        node = node->AppendChild(XmlNode::CreateElement("n", false));
    XmlNode::Destroy(root);
}

TEST_F(XmlReaderTest, NestingDepthLimit)
{
    // Builds depth opening tags followed by as many closing ones, so the text is well formed and
    // only its nesting can make the parse fail.
    auto nested = [](U32 depth)
    {
        std::string text;
        for (U32 i = 0; i < depth; ++i)
            text += "<n>";
        for (U32 i = 0; i < depth; ++i)
            text += "</n>";
        return text;
    };
    VornXmlReader reader;
    EXPECT_TRUE(reader.Parse(nested(VornXmlReader::MAX_DEPTH).c_str()));
    EXPECT_FALSE(reader.Parse(nested(VornXmlReader::MAX_DEPTH + 1).c_str()));
    // Parsing takes the depth along as it descends, so the limit has to stop this text long before
    // 100000 levels are on the stack.
    EXPECT_FALSE(reader.Parse(nested(100000).c_str()));
}

TEST_F(XmlReaderTest, MutatedDocumentsNeverCrash)
{
    const std::string original =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
        "<!-- Version 3.0 DO NOT DELETE -->\n<vorn_xmlserializer>\n"
        "<Object>\n  <U8_Array Data = \"{1, 2, 3}\" />\n  <F32 Data = \"0.5\" />\n"
        "  <String Data = \"a &amp; b\" /><!DOCTYPE x>\n</Object>\n</vorn_xmlserializer>\n";
    const char alphabet[] = "<>/=\"!?-& \nab";
    // A fixed seed gives the same mutants on every run, so a failing round can be repeated.
    std::mt19937 random(2718);
    // One reader serves all rounds, so each parse also has to cope with whatever the previous
    // mutant left in it.
    VornXmlReader reader;
    // Some mutants still parse (an edit inside a value or a comment), most do not.
    U32 parsed = 0;
    for (int round = 0; round < 3000; ++round)
    {
        std::string text = original;
        const int edits = 1 + int(random() % 6);
        for (int e = 0; e < edits; ++e)
        {
            const size_t at = random() % text.size();
            switch (random() % 3)
            {
                case 0:
                    // The size less one leaves out the terminating zero, which would otherwise cut
                    // the text short.
                    text[at] = alphabet[random() % (sizeof(alphabet) - 1)];
                    break;
                case 1:
                    // Removes one to eight characters; std::string::erase stops at the end of the
                    // text when fewer remain.
                    text.erase(at, 1 + random() % 8);
                    break;
                default:
                    text.resize(at);
                    break;
            }
            // Cutting at position 0 or erasing the last characters can empty the text, and the
            // next edit would then take a remainder by zero when it picks a position.
            if (text.empty())
                text = "<";
        }
        parsed += reader.Parse(text.c_str()) ? 1 : 0;
    }
    // Both bounds are needed: no success at all would mean that the mutants never get past the
    // first checks, and no failure that the edits change nothing that matters.
    EXPECT_GT(parsed, 0u);
    EXPECT_LT(parsed, 3000u);
    // Whatever the mutants left behind, the reader still reads the document whole.
    EXPECT_TRUE(reader.Parse(original.c_str()));
}

using XmlLoadTest = Testing::DiskFolderTest;

// Appends, so that a message arriving in several calls can still be searched as one string.
void CollectMessage(void* context, U32, const char* text)
{
    *static_cast<std::string*>(context) += text;
}

TEST_F(XmlLoadTest, WorkingBuffers)
{
    const std::string path = WriteBytes("plain.xml", "<a>0123456789</a>");
    VornXmlReader reader;
    String text;
    EXPECT_FALSE(reader.Load((mTemp.fString() + "/missing.xml").c_str(), text, nullptr, 0, &mManager));

    std::string messages;
    ASSERT_TRUE(AddMessageOutput(CollectMessage, &messages));
    // A buffer given with size 0 is reported as an error, yet the load goes on with the reader's
    // own buffer and succeeds.
    U8 none[1];
    EXPECT_TRUE(reader.Load(path.c_str(), text, none, 0, &mManager));
    // The output holds a pointer to the local string, so it is removed with the same function and
    // context before that string goes away.
    RemoveMessageOutput(CollectMessage, &messages);
    EXPECT_NE(
        messages.find("[Vorn::\"VornXmlReader\"] ERROR: You can't specify a working buffer without also "
                      "specifying its size."),
        std::string::npos);
    EXPECT_STREQ(text.CStr(), "<a>0123456789</a>");

    U8 tiny[4];
    EXPECT_TRUE(reader.Load(path.c_str(), text, tiny, sizeof(tiny), &mManager)) << "replaced, not overrun";
    EXPECT_STREQ(text.CStr(), "<a>0123456789</a>");
    // At three bytes a chunk the 17-byte file takes six chunks, the last with two bytes.
    U8 small[7]; // three bytes a chunk
    EXPECT_TRUE(reader.Load(path.c_str(), text, small, sizeof(small), &mManager));
    EXPECT_STREQ(text.CStr(), "<a>0123456789</a>");
}

TEST_F(XmlLoadTest, ByteOrderMarksAreConverted)
{
    // "<a>é€</a>" as UTF-16 big-endian with its mark.
    const char16_t units[] = u"<a>\u00e9\u20ac</a>";
    // High byte first: 0x20AC is stored as 20 AC after the mark FE FF.
    std::string utf16be = "\xFE\xFF";
    for (size_t i = 0; units[i]; ++i)
        utf16be += {char(units[i] >> 8), char(units[i] & 0xFF)};
    const std::string path = WriteBytes("be.xml", utf16be);
    VornXmlReader narrow;
    String text;
    ASSERT_TRUE(narrow.Load(path.c_str(), text, nullptr, 0, &mManager));
    // U+00E9 fits one byte and is kept as E9; U+20AC does not and becomes "?".
    EXPECT_STREQ(text.CStr(), "<a>\xE9?</a>");
    VornXmlReaderW wide;
    WString wideText;
    ASSERT_TRUE(wide.Load(path.c_str(), wideText, nullptr, 0, &mManager));
    EXPECT_TRUE(wideText == reinterpret_cast<const WChar*>(units));
    ASSERT_TRUE(wide.Parse(wideText));
    EXPECT_EQ(wide.FirstChild()->GetText()[1], WChar(0x20AC));

    // UTF-8 with characters split across 3-byte chunks.
    const std::string utf8 = "\xEF\xBB\xBF<b>\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80</b>";
    const std::string path8 = WriteBytes("u8.xml", utf8);
    U8 small[7];
    ASSERT_TRUE(wide.Load(path8.c_str(), wideText, small, sizeof(small), &mManager));
    // Cut in threes, the bytes after "<b>" fall as C3 A9 E2, 82 AC F0 and 9F 98 80, so the
    // three-byte and the four-byte character both straddle a cut. The four-byte one, U+1F600,
    // needs two 16-bit units, D83D DE00.
    const WChar expected[] = {'<', 'b', '>', 0xE9, 0x20AC, 0xD83D, 0xDE00, '<', '/', 'b', '>', 0};
    EXPECT_TRUE(wideText == expected);

    // FF FE starts both the UTF-16 and the UTF-32 little-endian mark, and the two bytes after it
    // decide. The lengths are given because the samples contain zero bytes, at which a string
    // length would stop.
    const struct
    {
        const char* bytes;
        U32 length;
        TextEncoding encoding;
        U32 mark;
    } marks[] = {
        {"\xFF\xFE\x00\x00", 4, TextEncoding::Utf32LE, 4}, {"\x00\x00\xFE\xFF", 4, TextEncoding::Utf32BE, 4},
        {"\xFF\xFE<\x00", 4, TextEncoding::Utf16LE, 2},    {"\xFE\xFF\x00<", 4, TextEncoding::Utf16BE, 2},
        {"\xEF\xBB\xBF<", 4, TextEncoding::Utf8, 3},       {"<a/>", 4, TextEncoding::None, 0},
    };
    for (const auto& m : marks)
    {
        // Starts at a value no mark has, so the last case proves that 0 is written when there is
        // no mark.
        U32 length = 99;
        EXPECT_EQ(DetectByteOrderMark(reinterpret_cast<const U8*>(m.bytes), m.length, &length), m.encoding);
        EXPECT_EQ(length, m.mark);
    }
}
} // namespace
} // namespace Vorn
