// The network indicators: lag, waiting for the network and lost synchronisation. The game shows
// and hides each one by name; here each is a flag the canvas keeps.
//@export CanvasCreateNetUI

class NetUICanvas extends ::Gui.CanvasFrame
{
    netUI = null
    lagShown = false
    netWaitShown = false
    desyncShown = false

    function ShowLagUI() { lagShown = true }
    function HideLagUI() { lagShown = false }
    function ShowNetWaitUI() { netWaitShown = true }
    function HideNetWaitUI() { netWaitShown = false }
    function ShowDesyncUI() { desyncShown = true }
    function HideDesyncUI() { desyncShown = false }
}

function CanvasCreateNetUI(netUI)
{
    local canvas = NetUICanvas()
    canvas.netUI = netUI
    return canvas
}
