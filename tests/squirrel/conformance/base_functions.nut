// The base library: the functions every VM has in its root table.
print("print: " + 1 + " " + 2.5 + " " + null + " " + true + "\n");
print(12);
print("\n");

// type gives the raw type name; typeof would ask _typeof.
class Tagged { function _typeof() { return "tagged"; } }
foreach (v in [null, 1, 1.5, true, "s", {}, [], print, function() {}, Tagged, Tagged()])
    print(type(v) + " ");
print("\ntypeof: " + typeof Tagged() + "\n");

// array(size, [fill])
local a = array(3);
print("array: " + a.len() + " " + a[0] + "; filled: " + array(2, "x")[1] + "; empty: " + array(0).len() + "\n");
try { array(-1); } catch (e) { print("array(-1): " + e + "\n"); }
try { array("3"); } catch (e) { print("array(\"3\"): " + e + "\n"); }

// assert
assert(1 == 1);
try { assert(1 == 2); } catch (e) { print("assert: " + e + "\n"); }
try { assert(null); } catch (e) { print("assert(null): " + e + "\n"); }

// compilestring compiles a buffer into a function that takes no arguments; errors carry the bare
// message.
local add = compilestring("return ::two + 3;");
::two <- 2;
print("compiled: " + add() + "\n");
print("named buffer: " + compilestring("return 1", "mybuffer").getinfos().src + "\n");
print("default buffer: " + compilestring("return 1").getinfos().src + "\n");
try { compilestring("local x = ;"); } catch (e) { print("compile error: " + e + "\n"); }
try { compilestring("local a = 1;\nlocal b = 2;\nif (a) {\n  b = ;\n}", "multi"); }
catch (e) { print("compile error: " + e + "\n"); }
try { compilestring("x = \"unterminated", "str"); } catch (e) { print("compile error: " + e + "\n"); }
try { compilestring(5); } catch (e) { print("compilestring(5): " + e + "\n"); }
local g = compilestring("globalFromBuffer <- 42;");
g();
print("buffer global: " + globalFromBuffer + "\n");

// The root table.
local root = getroottable();
print("root has print: " + ("print" in root) + ", root.globalFromBuffer: " + root.globalFromBuffer + "\n");
::answer <- 41;
root.answer++;
print("answer: " + answer + "\n");
local mine = { print = print, getroottable = getroottable, setroottable = setroottable, value = "mine" };
local old = getroottable();
local returned = setroottable(mine);
print("own root: " + ::value + ", returns null: " + (returned == null) + "\n");
setroottable(old);
print("back: " + ("value" in getroottable()) + "\n");
try { setroottable(5); } catch (e) { print("setroottable(5): " + e + "\n"); }

// The constant table: constants resolve when a script is compiled.
// Declarations enter the constant table as they are compiled (here, at run time, so that a compiled
// closure of this script shows the same).
compilestring("const LIMIT = 10;")();
print("const table LIMIT: " + getconsttable().LIMIT + "\n");
getconsttable().LATER <- 7;
print("added constant: " + compilestring("return LATER;")() + "\n");
local oldConsts = getconsttable();
setconsttable({ LATER = 8 });
print("replaced constant table: " + compilestring("return LATER;")() + ", old had LIMIT: " + oldConsts.LIMIT + "\n");
setconsttable(oldConsts);
try { setconsttable(null); } catch (e) { print("setconsttable(null): " + e + "\n"); }

// The error handler sees errors that escape a call made with error reporting (f.call), even when a
// script catches them further out; pcall does not report.
local seen = [];
seterrorhandler(function(e) : (seen) { seen.push("handler saw: " + e); });
local fails = function() { throw "boom"; };
try { fails.call(this); } catch (e) { seen.push("caught: " + e); }
try { fails.pcall(this); } catch (e) { seen.push("caught: " + e); }
seterrorhandler(null);
foreach (s in seen) print(s + "\n");
try { seterrorhandler(1); } catch (e) { print("seterrorhandler(1): " + e + "\n"); }

// getstackinfos(level): 0 is getstackinfos itself, 1 its caller.
function where() { local here = 5; return getstackinfos(1); }
function caller() { return where(); }
local info = where();
print("level 1: " + info.func + " " + info.src + " " + info.line + " here=" + info.locals.here + "\n");
local native = getstackinfos(0);
print("level 0: " + native.func + " " + native.src + " " + native.line + "\n");
function outer() { return getstackinfos(2); }
function middle() { return outer(); }
print("level 2: " + middle().func + "\n");
print("past the top: " + getstackinfos(100) + "\n");
print("below the bottom: " + getstackinfos(-2) + "\n");
print("anonymous: " + (function() { return getstackinfos(1).func; })() + "\n");

// enabledebuginfo and setdebughook: call, return and line events of scripts compiled with debug
// information ('l' only there); the hook's own calls cause no events.
enabledebuginfo(true);
local traced = compilestring("function twice(x) {\n  local y = x * 2;\n  return y;\n}\nreturn twice(4);", "traced");
enabledebuginfo(false);
local untraced = compilestring("function thrice(x) {\n  return x * 3;\n}\nreturn thrice(4);", "untraced");
local events = [];
setdebughook(function(event, src, line, name) : (events) {
    events.push(event.tochar() + " " + src + ":" + line + " " + name);
});
local r1 = traced();
local r2 = untraced();
setdebughook(null);
print("results: " + r1 + " " + r2 + "\n");
foreach (e in events) print(e + "\n");
setdebughook(function(event, src, line, name) { throw "hook error"; });
print("a failing hook is ignored: " + untraced() + "\n");
setdebughook(null);

print("dummy: " + dummy() + "\n");
print(_version_ + " " + _charsize_ + " " + _intsize_ + " " + _floatsize_ + "\n");
