#include "avuservices/json/jsonWriter.hpp"

#include "avuservices/json/jsonReader.hpp"
#include "avuservices/log/logMacros.hpp"

#include <cjson/cJSON.h>

namespace avuservices
{
namespace
{

cJSON* duplicate(const JsonWriter& writer)
{
    cJSON* item = writer.getItem();
    return item ? cJSON_Duplicate(item, 1) : nullptr;
}

cJSON* createArrayOf(const Vector<JsonWriter>& writers)
{
    cJSON* array = cJSON_CreateArray();
    for (const JsonWriter& writer : writers)
        if (cJSON* copy = duplicate(writer))
            cJSON_AddItemToArray(array, copy);
    return array;
}

cJSON* createString(const String& value)
{
    return cJSON_CreateString(value.getUtf8());
}

cJSON* createIntArray(const List<int>& values)
{
    const Vector<int> copy(values.begin(), values.end());
    return buildIntArray(copy);
}

cJSON* createStringArray(const List<String>& values)
{
    Vector<const char*> texts;
    texts.reserve(values.size());
    for (const String& value : values)
        texts.push_back(value.getUtf8());
    // cJSON makes nothing of an empty list; the member still has to be an (empty) array.
    if (texts.empty())
        return cJSON_CreateArray();
    return cJSON_CreateStringArray(texts.data(), static_cast<int>(texts.size()));
}

// A reader's tree as a new item to add; null (reported) when there is nothing to add.
cJSON* duplicateReader(const JsonReader& reader)
{
    AVU_ASSERT(reader.isValid(), "The provided reader is invalid");
    return reader.isValid() ? cJSON_Duplicate(reader.getItem(), 1) : nullptr;
}

} // namespace

JsonWriterItem::JsonWriterItem(const String& key, const JsonWriter& writer)
    : m_key(key), m_parent(writer.getItem())
{
}

JsonWriterItem& JsonWriterItem::add(cJSON* item, bool narrowKey)
{
    if (item && m_parent)
        cJSON_AddItemToObject(m_parent, narrowKey ? m_key.getAnsi() : m_key.getUtf8(), item);
    else if (item)
        cJSON_Delete(item);
    return *this;
}

JsonWriterItem& JsonWriterItem::operator=(const String& value)
{
    return add(createString(value), false);
}

JsonWriterItem& JsonWriterItem::operator=(const char* value)
{
    return add(cJSON_CreateString(value ? value : ""), false);
}

JsonWriterItem& JsonWriterItem::operator=(const char16_t* value)
{
    return add(createString(String(value)), false);
}

JsonWriterItem& JsonWriterItem::operator=(int value)
{
    return add(cJSON_CreateNumber(value), true);
}

JsonWriterItem& JsonWriterItem::operator=(uint32_t value)
{
    return add(cJSON_CreateNumber(static_cast<double>(value)), true);
}

JsonWriterItem& JsonWriterItem::operator=(double value)
{
    return add(cJSON_CreateNumber(value), true);
}

JsonWriterItem& JsonWriterItem::operator=(bool value)
{
    return add(cJSON_CreateBool(value), true);
}

JsonWriterItem& JsonWriterItem::operator=(const JsonWriter& value)
{
    return add(duplicate(value), false);
}

JsonWriterItem& JsonWriterItem::operator=(const Vector<JsonWriter>& value)
{
    return add(createArrayOf(value), false);
}

JsonWriterItem& JsonWriterItem::operator=(const List<int>& value)
{
    return add(createIntArray(value), false);
}

JsonWriterItem& JsonWriterItem::operator=(const Vector<int>& value)
{
    return add(buildIntArray(value), false);
}

JsonWriterItem& JsonWriterItem::operator=(const List<String>& value)
{
    return add(createStringArray(value), false);
}

JsonWriterItem& JsonWriterItem::operator=(const Vector<const char*>& value)
{
    return add(value.empty() ? cJSON_CreateArray()
                             : cJSON_CreateStringArray(value.data(), static_cast<int>(value.size())),
               false);
}

JsonWriterItem& JsonWriterItem::operator=(const JsonReader& value)
{
    cJSON* copy = duplicateReader(value);
    AVU_ASSERT(copy != nullptr, "Do not add null item to object");
    return add(copy, false);
}

JsonWriterItem JsonWriterItem::operator[](const String& key)
{
    if (!m_parent)
        return JsonWriterItem(key, nullptr);
    cJSON* member = cJSON_GetObjectItem(m_parent, m_key.getUtf8());
    if (!member)
    {
        member = cJSON_CreateObject();
        cJSON_AddItemToObject(m_parent, m_key.getUtf8(), member);
    }
    return JsonWriterItem(key, member);
}

JsonWriter::JsonWriter(Type type)
    : m_holder(makeJsonHolder(type == Type_Array ? cJSON_CreateArray() : cJSON_CreateObject(), true))
{
}

JsonWriter::JsonWriter(const JsonWriter& other) : m_holder(makeJsonHolder(duplicate(other), true)) {}

JsonWriter::JsonWriter(cJSON* item) : m_holder(makeJsonHolder(item, false)) {}

JsonWriter& JsonWriter::operator=(const JsonWriter& other)
{
    if (this != &other)
        m_holder = makeJsonHolder(duplicate(other), true);
    return *this;
}

cJSON* JsonWriter::getJsonCopy() const
{
    return duplicate(*this);
}

bool JsonWriter::isTypeArray() const
{
    return getItem() && cJSON_IsArray(getItem());
}

bool JsonWriter::isTypeObject() const
{
    return getItem() && cJSON_IsObject(getItem());
}

String JsonWriter::renderContent(int format) const
{
    return renderJson(getItem(), format);
}

void JsonWriter::appendToArray(cJSON* item)
{
    AVU_ASSERT(isTypeArray(), "JsonWriter addItemToArray only allowed on array.");
    if (item && getItem())
        cJSON_AddItemToArray(getItem(), item);
    else if (item)
        cJSON_Delete(item);
}

void JsonWriter::appendToObject(const String& key, cJSON* item, bool narrowKey)
{
    AVU_ASSERT(isTypeObject(), "JsonWriter addItemToObject only allowed on object.");
    if (item && getItem())
        cJSON_AddItemToObject(getItem(), narrowKey ? key.getAnsi() : key.getUtf8(), item);
    else if (item)
        cJSON_Delete(item);
}

void JsonWriter::addItemToArray(const String& value)
{
    appendToArray(createString(value));
}

void JsonWriter::addItemToArray(const char* value)
{
    appendToArray(cJSON_CreateString(value ? value : ""));
}

void JsonWriter::addItemToArray(int value)
{
    appendToArray(cJSON_CreateNumber(value));
}

void JsonWriter::addItemToArray(uint32_t value)
{
    appendToArray(cJSON_CreateNumber(static_cast<double>(value)));
}

void JsonWriter::addItemToArray(double value)
{
    appendToArray(cJSON_CreateNumber(value));
}

void JsonWriter::addItemToArray(bool value)
{
    appendToArray(cJSON_CreateBool(value));
}

void JsonWriter::addItemToArray(const JsonWriter& value)
{
    appendToArray(duplicate(value));
}

void JsonWriter::addItemToArray(const JsonReader& value)
{
    AVU_ASSERT(value.isValid(), "The provided reader is invalid");
    if (!value.isValid())
        return;
    cJSON* copy = cJSON_Duplicate(value.getItem(), 1);
    AVU_ASSERT(copy != nullptr, "Couldn't copy the Json reader");
    appendToArray(copy);
}

void JsonWriter::addItemToObject(const String& key, const String& value)
{
    appendToObject(key, createString(value), false);
}

void JsonWriter::addItemToObject(const String& key, const char* value)
{
    appendToObject(key, cJSON_CreateString(value ? value : ""), false);
}

void JsonWriter::addItemToObject(const String& key, int value)
{
    appendToObject(key, cJSON_CreateNumber(value), true);
}

void JsonWriter::addItemToObject(const String& key, uint32_t value)
{
    appendToObject(key, cJSON_CreateNumber(static_cast<double>(value)), true);
}

void JsonWriter::addItemToObject(const String& key, double value)
{
    appendToObject(key, cJSON_CreateNumber(value), true);
}

void JsonWriter::addItemToObject(const String& key, bool value)
{
    appendToObject(key, cJSON_CreateBool(value), true);
}

void JsonWriter::addItemToObject(const String& key, const JsonWriter& value)
{
    appendToObject(key, duplicate(value), false);
}

void JsonWriter::addItemToObject(const String& key, const Vector<JsonWriter>& value)
{
    appendToObject(key, createArrayOf(value), false);
}

void JsonWriter::addItemToObject(const String& key, const JsonReader& value)
{
    cJSON* copy = duplicateReader(value);
    AVU_ASSERT(copy != nullptr, "Do not add null item to object");
    appendToObject(key, copy, false);
}

void JsonWriter::addItemToArrayTransfer(JsonWriter& other)
{
    cJSON* item = other.getItem();
    if (other.m_holder)
        other.m_holder->m_ownsItem = false;
    appendToArray(item);
}

void JsonWriter::addItemToArrayTransfer(JsonReader& other)
{
    AVU_ASSERT(other.isValid(), "The provided reader is invalid");
    cJSON* item = other.getItem();
    other.releaseOwnership();
    AVU_ASSERT(item != nullptr, "No cJSON found");
    appendToArray(item);
}

void JsonWriter::addItemToObjectTransfer(const String& key, JsonWriter& other)
{
    cJSON* item = other.getItem();
    if (other.m_holder)
        other.m_holder->m_ownsItem = false;
    appendToObject(key, item, false);
}

void JsonWriter::addItemToObjectTransfer(const String& key, JsonReader& other)
{
    AVU_ASSERT(other.isValid(), "The provided reader is invalid");
    cJSON* item = other.getItem();
    other.releaseOwnership();
    AVU_ASSERT(item != nullptr, "No cJSON object found");
    appendToObject(key, item, false);
}

void JsonWriter::addJsonToArray(const String& json)
{
    cJSON* parsed = cJSON_ParseWithLength(json.getUtf8(), json.getLength());
    AVU_ASSERT(parsed != nullptr, "Parsing failed");
    if (parsed)
        appendToArray(parsed);
}

void JsonWriter::addJsonToObject(const String& key, const String& json)
{
    cJSON* parsed = cJSON_ParseWithLength(json.getUtf8(), json.getLength());
    AVU_ASSERT(parsed != nullptr, "Parsing failed");
    if (parsed)
        appendToObject(key, parsed, false);
}

void JsonWriter::addNullToArray()
{
    AVU_ASSERT(isTypeArray(), "JsonWriter addNullToArray only allowed on array.");
    if (getItem())
        cJSON_AddItemToArray(getItem(), cJSON_CreateNull());
}

void JsonWriter::addNullToObject(const String& key)
{
    AVU_ASSERT(isTypeObject(), "JsonWriter addNullToObject only allowed on object.");
    if (getItem())
        cJSON_AddItemToObject(getItem(), key.getUtf8(), cJSON_CreateNull());
}

JsonWriterItem JsonWriter::operator[](const String& key)
{
    AVU_ASSERT(isTypeObject(), "JsonWriter operator[] only allowed on object.");
    return JsonWriterItem(key, getItem());
}

StringStream& operator<<(StringStream& stream, const JsonWriter& writer)
{
    return stream << writer.renderContent(0);
}

} // namespace avuservices
