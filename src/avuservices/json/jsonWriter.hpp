#pragma once

// Builds a JSON document over cJSON. Copies of a writer never share a tree (a copy duplicates it);
// a transfer moves another writer's or reader's tree into this one.

#include "avuservices/json/jsonHolder.hpp"
#include "avuservices/log/stringStream.hpp"
#include "avuservices/memory/containers.hpp"
#include "avuservices/log/string.hpp"

namespace avuservices
{

class JsonReader;
class JsonWriter;

// The proxy the writer's index operator returns: an assignment adds the member (key, value) to
// its parent object; indexing again nests an object under the key.
class JsonWriterItem
{
public:
    JsonWriterItem(const String& key, cJSON* parent) : m_key(key), m_parent(parent) {}
    JsonWriterItem(const String& key, const JsonWriter& writer);

    JsonWriterItem& operator=(const String& value);
    JsonWriterItem& operator=(const char* value);
    JsonWriterItem& operator=(const char16_t* value);
    JsonWriterItem& operator=(int value);
    JsonWriterItem& operator=(uint32_t value);
    JsonWriterItem& operator=(double value);
    JsonWriterItem& operator=(bool value);
    JsonWriterItem& operator=(const JsonWriter& value);
    JsonWriterItem& operator=(const Vector<JsonWriter>& value);
    JsonWriterItem& operator=(const List<int>& value);
    JsonWriterItem& operator=(const Vector<int>& value);
    JsonWriterItem& operator=(const List<String>& value);
    JsonWriterItem& operator=(const Vector<const char*>& value);
    JsonWriterItem& operator=(const JsonReader& value);

    JsonWriterItem operator[](const String& key);

private:
    JsonWriterItem& add(cJSON* item, bool narrowKey);

    String m_key;
    cJSON* m_parent;
};

class JsonWriter
{
public:
    enum Type
    {
        Type_Object = 0,
        Type_Array = 1,
    };

    explicit JsonWriter(Type type = Type_Object);
    JsonWriter(const JsonWriter& other);
    // A view over an item somebody else owns.
    explicit JsonWriter(cJSON* item);
    JsonWriter& operator=(const JsonWriter& other);

    JsonWriter clone() const { return JsonWriter(*this); }
    // A deep copy the caller owns (cJSON_Delete), or null.
    cJSON* getJsonCopy() const;
    cJSON* getItem() const noexcept { return m_holder ? m_holder->m_item : nullptr; }
    bool isTypeArray() const;
    bool isTypeObject() const;
    // Format 1: indented; any other: compact. Empty without an item.
    String renderContent(int format) const;

    void addItemToArray(const String& value);
    void addItemToArray(const char* value);
    void addItemToArray(int value);
    void addItemToArray(uint32_t value);
    void addItemToArray(double value);
    void addItemToArray(bool value);
    void addItemToArray(const JsonWriter& value);
    void addItemToArray(const JsonReader& value);

    void addItemToObject(const String& key, const String& value);
    void addItemToObject(const String& key, const char* value);
    void addItemToObject(const String& key, int value);
    void addItemToObject(const String& key, uint32_t value);
    void addItemToObject(const String& key, double value);
    void addItemToObject(const String& key, bool value);
    void addItemToObject(const String& key, const JsonWriter& value);
    void addItemToObject(const String& key, const Vector<JsonWriter>& value);
    void addItemToObject(const String& key, const JsonReader& value);

    // Moves the other's own tree into this writer; the other keeps a view of it.
    void addItemToArrayTransfer(JsonWriter& other);
    void addItemToArrayTransfer(JsonReader& other);
    void addItemToObjectTransfer(const String& key, JsonWriter& other);
    void addItemToObjectTransfer(const String& key, JsonReader& other);

    void addJsonToArray(const String& json);
    void addJsonToObject(const String& key, const String& json);
    void addNullToArray();
    void addNullToObject(const String& key);

    JsonWriterItem operator[](const String& key);

private:
    void appendToArray(cJSON* item);
    void appendToObject(const String& key, cJSON* item, bool narrowKey);

    SmartPointer<JsonHolder> m_holder;
};

StringStream& operator<<(StringStream& stream, const JsonWriter& writer);

} // namespace avuservices
