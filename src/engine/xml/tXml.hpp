#pragma once

// XML documents: a writable document with one root element (`tXmlWriter`), a reader of a file
// or a text (`tXmlReader`) and a handle on one element (`tXmlNode`). The engine's project
// settings, the navigation tile sets' archives, input recordings and the game's settings files
// all go through these. Every operation on a null node does nothing and reports failure.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

class TiXmlDocument;
class TiXmlElement;

namespace Ekr
{
class tXmlNode;
using tXmlNodeArray = tGrowableArray<tXmlNode>;

class tXmlNode
{
public:
    tXmlNode() noexcept = default;
    explicit tXmlNode(TiXmlElement* element) noexcept : mElement(element) {}

    bool fIsNull() const noexcept { return mElement == nullptr; }
    TiXmlElement* fElement() const noexcept { return mElement; }

    // A new element appended as the last child.
    tXmlNode fAddChild(const char* name) const;
    // The first child element named exactly `name`.
    bool fFindChild(const char* name, tXmlNode& out) const;
    // Appends every child element whose name matches `name` in any letter case; true when
    // the array holds something afterwards.
    bool fFindChildren(const char* name, tXmlNodeArray& out) const;
    void fChildren(tXmlNodeArray& out) const;
    u32 fChildCount() const noexcept;
    // The line of the parsed text the element starts on, from 1; 0 for one made in code.
    s32 fLine() const noexcept;
    // Null when the parent is the document rather than an element.
    void fParent(tXmlNode& out) const noexcept;
    bool fName(std::string& out) const;

    // Replaces the element's text, or appends a text child when it has none.
    void fSetText(const char* text, bool cdata = false) const;
    bool fWriteText(std::ostream& out) const;

    void fSetAttribute(const char* name, const char* text) const;
    void fSetAttribute(const char* name, s32 value) const;
    // Written as a double.
    void fSetAttribute(const char* name, f32 value) const;
    bool fAttribute(const char* name, std::string& out) const;
    // Text that is no number reads as 0.
    bool fAttributeS64(const char* name, s64& out) const;
    // True when the attribute exists and reads as a number.
    bool fQueryS32(const char* name, s32& out) const;
    bool fQueryF32(const char* name, f32& out) const;

private:
    TiXmlElement* mElement = nullptr;
};

// A document being written. Copies share one document; the last to go deletes it.
class tXmlWriter
{
public:
    tXmlWriter();
    ~tXmlWriter();
    tXmlWriter(const tXmlWriter&) noexcept;
    tXmlWriter& operator=(const tXmlWriter&) noexcept;

    // Drops the document and starts one holding only the declaration (version "1.0",
    // encoding "ISO-8859-1").
    void fNew();
    tXmlNode fCreateRoot(const char* name);
    // The root is the first element of the parsed text; null when the text is malformed.
    tXmlNode fParse(std::string_view text);
    // The document's text replaces the file whole (another program reading it meanwhile finds
    // the old text or the new, never a part), and only when the text differs from the file's.
    bool fSave(const tFilePathPtr& path) const;
    // A settings document: a fresh document whose root is named `rootName`, filled by
    // `write`(writer, object). Saving again replaces the whole document.
    template <typename tObject, typename tWrite>
    void fSave(const char* rootName, tObject& object, tWrite&& write)
    {
        fNew();
        fCreateRoot(rootName);
        write(*this, object);
    }
    // The same, then written to `path`; true when the file holds it.
    template <typename tObject, typename tWrite>
    bool fSave(const tFilePathPtr& path, const char* rootName, tObject& object, tWrite&& write)
    {
        fSave(rootName, object, write);
        return fSave(path);
    }
    static constexpr bool fIsReading() noexcept { return false; }
    static constexpr bool fIsWriting() noexcept { return true; }
    // The document as it would be saved.
    std::string fText() const;
    tXmlNode fRoot() const noexcept { return mRoot; }

private:
    std::shared_ptr<TiXmlDocument> mDocument;
    tXmlNode mRoot;
};

class tXmlReader
{
public:
    tXmlReader();
    ~tXmlReader();
    tXmlReader(const tXmlReader&) = delete;
    tXmlReader& operator=(const tXmlReader&) = delete;

    // Elements nested deeper than this are refused: the parser recurses into each.
    static constexpr u32 cMaxDepth = 256;

    bool fLoad(const tFilePathPtr& path);
    // False, with no root, when the text is malformed or nests too deep.
    bool fParse(std::string_view text);
    // Why the last text did not parse, as the parser tells it ("Error reading Element value", after
    // "line N: " where it gives the line),
    // "no element" for a document without one; empty when it parsed.
    std::string fProblem() const;
    tXmlNode fRoot() const noexcept { return mRoot; }
    // True when there is a root named `name` in any letter case.
    bool fRootNamed(const char* name) const;

    // A settings document: loads the file and, when its root is named `rootName` in any letter
    // case, hands it to `read`(reader, object) and returns true. A file that does not load or
    // parse, or another root, returns false and leaves the object alone.
    template <typename tObject, typename tRead>
    bool fLoad(const tFilePathPtr& path, const char* rootName, tObject& object, tRead&& read)
    {
        if (!fLoad(path) || !fRootNamed(rootName))
        {
            return false;
        }
        read(*this, object);
        return true;
    }
    // The same from a text held in memory.
    template <typename tObject, typename tRead>
    bool fParse(std::string_view text, const char* rootName, tObject& object, tRead&& read)
    {
        if (!fParse(text) || !fRootNamed(rootName))
        {
            return false;
        }
        read(*this, object);
        return true;
    }
    static constexpr bool fIsReading() noexcept { return true; }
    static constexpr bool fIsWriting() noexcept { return false; }

private:
    std::unique_ptr<TiXmlDocument> mDocument;
    tXmlNode mRoot;
};
} // namespace Ekr
