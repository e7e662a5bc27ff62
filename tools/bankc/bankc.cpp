// bankc SOURCE.sbk [-o OUTPUT.bnk]: compiles a sound bank.

#include "bankc/BankCompiler.hpp"
#include "lipwriter/ToolMain.hpp"

int main(int argc, char** argv)
{
    // One kind of source is accepted: x.sbk compiles to x.bnk.
    static constexpr Ekr::Tools::tSourceKind cKinds[] = {{".sbk", ".bnk"}};
    // The tool runner gets the compiler as a callback and its result becomes the exit code.
    return Ekr::Tools::fRunCompileTool(
        argc, argv,
        {"bankc", "SOURCE.sbk [-o OUTPUT.bnk]", Ekr::Tools::cBankSourceHelp, cKinds,
         [](const std::string& path, const std::string& source, std::vector<Ekr::u8>& image,
            std::string& error) { return Ekr::Tools::fCompileBankSource(path, source, image, error); }});
}
