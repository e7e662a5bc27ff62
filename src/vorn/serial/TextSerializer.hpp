#pragma once

// The text family of serializers: a writer of "name = value" lines with arrays and sub-objects, and
// a reader of the lines it writes, each over a buffered stream it owns with its file; the XML
// writers build on the writer. One thread at a time uses a serializer.

#include "vorn/serial/BufferedStream.hpp"
#include "vorn/serial/Serializer.hpp"

namespace Vorn
{
class FileManager;

// Writes values as lines of text: "name = value", arrays as "name = {a, b, ...}" wrapped after
// column 70 with continuation lines aligned under the first element, sub-objects as "[name]" lines
// with their values indented by two spaces a level. Narrow files hold 8-bit characters, wide ones
// 16-bit characters in memory order. The XML writers share everything but the framing.
template <class Char>
class BasicTextSerializerWriter : public Serializer
{
public:
    static constexpr U32 WRAP_COLUMN = 70;
    static constexpr U32 MAX_NAME = 254;

    explicit BasicTextSerializerWriter(FileManager* manager = nullptr,
                                       Allocator* allocator = nullptr) noexcept;
    ~BasicTextSerializerWriter() override;

    // Creates the file anew unless flags hold 16, then writes the header.
    bool Open(const char* path, U32 flags = 0) noexcept override;
    void Close() noexcept override;

    VORN_SERIALIZER_VALUE_OVERRIDES
    void SetNextNameW(const WChar* name) noexcept override;
    void SetNextName(const char* name) noexcept override;
    void BeginSubObject() noexcept override;
    void EndSubObject() noexcept override;
    Allocator* GetAllocator() const noexcept override { return mAllocator; }

protected:
    virtual bool WriteHeader() noexcept;
    virtual void WriteFooter() noexcept {}
    // The value prefix (indentation, name, " = "); sets the column counter. Answers the characters.
    virtual U32 BeginValue(const char* typeName) noexcept;
    virtual U32 EndValue() noexcept;
    U32 BeginArray(const char* typeName) noexcept;
    U32 EndArray() noexcept;
    virtual U32 WriteNarrowString(const char* text, U32 count) noexcept;
    U32 WriteWideString(const WChar* text, U32 count) noexcept;

    U32 WriteChars(const Char* text, U32 count) noexcept;
    U32 WriteAscii(const char* text) noexcept;
    U32 WriteSpaces(U32 count) noexcept;
    U32 Indentation() const noexcept { return mLevel >= 1 ? U32(mLevel) * 2 : 0; }
    // The pending name, or the type name; the pending name is used once.
    const char* TakeName(const char* typeName) noexcept;

    BufferedStreamWriter mStream;
    Allocator* mAllocator;
    S32 mLevel = -1;
    U32 mColumn = 0;
    char mPendingName[MAX_NAME + 1] = {};
    bool mHasPendingName = false;

private:
    template <class NameChar>
    void KeepName(const NameChar* name) noexcept;
    template <class T>
    U32 WriteValue(const char* typeName, T value) noexcept;
    template <class T>
    U32 WriteArray(const char* typeName, const T* values, U32 count) noexcept;
};

// Reads the lines a text writer wrote, value by value in the order they were written; the names
// before "=" are not checked. Lines hold at most 511 characters; arrays continue on further lines.
template <class Char>
class BasicTextSerializerReader : public Serializer
{
public:
    static constexpr U32 MAX_LINE = 511;

    explicit BasicTextSerializerReader(FileManager* manager = nullptr,
                                       Allocator* allocator = nullptr) noexcept;
    ~BasicTextSerializerReader() override { Close(); }

    // False with WrongVersion as the current error for a major version of 4 or more, Corrupted for
    // a file without the version line.
    bool Open(const char* path, U32 flags = 1) noexcept override;
    void Close() noexcept override;

    VORN_SERIALIZER_VALUE_OVERRIDES
    void SetNextNameW(const WChar*) noexcept override {}
    void SetNextName(const char*) noexcept override {}
    void BeginSubObject() noexcept override;
    void EndSubObject() noexcept override { --mLevel; }
    Allocator* GetAllocator() const noexcept override { return mAllocator; }

private:
    bool ReadChar(Char& c) noexcept;
    bool ReadLine() noexcept;
    bool BeginValue() noexcept;
    // Reads up to the value of a string line: past the name, "=" and one space.
    bool BeginStringValue() noexcept;
    template <class T>
    U32 ReadValue(T& value) noexcept;
    template <class T>
    U32 ReadArray(T* values, U32 count) noexcept;
    template <class T>
    void ReadElement(T& value) noexcept;
    void SkipNumber() noexcept;
    template <class StoredChar>
    StoredChar* ReadRawString(StoredChar* text, U32 capacity) noexcept;
    WChar* ReadWideString(WChar* text, U32 capacity) noexcept;

    BufferedStreamReader mStream;
    Allocator* mAllocator;
    Char mLine[MAX_LINE + 1] = {};
    U32 mPosition = 0;
    S32 mLevel = -1;
};

using TextSerializerWriter = BasicTextSerializerWriter<char>;
using TextSerializerWriterW = BasicTextSerializerWriter<WChar>;
using TextSerializerReader = BasicTextSerializerReader<char>;
using TextSerializerReaderW = BasicTextSerializerReader<WChar>;

extern template class BasicTextSerializerWriter<char>;
extern template class BasicTextSerializerWriter<WChar>;
extern template class BasicTextSerializerReader<char>;
extern template class BasicTextSerializerReader<WChar>;
} // namespace Vorn
