/*
 * Takes a compiling tool from its source path to its exit code: fCompileFile reads the source,
 * settles the output path, calls the tool's compile function and writes the image. Each step
 * starts only when the one before it has succeeded, so a source that does not compile leaves an
 * existing output untouched. The helpers report failure through their results, and fCompileFile
 * does the printing.
 */
#include "lipwriter/CompileFile.hpp"

#include "platform/file/FileSystem.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace Ekr::Tools
{
namespace
{
constexpr char cByteOrderMark[] = "\xEF\xBB\xBF";

// The name must be longer than the extension, so a path of just ".obj" does not match.
bool fEndsWithNoCase(const std::string& text, const char* end)
{
    const std::size_t length = std::strlen(end);
    return text.size() > length && ::strcasecmp(text.c_str() + text.size() - length, end) == 0;
}
} // namespace

bool fReadSourceFile(const std::string& path, std::string& text, std::string& error)
{
    Platform::tFileInfo info;
    if (!Platform::fQueryOsFile(path, info))
    {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    if (info.mIsDirectory)
    {
        error = path + " is a folder, not a source file";
        return false;
    }
    // Settled before fopen, because opening a named pipe would wait for a writer.
    if (!info.mIsRegular)
    {
        error = path + " is not a regular file";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rbe");
    if (file == nullptr)
    {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    text.clear();
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
    {
        text.append(buffer, got);
    }
    // fread returns 0 both at the end and on an error; ferror tells them apart and must be asked
    // before fclose.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
    {
        error = "cannot read " + path;
        return false;
    }
    if (text.starts_with(cByteOrderMark))
    {
        text.erase(0, sizeof(cByteOrderMark) - 1);
    }
    // Tested after the mark is cut, so a file holding nothing but the mark counts as empty.
    if (text.empty())
    {
        error = path + " is empty";
        return false;
    }
    return true;
}

std::string fDefaultOutputPath(std::span<const tSourceKind> kinds, const std::string& input)
{
    // The first matching kind wins. "Mesh.OBJ" with ".obj" and ".geob" gives "Mesh.geob"; "a.fnt"
    // with a null image extension gives "a.fntb".
    for (const tSourceKind& kind : kinds)
    {
        if (fEndsWithNoCase(input, kind.mSource))
        {
            return kind.mImage == nullptr
                       ? input + "b"
                       : input.substr(0, input.size() - std::strlen(kind.mSource)) + kind.mImage;
        }
    }
    return {};
}

int fCompileFile(const char* tool, std::span<const tSourceKind> kinds, const std::string& input,
                 std::string output, const tCompile& compile)
{
    std::string source;
    std::string error;
    if (!fReadSourceFile(input, source, error))
    {
        std::fprintf(stderr, "%s: %s\n", tool, error.c_str());
        return 2;
    }
    // When an output is given, the source's extension is not looked at.
    if (output.empty())
    {
        output = fDefaultOutputPath(kinds, input);
        if (output.empty())
        {
            std::string names;
            for (std::size_t i = 0; i < kinds.size(); ++i)
            {
                // Two kinds read as ".fnt or .ttf"; with three, a comma parts the first two.
                names += (i == 0                  ? ""
                          : i + 1 == kinds.size() ? " or "
                                                  : ", ") +
                         std::string(kinds[i].mSource);
            }
            std::fprintf(stderr, "%s: %s is not a %s file: name the output with -o\n", tool, input.c_str(),
                         names.c_str());
            return 2;
        }
    }
    std::vector<u8> image;
    if (!compile(source, image, error))
    {
        std::fprintf(stderr, "%s:%s\n", input.c_str(), error.c_str());
        return 1;
    }
    if (!Platform::fWriteWholeFileAt(output, image.data(), image.size(), error))
    {
        std::fprintf(stderr, "%s: %s\n", tool, error.c_str());
        return 2;
    }
    return 0;
}
} // namespace Ekr::Tools
