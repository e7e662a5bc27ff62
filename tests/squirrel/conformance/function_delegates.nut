// The default delegate of script and native functions.
local obj = { base = 100 };
function sum(a, b) { return this.base + a + b; }
print("call: " + sum.call(obj, 1, 2) + "\n");
print("pcall: " + sum.pcall({ base = 0 }, 3, 4) + "\n");
print("acall: " + sum.acall([obj, 5, 6]) + "\n");
print("pacall: " + sum.pacall([{ base = 1 }, 1, 1]) + "\n");
try { sum.pcall(obj, 1); } catch (e) { print("too few arguments: " + e + "\n"); }
try { sum.pacall([]); } catch (e) { print("no environment: " + e + "\n"); }
try { sum.acall(obj); } catch (e) { print("acall(table): " + e + "\n"); }

function varargs(...) {
    local text = "" + vargc + ":";
    for (local i = 0; i < vargc; i++) text += " " + vargv[i];
    return text;
}
print("varargs through call: " + varargs.call(null, "a", "b") + ", acall: " + varargs.acall([null, 1, 2, 3]) + "\n");
print("native through call: " + "abc".len.call("hello") + " " + print.pcall(null, "printed by pcall\n") + "\n");

// pcall does not report to the error handler; call does (and the error still propagates).
local reports = [];
seterrorhandler(function(e) : (reports) { reports.push(e); });
local thrower = function() { throw "thrown"; };
try { thrower.pcall(null); } catch (e) { print("pcall error: " + e + ", reported: " + reports.len() + "\n"); }
try { thrower.call(null); } catch (e) { print("call error: " + e + ", reported: " + reports.len() + "\n"); }
try { thrower.pacall([null]); } catch (e) { print("pacall error: " + e + ", reported: " + reports.len() + "\n"); }
try { thrower.acall([null]); } catch (e) { print("acall error: " + e + ", reported: " + reports.len() + "\n"); }
seterrorhandler(null);

// bindenv: the copy always runs with the bound "this"; the original is unchanged.
local counter = { n = 0 };
local other = { n = 1000 };
function bump() { n++; return n; }
local bound = bump.bindenv(counter);
bound();
bound.call(other);
print("bound to counter: " + counter.n + ", other: " + other.n + ", original on other: " + bump.call(other) + "\n");
print("bound is a new function: " + (bound != bump) + "\n");
class Greeter { name = "greeter"; function hello() { return "hello from " + name; } }
local g = Greeter();
print("bound to an instance: " + Greeter.hello.bindenv(g)() + "\n");
local boundNative = "abc".len.bindenv({});
try { boundNative(); } catch (e) { print("native bound to a table: " + e + "\n"); }
try { bump.bindenv(5); } catch (e) { print("bindenv(5): " + e + "\n"); }

// getinfos
function described(x, y, ...) {}
local info = described.getinfos();
print("script: native " + info.native + ", name " + info.name + ", src " + info.src + ", varargs " + info.varargs +
      ", parameters");
foreach (p in info.parameters) print(" " + p);
print("\n");
local anon = function(a) {};
print("anonymous name: " + anon.getinfos().name + ", parameters " + anon.getinfos().parameters.len() + "\n");
local ninfo = "x".slice.getinfos();
print("native: native " + ninfo.native + ", name " + ninfo.name + ", paramscheck " + ninfo.paramscheck +
      ", typecheck");
foreach (t in ninfo.typecheck) print(" " + t);
print("\n");
print("native without type checks: " + print.getinfos().typecheck + "\n");
print("tostring starts with: " + sum.tostring().slice(0, 11) + " " + print.tostring().slice(0, 11) + "\n");
