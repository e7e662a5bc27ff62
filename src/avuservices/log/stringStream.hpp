#pragma once

// Builder of one log line: a string stream over the library allocator with showbase and boolalpha
// set, so booleans print as true/false and hexadecimal numbers carry "0x".

#include "avuservices/memory/containers.hpp"
#include "avuservices/log/string.hpp"

#include <ostream>

namespace avuservices
{

class StringStream
{
public:
    StringStream();

    template <class V>
    requires requires(std::ostream& stream, const V& value) { stream << value; }
    StringStream& operator<<(const V& value)
    {
        m_stream << value;
        return *this;
    }

    StringStream& operator<<(std::ios_base& (*manipulator)(std::ios_base&))
    {
        m_stream << manipulator;
        return *this;
    }

    // A null C text writes nothing.
    StringStream& operator<<(const char* text)
    {
        if (text)
            m_stream << text;
        return *this;
    }

    StringStream& operator<<(char* text) { return *this << static_cast<const char*>(text); }

    StringStream& showBaseOff();
    StringStream& showBaseOn();

    String getString() const;
    OutputStringStream& stream() noexcept { return m_stream; }

private:
    OutputStringStream m_stream;
    bool m_showBase = true;
};

StringStream& operator<<(StringStream& stream, const String& text);

} // namespace avuservices
