#include "engine/xml/tNamedFieldSerializer.hpp"

#include <charconv>
#include <locale>
#include <sstream>

namespace Ekr
{
namespace
{
bool fFieldText(const tXmlNode& parent, const char* name, std::string& out)
{
    tXmlNode child;
    if (!parent.fFindChild(name, child))
    {
        return false;
    }
    std::ostringstream text;
    if (!child.fWriteText(text))
    {
        return false;
    }
    out = text.str();
    return true;
}

template <typename T>
bool fParseInteger(const std::string& text, T& out)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin != end && (*begin == ' ' || *begin == '\t' || *begin == '\r' || *begin == '\n'))
    {
        ++begin;
    }
    while (end != begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r' || end[-1] == '\n'))
    {
        --end;
    }
    // The whole text is the number: "0.5" is no integer.
    T value{};
    const std::from_chars_result result = std::from_chars(begin, end, value);
    if (result.ec != std::errc() || result.ptr != end || begin == end)
    {
        return false;
    }
    out = value;
    return true;
}
} // namespace

std::string fFloatText(f32 value)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
}

bool fParseFloat(const std::string& text, f32& out)
{
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    f32 value = 0.f;
    if (!(stream >> value))
    {
        return false;
    }
    out = value;
    return true;
}

void tNamedFieldWriter::fWrite(const char* name, s32 value) const
{
    mCurrent.fAddChild(name).fSetText(std::to_string(value).c_str());
}

void tNamedFieldWriter::fWrite(const char* name, u32 value) const
{
    mCurrent.fAddChild(name).fSetText(std::to_string(value).c_str());
}

void tNamedFieldWriter::fWrite(const char* name, f32 value) const
{
    mCurrent.fAddChild(name).fSetText(fFloatText(value).c_str());
}

void tNamedFieldWriter::fWrite(const char* name, const Math::tVec3f& value) const
{
    const std::string text = fFloatText(value.x) + " " + fFloatText(value.y) + " " + fFloatText(value.z);
    mCurrent.fAddChild(name).fSetText(text.c_str());
}

void tNamedFieldWriter::fWrite(const char* name, const f32* values, u32 count) const
{
    const tXmlNode array = mCurrent.fAddChild(name);
    for (u32 i = 0; i < count; ++i)
    {
        array.fAddChild("i").fSetText(fFloatText(values[i]).c_str());
    }
}

void tNamedFieldWriter::fWrite(const char* name, const std::string& value) const
{
    mCurrent.fAddChild(name).fSetText(value.c_str());
}

void tNamedFieldWriter::fBeginRecord(const char* name)
{
    mCurrent = mCurrent.fAddChild(name);
}

void tNamedFieldWriter::fEndRecord()
{
    tXmlNode parent;
    mCurrent.fParent(parent);
    if (!parent.fIsNull())
    {
        mCurrent = parent;
    }
}

bool tNamedFieldReader::fRead(const char* name, s32& value) const
{
    std::string text;
    return fFieldText(mCurrent, name, text) && fParseInteger(text, value);
}

bool tNamedFieldReader::fRead(const char* name, u32& value) const
{
    std::string text;
    return fFieldText(mCurrent, name, text) && fParseInteger(text, value);
}

bool tNamedFieldReader::fRead(const char* name, f32& value) const
{
    std::string text;
    return fFieldText(mCurrent, name, text) && fParseFloat(text, value);
}

bool tNamedFieldReader::fRead(const char* name, Math::tVec3f& value) const
{
    std::string text;
    if (!fFieldText(mCurrent, name, text))
    {
        return false;
    }
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    Math::tVec3f read(0.f, 0.f, 0.f);
    if (!(stream >> read.x >> read.y >> read.z))
    {
        return false;
    }
    value = read;
    return true;
}

bool tNamedFieldReader::fRead(const char* name, f32* values, u32 count) const
{
    tXmlNode array;
    if (!mCurrent.fFindChild(name, array))
    {
        return false;
    }
    tXmlNodeArray items;
    array.fChildren(items);
    u32 index = 0;
    for (const tXmlNode& item : items)
    {
        std::string itemName;
        std::ostringstream text;
        if (index >= count || !item.fName(itemName) || itemName != "i")
        {
            continue;
        }
        if (item.fWriteText(text))
        {
            fParseFloat(text.str(), values[index]);
        }
        ++index;
    }
    return true;
}

bool tNamedFieldReader::fRead(const char* name, std::string& value) const
{
    return fFieldText(mCurrent, name, value);
}

bool tNamedFieldReader::fBeginRecord(const char* name)
{
    tXmlNode child;
    if (!mCurrent.fFindChild(name, child))
    {
        return false;
    }
    mCurrent = child;
    return true;
}

void tNamedFieldReader::fEndRecord()
{
    tXmlNode parent;
    mCurrent.fParent(parent);
    if (!parent.fIsNull())
    {
        mCurrent = parent;
    }
}
} // namespace Ekr
