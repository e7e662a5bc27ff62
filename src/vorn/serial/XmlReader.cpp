/*
 * Loads XML text from a file and turns it into a tree of nodes that own their children. Load only
 * reads and converts the file; the resulting text is then given to Parse. Parse has Lex cut it
 * into a flat list of tokens, which are offsets into the caller's text, and then ParseContent and
 * ParseChild call each other to build the tree, sharing mCurrent as their place in the list. The
 * tree grows under a separate document node and moves into the reader, itself a node, only on
 * success, so a failed parse leaves the earlier tree in place.
 */
#include "vorn/serial/XmlReader.hpp"

#include "vorn/base/CString.hpp"
#include "vorn/base/Output.hpp"
#include "vorn/files/File.hpp"
#include "vorn/files/FileManager.hpp"
#include "vorn/serial/ByteOrderMark.hpp"
#include "vorn/system/CoreSystem.hpp"

#include <cstring>

namespace Vorn
{
namespace
{
// Token types.
constexpr U32 TOKEN_NAME = 1;
constexpr U32 TOKEN_OPEN = 2;
constexpr U32 TOKEN_CLOSE = 3;
constexpr U32 TOKEN_VALUE = 4; // "/", "=", a quoted value or character data
// Holds a whole comment or DOCTYPE, from "!" up to but not including ">".
constexpr U32 TOKEN_COMMENT = 5;
// "?" and the name right after it; attributes that follow are separate tokens.
constexpr U32 TOKEN_PROCESSING = 6;

template <class Char>
bool IsBlank(Char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

// "A" to "z" in code order, the six characters between "Z" and "a" included.
template <class Char>
bool IsNameStart(Char c)
{
    return (c >= 'A' && c <= 'z') || c == ':';
}

// Digits and "-" may continue a name but not start one.
template <class Char>
bool IsNameChar(Char c)
{
    return (c >= 'A' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':';
}

// The answer counts from the start of text, not from the starting offset; -1 when the word does
// not occur.
template <class Char>
S32 FindFrom(const Char* text, U32 from, const char* word)
{
    for (U32 i = from; text[i]; ++i)
        if (Detail::StartsWithAscii(text + i, word))
            return S32(i);
    return -1;
}
} // namespace

// The allocator kept here is the one Destroy later frees the node with, so it must be the one the
// node was made from.
template <class Char>
BasicXmlNode<Char>::BasicXmlNode(Allocator* allocator) noexcept
    : mAllocator(allocator ? allocator : GetDefaultAllocator())
{
}

template <class Char>
BasicXmlNode<Char>::~BasicXmlNode()
{
    DestroyChildren();
}

template <class Char>
void BasicXmlNode<Char>::DestroyChildren() noexcept
{
    // Children are moved onto an explicit stack; a node is destroyed only once its own children
    // have been taken off it, so no destructor recurses.
    Vector<BasicXmlNode*> stack;
    for (BasicXmlNode* child : mChildren)
        if (!stack.PushBack(child))
            Destroy(child); // out of memory: fall back to the recursive path for this one
    // The stack has the pointers now. Left in the list, they would be destroyed a second time by
    // this node's destructor.
    mChildren.Clear();
    while (stack.Count() > 0)
    {
        BasicXmlNode* node = stack.Back();
        stack.PopBack();
        for (BasicXmlNode* child : node->mChildren)
            if (!stack.PushBack(child))
                Destroy(child);
        // With its list empty, the node's own destructor finds nothing to do and the call depth
        // stays flat however deep the tree is.
        node->mChildren.Clear();
        Destroy(node);
    }
}

// Accepts null. The node must come from New with its own mAllocator, as it does in CreateElement,
// CreateComment, ParseChild and Parse.
template <class Char>
void BasicXmlNode<Char>::Destroy(BasicXmlNode* node) noexcept
{
    if (node)
        Delete(node, node->mAllocator);
}

// Refuses just the characters listed; a null or empty name passes.
template <class Char>
bool BasicXmlNode<Char>::IsValidName(const Char* name) noexcept
{
    for (; name && *name; ++name)
    {
        const Char c = *name;
        if (c == '=' || c == '>' || c == '<' || c == '?' || c == '!' || c == ' ' || c == '/' || c == '"')
            return false;
    }
    return true;
}

// The name is stored even when it is invalid and the answer only reports it. CreateElement relies
// on this when acceptInvalid is set.
template <class Char>
bool BasicXmlNode<Char>::SetName(const Char* name) noexcept
{
    mName.Assign(name);
    return IsValidName(name);
}

// On success this node owns the child and will destroy it; on null the caller still does. The node
// must not be in another parent's list, as it is not taken out of one here and both parents would
// destroy it.
template <class Char>
BasicXmlNode<Char>* BasicXmlNode<Char>::AppendChild(BasicXmlNode* node) noexcept
{
    if (!node || mKind != KIND_ELEMENT || !mChildren.PushBack(node))
        return nullptr;
    node->mParent = this;
    return node;
}

template <class Char>
bool BasicXmlNode<Char>::SetAttribute(const Text& name, const Text& value) noexcept
{
    if (!IsValidName(name.CStr()))
        return false;
    return mAttributes.Insert(name, value).second;
}

// Answers the first match in document order. Comments and processing nodes take part too, since
// their mName holds their text or target.
template <class Char>
BasicXmlNode<Char>* BasicXmlNode<Char>::FindChild(const Char* name) const noexcept
{
    const Text wanted(name);
    for (BasicXmlNode* child : mChildren)
        if (child->mName == wanted)
            return child;
    return nullptr;
}

// Searches the parent's list from its start, so stepping through all children this way takes
// quadratic time. A node without a parent has no siblings.
template <class Char>
BasicXmlNode<Char>* BasicXmlNode<Char>::NextSibling() const noexcept
{
    if (!mParent)
        return nullptr;
    const List<BasicXmlNode*>& siblings = mParent->mChildren;
    for (auto it = siblings.Begin(); it != siblings.End(); ++it)
        if (*it == this)
            return ++it == siblings.End() ? nullptr : *it;
    return nullptr;
}

// The answer points into this node's own attribute map, so it must not be kept after the node is
// destroyed or its attributes are replaced.
template <class Char>
const BasicString<Char>* BasicXmlNode<Char>::FindAttribute(const Char* name) const noexcept
{
    auto it = mAttributes.Find(Text(name));
    return it == mAttributes.End() ? nullptr : &it->second;
}

// The caller owns the new node until AppendChild takes it. Null means that memory ran out or that
// the name was refused.
template <class Char>
BasicXmlNode<Char>* BasicXmlNode<Char>::CreateElement(const Char* name, bool acceptInvalid,
                                                      Allocator* allocator) noexcept
{
    allocator = allocator ? allocator : GetDefaultAllocator();
    BasicXmlNode* node = New<BasicXmlNode>(allocator, allocator);
    if (node && !node->SetName(name) && !acceptInvalid)
    {
        Destroy(node);
        return nullptr;
    }
    return node;
}

// The text goes into both mName and mText, just as ParseChild stores a comment it reads.
template <class Char>
BasicXmlNode<Char>* BasicXmlNode<Char>::CreateComment(const Char* text, Allocator* allocator) noexcept
{
    allocator = allocator ? allocator : GetDefaultAllocator();
    BasicXmlNode* node = New<BasicXmlNode>(allocator, allocator);
    if (node)
    {
        node->mKind = KIND_COMMENT;
        node->mName.Assign(text);
        node->mText.Assign(text);
    }
    return node;
}

// Leaves other without children, so it can be destroyed afterwards without harm to the tree. The
// kind and the allocator of this node stay as they are.
template <class Char>
void BasicXmlNode<Char>::TakeContent(BasicXmlNode& other) noexcept
{
    DestroyChildren();
    mAttributes = other.mAttributes;
    mChildren.Swap(other.mChildren);
    // The children still point to the other node, which Parse destroys next.
    for (BasicXmlNode* child : mChildren)
        child->mParent = this;
    mParent = other.mParent;
    mText = other.mText;
    mName = other.mName;
}

template <class Char>
BasicXmlReader<Char>::BasicXmlReader(Allocator* allocator) noexcept : Node(allocator)
{
}

template <class Char>
BasicXmlReader<Char>::~BasicXmlReader() = default;

// Fills result with the converted text but does not parse it. When a read fails midway, the answer
// is false and result keeps the part converted so far.
template <class Char>
bool BasicXmlReader<Char>::Load(const char* path, Text& result, U8* buffer, U32 size,
                                FileManager* manager) noexcept
{
    if (!manager)
    {
        manager = CoreSystem::GetFileManager();
        if (!CoreSystem::IsLive(manager))
            return false;
    }
    File* file = manager->Open(Path(path), FILE_READ);
    if (!file)
        return false;
    // Only a message: a size of 0 also meets the condition below, so loading goes on with a buffer
    // of its own.
    if (buffer && size == 0 && IsOutputEnabled(OUTPUT_ERROR))
        PrintMessage(CATEGORY_ERROR,
                     "[Vorn::\"VornXmlReader\"] ERROR: You can't specify a working buffer without "
                     "also specifying its size.\n");
    U8* own = nullptr;
    // 4 bytes are set aside for carried ones, so a buffer of 4 or fewer would leave no room to
    // read into.
    if (!buffer || size <= 4)
    {
        own = Allocate<U8>(KIND_ALLOC, DEFAULT_WORKING_SIZE, this->mAllocator);
        if (!own)
        {
            manager->Close(file);
            SetError(ERROR_OUT_OF_MEMORY);
            return false;
        }
        buffer = own;
        size = DEFAULT_WORKING_SIZE;
    }

    result.Clear();
    const U64 total = file->GetSize();
    U64 done = 0;
    bool first = true;
    bool ok = true;
    TextEncoding encoding = TextEncoding::None;
    U8 carry[4];
    U32 carried = 0;
    while (done < total)
    {
        // Up to 3 bytes of an incomplete character wait at the start of the buffer.
        std::memcpy(buffer, carry, carried);
        // A 10,000-byte file with a 4,096-byte buffer is read as 4,092, 4,092 and 1,816 bytes.
        const U32 want = U32(total - done < size - 4 ? total - done : size - 4);
        U32 got = 0;
        if (!file->Read(buffer + carried, want, &got) || got == 0)
        {
            ok = false; // the file ended early or failed: what was read is not the whole text
            break;
        }
        done += got;
        U8* bytes = buffer;
        U32 count = carried + got;
        // With a 5-byte buffer each read brings one byte, so three rounds only gather and the
        // fourth looks for the mark.
        if (first && count < 4 && done < total)
        {
            // The mark is told from the first 4 bytes: gather them across small chunks.
            carried = count;
            std::memcpy(carry, bytes, carried);
            continue;
        }
        // A file shorter than 4 bytes does not get here and is converted with the encoding None.
        if (first && count >= 4)
        {
            U32 mark = 0;
            encoding = DetectByteOrderMark(bytes, count, &mark);
            bytes += mark;
            count -= mark;
        }
        first = false;
        // Bytes left unused begin a character that the next chunk completes.
        const U32 used = ConvertChunk(encoding, bytes, count, result);
        carried = count - used;
        std::memcpy(carry, bytes + used, carried);
    }
    // A failed read leaves the loop by break, not by return, so the file is closed and the buffer
    // freed on that path too.
    manager->Close(file);
    if (own)
        Free(KIND_FREE, own, this->mAllocator);
    return ok;
}

// An index past the end answers false, so callers can look ahead freely. With c given, the token
// must carry no flags, which keeps a quoted "=" from passing for the sign itself; with 0 only the
// type counts.
template <class Char>
bool BasicXmlReader<Char>::IsToken(U32 index, U32 type, Char c) const noexcept
{
    if (index >= mTokens.Count())
        return false;
    const Token& token = mTokens[index];
    return token.type == type &&
           (c == 0 || (token.length == 1 && mBase[token.start] == c && token.flags == 0));
}

// Copies the text, so the result outlives the tokens. The index must be in range, and mBase is set
// only while Parse runs.
template <class Char>
BasicString<Char> BasicXmlReader<Char>::TokenText(U32 index) const noexcept
{
    const Token& token = mTokens[index];
    return Text(mBase + token.start, token.length);
}

// State 0 is between tags, 1 inside a tag and 2 in character data. Blanks are skipped before each
// token, so character data loses its leading blanks but keeps trailing ones: "> ab <" gives "ab ".
template <class Char>
bool BasicXmlReader<Char>::Lex(const Char* text) noexcept
{
    U32 state = 0;
    U32 i = 0;
    auto push = [&](U32 type, U32 start, U32 length, U32 flags) {
        return mTokens.PushBack(Token{type, start, length, flags});
    };
    for (;;)
    {
        while (IsBlank(text[i]))
            ++i;
        const Char c = text[i];
        if (c == 0)
            break;
        if (state == 0)
        {
            if (c == '<')
            {
                if (!push(TOKEN_OPEN, i++, 1, 0))
                    return false;
                state = 1;
            }
            else
                state = 2;
            continue;
        }
        if (state == 2)
        {
            const U32 start = i;
            while (text[i] && text[i] != '<')
                ++i;
            // Character data must be followed by a tag; a text that ends inside it is refused.
            if (!text[i] || !push(TOKEN_VALUE, start, i - start, FLAG_CHARACTER_DATA))
                return false;
            state = 0;
            continue;
        }
        if (IsNameStart(c))
        {
            const U32 start = i;
            while (IsNameChar(text[i]))
                ++i;
            if (!text[i] || !push(TOKEN_NAME, start, i - start, 0))
                return false;
        }
        else if (c == '/' || c == '=')
        {
            if (!push(TOKEN_VALUE, i++, 1, 0))
                return false;
        }
        else if (c == '"')
        {
            // The token leaves out both quotes, so an empty value is a token of length 0 marked by
            // its flag.
            const U32 start = ++i;
            while (text[i] && text[i] != '"')
                ++i;
            if (!text[i] || !push(TOKEN_VALUE, start, i - start, FLAG_QUOTED))
                return false;
            ++i;
        }
        else if (c == '>')
        {
            if (!push(TOKEN_CLOSE, i++, 1, 0))
                return false;
            state = 0;
        }
        else if (c == '!')
        {
            S32 end;
            if (Detail::StartsWithAscii(text + i, "!--"))
            {
                // The search starts past the opening dashes so that they cannot count as part of
                // the end. For "<!--ab-->" the token is "!--ab--", 7 characters long.
                end = FindFrom(text, i + 3, "-->");
                if (end >= 0)
                    end += 2; // the token ends before ">"
            }
            else if (Detail::StartsWithAscii(text + i, "!DOCTYPE"))
                end = FindFrom(text, i, ">");
            else
                return false;
            // Unclosed: the text ends inside the comment or declaration.
            if (end < 0 || !push(TOKEN_COMMENT, i, U32(end) - i, 0))
                return false;
            // Stops on ">" itself, which the next round turns into the closing token and which
            // ends the tag.
            i = U32(end);
        }
        else if (c == '?')
        {
            // Only a "?" directly after "<" starts a token; the one before ">" is skipped. A
            // declaration thus ends like an ordinary start tag, with its attributes in front of
            // the closing token.
            const bool afterOpen =
                mTokens.Count() > 0 && mTokens.Back().type == TOKEN_OPEN && mTokens.Back().start + 1 == i;
            if (afterOpen)
            {
                const U32 start = i++;
                while (IsNameChar(text[i]))
                    ++i;
                if (!push(TOKEN_PROCESSING, start, i - start, 0))
                    return false;
            }
            else
                ++i;
        }
        else
            return false;
    }
    return mTokens.Count() > 0;
}

// Consumes name, "=" and quoted value in threes and stops at the first token that is not a name,
// leaving mCurrent there.
template <class Char>
bool BasicXmlReader<Char>::ParseAttributes(Node* node) noexcept
{
    while (mCurrent < mTokens.Count() && mTokens[mCurrent].type == TOKEN_NAME)
    {
        const U32 name = mCurrent;
        if (!IsToken(name + 1, TOKEN_VALUE, '=') || name + 2 >= mTokens.Count() ||
            mTokens[name + 2].flags != FLAG_QUOTED)
            return false;
        Text value = TokenText(name + 2);
        // Decoding waits until the value has been cut out, so a "&quot;" in it cannot end it
        // early.
        DecodeEntities(value);
        node->SetAttribute(TokenText(name), value);
        mCurrent += 3;
    }
    return true;
}

// Expects mCurrent on the token after "<", one of name, comment or processing. The depth limit
// bounds the recursion through ParseContent.
template <class Char>
bool BasicXmlReader<Char>::ParseChild(Node* parent, U32 depth) noexcept
{
    if (depth > MAX_DEPTH)
        return false;
    Allocator* allocator = this->mAllocator;
    Node* child = New<Node>(allocator, allocator);
    if (!child)
        return false;
    const Token& token = mTokens[mCurrent];
    const Text text = TokenText(mCurrent);
    if (token.type == TOKEN_COMMENT)
    {
        child->mKind = Node::KIND_COMMENT;
        const bool comment = Detail::StartsWithAscii(text.CStr(), "!--");
        // Takes off the dashes at both ends: "!--ab--" is 7 long, and characters 3 up to 5 are
        // "ab". A DOCTYPE keeps its whole text.
        child->mName = comment ? text.Substring(3, text.Length() >= 5 ? text.Length() - 2 : 3) : text;
        child->mText = child->mName;
    }
    else if (token.type == TOKEN_PROCESSING)
    {
        child->mKind = Node::KIND_PROCESSING;
        child->mName = text.Substring(1);
    }
    else
        child->mName = text;

    // Only elements take children; the document node is one.
    if (parent->mKind != Node::KIND_ELEMENT || !parent->AppendChild(child))
    {
        Node::Destroy(child);
        return false;
    }
    ++mCurrent;
    // The child belongs to its parent from here on, so later failures simply return and Parse
    // destroys the whole document.
    if (!ParseAttributes(child))
        return false;
    if (IsToken(mCurrent, TOKEN_VALUE, '/') && IsToken(mCurrent + 1, TOKEN_CLOSE, 0))
    {
        mCurrent += 2;
        return true;
    }
    if (!IsToken(mCurrent, TOKEN_CLOSE, 0))
        return false;
    ++mCurrent;
    // Comments and processing nodes have neither content nor an end tag.
    if (child->mKind != Node::KIND_ELEMENT)
        return true;
    if (!ParseContent(child, depth))
        return false;
    if (mCurrent >= mTokens.Count())
        return true;
    // The end tag is four tokens, "<", "/", the name and ">", and the name must be the child's
    // own: "<a>x</b>" fails.
    if (IsToken(mCurrent, TOKEN_OPEN, 0) && IsToken(mCurrent + 1, TOKEN_VALUE, '/') &&
        mCurrent + 2 < mTokens.Count() && mTokens[mCurrent + 2].type == TOKEN_NAME &&
        TokenText(mCurrent + 2) == child->mName && IsToken(mCurrent + 3, TOKEN_CLOSE, 0))
    {
        mCurrent += 4;
        return true;
    }
    return false;
}

template <class Char>
bool BasicXmlReader<Char>::ParseContent(Node* node, U32 depth) noexcept
{
    while (mCurrent < mTokens.Count())
    {
        const Token& token = mTokens[mCurrent];
        if (token.flags == FLAG_CHARACTER_DATA)
        {
            Text text = TokenText(mCurrent);
            DecodeEntities(text);
            // Each run of character data replaces the one before it, so "<a>x<b/>y</a>" leaves "y"
            // as the text of a.
            node->mText = text;
            ++mCurrent;
            continue;
        }
        if (token.type != TOKEN_OPEN || mCurrent + 1 >= mTokens.Count())
            return false;
        const U32 next = mTokens[mCurrent + 1].type;
        if (next == TOKEN_NAME || next == TOKEN_COMMENT || next == TOKEN_PROCESSING)
        {
            // Steps over "<", as ParseChild starts on the token after it.
            ++mCurrent;
            if (!ParseChild(node, depth + 1))
                return false;
            continue;
        }
        // A closing tag: the caller consumes it.
        return IsToken(mCurrent + 1, TOKEN_VALUE, '/');
    }
    return true;
}

// The text must stay unchanged until the call ends, since tokens refer to it; the nodes keep
// copies. Top-level nodes become children of the reader, so the root element is found with
// FindChild.
template <class Char>
bool BasicXmlReader<Char>::Parse(const Char* text) noexcept
{
    mTokens.Clear();
    mBase = text;
    mCurrent = 0;
    bool ok = text && Lex(text) && IsToken(0, TOKEN_OPEN, 0) && mTokens.Count() > 1;
    if (ok)
    {
        const U32 next = mTokens[1].type;
        ok = next == TOKEN_NAME || next == TOKEN_COMMENT || next == TOKEN_PROCESSING;
    }
    Node* document = ok ? New<Node>(this->mAllocator, this->mAllocator) : nullptr;
    ok = document && ParseContent(document, 0);
    if (ok)
        this->TakeContent(*document);
    // Accepts the null of a failed start. After success only the emptied document node is left to
    // destroy.
    Node::Destroy(document);
    mTokens.Clear();
    mBase = nullptr;
    return ok;
}

// Makes a single pass and does not look at its own output again, so "&amp;lt;" becomes "&lt;" and
// not "<". Other references, numeric ones included, stay as they are.
template <class Char>
void BasicXmlReader<Char>::DecodeEntities(Text& text) noexcept
{
    if (text.Find(Char('&')) < 0)
        return;
    static const struct
    {
        const char* reference;
        U32 length;
        char character;
    } entities[] = {
        {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''}, {"&amp;", 5, '&'}};
    Text out;
    // Each replacement turns at least four characters into one, so the result cannot outgrow the
    // input.
    out.Reserve(text.Length());
    const Char* at = text.CStr();
    const Char* end = at + text.Length();
    while (at < end)
    {
        bool replaced = false;
        if (*at == '&')
            for (const auto& entity : entities)
                if (Detail::StartsWithAscii(at, entity.reference))
                {
                    out.Append(Char(entity.character));
                    at += entity.length;
                    replaced = true;
                    break;
                }
        if (!replaced)
            out.Append(*at++);
    }
    text = out;
}

// The member functions are defined only in this file, so both character types are instantiated
// here for the rest of the program.
template class BasicXmlNode<char>;
template class BasicXmlNode<WChar>;
template class BasicXmlReader<char>;
template class BasicXmlReader<WChar>;
} // namespace Vorn
