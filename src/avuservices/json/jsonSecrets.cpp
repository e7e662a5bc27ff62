#include "avuservices/json/jsonSecrets.hpp"

#include "avuservices/json/jsonReader.hpp"

#include <cjson/cJSON.h>

#include <strings.h>

#include <vector>

namespace avuservices
{
namespace
{

// The longest log form of a body: a longer one is cut (at a character boundary) and says how
// long it was, so that a huge answer never becomes a huge log line.
constexpr size_t kLogFormBytes = 16 * 1024;

String boundedLogForm(const String& masked)
{
    if (masked.getLength() <= kLogFormBytes)
        return masked;
    size_t cut = kLogFormBytes;
    while (cut > 0 && (static_cast<unsigned char>(masked.getUtf8()[cut]) & 0xC0) == 0x80)
        --cut;
    return String(masked.getUtf8(), cut) + String::formatText("... <%zu bytes in all>", masked.getLength());
}

} // namespace

bool isSecretJsonMember(const char* name) noexcept
{
    if (!name)
        return false;
    for (const char* secret : {"ticket", "token", "password", "otherTicket"})
        if (strcasecmp(name, secret) == 0)
            return true;
    return false;
}

String maskJsonSecrets(const String& text)
{
    if (text.isEmpty())
        return text;
    // The reader owns its parsed copy, so the walk may replace values in it.
    const JsonReader reader(text);
    cJSON* root = reader.getItem();
    if (!root)
        return String::formatText("<%zu bytes, not JSON>", text.getLength());
    // Depth-first without recursion; cJSON bounds the nesting it parses.
    std::vector<cJSON*> containers{root};
    while (!containers.empty())
    {
        cJSON* container = containers.back();
        containers.pop_back();
        for (cJSON* child = container->child; child; child = child->next)
        {
            if (cJSON_IsObject(container) && isSecretJsonMember(child->string))
            {
                cJSON* mask = cJSON_CreateString("***");
                if (!mask)
                    // Without memory for the mask the body is not shown at all.
                    return String::formatText("<%zu bytes of JSON>", text.getLength());
                // The member's name moves to the mask (replacing by pointer keeps no name).
                mask->string = child->string;
                mask->type |= child->type & cJSON_StringIsConst;
                child->string = nullptr;
                cJSON_ReplaceItemViaPointer(container, child, mask);
                child = mask;
            }
            else if (cJSON_IsObject(child) || cJSON_IsArray(child))
                containers.push_back(child);
        }
    }
    const String masked = reader.renderContent(0);
    return masked.isEmpty() ? String::formatText("<%zu bytes of JSON>", text.getLength())
                            : boundedLogForm(masked);
}

} // namespace avuservices
