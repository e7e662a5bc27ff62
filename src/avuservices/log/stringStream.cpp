#include "avuservices/log/stringStream.hpp"

namespace avuservices
{

StringStream::StringStream()
{
    m_stream.setf(std::ios_base::showbase | std::ios_base::boolalpha);
}

StringStream& StringStream::showBaseOff()
{
    m_stream << std::noshowbase;
    m_showBase = false;
    return *this;
}

StringStream& StringStream::showBaseOn()
{
    m_stream << std::showbase;
    m_showBase = true;
    return *this;
}

String StringStream::getString() const
{
    const NarrowString text = m_stream.str();
    return String(text.data(), text.size());
}

StringStream& operator<<(StringStream& stream, const String& text)
{
    stream.stream().write(text.getUtf8(), static_cast<std::streamsize>(text.getLength()));
    return stream;
}

} // namespace avuservices
