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
    if (text.empty())
    {
        error = path + " is empty";
        return false;
    }
    return true;
}

int fCompileFile(const char* tool, const char* sourceExtension, const std::string& input, std::string output,
                 const tCompile& compile, const char* outputExtension)
{
    std::string source;
    std::string error;
    if (!fReadSourceFile(input, source, error))
    {
        std::fprintf(stderr, "%s: %s\n", tool, error.c_str());
        return 2;
    }
    if (output.empty())
    {
        if (!fEndsWithNoCase(input, sourceExtension))
        {
            std::fprintf(stderr, "%s: %s is not a %s file: name the output with -o\n", tool, input.c_str(),
                         sourceExtension);
            return 2;
        }
        output = outputExtension != nullptr
                     ? input.substr(0, input.size() - std::strlen(sourceExtension)) + outputExtension
                     : input + "b";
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

int fRunCompilerCommandLine(int argc, char** argv, const tCompilerCommandLine& line,
                            const tCompileSource& compile)
{
    std::string input, output;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
        {
            std::printf("%s\n", line.mUsage);
            for (const tCompilerFlag& flag : line.mFlags)
            {
                std::printf("  %-6s  %s\n", flag.mName, flag.mHelp);
            }
            std::printf("\n%s", line.mSourceHelp);
            return 0;
        }
        const tCompilerFlag* flag = nullptr;
        for (const tCompilerFlag& candidate : line.mFlags)
        {
            flag = std::strcmp(argv[i], candidate.mName) == 0 ? &candidate : flag;
        }
        if (flag != nullptr)
        {
            *flag->mSet = true;
        }
        else if (std::strcmp(argv[i], "-o") == 0)
        {
            if (i + 1 == argc)
            {
                std::fprintf(stderr, "%s: -o needs the output's name\n", line.mTool);
                return 2;
            }
            output = argv[++i];
        }
        else if (argv[i][0] == '-' && argv[i][1] != 0)
        {
            std::fprintf(stderr, "%s: unknown option %s (--help for the options)\n", line.mTool, argv[i]);
            return 2;
        }
        else if (input.empty())
        {
            input = argv[i];
        }
        else
        {
            std::fprintf(stderr, "%s: one %s at a time: %s is a second one\n", line.mTool, line.mSourceWord,
                         argv[i]);
            return 2;
        }
    }
    if (input.empty())
    {
        std::fprintf(stderr, "%s (--help for more)\n", line.mUsage);
        return 2;
    }
    return fCompileFile(
        line.mTool, line.mSourceExtension, input, output,
        [&](const std::string& source, std::vector<u8>& image, std::string& error)
        { return compile(input, source, image, error); },
        line.mOutputExtension);
}
} // namespace Ekr::Tools
