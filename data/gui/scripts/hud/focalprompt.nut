// The focus prompt of a player: the text of what the player looks at, hidden when told.
//@export CanvasCreateFocalPrompt

class FocalPrompt extends ::Gui.CanvasFrame
{
    user = null
    prompt = ""

    function Setup(who) { user = who }
    function Show(text) { prompt = text; Invisible = false }
    function Hide(value) { Invisible = true }
}

function CanvasCreateFocalPrompt(element)
{
    local canvas = FocalPrompt()
    canvas.Invisible = true
    return canvas
}
