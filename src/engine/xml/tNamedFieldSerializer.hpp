#pragma once

// Records written to and read from XML by field name: each field is a child element of the
// current element with its value as text. Numbers are decimal; floats take the text stream's
// default form (six significant digits); a vector is its three components separated by single
// spaces; an array is one child element "i" per item; a record descends into an element of its
// own. A field missing on reading leaves its destination as it was.

#include "engine/base/core/Types.hpp"
#include "engine/math/tVector.hpp"
#include "engine/xml/tXml.hpp"

#include <string>

namespace Ekr
{
class tNamedFieldWriter
{
public:
    // Writes below `element`.
    explicit tNamedFieldWriter(const tXmlNode& element) noexcept : mCurrent(element) {}

    void fWrite(const char* name, s32 value) const;
    void fWrite(const char* name, u32 value) const;
    void fWrite(const char* name, f32 value) const;
    void fWrite(const char* name, const Math::tVec3f& value) const;
    void fWrite(const char* name, const f32* values, u32 count) const;
    void fWrite(const char* name, const std::string& value) const;
    // The following fields go into a new element of the name until fEndRecord.
    void fBeginRecord(const char* name);
    void fEndRecord();

private:
    tXmlNode mCurrent;
};

class tNamedFieldReader
{
public:
    explicit tNamedFieldReader(const tXmlNode& element) noexcept : mCurrent(element) {}

    // Each is false, and leaves the value, when the field is absent or its text is no number.
    bool fRead(const char* name, s32& value) const;
    bool fRead(const char* name, u32& value) const;
    bool fRead(const char* name, f32& value) const;
    bool fRead(const char* name, Math::tVec3f& value) const;
    // Reads up to `count` "i" items; the items present replace the first values.
    bool fRead(const char* name, f32* values, u32 count) const;
    bool fRead(const char* name, std::string& value) const;
    // False (and no descent) when the element is absent.
    bool fBeginRecord(const char* name);
    void fEndRecord();
    const tXmlNode& fCurrent() const noexcept { return mCurrent; }

private:
    tXmlNode mCurrent;
};

// Number text as the writer makes it and the reader takes it, independent of the C locale.
std::string fFloatText(f32 value);
bool fParseFloat(const std::string& text, f32& out);
} // namespace Ekr
