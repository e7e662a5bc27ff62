#include "avuservices/http/urlInfo.hpp"

#include "avuservices/log/stringStream.hpp"

namespace avuservices
{

void URLInfo::parse(const String& url)
{
    String rest = url;
    scheme = String::split(rest, "://");
    if (rest.isEmpty())
    {
        scheme = "http";
        rest = url;
    }
    String location = String::split(rest, "/");
    String afterAt = location;
    String credentials = String::split(afterAt, "@");
    userName = String();
    password = String();
    // Credentials only when something follows the "@".
    if (!afterAt.isEmpty())
    {
        userName = String::split(credentials, ":");
        password = credentials;
        location = afterAt;
    }
    host = String::split(location, ":");
    port = location.isEmpty() ? 0 : location.toInt32();

    // Cuts the text after the first `mark` off `text` into `field` (empty without the mark).
    auto cut = [&rest](const char* mark, String& field)
    {
        const int32_t position = rest.find(mark);
        if (position < 0)
        {
            field = String();
            return;
        }
        field = rest.substringFrom(static_cast<size_t>(position) + 1);
        rest = rest.left(static_cast<size_t>(position));
    };
    cut("#", fragment);
    cut("?", query);
    cut(";", parameters);
    path = rest;
}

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
