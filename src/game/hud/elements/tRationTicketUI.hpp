#pragma once

// The ration-ticket display of a level: the progress of a ticket under way, a ticket earned or
// failed and a new rank, each for the local user it concerns. The level logic keeps one.

#include "game/hud/base/tHudElement.hpp"

namespace Gav::Gui
{
class tRationTicketUI : public tHudElement
{
public:
    static constexpr Ekr::u32 cHudScriptSlot = 13;
    static constexpr const char* cScriptName = "RationTicketUI";

    explicit tRationTicketUI(const Ekr::tResourcePtr& script);
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    void fProgress(Ekr::s32 ticket, Ekr::f32 progress, Ekr::f32 goal, Ekr::tUser* user)
    {
        fForward("RationTicketProgress", ticket, progress, goal, user);
    }
    void fAward(Ekr::s32 ticket, Ekr::tUser* user) { fForward("AwardRationTicket", ticket, user); }
    void fFail(Ekr::s32 ticket, Ekr::tUser* user) { fForward("FailRationTicket", ticket, user); }
    void fAwardNewRank(Ekr::s32 rank, Ekr::tUser* user) { fForward("AwardNewRank", rank, user); }
};
using tRationTicketUIPtr = Ekr::tRefCounterPtr<tRationTicketUI>;
} // namespace Gav::Gui
