#include "avuservices/http/httpHeader.hpp"

#include "avuservices/log/logMacros.hpp"

#include <cctype>
#include <string_view>

namespace avuservices
{

namespace
{
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}
} // namespace

String HttpHeader::addHeaderLine(const String& line)
{
    // Pieces between the colons; empty pieces (two colons in a row) are dropped.
    const std::string_view text(line.getUtf8(), line.getLength());
    Vector<std::string_view> pieces;
    size_t start = 0;
    for (;;)
    {
        const size_t colon = text.find(':', start);
        const std::string_view piece =
            text.substr(start, colon == std::string_view::npos ? colon : colon - start);
        if (!piece.empty())
            pieces.push_back(piece);
        if (colon == std::string_view::npos)
            break;
        start = colon + 1;
    }
    if (pieces.empty())
        return String();
    if (pieces.size() == 1)
    {
        AVU_LOG(Warning, Http,
                "[avuservices::HttpHeader::addHeaderLine] Trying to add a not well formatted line to the "
                "header. Key will take the line value by default.");
        m_entries[line] = String();
        return line;
    }
    // A value holding colons (a URL) is rebuilt from its trimmed pieces.
    NarrowString value;
    for (size_t i = 1; i < pieces.size(); ++i)
    {
        if (i > 1)
            value += ':';
        value += trimmed(pieces[i]);
    }
    const std::string_view name = trimmed(pieces[0]);
    const String key(name.data(), name.size());
    m_entries[key] = String(value.data(), value.size());
    return key;
}

String HttpHeader::toString(bool (*mask)(const String& name)) const
{
    StringStream stream;
    for (const auto& [name, value] : m_entries)
    {
        stream << name << ": ";
        if (mask && mask(name))
            stream << "***";
        else
            stream << value;
        stream << "\r\n";
    }
    return stream.getString();
}

size_t HttpHeader::getByteSize() const
{
    size_t size = 0;
    for (const auto& [name, value] : m_entries)
        size += name.getLength() + 2 + value.getLength();
    return size;
}

int32_t HttpHeader::getContentLength() const
{
    const auto found = m_entries.find("Content-Length");
    if (found == m_entries.end() || found->second.isEmpty())
        return -1;
    return found->second.toInt32();
}

} // namespace avuservices
