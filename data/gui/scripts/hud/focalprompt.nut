// The focus prompt of a player: the prompt's text on a dark band under the middle of the stage
// while the player has one (the development font drawn twice as large, the HUD's 1280 x 720
// units; the game moves the canvas so the stage's middle is its player's view's).
//@export CanvasCreateFocalPrompt

const cTextScale = 2.0
const cTop = 460.0

class FocalPrompt extends ::Gui.CanvasFrame
{
    user = null
    prompt = ""
    band = null
    line = null

    function Build()
    {
        band = ::Gui.ColoredQuad()
        band.SetRgba(0.0, 0.0, 0.0, 0.6)
        // Behind the text: a canvas farther away is drawn first.
        band.SetZPos(0.0001)
        AddChild(band)
        line = ::Gui.Text()
        line.SetDevFont()
        line.SetUniformScale(cTextScale)
        AddChild(line)
    }
    function Setup(who) { user = who }
    function Show(text)
    {
        prompt = text
        local shown = typeof text == "string" ? text : text.ToCString()
        line.BakeCString(shown)
        local width = shown.len() * 8.0 * cTextScale
        line.SetPosition(640.0 - width * 0.5, cTop, 0.0)
        band.SetRect(::Math.Vec2.Construct(640.0 - width * 0.5 - 12.0, cTop - 4.0), ::Math.Vec2.Construct(width + 24.0, 40.0))
        Invisible = false
    }
    function Hide(value) { Invisible = true }
}

function CanvasCreateFocalPrompt(element)
{
    local canvas = FocalPrompt()
    canvas.Build()
    canvas.Invisible = true
    return canvas
}
