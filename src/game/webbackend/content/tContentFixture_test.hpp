#pragma once

// Content download tests: the backend fixture with a fresh folder for the content files
// (relative engine paths land in it), a ten-byte package and its MD5, and dev-variable
// settings put back after each test.

#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/files/FileSystem.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/web/Digest.hpp"
#include "game/webbackend/client/tWebBackendFixture_test.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace Gav::Client
{
// A scripted 200 reply of the backend carrying the JSON text as its body.
inline std::string fScriptedReply(const std::string& json)
{
    std::string body;
    for (const char c : json)
    {
        if (c == '"' || c == '\\')
        {
            body += '\\';
        }
        body += c;
    }
    return R"([{"status": 200, "body": ")" + body + R"("}])";
}

// "0123456789" and its MD5 (the RFC 1321 test suite's value for that text).
inline constexpr const char* cTenBytes = "0123456789";
inline constexpr const char* cTenBytesMd5 = "781e5e245d69b566979b86e28d23f2c7";
inline Ekr::tMd5Digest fTenBytesMd5()
{
    static const Ekr::u8 bytes[16] = {0x78, 0x1e, 0x5e, 0x24, 0x5d, 0x69, 0xb5, 0x66,
                                      0x97, 0x9b, 0x86, 0xe2, 0x8d, 0x23, 0xf2, 0xc7};
    Ekr::tMd5Digest digest;
    std::copy(bytes, bytes + 16, digest.mBytes);
    return digest;
}

class tContentTest : public tWebBackendTest
{
protected:
    void TearDown() override
    {
        for (const char* name : {"GameClient_Downloads_ChunkSize", "HttpRequest_DefaultTimeoutS"})
        {
            Ekr::tDevVarBase* const variable = Ekr::tDevMenu::fInstance().fFindVariable(name);
            if (variable != nullptr)
            {
                variable->fSetItemFromText(0, name[0] == 'G' ? "1048576" : "15");
            }
        }
        tWebBackendTest::TearDown();
    }

    static void fSetDevVar(const char* name, const char* value)
    {
        Ekr::tDevVarBase* const variable = Ekr::tDevMenu::fInstance().fFindVariable(name);
        ASSERT_NE(variable, nullptr) << name;
        variable->fSetItemFromText(0, value);
    }
    std::string fRead(const std::string& relative) const
    {
        std::ifstream file(mFolder.mFolder + "/" + relative, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return file ? text.str() : std::string("<missing>");
    }
    static bool fExists(const std::string& relative)
    {
        return Ekr::FileSystem::fFileExists(Ekr::tFilePathPtr(relative));
    }

    Ekr::tTempFolder mFolder;
};
} // namespace Gav::Client
