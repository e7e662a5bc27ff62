#pragma once

// A Flash movie canvas shown as a load screen (script class "FuiLoadCanvas" of namespace "Gui"):
// it tells its movie that loading has ended through the movie's "OnLoadComplete". Main thread.

#include "engine/ui/tFuiCanvas.hpp"

namespace Ekr::Gui
{
class tFuiLoadCanvas : public tFuiCanvas
{
public:
    static constexpr const char* cLoadCompleteFunction = "OnLoadComplete";

    // Nothing without a movie.
    void fSignalLoadComplete();

    // Derived from "FuiCanvas"; script makes one without a movie.
    static void fExportScriptInterface(tScriptVm& vm);
};
} // namespace Ekr::Gui
