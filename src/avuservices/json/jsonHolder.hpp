#pragma once

// The counted holder a JsonWriter or JsonReader keeps: one cJSON item, whether the holder owns
// (and at its end deletes) the tree below it, and, for a view into another document, a counted
// reference to that document's holder so that the document outlives the view.

#include "avuservices/memory/smartPointer.hpp"
#include "avuservices/log/string.hpp"

struct cJSON;

namespace avuservices
{

class JsonHolder final : public RefCountedObject
{
public:
    JsonHolder(cJSON* item, bool ownsItem) noexcept : m_item(item), m_ownsItem(ownsItem) {}
    JsonHolder(cJSON* item, const SmartPointer<JsonHolder>& document) noexcept
        : m_item(item), m_document(document)
    {
    }
    ~JsonHolder() override;

    cJSON* m_item = nullptr;
    bool m_ownsItem = false;
    SmartPointer<JsonHolder> m_document;
};

// A new holder, or null when the allocation failed (the tree, when owned, is then deleted).
SmartPointer<JsonHolder> makeJsonHolder(cJSON* item, bool ownsItem);
SmartPointer<JsonHolder> makeJsonView(cJSON* item, const SmartPointer<JsonHolder>& document);

// Format 1: indented; any other: compact. Empty without an item.
String renderJson(cJSON* item, int format);

// Routes cJSON's memory through the library allocator (container categories). When hooks were
// already installed, a warning is printed first.
void installJsonMemoryHooks();
// Gives cJSON back its default allocation functions.
void resetJsonMemoryHooks();

} // namespace avuservices
