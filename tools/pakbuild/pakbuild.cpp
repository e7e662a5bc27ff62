// pakbuild: packs every file below a folder into one ".sacb" package.
//
//   pakbuild [-z] [-i] <folder> <package.sacb>
//
// -z stores each file zlib-compressed when that makes it smaller; -i writes an index only.

#include "pakbuild/PackageBuilder.hpp"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr const char* cUsage = "usage: pakbuild [-z] [-i] <folder> <package.sacb>\n";
constexpr const char* cHelp =
    "\n"
    "Packs every regular file below the folder, named by its path inside the folder (lower case,\n"
    "backslashes), with its last-write time. -z stores a file zlib-compressed when that makes it\n"
    "smaller. -i writes an index: its entries name the files and hold none of their bytes (a\n"
    "game root's meta package \"meta.sacb\", which tells the engine its loose files).\n"
    "A link to a file is packed with the linked file's bytes under the link's own name;\n"
    "a link to a folder is not followed. Empty files are left out with a warning (the engine\n"
    "cannot load them), and so is the package itself when it is written inside the folder. The\n"
    "package is written whole or not at all.\n";
} // namespace

// Every argument is read before any work starts, so options may stand before, between or after the
// paths. The exit code is 0 for success or help, 1 when packing failed and 2 for a wrong command
// line.
int main(int argc, char** argv)
{
    Ekr::pak::tBuildOptions options;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i)
    {
        // Arguments are taken in order, so an unknown option ahead of --help is reported first and
        // ends with 2.
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
        {
            std::printf("%s%s", cUsage, cHelp);
            return 0;
        }
        if (std::strcmp(argv[i], "-z") == 0)
        {
            options.mCompress = true;
        }
        else if (std::strcmp(argv[i], "-i") == 0)
        {
            options.mIndexOnly = true;
        }
        else if (argv[i][0] == '-' && argv[i][1] != 0)
        {
            // Flags are compared whole, so "-zi" ends up here. A lone "-" does not: it counts as a
            // path.
            std::fprintf(stderr, "pakbuild: unknown option %s (--help for the options)\n", argv[i]);
            return 2;
        }
        else
        {
            paths.emplace_back(argv[i]);
        }
    }
    // Only their order tells the two paths apart: the first is the folder read, the second the
    // package written.
    if (paths.size() != 2)
    {
        std::fprintf(stderr, "%s", cUsage);
        return 2;
    }
    std::string error;
    std::vector<std::string> warnings;
    const bool packed = Ekr::pak::fPackFolder(paths[0], paths[1], options, error, &warnings);
    // Printed before the result is looked at, so files left out ahead of a failure are still
    // named. Warnings do not change the exit code.
    for (const std::string& warning : warnings)
    {
        std::fprintf(stderr, "pakbuild: warning: %s\n", warning.c_str());
    }
    if (!packed)
    {
        std::fprintf(stderr, "pakbuild: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
