// navbake LEVEL.ekrb --project=PROJECT.xml [-o OUTPUT.ekrb]: bakes the level's navigation tiers
// into a scene file of their own; the output defaults to the level's name with "_nav.ekrb".

#include "lipwriter/ToolMain.hpp"
#include "navbake/NavMeshBaker.hpp"

#include <string>
#include <string_view>

int main(int argc, char** argv)
{
    // Set by the option callback and read by the compile callback. Both hold it by reference, so
    // it has to outlive the call below.
    std::string projectPath;
    constexpr std::string_view cProject = "--project=";
    return Ekr::Tools::fRunCompileTool(
        argc, argv,
        {"navbake", "LEVEL.ekrb --project=PROJECT.xml [-o OUTPUT.ekrb]", Ekr::Tools::cNavBakeHelp,
         Ekr::Tools::cNavBakeKinds,
         [&projectPath](const std::string&, const std::string& level, std::vector<Ekr::u8>& image,
                        std::string& error)
         {
             std::string project;
             // Catches a missing option and a bare "--project=" alike, as the latter leaves an
             // empty path.
             if (projectPath.empty())
             {
                 error = "the project file is not named (--project=PROJECT.xml)";
                 return false;
             }
             if (!Ekr::Tools::fReadSourceFile(projectPath, project, error))
             {
                 // The path goes in front of the reader's message, so the user sees which input
                 // failed.
                 error = projectPath + ": " + error;
                 return false;
             }
             return Ekr::Tools::fBakeNavMesh(project, level, image, error);
         },
         [&projectPath, cProject](std::string_view argument)
         {
             // substr stops at the end of the argument, so one shorter than the prefix simply
             // compares unequal. False says the argument was not taken here.
             if (argument.substr(0, cProject.size()) != cProject)
             {
                 return false;
             }
             projectPath = argument.substr(cProject.size());
             return true;
         },
         "  --project=PATH  the project settings document (project.xml) naming the flags\n"});
}
