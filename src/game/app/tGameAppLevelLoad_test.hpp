#pragma once

// Runs a level load as the frames would: the application's states switch and tick, a thirtieth
// of a second apart, until the load has handed over to play (or given up).

#include "game/app/tGameApp.hpp"
#include "game/app/tGameLevelLoadState.hpp"

namespace Gav::Testing
{
// Frames until a load that every wait lets through is over: two fades of a second, the load
// steps and the frames after the start, with room to spare.
constexpr Ekr::u32 cLevelLoadFrames = 600;

inline void fFinishLevelLoad(tGameApp& app, Ekr::u32 frames = cLevelLoadFrames)
{
    for (Ekr::u32 frame = 0; frame < frames && (app.fLevelLoadState() || app.fPendingState()); ++frame)
    {
        app.fPreTick(1.0f / 30.0f);
        app.fResourceDepot().fUpdateLoads();
        // The step's files end their reads within the frame that asked for them.
        if (const tGameLevelLoadStatePtr& load = app.fLevelLoadState())
        {
            for (const Ekr::tResourcePtr& resource : load->fLoadList())
            {
                resource->fBlockUntilLoaded();
            }
        }
        app.fTickStates();
    }
}

// Starts the load of the application's next level and runs it to its end.
inline void fRunLevelLoad(tGameApp& app)
{
    app.fStartLevelLoadState();
    fFinishLevelLoad(app);
}
} // namespace Gav::Testing
