#pragma once

// The XML family of serializers: a writer of one element per value under a "vorn_xmlserializer"
// root, and a reader that walks the tree its own XML reader builds from the file. Each owns its
// stream or reader and its stack of open levels. One thread at a time uses a serializer.

#include "vorn/containers/Vector.hpp"
#include "vorn/serial/TextSerializer.hpp"
#include "vorn/serial/XmlReader.hpp"

namespace Vorn
{
// Writes each value as an element on its own line, `<name Data = "value" />`, arrays with the text
// writer's separators and wrapping inside the attribute, sub-objects as enclosing elements, all
// under a "vorn_xmlserializer" root preceded by a version comment.
template <class Char>
class BasicXmlSerializerWriter : public BasicTextSerializerWriter<Char>
{
public:
    using BasicTextSerializerWriter<Char>::BasicTextSerializerWriter;
    ~BasicXmlSerializerWriter() override { this->Close(); }

    void BeginSubObject() noexcept override;
    void EndSubObject() noexcept override;

protected:
    bool WriteHeader() noexcept override;
    void WriteFooter() noexcept override;
    U32 BeginValue(const char* typeName) noexcept override;
    U32 EndValue() noexcept override;
    U32 WriteNarrowString(const char* text, U32 count) noexcept override;

private:
    U32 WriteEscaped(const char* text, U32 count) noexcept;

    Vector<String> mOpenElements;
};

// Reads an XML serializer file through the XML reader: each value is the next element of the
// current sub-object, converted from its "Data" attribute. Array elements the attribute does not
// hold are left as they were.
template <class Char>
class BasicXmlSerializerReader : public Serializer
{
public:
    explicit BasicXmlSerializerReader(FileManager* manager = nullptr,
                                      Allocator* allocator = nullptr) noexcept;
    ~BasicXmlSerializerReader() override { Close(); }

    // False with Corrupted as the current error when the file does not parse or lacks the root or
    // the version comment, WrongVersion for a major version of 4 or more.
    bool Open(const char* path, U32 flags = 1) noexcept override;
    void Close() noexcept override;

    VORN_SERIALIZER_VALUE_OVERRIDES
    void SetNextNameW(const WChar*) noexcept override {}
    void SetNextName(const char*) noexcept override {}
    void BeginSubObject() noexcept override;
    void EndSubObject() noexcept override;
    Allocator* GetAllocator() const noexcept override { return mAllocator; }

private:
    using Node = BasicXmlNode<Char>;
    using Children = List<Node*>;
    struct Level
    {
        const Node* parent;
        typename Children::Iterator next;
    };

    const Node* NextElement() noexcept;
    const BasicString<Char>* NextData() noexcept;
    template <class T>
    U32 ReadValue(T& value) noexcept;
    template <class T>
    U32 ReadArray(T* values, U32 count) noexcept;
    char* ReadNarrowString(char* text, U32 capacity) noexcept;
    WChar* ReadWideString(WChar* text, U32 capacity) noexcept;

    FileManager* mManager;
    Allocator* mAllocator;
    BasicXmlReader<Char> mReader;
    Vector<Level> mLevels;
};

using XmlSerializerWriter = BasicXmlSerializerWriter<char>;
using XmlSerializerWriterW = BasicXmlSerializerWriter<WChar>;
using XmlSerializerReader = BasicXmlSerializerReader<char>;
using XmlSerializerReaderW = BasicXmlSerializerReader<WChar>;

extern template class BasicXmlSerializerWriter<char>;
extern template class BasicXmlSerializerWriter<WChar>;
extern template class BasicXmlSerializerReader<char>;
extern template class BasicXmlSerializerReader<WChar>;
} // namespace Vorn
