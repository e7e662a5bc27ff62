#pragma once
// The header set of a request or a response: names compare without regard to letter case, and
// the spelling stored first is kept.
#include "avuservices/memory/containers.hpp"
#include "avuservices/log/string.hpp"

#include <cstddef>

namespace avuservices
{

class HttpHeader
{
public:
    using Entries = Map<String, String>;

    // An absent name is inserted with an empty value.
    String& operator[](const String& name) { return m_entries[name]; }
    void setValue(const String& name, const String& value) { m_entries[name] = value; }
    bool contains(const String& name) const { return m_entries.find(name) != m_entries.end(); }
    bool isEmpty() const noexcept { return m_entries.empty(); }
    const Entries& getEntries() const noexcept { return m_entries; }

    // Parses one received "name: value" line and returns the name it was stored under; a line
    // that yields no name at all is ignored (empty result).
    String addHeaderLine(const String& line);

    // "name: value\r\n" for every entry, in name order; `mask` names the entries whose value is
    // shown as "***".
    String toString(bool (*mask)(const String& name) = nullptr) const;
    // Sum of the lengths of "name: value" over the entries.
    size_t getByteSize() const;
    // The "Content-Length" value: -1 when empty or absent, else its leading number (0 for none).
    int32_t getContentLength() const;

private:
    Entries m_entries;
};

} // namespace avuservices
