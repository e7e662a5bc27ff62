#include "avuservices/json/jsonReader.hpp"

#include "avuservices/log/logMacros.hpp"

#include <cjson/cJSON.h>

namespace avuservices
{

JsonReader::JsonReader(const String& text)
{
    if (text.isEmpty())
    {
        m_holder = makeJsonHolder(nullptr, false);
        return;
    }
    char* copy = text.getUtf8Copy();
    cJSON* parsed = copy ? cJSON_ParseWithLength(copy, text.getLength()) : nullptr;
    String::releaseUtf8Copy(copy);
    m_holder = makeJsonHolder(parsed, parsed != nullptr);
}

JsonReader::JsonReader(const JsonReader& other)
{
    cJSON* item = other.getItem();
    cJSON* copy = item ? cJSON_Duplicate(item, 1) : nullptr;
    m_holder = makeJsonHolder(copy, copy != nullptr);
}

JsonReader::JsonReader(cJSON* item) : m_holder(makeJsonHolder(item, false)) {}

JsonReader& JsonReader::operator=(const JsonReader& other)
{
    m_holder = other.m_holder;
    return *this;
}

JsonReader JsonReader::viewOf(cJSON* item) const
{
    JsonReader view;
    view.m_holder = makeJsonView(item, m_holder);
    return view;
}

JsonReader JsonReader::clone() const
{
    const String text = renderContent(0);
    if (text.isEmpty())
    {
        AVU_ASSERT(false, "Cannot clone empty reader");
        return JsonReader(String("dummy"));
    }
    return JsonReader(text);
}

cJSON* JsonReader::getJsonCopy() const
{
    cJSON* item = getItem();
    return item ? cJSON_Duplicate(item, 1) : nullptr;
}

String JsonReader::renderContent(int format) const
{
    return renderJson(getItem(), format);
}

bool JsonReader::isTypeArray() const noexcept
{
    return getItem() && cJSON_IsArray(getItem());
}

bool JsonReader::isTypeBool() const noexcept
{
    return getItem() && cJSON_IsBool(getItem());
}

bool JsonReader::isTypeNull() const noexcept
{
    return getItem() && cJSON_IsNull(getItem());
}

bool JsonReader::isTypeNumber() const noexcept
{
    return getItem() && cJSON_IsNumber(getItem());
}

bool JsonReader::isTypeObject() const noexcept
{
    return getItem() && cJSON_IsObject(getItem());
}

bool JsonReader::isTypeString() const noexcept
{
    return getItem() && cJSON_IsString(getItem());
}

String JsonReader::getName() const
{
    cJSON* item = getItem();
    return item && item->string ? String(item->string) : String();
}

JsonReader JsonReader::operator[](const String& key) const
{
    cJSON* item = getItem();
    if (!item)
        return JsonReader(String("dummy"));
    if (item->string && key == item->string)
    {
        JsonReader same(String{});
        same.m_holder = m_holder;
        return same;
    }
    cJSON* member = cJSON_IsObject(item) ? cJSON_GetObjectItem(item, key.getUtf8()) : nullptr;
    if (!member)
        return JsonReader(String("dummy"));
    return viewOf(member);
}

List<JsonReader> JsonReader::getItems() const
{
    List<JsonReader> items;
    cJSON* item = getItem();
    if (!item || !(cJSON_IsArray(item) || cJSON_IsObject(item)))
        return items;
    for (cJSON* child = item->child; child; child = child->next)
        items.push_back(viewOf(child));
    return items;
}

List<JsonReader> JsonReader::getValueArray() const
{
    return isTypeArray() ? getItems() : List<JsonReader>();
}

int32_t JsonReader::getItemsCount() const
{
    cJSON* item = getItem();
    return item ? cJSON_GetArraySize(item) : 0;
}

String JsonReader::getValueString() const
{
    return isTypeString() ? String(getItem()->valuestring) : String();
}

double JsonReader::getValueDouble() const
{
    return isTypeNumber() ? getItem()->valuedouble : 0.0;
}

int32_t JsonReader::getValueInt() const
{
    return isTypeNumber() ? getItem()->valueint : 0;
}

bool JsonReader::getValueBool() const
{
    return getItem() && cJSON_IsTrue(getItem());
}

bool JsonReader::getValue(String& out) const
{
    if (!isTypeString())
        return false;
    out = getItem()->valuestring;
    return true;
}

bool JsonReader::getValue(bool& out) const
{
    if (!isTypeBool())
        return false;
    out = cJSON_IsTrue(getItem());
    return true;
}

bool JsonReader::getValue(int32_t& out) const
{
    if (!isTypeNumber())
        return false;
    out = getItem()->valueint;
    return true;
}

bool JsonReader::getValue(double& out) const
{
    if (!isTypeNumber())
        return false;
    out = getItem()->valuedouble;
    return true;
}

bool JsonReader::getValue(List<JsonReader>& out) const
{
    if (!isTypeArray())
        return false;
    out = getValueArray();
    return true;
}

void JsonReader::releaseOwnership() noexcept
{
    if (m_holder)
        m_holder->m_ownsItem = false;
}

cJSON* buildIntArray(const Vector<int>& values)
{
    // cJSON makes nothing of an empty list; an empty list is an empty array.
    if (values.empty())
        return cJSON_CreateArray();
    return cJSON_CreateIntArray(values.data(), static_cast<int>(values.size()));
}

StringStream& operator<<(StringStream& stream, const JsonReader& reader)
{
    return stream << reader.renderContent(0);
}

} // namespace avuservices
