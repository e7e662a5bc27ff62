#include "avuservices/serviceData/fieldLimits.hpp"

#include "avuservices/log/logMacros.hpp"

namespace avuservices
{

size_t getFieldLimit(FieldKind kind) noexcept
{
    switch (kind)
    {
        case FieldKind::Ticket:
            return 16 * 1024;
        case FieldKind::Id:
            return 256;
        case FieldKind::Name:
            return 1024;
        case FieldKind::Address:
            return 8 * 1024;
        case FieldKind::Date:
            return 64;
        case FieldKind::Text:
            return 64 * 1024;
    }
    return 0;
}

bool fitsField(const String& text, FieldKind kind, const String& member, LogCategory category)
{
    const size_t limit = getFieldLimit(kind);
    if (text.getLength() <= limit)
        return true;
    AVU_LOG_AT(LogLevel::Error, category, __FILE__, __LINE__,
               "The answer's '" << member.left(64) << "' holds " << text.getLength()
                                << " bytes, more than its kind can need (" << limit << "): it is refused.");
    return false;
}

} // namespace avuservices
