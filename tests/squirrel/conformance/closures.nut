// Functions, closures with free variables, recursion, tail calls and "this".
function add(a, b) { return a + b; }
print("add " + add(2, 3) + "\n");
try { add(1); } catch (e) { print("too few: " + e + "\n"); }
try { add(1, 2, 3); } catch (e) { print("too many: " + e + "\n"); }

// Free variables are copied when the closure is made.
local counter = 10;
local get = function() : (counter) { return counter; };
counter = 20;
print("captured " + get() + ", now " + counter + "\n");

// A free variable of a free variable.
function makeAdder(n) {
    return function(x) : (n) { return function() : (n, x) { return n + x; }; };
}
print("nested free variables " + makeAdder(5)(10)() + "\n");

// A mutable cell shared through a table.
function makeCounter() {
    local state = { count = 0 };
    return function() : (state) { state.count++; return state.count; };
}
local c1 = makeCounter();
local c2 = makeCounter();
c1(); c1();
print("counters " + c1() + " " + c2() + "\n");

// Globals: functions are slots of the root table, found from any function.
value <- "global";
function readGlobal() { return value; }
print("global " + readGlobal() + " via :: " + ::value + "\n");
function writeGlobal() { value = "changed"; }
writeGlobal();
print("after write " + value + "\n");
bumps <- 0;
function bump() { bumps++; ++bumps; bumps += 1; return bumps++; }
print("global increments " + bump() + " " + bumps + "\n");

// "this" of a method call is the object; of a plain call, the caller's "this".
local obj = { name = "obj", who = function() { return this.name; } };
name <- "root";
print("method this " + obj.who() + "\n");
local f = obj.who;
print("plain call this " + f() + "\n");

// Recursion and deep tail calls.
function fact(n) { return n <= 1 ? 1 : n * fact(n - 1); }
print("fact(10) " + fact(10) + "\n");
function loop(n, acc) { if (n == 0) return acc; return loop(n - 1, acc + 1); }
print("tail calls " + loop(100000, 0) + "\n");
function even(n) { if (n == 0) return true; return odd(n - 1); }
function odd(n) { if (n == 0) return false; return even(n - 1); }
print("mutual tail calls " + even(50001) + "\n");

// Free variable named after a slot of "this".
local holder = { greeting = "hello", make = function() { return function() : (greeting) { return greeting; }; } };
print("free variable from this " + holder.make()() + "\n");

// Functions are values.
local ops = [function(a, b) { return a + b; }, function(a, b) { return a * b; }];
foreach (op in ops) print("op " + op(6, 7) + "\n");
print(typeof add + " " + typeof print + "\n");
try { local n = null; n(); } catch (e) { print("call null: " + e + "\n"); }

// Deep recursion grows the stack past its first size, also from inside metamethods and comparisons,
// and the caller's registers keep their values.
function deep(n) { local a = n; if (n == 0) return 0; local r = deep(n - 1); return a + r; }
print("deep " + deep(3000) + "\n");
local grower = delegate { _add = function(o) { return deep(2000) + o; } } : {};
local before = "kept";
print("through _add " + (grower + 5) + " " + before + "\n");
class Ranked { v = 0; constructor(n) { v = n; } function _cmp(o) { deep(2500); return v - o.v; } }
print("through _cmp " + (Ranked(3) > Ranked(1)) + " " + before + "\n");
// A postfix increment of a free variable or constant works in a copy, which holds the new value; a compound
// assignment after it goes into the copy too. The free variable itself keeps its value.
local seed = 1;
local bump = function() : (seed) { local r = seed++; local s = (seed-- *= 3); return r + " " + s + " " + seed; };
print("free variable increments " + bump() + "\n");
const Step = 4
print("constant increments " + Step++ + " " + Step-- + " " + (Step++ += 10) + " " + Step + "\n");
