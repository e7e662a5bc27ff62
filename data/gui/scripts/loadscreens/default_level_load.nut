// The load screen a level shows while it loads, unless its row names another: over the black
// fade, "Loading" at the bottom right of the stage with a bar that runs while the level loads.
// It says at once that it has faded in, that the level may start as soon as it has loaded and
// that it has faded out, so it never holds a level switch. Once the new level has started (the
// old one went and a level is current again, or the switch says the new one is loaded) it shows
// nothing more, so that nothing of it stays over the level and its HUD (the development font
// drawn twice as large, the HUD's 1280 x 720 units).
//@export CanvasCreateLoadScreen

const cRight = 1240.0
const cBottom = 680.0
const cBarWidth = 200.0

class DefaultLoadScreen extends ::Gui.CanvasFrame
{
    screen = null
    bar = null
    time = 0.0
    // Whether the level of the switch's start has gone (or there was none).
    levelGone = false

    function Build()
    {
        local text = ::LocMgr.LocString("Hud_Loading").ToCString()
        local line = ::Gui.Text()
        line.SetDevFont()
        line.SetUniformScale(2.0)
        line.BakeCString(text)
        line.SetPosition(cRight - text.len() * 16.0, cBottom - 56.0, 0.0)
        AddChild(line)
        local back = ::Gui.ColoredQuad()
        back.SetRect(::Math.Vec2.Construct(cRight - cBarWidth, cBottom - 12.0), ::Math.Vec2.Construct(cBarWidth, 8.0))
        back.SetRgba(0.24, 0.24, 0.24, 1.0)
        // Behind the bar: a canvas farther away is drawn first.
        back.SetZPos(0.0001)
        AddChild(back)
        bar = ::Gui.ColoredQuad()
        bar.SetRgba(1.0, 0.84, 0.35, 1.0)
        AddChild(bar)
        Fill(0.0)
    }
    function Fill(share)
    {
        bar.SetRect(::Math.Vec2.Construct(cRight - cBarWidth, cBottom - 12.0), ::Math.Vec2.Construct(cBarWidth * share, 8.0))
    }
    // The bar runs round once a second while the level loads; the screen goes once the new
    // level has started.
    function OnTick(dt)
    {
        ::Gui.CanvasFrame.OnTick.call(this, dt)
        time += dt
        local current = ::GameApp.CurrentLevel
        levelGone = levelGone || current == null
        if ((levelGone && current != null) || (screen != null && screen.NewLevelIsLoaded()))
        {
            Invisible = true
            return
        }
        Fill(time - time.tointeger())
    }
}

function CanvasCreateLoadScreen(loadScreen)
{
    local canvas = DefaultLoadScreen()
    canvas.screen = loadScreen
    canvas.Build()
    loadScreen.SetCanvasIsFadedIn()
    loadScreen.SetCanProceedToNewLevel()
    loadScreen.SetCanvasIsFadedOut()
    return canvas
}
