// A _tostring, _delslot or _cloned that fails does not stop the script: the value is written as its plain
// text, a table's slot is deleted as usual while an instance has none to delete, and a copy stays as made.
class Loud { function _tostring() { throw "no text"; } }
print("concatenated: " + ("" + Loud()).slice(0, 11) + "\n");
print("tostring(): " + Loud().tostring().slice(0, 11) + "\n");
local failing = delegate { _tostring = function() { throw "no text"; } } : {};
print("table: " + ("" + failing).slice(0, 8) + "\n");

local gone = delegate { _delslot = function(k) { throw "refused"; } } : { a = 1, b = 2 };
delete gone.a;
print("table slot deleted anyway: " + ("a" in gone) + " " + gone.b + "\n");
class Keeper { function _delslot(k) { throw "refused"; } }
try { delete Keeper().x; print("instance slot deleted\n"); } catch (e) { print("instance: " + e + "\n"); }

class Copied { n = 1; function _cloned(o) { n = 2; throw "no copy"; } }
local c = clone Copied();
print("instance copy kept: " + c.n + "\n");
local tc = delegate { _cloned = function(o) { throw "no copy"; } } : { v = 5 };
print("table copy kept: " + (clone tc).v + "\n");

// None of them leaves its error behind for what comes next.
try { throw "later"; } catch (e) { print("then: " + e + "\n"); }
