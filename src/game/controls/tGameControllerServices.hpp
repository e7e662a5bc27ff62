#pragma once

// What the players' game controllers ask of the application: which owner is the primary player
// and where an owner stands in the player list, the screen's size, the data tree's default
// bindings, the user settings folder the bindings file lives in, and where the controls'
// notices go. Without the application no owner is primary or listed, there is no screen, no
// default bindings and no settings folder (bindings are neither read nor written), and the
// notices reach no one.

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "game/services/tService.hpp"

#include <string>

namespace Gav
{
class tGameControllerServices : public tService<tGameControllerServices>
{
public:
    virtual ~tGameControllerServices() = default;

    // Whether `owner` is the application's primary player.
    virtual bool fIsPrimaryOwner(const void* /*owner*/) { return false; }
    // The index of `owner` in the application's player list, -1 when it is not listed.
    virtual Ekr::s32 fPlayerIndex(const void* /*owner*/) { return -1; }
    // The width and height in pixels of the screen's viewport; false while there is no screen.
    virtual bool fScreenSize(Ekr::s32& /*width*/, Ekr::s32& /*height*/) { return false; }
    // Posts GAME_EVENT_INPUT_CONFIG_CHANGED to the root UI canvas frame.
    virtual void fPostInputConfigChanged() {}
    // Calls an ActionScript function of the game's UI data-store movie with one number.
    virtual void fCallMovie(const char* /*function*/, Ekr::f64 /*value*/) {}
    // The XML text of the data tree's default bindings; false when there is none.
    virtual bool fDefaultBindingsText(std::string& /*text*/) { return false; }
    // The user settings folder (an engine path with a drive); empty while unknown.
    virtual Ekr::tFilePathPtr fUserSettingsFolder() { return Ekr::tFilePathPtr(); }
};
} // namespace Gav
