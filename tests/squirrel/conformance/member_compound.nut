// Compound assignments and increments of slots: fields of instances, slots of tables, items of arrays,
// and the slots that metamethods and delegates stand behind, which see every read and write as before.
function join(a) {
    local s = "";
    foreach (i, v in a) s += (i > 0 ? ", " : "") + v;
    return s;
}
class Counter {
    n = 0;
    f = 0.5;
    function bump() { n += 2; n++; ++n; return n; }
    function post() { return n++; }
}
local c = Counter();
print("method: " + c.bump() + " " + c.post() + " " + c.n + "\n");
c.n -= 7;
c.n *= 3;
print("field: " + c.n + " " + (c.n /= 4) + " " + (c.n %= 1) + "\n");
print("float: " + (c.f += 1) + " " + (c.f *= 2) + " " + c.f++ + " " + c.f + "\n");
c.n = 1;
c.n += 0.5;
print("mixed: " + c.n + " " + typeof c.n + "\n");
c.n = 2147483647;
c.n++;
print("wrap: " + c.n);
c.n += -1;
print(" " + c.n + "\n");
try { c.n = 7; c.n %= 0; } catch (e) { print("modulo by zero: " + e + ", n " + c.n + "\n"); }
try { c.n += "s"; print("string: " + c.n + "\n"); } catch (e) { print("string: " + e + "\n"); }

// A field is changed in place; any other key goes through _get and _set.
class Guarded {
    x = 1;
    log = null;
    constructor() { log = []; }
    function _get(k) { log.push("get " + k); return 10; }
    function _set(k, v) { log.push("set " + k + "=" + v); }
}
local g = Guarded();
g.x += 5;
g.x++;
++g.x;
g.y += 5;
g.y++;
++g.y;
print("_get and _set: x " + g.x + ", " + join(g.log) + "\n");

// A table's own slot is changed in place; a missing one goes through its delegate's _get and _set.
::calls <- [];
local meta = {
    function _get(k) { return 40; }
    function _set(k, v) { ::calls.push(k + "=" + v); }
};
local t = delegate meta : { k = 1 };
t.k += 1;
t.k++;
++t.k;
t.q += 2;
t.q++;
print("delegate: k " + t.k + ", q own " + t.rawin("q") + ", " + join(::calls) + "\n");

local a = [1, 2.5];
a[0] += 2;
a[1] *= 2;
a[0]++;
--a[1];
print("array: " + a[0] + " " + a[1] + "\n");

// A name that "this" lacks is read from and written to the root table.
::total <- 1;
class Sum { function add() { total += 2; total++; return total; } }
print("root: " + Sum().add() + " " + ::total + "\n");
