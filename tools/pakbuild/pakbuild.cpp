// pakbuild: packs every file below a folder into one ".sacb" package.
//
//   pakbuild [-z] <folder> <package.sacb>
//
// -z stores each file zlib-compressed when that makes it smaller.

#include "pakbuild/PackageBuilder.hpp"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    Ekr::pak::tBuildOptions options;
    int first = 1;
    if (argc > 1 && std::string(argv[1]) == "-z")
    {
        options.mCompress = true;
        ++first;
    }
    if (argc - first != 2)
    {
        std::fprintf(stderr, "usage: pakbuild [-z] <folder> <package.sacb>\n");
        return 2;
    }
    std::string error;
    if (!Ekr::pak::fPackFolder(argv[first], argv[first + 1], options, error))
    {
        std::fprintf(stderr, "pakbuild: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
