#include "engine/xml/tXml.hpp"

#include "engine/base/files/FileSystem.hpp"

#include <tinyxml.h>

#include <cstdlib>
#include <ostream>
#include <strings.h>

namespace Ekr
{
namespace
{
TiXmlText* fFirstTextChild(TiXmlElement& element) noexcept
{
    for (TiXmlNode* child = element.FirstChild(); child != nullptr; child = child->NextSibling())
    {
        if (TiXmlText* const text = child->ToText())
        {
            return text;
        }
    }
    return nullptr;
}

std::unique_ptr<TiXmlDocument> fNewDocumentWithDeclaration()
{
    auto document = std::make_unique<TiXmlDocument>();
    document->LinkEndChild(new TiXmlDeclaration("1.0", "ISO-8859-1", ""));
    return document;
}

// The end of the text's `close` after `at`, or the end of the text.
std::size_t fSkipPast(std::string_view text, std::size_t at, std::string_view close) noexcept
{
    const std::size_t found = text.find(close, at);
    return found == std::string_view::npos ? text.size() : found + close.size();
}

// Whether the text's elements nest deeper than `limit`. The parser recurses once for every
// element it is inside, so a text of nested elements could run it out of stack; this walk
// skips comments, CDATA sections, declarations and quoted attribute values as the parser does,
// and counts every other "<" that no "/>" ends as an element, so it never counts fewer levels
// than the parser would enter.
bool fNestsDeeperThan(std::string_view text, u32 limit) noexcept
{
    u32 depth = 0;
    std::size_t at = text.find('<');
    while (at != std::string_view::npos && at < text.size())
    {
        const std::string_view rest = text.substr(at);
        if (rest.starts_with("<!--"))
        {
            at = fSkipPast(text, at + 4, "-->");
        }
        else if (rest.starts_with("<![CDATA["))
        {
            at = fSkipPast(text, at + 9, "]]>");
        }
        else if (rest.starts_with("<?") || rest.starts_with("<!"))
        {
            at = fSkipPast(text, at + 2, ">");
        }
        else if (rest.starts_with("</"))
        {
            depth -= depth > 0 ? 1 : 0;
            at = fSkipPast(text, at + 2, ">");
        }
        else
        {
            // The tag runs to the first ">" outside quotes.
            std::size_t end = at + 1;
            while (end < text.size() && text[end] != '>')
            {
                if (text[end] == '"' || text[end] == '\'')
                {
                    end = text.find(text[end], end + 1);
                    if (end == std::string_view::npos)
                    {
                        return false;
                    }
                }
                ++end;
            }
            if (++depth > limit)
            {
                return true;
            }
            if (end < text.size() && text[end - 1] == '/')
            {
                --depth;
            }
            at = end;
        }
        at = text.find('<', at);
    }
    return false;
}

// The zeros after a text handed to the parser (with the string's own): more than the longest step
// it takes over a lead byte past the text's end.
constexpr std::size_t cParserPadding = 8;

// Parses into the document; the first element of the result, or null on malformed text or on
// elements nested deeper than the reader takes.
TiXmlElement* fParseInto(TiXmlDocument& document, std::string_view text)
{
    if (fNestsDeeperThan(text, tXmlReader::cMaxDepth))
    {
        document.Clear();
        document.SetError(TiXmlBase::TIXML_ERROR, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return nullptr;
    }
    // The parser wants a terminated string, and steps over a UTF-8 lead byte by the length the
    // byte announces (up to 4) before it looks at what it stepped over: the copy ends in zeros
    // enough that a text ending in a lead byte still leaves it on a zero inside the copy.
    std::string terminated;
    terminated.reserve(text.size() + cParserPadding);
    terminated.append(text);
    terminated.append(cParserPadding - 1, '\0');
    document.Parse(terminated.c_str());
    if (document.Error())
    {
        return nullptr;
    }
    return document.FirstChildElement();
}
} // namespace

// tXmlNode ----------------------------------------------------------------------------------------

tXmlNode tXmlNode::fAddChild(const char* name) const
{
    if (mElement == nullptr)
    {
        return {};
    }
    return tXmlNode(mElement->LinkEndChild(new TiXmlElement(name))->ToElement());
}

bool tXmlNode::fFindChild(const char* name, tXmlNode& out) const
{
    if (mElement == nullptr)
    {
        return false;
    }
    out = tXmlNode(mElement->FirstChildElement(name));
    return !out.fIsNull();
}

bool tXmlNode::fFindChildren(const char* name, tXmlNodeArray& out) const
{
    if (mElement == nullptr)
    {
        return false;
    }
    for (TiXmlElement* child = mElement->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement())
    {
        if (::strcasecmp(child->Value(), name) == 0)
        {
            out.fPushBack(tXmlNode(child));
        }
    }
    return out.fCount() != 0;
}

void tXmlNode::fChildren(tXmlNodeArray& out) const
{
    if (mElement == nullptr)
    {
        return;
    }
    for (TiXmlElement* child = mElement->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement())
    {
        out.fPushBack(tXmlNode(child));
    }
}

s32 tXmlNode::fLine() const noexcept
{
    return mElement != nullptr && mElement->Row() > 0 ? mElement->Row() : 0;
}

u32 tXmlNode::fChildCount() const noexcept
{
    u32 count = 0;
    if (mElement != nullptr)
    {
        for (TiXmlElement* child = mElement->FirstChildElement(); child != nullptr;
             child = child->NextSiblingElement())
        {
            ++count;
        }
    }
    return count;
}

void tXmlNode::fParent(tXmlNode& out) const noexcept
{
    TiXmlNode* const parent = mElement != nullptr ? mElement->Parent() : nullptr;
    out = tXmlNode(parent != nullptr ? parent->ToElement() : nullptr);
}

bool tXmlNode::fName(std::string& out) const
{
    if (mElement == nullptr)
    {
        return false;
    }
    out = mElement->Value();
    return true;
}

void tXmlNode::fSetText(const char* text, bool cdata) const
{
    if (mElement == nullptr)
    {
        return;
    }
    TiXmlText* node = fFirstTextChild(*mElement);
    if (node != nullptr)
    {
        node->SetValue(text);
    }
    else
    {
        node = mElement->LinkEndChild(new TiXmlText(text))->ToText();
    }
    node->SetCDATA(cdata);
}

bool tXmlNode::fWriteText(std::ostream& out) const
{
    const char* const text = mElement != nullptr ? mElement->GetText() : nullptr;
    if (text == nullptr)
    {
        return false;
    }
    out << text;
    return true;
}

void tXmlNode::fSetAttribute(const char* name, const char* text) const
{
    if (mElement != nullptr)
    {
        mElement->SetAttribute(name, text);
    }
}

void tXmlNode::fSetAttribute(const char* name, s32 value) const
{
    if (mElement != nullptr)
    {
        mElement->SetAttribute(name, value);
    }
}

void tXmlNode::fSetAttribute(const char* name, f32 value) const
{
    if (mElement != nullptr)
    {
        mElement->SetDoubleAttribute(name, static_cast<double>(value));
    }
}

bool tXmlNode::fAttribute(const char* name, std::string& out) const
{
    const char* const value = mElement != nullptr ? mElement->Attribute(name) : nullptr;
    if (value == nullptr)
    {
        return false;
    }
    out = value;
    return true;
}

bool tXmlNode::fAttributeS64(const char* name, s64& out) const
{
    const char* const value = mElement != nullptr ? mElement->Attribute(name) : nullptr;
    if (value == nullptr)
    {
        return false;
    }
    out = static_cast<s64>(std::strtoll(value, nullptr, 10));
    return true;
}

bool tXmlNode::fQueryS32(const char* name, s32& out) const
{
    int value = 0;
    if (mElement == nullptr || mElement->QueryIntAttribute(name, &value) != TIXML_SUCCESS)
    {
        return false;
    }
    out = value;
    return true;
}

bool tXmlNode::fQueryF32(const char* name, f32& out) const
{
    double value = 0.0;
    if (mElement == nullptr || mElement->QueryDoubleAttribute(name, &value) != TIXML_SUCCESS)
    {
        return false;
    }
    out = static_cast<f32>(value);
    return true;
}

// tXmlWriter --------------------------------------------------------------------------------------

tXmlWriter::tXmlWriter()
{
    fNew();
}

tXmlWriter::~tXmlWriter() = default;
tXmlWriter::tXmlWriter(const tXmlWriter&) noexcept = default;
tXmlWriter& tXmlWriter::operator=(const tXmlWriter&) noexcept = default;

void tXmlWriter::fNew()
{
    mRoot = tXmlNode();
    mDocument = fNewDocumentWithDeclaration();
}

tXmlNode tXmlWriter::fCreateRoot(const char* name)
{
    fNew();
    mRoot = tXmlNode(mDocument->LinkEndChild(new TiXmlElement(name))->ToElement());
    return mRoot;
}

tXmlNode tXmlWriter::fParse(std::string_view text)
{
    fNew();
    mRoot = tXmlNode(fParseInto(*mDocument, text));
    return mRoot;
}

std::string tXmlWriter::fText() const
{
    TiXmlPrinter printer;
    mDocument->Accept(&printer);
    return printer.Str();
}

bool tXmlWriter::fSave(const tFilePathPtr& path) const
{
    const std::string text = fText();
    return FileSystem::fWriteWholeFile(text.data(), static_cast<u32>(text.size()), path);
}

// tXmlReader --------------------------------------------------------------------------------------

tXmlReader::tXmlReader() : mDocument(std::make_unique<TiXmlDocument>()) {}

tXmlReader::~tXmlReader() = default;

bool tXmlReader::fLoad(const tFilePathPtr& path)
{
    std::string text;
    if (!FileSystem::fReadFileToString(text, path))
    {
        mDocument->Clear();
        mRoot = tXmlNode();
        return false;
    }
    return fParse(text);
}

bool tXmlReader::fParse(std::string_view text)
{
    mDocument->Clear();
    mDocument->ClearError();
    mRoot = tXmlNode(fParseInto(*mDocument, text));
    return !mDocument->Error();
}

std::string tXmlReader::fProblem() const
{
    if (mDocument->Error() && mDocument->ErrorId() == TiXmlBase::TIXML_ERROR)
    {
        return "elements nested deeper than " + std::to_string(cMaxDepth);
    }
    if (mDocument->Error())
    {
        const char* const description = mDocument->ErrorDesc();
        std::string problem = description != nullptr && description[0] != 0 ? description : "malformed";
        // TinyXML ends its descriptions with a full stop.
        if (problem.back() == '.')
        {
            problem.pop_back();
        }
        if (mDocument->ErrorRow() > 0)
        {
            problem = "line " + std::to_string(mDocument->ErrorRow()) + ": " + problem;
        }
        return problem;
    }
    return mRoot.fIsNull() ? std::string("no element") : std::string();
}

bool tXmlReader::fRootNamed(const char* name) const
{
    std::string rootName;
    if (mRoot.fIsNull() || !mRoot.fName(rootName))
    {
        return false;
    }
    const std::string_view expected(name);
    if (rootName.size() != expected.size())
    {
        return false;
    }
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(rootName[i]) != lower(expected[i]))
        {
            return false;
        }
    }
    return true;
}
} // namespace Ekr
