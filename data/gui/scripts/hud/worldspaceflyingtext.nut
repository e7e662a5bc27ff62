// A line of text over an object of the world, centred on the object's point and drawn in the
// development font (the HUD's 1280 x 720 units): the text a build site of round-based versus
// play shows over itself ("SetLocText" with a localisation key). Each text set says so on the
// log.
//@export CanvasCreateControl = WorldSpaceFlyingTextCreateControl

// The engine's "Script" log group (LOG_GROUP_SCRIPT), which the log tells by default.
const cScriptLogGroup = 8
// A character of the development font is 8 units wide.
const cCharWidth = 8.0

class WorldSpaceText extends ::Gui.CanvasFrame
{
    line = null
    key = ""

    function Build()
    {
        line = ::Gui.Text()
        line.SetDevFont()
        AddChild(line)
    }
    function SetLocText(id)
    {
        key = id
        local shown = ::LocMgr.LocString(id).ToCString()
        line.BakeCString(shown)
        line.SetPosition(-shown.len() * cCharWidth * 0.5, 0.0, 0.0)
        LogOutput(cScriptLogGroup, "World text: " + id + " \"" + shown + "\"", false)
    }
}

function WorldSpaceFlyingTextCreateControl(control)
{
    local canvas = WorldSpaceText()
    canvas.Build()
    return canvas
}
