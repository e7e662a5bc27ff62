// The ration-ticket display of a level: the progress of the ticket under way and the last
// award, failure or rank for each user it is told about.
//@export CanvasCreateRationTicketUI

class RationTicketUI extends ::Gui.CanvasFrame
{
    progress = 0.0
    lastAward = -1
    lastFailure = -1
    rank = 0

    function RationTicketProgress(ticket, value, goal, user) { progress = goal > 0.0 ? value / goal : 0.0 }
    function AwardRationTicket(ticket, user) { lastAward = ticket }
    function FailRationTicket(ticket, user) { lastFailure = ticket }
    function AwardNewRank(newRank, user) { rank = newRank }
}

function CanvasCreateRationTicketUI(element)
{
    return RationTicketUI()
}
