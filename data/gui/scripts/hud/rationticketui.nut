// The ration-ticket display of a level: the progress of the ticket under way and the last
// award, failure or rank for each user it is told about.
// Drawn, once a ticket is under way, as a panel at the bottom of the stage whose bar is the
// progress of the ticket under way.
//@export CanvasCreateRationTicketUI

const cLeft = 540.0
const cTop = 690.0
const cWidth = 200.0
const cRed = 1.0
const cGreen = 0.84
const cBlue = 0.35

class RationTicketUI extends ::Gui.CanvasFrame
{
    bar = null
    // A dark panel with a bar, at the stage point, its bar as long as the value.
    function Build()
    {
        local panel = ::Gui.ColoredQuad()
        panel.SetRect(::Math.Vec2.Construct(cLeft, cTop), ::Math.Vec2.Construct(cWidth, 16.0))
        panel.SetRgba(0.0, 0.0, 0.0, 0.6)
        // Behind the bar: a canvas farther away is drawn first.
        panel.SetZPos(0.0001)
        AddChild(panel)
        bar = ::Gui.ColoredQuad()
        bar.SetRgba(cRed, cGreen, cBlue, 1.0)
        AddChild(bar)
        Fill(0.0)
    }
    function Fill(value)
    {
        local fill = value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value)
        bar.SetRect(::Math.Vec2.Construct(cLeft + 3.0, cTop + 3.0), ::Math.Vec2.Construct((cWidth - 6.0) * fill, 10.0))
    }
    progress = 0.0
    lastAward = -1
    lastFailure = -1
    rank = 0

    function RationTicketProgress(ticket, value, goal, user)
    {
        progress = goal > 0.0 ? value / goal : 0.0
        Fill(progress)
        Invisible = false
    }
    function AwardRationTicket(ticket, user) { lastAward = ticket; Fill(1.0) }
    function FailRationTicket(ticket, user) { lastFailure = ticket; Fill(0.0) }
    function AwardNewRank(newRank, user) { rank = newRank }
}

function CanvasCreateRationTicketUI(element)
{
    local canvas = RationTicketUI()
    canvas.Build()
    canvas.Invisible = true
    return canvas
}
