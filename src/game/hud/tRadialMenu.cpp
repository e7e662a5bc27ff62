#include "game/hud/tRadialMenu.hpp"

namespace Gav::Gui
{
std::string tRadialMenu::fCallText() const
{
    std::string text;
    for (const tCall& call : mCalls)
    {
        if (!text.empty())
        {
            text += ' ';
        }
        text += call.mName + "(";
        for (std::size_t i = 0; i < call.mArguments.size(); ++i)
        {
            text += (i > 0 ? "," : "") + call.mArguments[i];
        }
        text += ")";
    }
    return text;
}
} // namespace Gav::Gui
