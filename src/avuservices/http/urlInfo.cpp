#include "avuservices/http/urlInfo.hpp"

#include "avuservices/log/stringStream.hpp"

namespace avuservices
{

String URLInfo::toString() const
{
    return format(true);
}

String URLInfo::toDisplayString() const
{
    return format(false);
}

String URLInfo::format(bool withPassword) const
{
    StringStream stream;
    stream << scheme << "://";
    if (!userName.isEmpty())
    {
        stream << userName;
        if (withPassword && !password.isEmpty())
            stream << ":" << password;
        stream << "@";
    }
    stream << host;
    if (port != 0)
        stream << ":" << port;
    stream << "/" << path;
    if (!parameters.isEmpty())
        stream << ";" << parameters;
    if (!query.isEmpty())
        stream << "?" << query;
    if (!fragment.isEmpty())
        stream << "#" << fragment;
    return stream.getString();
}

} // namespace avuservices
