// Plays the development smoke once on the scene the game effect spawned.
//@standard 0 OnDevSmokeCreate

function OnDevSmokeCreate(entity)
{
    ::Effects.SpawnFx(entity, "levels/dev/smoke.fxml", 1)
}
