// Tables: slots, new slots, deletion, delegates and the table metamethods.
local t = { a = 1, b = "two", [3] = "three", ["key with space"] = 4 };
print(t.a + " " + t.b + " " + t[3] + " " + t["key with space"] + "\n");
t.c <- 5;
t.a = 10;
print("a=" + t.a + " c=" + t.c + "\n");
try { t.missing = 1; } catch (e) { print("set missing: " + e + "\n"); }
try { print(t.missing); } catch (e) { print("get missing: " + e + "\n"); }
try { t[null] <- 1; } catch (e) { print("null key: " + e + "\n"); }
print("deleted " + delete t.c + ", c in t: " + ("c" in t) + "\n");
try { delete t.nothing; } catch (e) { print("delete missing: " + e + "\n"); }
t[1] <- "int key";
t[1.0] <- "float key";
print(t[1] + " / " + t[1.0] + "\n");

// Integer-keyed iteration in key order after sorting by hand.
local keys = [];
local sq = {};
for (local i = 0; i < 100; i++) sq[i] <- i * i;
local total = 0;
foreach (k, v in sq) total += v;
print("sum of squares " + total + "\n");
for (local i = 0; i < 100; i += 2) delete sq[i];
local left = 0;
foreach (k, v in sq) left++;
print("left after deleting evens " + left + ", sq[99] = " + sq[99] + "\n");

// Delegates.
local base = { greet = function() { return "hi from " + name; }, name = "base" };
local derived = delegate base : { name = "derived" };
print(derived.greet() + "\n");
print("parent is base: " + (derived.parent == base) + "\n");
derived.name = "renamed";
print(derived.name + " " + base.name + "\n");
derived.greet = function() { return "shadowed"; };
print("set through the delegate: " + base.greet() + "\n");
try { delegate derived : base; } catch (e) { print("cycle: " + e + "\n"); }

// Metamethods of tables live in the delegate.
local vec = {
    _add = function(o) { return { x = x + o.x, y = y + o.y }; },
    _sub = function(o) { return { x = x - o.x, y = y - o.y }; },
    _mul = function(k) { return { x = x * k, y = y * k }; },
    _div = function(k) { return { x = x / k, y = y / k }; },
    _modulo = function(k) { return { x = x % k, y = y % k }; },
    _unm = function() { return { x = -x, y = -y }; },
    _typeof = function() { return "vector"; },
    _tostring = function() { return "(" + x + ", " + y + ")"; },
    _cmp = function(o) { return (x + y) - (o.x + o.y); },
    _get = function(key) { if (key == "total") return x + y; throw null; },
    _set = function(key, value) { print("  _set " + key + " = " + value + "\n"); },
    _newslot = function(key, value) { print("  _newslot " + key + "\n"); },
    _delslot = function(key) { print("  _delslot " + key + "\n"); },
    _call = function(self, a) { return "called with " + a; },
    _cloned = function(original) { print("  cloned from " + original.x + "\n"); }
};
function V(x, y) : (vec) { return delegate vec : { x = x, y = y }; }
local p = V(1, 2);
local q = V(3, 4);
local show = function(v) { return "" + v.x + "," + v.y; };
print("add " + show(p + q) + " sub " + show(p - q) + " mul " + show(p * 3) + " div " + show(q / 2) +
      " mod " + show(q % 3) + " unm " + show(-p) + "\n");
print("typeof " + typeof p + ", tostring " + p + "\n");
print("cmp " + (p < q) + " " + (q < p) + " " + (p <= V(2, 1)) + "\n");
print("_get " + p.total + ", default delegate first: " + p.len() + "\n");
try { print(p.other); } catch (e) { print("_get throwing null: " + e + "\n"); }
p.z = 9;
p.w <- 8;
delete p.x;
print("call: " + p(5) + "\n");
local c = clone p;
print("clone keeps delegate: " + (typeof c) + "\n");
