// The front end's level script. Its entity is created when the front end spawns, with a level
// logic of its own; two seconds into the front end it asks for the development level.
//@import gameflags.nut
//@standard 0 OnFrontEndCreate

function OnFrontEndCreate(entity)
{
    entity.Logic = LevelLogic()
    GameApp.AddTimedCallback(2.0, function() { GameApp.LoadLevel(MapType.Dev, 0) })
}
