// The default delegate of tables.
local t = { a = 1, b = 2 };
print("len: " + t.len() + " " + {}.len() + "\n");
t.c <- 3;
delete t.a;
print("len after add and delete: " + t.len() + "\n");

// The raw methods bypass the delegate and its metamethods.
local proto = {
    inherited = "from the delegate"
    function _get(key) { return "computed " + key; }
    function _set(key, value) { throw "no _set for " + key; }
};
local d = delegate proto : { own = "own" };
print("through the delegate: " + d.inherited + ", " + d.missing + "\n");
// in finds the slots of the delegate chain too, but never asks _get.
print("rawin: " + d.rawin("own") + " " + d.rawin("inherited") + ", in: " + ("inherited" in d) + " " +
      ("missing" in d) + " " + ("inherited" in (delegate d : {})) + "\n");
print("rawget: " + d.rawget("own") + "\n");
try { d.rawget("inherited"); } catch (e) { print("rawget of a delegate slot: " + e + "\n"); }
try { d.nothing = 1; } catch (e) { print("assignment through _set: " + e + "\n"); }
d.rawset("nothing", 1);
print("rawset creates the slot: " + d.nothing + " " + d.len() + "\n");
d.rawset("own", "changed");
print("rawset changes it: " + d.own + "\n");
print("rawdelete returns the value: " + d.rawdelete("own") + ", then: " + d.rawdelete("own") + ", rawin: " +
      d.rawin("own") + "\n");
try { d.rawset(null, 1); } catch (e) { print("rawset(null): " + e + "\n"); }
local keys = { [1] = "int", [1.5] = "float", [true] = "bool" };
print("other keys: " + keys.rawget(1) + " " + keys.rawget(1.5) + " " + keys.rawget(true) + " " + keys.rawin(1.0) + "\n");

// tostring asks _tostring.
local named = delegate { function _tostring() { return "a named table"; } } : {};
print("tostring: " + named.tostring() + ", plain starts with: " + {}.tostring().slice(0, 7) + "\n");

// clear empties the table but keeps its delegate.
d.clear();
print("cleared: " + d.len() + ", delegate kept: " + d.inherited + "\n");

// A slot of the same name hides the delegate method.
local shadow = { len = function() { return "my len"; } };
print("own len: " + shadow.len() + "\n");
try { t.rawget(); } catch (e) { print("rawget(): " + e + "\n"); }
