#pragma once

// The interface every serializer family shares (binary, text, XML; readers and writers; narrow and
// wide): an object is written or read by calling the same operations in the same order, and the id
// map from 32-bit keys to values that a serializer owns. Strings a reader allocates are the
// caller's, released with FreeText. One thread at a time uses a serializer.

#include "vorn/containers/Map.hpp"

namespace Vorn
{
class Allocator;

// The typed-value kinds in the order of their operations: name, value type.
#define VORN_SERIALIZER_KINDS(X)                                                                             \
    X(Bool, bool)                                                                                            \
    VORN_SERIALIZER_NUMBER_KINDS(X)
// The same without Bool.
#define VORN_SERIALIZER_NUMBER_KINDS(X)                                                                      \
    X(F64, F64)                                                                                              \
    X(F32, F32)                                                                                              \
    X(S64, S64)                                                                                              \
    X(U64, U64)                                                                                              \
    X(S32, S32)                                                                                              \
    X(U32, U32)                                                                                              \
    X(S16, S16)                                                                                              \
    X(U16, U16)                                                                                              \
    X(S8, S8)                                                                                                \
    X(U8, U8)

// Declares, inside a serializer family, its overrides of the string, typed-value and byte-block
// operations.
#define VORN_SERIALIZER_DECLARE_OVERRIDE(Name, T)                                                            \
    U32 Serialize##Name(T& value) noexcept override;                                                         \
    U32 Serialize##Name##Array(T* values, U32 count) noexcept override;
#define VORN_SERIALIZER_VALUE_OVERRIDES                                                                      \
    const WChar* SerializeWideCString(const WChar* text) noexcept override;                                  \
    WChar* SerializeWideString(WChar* text, U32 count) noexcept override;                                    \
    const char* SerializeCString(const char* text) noexcept override;                                        \
    char* SerializeString(char* text, U32 count) noexcept override;                                          \
    VORN_SERIALIZER_KINDS(VORN_SERIALIZER_DECLARE_OVERRIDE)                                                  \
    U32 SerializeBytes(void* data, U32 count) noexcept override;

// The one interface of every serializer: an object is written or read by calling the same
// operations in the same order, whatever the file family, direction or character width. Writers
// write the referenced values; readers fill them. Typed operations answer a count: the bytes the
// stream took or gave for the binary family, the characters written for text writers, the values
// converted for text readers; 0 means nothing moved.
class ISerializer
{
public:
    // Taken by a string operation on a reader: "as long as the stored string".
    static constexpr U32 ANY_LENGTH = ~U32(0);

    virtual ~ISerializer() = default;
    ISerializer(const ISerializer&) = delete;
    ISerializer& operator=(const ISerializer&) = delete;

    virtual bool Open(const char* path, U32 flags) noexcept;
    virtual void Close() noexcept {}

    // Writers write the text and answer it. Readers of the counted forms read into the buffer,
    // which holds count characters and a terminator, or, given none, into one from GetAllocator()
    // (release it with FreeText); they answer the buffer, null when nothing could be read. A stored
    // count larger than what the file still holds is refused before anything is allocated: null, and
    // in binary and text files the string takes the rest of the file. Readers of the zero-terminated
    // forms skip the stored string and leave the text alone.
    virtual const WChar* SerializeWideCString(const WChar* text) noexcept = 0;
    virtual WChar* SerializeWideString(WChar* text, U32 count) noexcept = 0;
    virtual const char* SerializeCString(const char* text) noexcept = 0;
    virtual char* SerializeString(char* text, U32 count) noexcept = 0;

#define VORN_DECLARE_VALUE(Name, T) virtual U32 Serialize##Name(T& value) noexcept = 0;
    VORN_SERIALIZER_KINDS(VORN_DECLARE_VALUE)
#undef VORN_DECLARE_VALUE
#define VORN_DECLARE_ARRAY(Name, T) virtual U32 Serialize##Name##Array(T* values, U32 count) noexcept = 0;
    VORN_SERIALIZER_KINDS(VORN_DECLARE_ARRAY)
#undef VORN_DECLARE_ARRAY
    virtual U32 SerializeBytes(void* data, U32 count) noexcept = 0;

    // A name for the next value, used instead of its type name where the family writes names.
    virtual void SetNextNameW(const WChar* name) noexcept = 0;
    virtual void SetNextName(const char* name) noexcept = 0;
    virtual void BeginSubObject() noexcept {}
    virtual void EndSubObject() noexcept {}

    virtual U32* RegisterId(U32 key, U32 value) noexcept = 0;
    virtual U32 LookupId(U32 key) const noexcept = 0;
    virtual bool HasId(U32 key) const noexcept = 0;
    virtual bool ResolveId(U32 key) noexcept = 0;
    virtual Allocator* GetAllocator() const noexcept = 0;

    // The operation of the value's type.
#define VORN_DEFINE_OVERLOAD(Name, T)                                                                        \
    U32 Serialize(T& value) noexcept                                                                         \
    {                                                                                                        \
        return Serialize##Name(value);                                                                       \
    }                                                                                                        \
    U32 Serialize(T* values, U32 count) noexcept                                                             \
    {                                                                                                        \
        return Serialize##Name##Array(values, count);                                                        \
    }
    VORN_SERIALIZER_KINDS(VORN_DEFINE_OVERLOAD)
#undef VORN_DEFINE_OVERLOAD

    // Named values: the name, then the value.
    template <class T>
    U32 SerializeNamed(const char* name, T& value) noexcept
    {
        SetNextName(name);
        return Serialize(value);
    }
    const char* SerializeNamedCString(const char* name, const char* text) noexcept
    {
        SetNextName(name);
        return SerializeCString(text);
    }
    char* SerializeNamedString(const char* name, char* text) noexcept
    {
        SetNextName(name);
        return SerializeString(text, ANY_LENGTH);
    }

    // Releases a string a reader allocated.
    void FreeText(void* text) noexcept;

    bool IsWriter() const noexcept
    {
        return mIsWriter != 0;
    }
    U32 GetMajorVersion() const noexcept
    {
        return mMajorVersion;
    }
    U32 GetMinorVersion() const noexcept
    {
        return mMinorVersion;
    }

protected:
    explicit ISerializer(bool writer) noexcept : mIsWriter(writer ? 1 : 0) {}

    U32 mIsWriter;
    U32 mMajorVersion = 0;
    U32 mMinorVersion = 0;
};

// The interface with its id map from 32-bit keys to 32-bit values.
class Serializer : public ISerializer
{
public:
    ~Serializer() override { mIdMap.Clear(); }

    // Inserts the key when absent and sets its value; null when memory runs out.
    U32* RegisterId(U32 key, U32 value) noexcept override;
    // 0 for a missing key, which a key registered with 0 cannot be told from.
    U32 LookupId(U32 key) const noexcept override;
    bool HasId(U32 key) const noexcept override;
    // True when the key is known; otherwise registers it, with 0 on a writer and with the key itself
    // on a reader, and answers false.
    bool ResolveId(U32 key) noexcept override;
    Allocator* GetAllocator() const noexcept override { return nullptr; }

protected:
    using ISerializer::ISerializer;

    Map<U32, U32> mIdMap;
};

// The writers' major version, and the process-wide minor versions they write per family.
constexpr U32 SERIALIZER_MAJOR_VERSION = 3;
enum class SerializerFamily : U32
{
    Binary,
    Text,
};
U32 GetDefaultMinorVersion(SerializerFamily family) noexcept;
void SetDefaultMinorVersion(SerializerFamily family, U32 minor) noexcept;
} // namespace Vorn
