// The game's named values that the level scripts share. Scripts that use them import this file.

// The level tables of datatables/levelresources.tab, by their map type.
MapType <- {
    FrontEnd = 0,
    HeadToHead = 1,
    Offense = 2,
    Survival = 3,
    MiniGame = 4,
    Dev = 5,
}

// The game events logics and goals send to entities that scripts answer, by their ids.
GameEvent <- {
    UserControlBegin = 4,
    UserControlEnd = 5,
    TargetAcquired = 6,
    UserFireBegin = 11,
    UpgradeBegin = 24,
    EnterVehicle = 30,
    ExitVehicle = 31,
}
