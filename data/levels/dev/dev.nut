// The development level's script: three seconds into the level it ends the game.
//@standard 0 OnDevLevelCreate

function OnDevLevelCreate(entity)
{
    GameApp.AddTimedCallback(3.0, function() { Application.ExitGame(0) })
}
