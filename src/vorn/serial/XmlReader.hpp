#pragma once

// A small, lenient XML reader for the files the XML serializers write, and the tree it builds: each
// node owns its children, attributes and texts, taken from its allocator, and frees its subtree
// without recursion; the reader is the document node and owns the whole tree and its token list.
// One thread at a time uses a tree.

#include "vorn/containers/List.hpp"
#include "vorn/containers/Map.hpp"
#include "vorn/containers/Vector.hpp"
#include "vorn/text/String.hpp"

namespace Vorn
{
class FileManager;

// One node of an XML tree: an element (or the document), a comment or declaration, or a processing
// instruction. A node owns its children; the tree is freed without recursion, so a deep file cannot
// exhaust the stack when its tree goes away.
template <class Char>
class BasicXmlNode
{
public:
    using Text = BasicString<Char>;
    using AttributeMap = Map<Text, Text>;

    static constexpr U32 KIND_ELEMENT = 0;
    static constexpr U32 KIND_COMMENT = 1;
    static constexpr U32 KIND_PROCESSING = 2;

    explicit BasicXmlNode(Allocator* allocator = nullptr) noexcept;
    virtual ~BasicXmlNode();
    BasicXmlNode(const BasicXmlNode&) = delete;
    BasicXmlNode& operator=(const BasicXmlNode&) = delete;

    // False (the name kept) when the name holds any of = > < ? ! / space or a double quote.
    bool SetName(const Char* name) noexcept;
    static bool IsValidName(const Char* name) noexcept;
    // Null, linking nothing, on a comment or processing instruction.
    BasicXmlNode* AppendChild(BasicXmlNode* node) noexcept;
    // True when the name was new; an existing value is kept.
    bool SetAttribute(const Text& name, const Text& value) noexcept;
    // The first child of that name (case-sensitive), or null.
    BasicXmlNode* FindChild(const Char* name) const noexcept;
    BasicXmlNode* NextSibling() const noexcept;
    // The attribute's value, or null.
    const Text* FindAttribute(const Char* name) const noexcept;

    // A new element; null when the name is invalid and not accepted, or memory runs out.
    static BasicXmlNode* CreateElement(const Char* name, bool acceptInvalid,
                                       Allocator* allocator = nullptr) noexcept;
    static BasicXmlNode* CreateComment(const Char* text, Allocator* allocator = nullptr) noexcept;
    static void Destroy(BasicXmlNode* node) noexcept;
    // Frees the children and empties the attributes and the text.
    void Clear() noexcept
    {
        DestroyChildren();
        mAttributes.Clear();
        mText.Clear();
    }

    const Text& GetName() const noexcept { return mName; }
    const Text& GetText() const noexcept { return mText; }
    U32 GetKind() const noexcept { return mKind; }
    BasicXmlNode* GetParent() const noexcept { return mParent; }
    const List<BasicXmlNode*>& GetChildren() const noexcept { return mChildren; }
    BasicXmlNode* FirstChild() const noexcept { return mChildren.IsEmpty() ? nullptr : *mChildren.Begin(); }
    BasicXmlNode* LastChild() const noexcept { return mChildren.IsEmpty() ? nullptr : *--mChildren.End(); }
    const AttributeMap& GetAttributes() const noexcept { return mAttributes; }
    Allocator* GetAllocator() const noexcept { return mAllocator; }

protected:
    // Frees every descendant, deepest last, with an explicit stack.
    void DestroyChildren() noexcept;
    // Takes over the other's attributes, children, text and name (children re-parented).
    void TakeContent(BasicXmlNode& other) noexcept;

    Allocator* mAllocator;
    AttributeMap mAttributes;
    List<BasicXmlNode*> mChildren;
    BasicXmlNode* mParent = nullptr;
    Text mText;
    Text mName;
    U32 mKind = KIND_ELEMENT;

    template <class>
    friend class BasicXmlReader;
};

// A small, lenient reader for the files the XML serializers write: Load reads a file into one
// string (converting it when a byte-order mark says so), Parse cuts it into tokens and builds the
// tree under the reader itself, which is the document node.
template <class Char>
class BasicXmlReader : public BasicXmlNode<Char>
{
public:
    using Node = BasicXmlNode<Char>;
    using Text = BasicString<Char>;

    static constexpr U32 DEFAULT_WORKING_SIZE = 16384;
    // Deeper nesting fails the parse.
    static constexpr U32 MAX_DEPTH = 256;

    explicit BasicXmlReader(Allocator* allocator = nullptr) noexcept;
    ~BasicXmlReader() override;

    // Reads the file into result. A caller's working buffer of 4 bytes or less is replaced by one of
    // the reader's own. False when the file cannot be opened or a read stops before its end. The
    // file manager is the core's when none is given.
    bool Load(const char* path, Text& result, U8* buffer = nullptr, U32 size = 0,
              FileManager* manager = nullptr) noexcept;
    // Replaces the tree with the text's; on failure the earlier tree stays.
    bool Parse(const Char* text) noexcept;
    bool Parse(const Text& text) noexcept { return Parse(text.CStr()); }

    // Replaces the five entity references in one left-to-right pass; other "&" sequences stay.
    static void DecodeEntities(Text& text) noexcept;

private:
    struct Token
    {
        U32 type;
        U32 start;
        U32 length;
        U32 flags;
    };
    static constexpr U32 FLAG_QUOTED = 1;
    static constexpr U32 FLAG_CHARACTER_DATA = 2;

    bool Lex(const Char* text) noexcept;
    bool ParseContent(Node* node, U32 depth) noexcept;
    bool ParseChild(Node* parent, U32 depth) noexcept;
    bool ParseAttributes(Node* node) noexcept;
    bool IsToken(U32 index, U32 type, Char c) const noexcept;
    Text TokenText(U32 index) const noexcept;

    Vector<Token> mTokens;
    const Char* mBase = nullptr;
    U32 mCurrent = 0;
};

using XmlNode = BasicXmlNode<char>;
using XmlNodeW = BasicXmlNode<WChar>;
using VornXmlReader = BasicXmlReader<char>;
using VornXmlReaderW = BasicXmlReader<WChar>;

extern template class BasicXmlNode<char>;
extern template class BasicXmlNode<WChar>;
extern template class BasicXmlReader<char>;
extern template class BasicXmlReader<WChar>;
} // namespace Vorn
