/*
 * Saves values as XML elements carrying their text in a Data attribute, and reads them back in the
 * same order. The writer keeps a stack of open element names from which the closing tags are made.
 * The reader loads and parses the whole file in Open, checks the version comment, and then moves
 * through the tree with a stack of levels, each a parent node and the next child to look at.
 * Values are matched by position and element names are not compared, so the reading calls must
 * follow the sequence of the writing ones.
 */
#include "vorn/serial/XmlSerializer.hpp"

#include "vorn/base/NumberText.hpp"
#include "vorn/memory/Allocation.hpp"
#include "vorn/serial/ValueText.hpp"
#include "vorn/system/Error.hpp"
#include "vorn/text/Tokenizer.hpp"

#include <cstdio>
#include <cstring>

namespace Vorn
{
namespace
{
// Open looks for this name; WriteHeader and WriteFooter spell the same name out in their tags, so
// all three must change together.
constexpr const char* ROOT = "vorn_xmlserializer";
}

// ---- Writer ----

template <class Char>
bool BasicXmlSerializerWriter<Char>::WriteHeader() noexcept
{
    // Large enough: the fixed text takes 98 characters, and two ten-digit version numbers bring it
    // to 118 plus the terminator.
    char header[160];
    const int length = std::snprintf(
        header, sizeof(header), "%s%s%u.%u%s\n%s\n", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!-- ",
        "Version ", this->mMajorVersion, this->mMinorVersion, " DO NOT DELETE -->", "<vorn_xmlserializer>");
    mOpenElements.Clear();
    // True only when every character of the header was written.
    return this->WriteAscii(header) == U32(length);
}

template <class Char>
void BasicXmlSerializerWriter<Char>::WriteFooter() noexcept
{
    // Closes objects that the caller left open. Each turn pops one name, so the loop ends.
    while (mOpenElements.Count() > 0)
        EndSubObject();
    this->WriteAscii("</vorn_xmlserializer>\n");
}

// The column is set as if the line were "name = value": F32 indented by 2 gives 2 + 3 + 3 = 8,
// although the XML value starts at column 15.
template <class Char>
U32 BasicXmlSerializerWriter<Char>::BeginValue(const char* typeName) noexcept
{
    const char* name = this->TakeName(typeName);
    const U32 indentation = this->Indentation();
    const U32 written = this->WriteSpaces(indentation) + this->WriteAscii("<") + this->WriteAscii(name) +
                        this->WriteAscii(" Data") + this->WriteAscii(" = ") + this->WriteAscii("\"");
    // The counter runs as in a text file, not along the XML line.
    this->mColumn = indentation + U32(std::strlen(name)) + 3;
    return written;
}

template <class Char>
U32 BasicXmlSerializerWriter<Char>::EndValue() noexcept
{
    return this->WriteAscii("\"") + this->WriteAscii(" />") + this->WriteAscii("\n");
}

template <class Char>
void BasicXmlSerializerWriter<Char>::BeginSubObject() noexcept
{
    const char* name = this->TakeName(this->mLevel < 0 ? "Object" : "SubObject");
    // The name is kept as a copy because the closing tag must repeat it when the object ends.
    if (!mOpenElements.PushBack(String(name)))
        return;
    // Indents by the level before it is raised, and EndSubObject by the level after it is lowered,
    // so both tags line up. An object begun at level 1 has two spaces before each of its tags. At
    // level -1 there is no indentation.
    this->WriteSpaces(this->mLevel >= 0 ? U32(this->mLevel) * 2 : 0);
    this->WriteAscii("<");
    this->WriteAscii(name);
    this->WriteAscii(">\n");
    ++this->mLevel;
}

template <class Char>
void BasicXmlSerializerWriter<Char>::EndSubObject() noexcept
{
    if (mOpenElements.Count() == 0)
        return;
    --this->mLevel;
    this->WriteSpaces(this->mLevel >= 0 ? U32(this->mLevel) * 2 : 0);
    this->WriteAscii("</");
    this->WriteAscii(mOpenElements.Back().CStr());
    this->WriteAscii(">\n");
    mOpenElements.PopBack();
}

// Escapes what would end the quoted value or look like markup. The apostrophe passes unchanged
// because only double quotes delimit values. The result counts the characters written, not those
// read: "a & b" gives 9.
template <class Char>
U32 BasicXmlSerializerWriter<Char>::WriteEscaped(const char* text, U32 count) noexcept
{
    U32 written = 0;
    for (U32 i = 0; i < count; ++i)
    {
        switch (text[i])
        {
            case '&':
                written += this->WriteAscii("&amp;");
                break;
            case '<':
                written += this->WriteAscii("&lt;");
                break;
            case '>':
                written += this->WriteAscii("&gt;");
                break;
            case '"':
                written += this->WriteAscii("&quot;");
                break;
            default:
            {
                // Goes through U8 so that a char with its high bit set does not become negative
                // and widen wrongly: E9 becomes 0x00E9 and not 0xFFE9 in a 16-bit character.
                const Char c = Char(U8(text[i]));
                written += this->WriteChars(&c, 1);
            }
        }
    }
    return written;
}

template <class Char>
U32 BasicXmlSerializerWriter<Char>::WriteNarrowString(const char* text, U32 count) noexcept
{
    const U32 written = BeginValue("String");
    return written + WriteEscaped(text, count) + EndValue();
}

// ---- Reader ----

template <class Char>
BasicXmlSerializerReader<Char>::BasicXmlSerializerReader(FileManager* manager, Allocator* allocator) noexcept
    : Serializer(false), mManager(manager), mAllocator(allocator ? allocator : GetDefaultAllocator()),
      mReader(allocator)
{
}

// A failed load returns at once, setting no error here. A failed parse, a missing root and a
// missing version all end as ERROR_CORRUPTED, because each leaves versioned false. The version
// members change only when the file is accepted.
template <class Char>
bool BasicXmlSerializerReader<Char>::Open(const char* path, U32) noexcept
{
    Close();
    BasicString<Char> text;
    if (!mReader.Load(path, text, nullptr, 0, mManager))
        return false;
    bool parsed = mReader.Parse(text);
    text.Clear();
    // The root name is widened character by character, since FindChild compares in the reader's
    // own character type; its 18 characters and the terminator fit.
    Char rootName[32];
    U32 n = 0;
    for (; ROOT[n]; ++n)
        rootName[n] = Char(ROOT[n]);
    rootName[n] = 0;
    const Node* root = parsed ? mReader.FindChild(rootName) : nullptr;
    // The version comes from the comment the writer puts before the root.
    bool versioned = false;
    U32 major = 0;
    U32 minor = 0;
    // Looks only at the document's direct children ahead of the root. Without a root the loop does
    // not run at all.
    for (auto it = mReader.GetChildren().Begin(); root && it != mReader.GetChildren().End() && *it != root;
         ++it)
    {
        if ((*it)->GetKind() != Node::KIND_COMMENT)
            continue;
        const BasicString<Char>& comment = (*it)->GetText();
        const char* word = "Version ";
        for (U32 at = 0; at < comment.Length() && !versioned; ++at)
        {
            U32 i = 0;
            // Needs no length check: at the end of the comment the terminating zero differs from
            // every character of the word, so the comparison stops there.
            while (word[i] && comment[at + i] == Char(word[i]))
                ++i;
            if (word[i])
                continue;
            const Char* start = comment.CStr() + at + i;
            const Char* end = ParseUInt(start, major);
            // Demands at least one digit and then a dot. In "Version 3.0" major becomes 3 and end
            // points at the dot, so minor is read from the "0". A match without such a number lets
            // the search go on.
            versioned = end != start && *end == '.';
            if (versioned)
                ParseUInt(end + 1, minor);
        }
    }
    // Only a newer major version is refused; the minor one is stored without being checked.
    if (!versioned || major > SERIALIZER_MAJOR_VERSION)
    {
        mReader.Clear();
        SetError(versioned ? ERROR_WRONG_VERSION : ERROR_CORRUPTED);
        return false;
    }
    mMajorVersion = major;
    mMinorVersion = minor;
    // The bottom level is the root element itself, so the first value read is the root's first
    // child element.
    return mLevels.PushBack(Level{root, root->GetChildren().Begin()});
}

// Levels hold pointers and iterators into the reader's tree, so they go before the tree does.
template <class Char>
void BasicXmlSerializerReader<Char>::Close() noexcept
{
    mLevels.Clear();
    mReader.Clear();
}

// Hands out each child element of the current level once and skips comments and processing
// instructions. Null at the end of the level, with no level open, or inside an object that was not
// found.
template <class Char>
const BasicXmlNode<Char>* BasicXmlSerializerReader<Char>::NextElement() noexcept
{
    if (mLevels.Count() == 0)
        return nullptr;
    Level& level = mLevels.Back();
    if (!level.parent)
        return nullptr;
    while (level.next != level.parent->GetChildren().End())
    {
        const Node* node = *level.next;
        // Steps on before the kind is tested, so skipped and returned nodes alike are behind the
        // cursor at the next call.
        ++level.next;
        if (node->GetKind() == Node::KIND_ELEMENT)
            return node;
    }
    return nullptr;
}

template <class Char>
void BasicXmlSerializerReader<Char>::BeginSubObject() noexcept
{
    if (mLevels.Count() == 0)
        return;
    const Node* node = NextElement();
    // A level is pushed even when no element is left. Its null parent makes the reads inside it
    // find nothing, and the matching EndSubObject takes off this level and not the enclosing one.
    mLevels.PushBack(Level{node, node ? node->GetChildren().Begin() : typename Children::Iterator()});
}

template <class Char>
void BasicXmlSerializerReader<Char>::EndSubObject() noexcept
{
    // The root's level stays until Close, so a surplus call changes nothing.
    if (mLevels.Count() > 1)
        mLevels.PopBack();
}

// The element is used up even when it has no Data attribute, so a failed read still moves on by
// one.
template <class Char>
const BasicString<Char>* BasicXmlSerializerReader<Char>::NextData() noexcept
{
    static const Char data[] = {'D', 'a', 't', 'a', 0};
    const Node* node = NextElement();
    return node ? node->FindAttribute(data) : nullptr;
}

template <class Char>
template <class T>
U32 BasicXmlSerializerReader<Char>::ReadValue(T& value) noexcept
{
    // Without data the value is left as it was and 0 is returned.
    const BasicString<Char>* data = NextData();
    if (!data)
        return 0;
    ValueFromText(data->CStr(), value);
    return 1;
}

template <class Char>
template <class T>
U32 BasicXmlSerializerReader<Char>::ReadArray(T* values, U32 count) noexcept
{
    const BasicString<Char>* data = NextData();
    if (!data || !values)
        return 0;
    // Works on a copy because the tokenizer is given a writable pointer, while the attribute in
    // the tree has to stay as it was parsed.
    BasicString<Char> text(*data);
    // Line breaks and tabs become spaces so that a comma at the end of a wrapped line is still
    // followed by a space and matches the ", " delimiter.
    text.Replace(Char('\n'), Char(' '));
    text.Replace(Char('\t'), Char(' '));
    static const Char comma[] = {',', ' ', 0};
    static const Char open[] = {'{', 0};
    static const Char close[] = {'}', 0};
    static const Char* const delimiters[] = {comma, open, close, nullptr};
    Char* writable = text.At(0);
    if (!writable)
        return 0;
    BasicTokenizer<Char> tokens(writable, delimiters, false, true, mAllocator);
    // For "{1, 2, 3}" this takes the empty piece in front of the brace, so that the next three
    // calls give "1", "2" and "3". Without it the first element would be read from empty text.
    tokens.NextToken(); // the empty text before "{"
    U32 got = 0;
    for (; got < count; ++got)
    {
        const Char* piece = tokens.NextToken();
        if (!piece)
            break; // fewer elements than asked for: the rest stay as they were
        ValueFromText(piece, values[got]);
    }
    return got;
}

// Defines the single-value and the array method of one kind, both passing to the templates above;
// the list macro below applies it to each serializer kind.
#define VORN_DEFINE_READ(Name, T)                                                                            \
    template <class Char>                                                                                    \
    U32 BasicXmlSerializerReader<Char>::Serialize##Name(T& value) noexcept                                   \
    {                                                                                                        \
        return ReadValue(value);                                                                             \
    }                                                                                                        \
    template <class Char>                                                                                    \
    U32 BasicXmlSerializerReader<Char>::Serialize##Name##Array(T* values, U32 count) noexcept                \
    {                                                                                                        \
        return ReadArray(values, count);                                                                     \
    }
VORN_SERIALIZER_KINDS(VORN_DEFINE_READ)
#undef VORN_DEFINE_READ

template <class Char>
U32 BasicXmlSerializerReader<Char>::SerializeBytes(void* data, U32 count) noexcept
{
    // Bytes are stored as a list of numbers, so they are read as a U8 array and not as raw
    // characters.
    return ReadArray(static_cast<U8*>(data), count);
}

// Capacity does not count the terminator, so a caller's buffer needs capacity + 1 characters. With
// capacity 4 and ten stored characters, four are copied and the zero goes to index 4. A null text
// gets a new buffer from the reader's allocator, which is returned to the caller and not kept
// here.
template <class Char>
char* BasicXmlSerializerReader<Char>::ReadNarrowString(char* text, U32 capacity) noexcept
{
    const BasicString<Char>* data = NextData();
    if (!data)
        return nullptr;
    const U32 stored = data->Length();
    const U32 count = stored < capacity ? stored : capacity;
    if (!text)
        text = Allocate<char>(KIND_ALLOC, size_t(count) + 1, mAllocator);
    if (!text)
        return nullptr;
    for (U32 i = 0; i < count; ++i)
        text[i] = char((*data)[i]);
    text[count] = 0;
    return text;
}

// Reads "count:encoded characters". Capacity and a null text work as in ReadNarrowString.
template <class Char>
WChar* BasicXmlSerializerReader<Char>::ReadWideString(WChar* text, U32 capacity) noexcept
{
    const BasicString<Char>* data = NextData();
    if (!data)
        return nullptr;
    // The count must fit 32 bits and its encoded characters must all be in the attribute before
    // anything is allocated for it.
    U64 digitsValue = 0;
    const Char* end = ParseUInt(data->CStr(), digitsValue);
    const U64 digits = U64(end - data->CStr());
    // Ten digits are enough for the largest 32-bit count, 4294967295, and cannot overflow the
    // 64-bit value. The colon is tested before the subtraction, which therefore never goes below
    // zero: end + 1 is at most the end of the text.
    if (digits == 0 || digits > 10 || digitsValue > ~U32(0) || *end != ':' ||
        U64(data->CStr() + data->Length() - (end + 1)) < EncodedWideLength(U32(digitsValue)))
        return nullptr;
    const U32 stored = U32(digitsValue);
    // Decoded into a buffer of the full stored length first, so the whole text is checked even
    // when the caller wants less, and the caller's buffer stays untouched if decoding fails. An
    // empty string needs no such buffer.
    WChar* decoded = stored ? Allocate<WChar>(KIND_ALLOC, stored, mAllocator) : nullptr;
    bool ok = stored == 0 || (decoded && DecodeWideText(end + 1, stored, decoded, mAllocator));
    const U32 count = stored < capacity ? stored : capacity;
    if (ok && !text)
        text = Allocate<WChar>(KIND_ALLOC, size_t(count) + 1, mAllocator);
    ok = ok && text;
    if (ok)
    {
        for (U32 i = 0; i < count; ++i)
            text[i] = decoded[i];
        text[count] = 0;
    }
    // Reached on success and failure alike, so the temporary buffer is released on both paths.
    if (decoded)
        Free(KIND_FREE, decoded, mAllocator);
    return ok ? text : nullptr;
}

template <class Char>
const WChar* BasicXmlSerializerReader<Char>::SerializeWideCString(const WChar* text) noexcept
{
    // The pointer is to constant text and cannot be filled, so the element is only passed over;
    // otherwise the next read would get this one's data.
    NextElement();
    return text;
}

template <class Char>
WChar* BasicXmlSerializerReader<Char>::SerializeWideString(WChar* text, U32 count) noexcept
{
    return ReadWideString(text, count);
}

template <class Char>
const char* BasicXmlSerializerReader<Char>::SerializeCString(const char* text) noexcept
{
    NextElement();
    return text;
}

template <class Char>
char* BasicXmlSerializerReader<Char>::SerializeString(char* text, U32 count) noexcept
{
    return ReadNarrowString(text, count);
}

// The template bodies are in this source file, so the code for both character types is generated
// here; a further type would need its own lines.
template class BasicXmlSerializerWriter<char>;
template class BasicXmlSerializerWriter<WChar>;
template class BasicXmlSerializerReader<char>;
template class BasicXmlSerializerReader<WChar>;
} // namespace Vorn
