#pragma once

// Reads a JSON document over cJSON. Missing members and members of another kind read as the
// defaults (empty text, 0, false); reading never reports anything. Member readers are views that
// keep their document alive.

#include "avuservices/json/jsonHolder.hpp"
#include "avuservices/log/stringStream.hpp"
#include "avuservices/memory/containers.hpp"
#include "avuservices/log/string.hpp"

namespace avuservices
{

class JsonReader
{
public:
    // Parses the text; an empty text or one that does not parse gives a reader without item.
    explicit JsonReader(const String& text);
    // A deep copy of the other's tree.
    JsonReader(const JsonReader& other);
    // A moved reader hands over its holder (views stay views).
    JsonReader(JsonReader&& other) noexcept : m_holder(other.m_holder) {}
    // A view over an item somebody else owns.
    explicit JsonReader(cJSON* item);
    // Shares the other's holder.
    JsonReader& operator=(const JsonReader& other);

    JsonReader clone() const;
    cJSON* getJsonCopy() const;
    cJSON* getItem() const noexcept { return m_holder ? m_holder->m_item : nullptr; }
    String renderContent(int format) const;

    bool isValid() const noexcept { return getItem() != nullptr; }
    bool isTypeArray() const noexcept;
    bool isTypeBool() const noexcept;
    bool isTypeNull() const noexcept;
    bool isTypeNumber() const noexcept;
    bool isTypeObject() const noexcept;
    bool isTypeString() const noexcept;

    String getName() const;
    // Letter case is ignored; a missing member gives a reader without item.
    JsonReader operator[](const String& key) const;
    List<JsonReader> getItems() const;
    List<JsonReader> getValueArray() const;
    int32_t getItemsCount() const;

    String getValueString() const;
    double getValueDouble() const;
    int32_t getValueInt() const;
    bool getValueBool() const;
    bool getValue(String& out) const;
    bool getValue(bool& out) const;
    bool getValue(int32_t& out) const;
    bool getValue(double& out) const;
    bool getValue(List<JsonReader>& out) const;

    // Marks the tree as no longer owned (it was moved into a writer).
    void releaseOwnership() noexcept;
    bool sharesHolderWith(const JsonReader& other) const noexcept { return m_holder == other.m_holder; }

private:
    JsonReader() = default;
    JsonReader viewOf(cJSON* item) const;

    SmartPointer<JsonHolder> m_holder;
};

// A new cJSON array of the integers (null when cJSON's allocator fails).
cJSON* buildIntArray(const Vector<int>& values);

StringStream& operator<<(StringStream& stream, const JsonReader& reader);

} // namespace avuservices
