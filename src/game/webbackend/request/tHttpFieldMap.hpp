#pragma once

// The named fields of a web request: its extra headers, or its query parameters. Names are
// interned texts; a field set again keeps its place. Header fields are checked (no colon and
// no line break in the name or the value, so that nothing from outside can add a header or
// end the block); query parameters are percent-encoded when the query text is built.

#include "engine/base/core/Types.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Gav::Client
{
struct tSigningKey;

class tHttpFieldMap
{
public:
    struct tField
    {
        Ekr::tStringPtr mName;
        std::string mValue;
    };

    // Sets the header unless the name is empty or either text holds a colon, a carriage
    // return or a line feed (then nothing changes). True when it was set.
    bool fSetHeader(const Ekr::tStringPtr& name, std::string_view value);
    bool fSetHeader(const Ekr::tStringPtr& name, const char* value);
    // The same for "Cookie".
    bool fSetCookie(std::string_view value);
    // Sets a field without checks (a query parameter: the query text encodes it). A null name
    // is ignored.
    void fSet(const Ekr::tStringPtr& name, std::string_view value);
    void fRemove(const Ekr::tStringPtr& name);

    const std::string* fFind(const Ekr::tStringPtr& name) const noexcept;
    std::optional<std::string> fValue(std::string_view name) const;
    const std::vector<tField>& fFields() const noexcept { return mFields; }
    bool fEmpty() const noexcept { return mFields.empty(); }

    // "name: value\r\n" for every field.
    std::string fHeaderText() const;
    // "name=value" for every field, joined by "&", names and values percent-encoded.
    std::string fQueryText() const;
    // Signs a request: the keyed hash of the method, the path (with its query), the body and
    // the number (each left out when absent or empty) goes into "Checksum" as 16 upper-case
    // hex digits, and the key's identifier in decimal into "Signing-Key".
    void fSign(const tSigningKey& key, std::string_view method, std::string_view path, const void* body,
               Ekr::u32 bodyLength, std::optional<Ekr::s64> number = std::nullopt);

private:
    std::vector<tField> mFields;
};

// The header and parameter names of the client, interned once.
const Ekr::tStringPtr& fChecksumName();
const Ekr::tStringPtr& fSigningKeyName();
const Ekr::tStringPtr& fSessionIdName();
const Ekr::tStringPtr& fCookieName();
} // namespace Gav::Client
