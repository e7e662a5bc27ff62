// Deep calls: the call stack grows and moves while the frames below it wait for their callees, through
// script calls, natives, call and acall, metamethods and native callbacks. Every sum is known in closed
// form: 1 + ... + n = n (n + 1) / 2.
function viaCall(n) { if (n == 0) return 0; return n + viaCall.call(this, n - 1); }
print("call 45: " + viaCall(45) + "\n");
try { viaCall(1000); } catch (e) print("call 1000: " + e + "\n");

// A native call in every frame, then returns that read the frame's locals.
function withNative(n)
{
    if (n == 0) return 0;
    local a = [n];
    a.append(typeof n);
    return a.len() - 1 + withNative(n - 1);
}
print("native in each frame 100: " + withNative(100) + "\n");
print("native in each frame 5000: " + withNative(5000) + "\n");

// acall with variable arguments: each frame reads its own vargc and vargv after the call returns.
function viaAcall(n, ...)
{
    if (n == 0) return vargc;
    local r = viaAcall.acall([this, n - 1, 1, 2]);
    return r + vargc + vargv[0];
}
print("acall 45: " + viaAcall(45, 7) + "\n");

// A function value called through a global, with an array in each frame.
::lambda <- function(n) { local a = [n, n * 2]; if (n == 0) return 0; local r = ::lambda(n - 1); return a[0] + r; };
print("lambda 160: " + lambda(160) + "\n");
print("lambda 190: " + lambda(190) + "\n");
print("lambda 10000: " + lambda(10000) + "\n");

// Plain recursion (the limit, and what lies past it, is the subject of hostile.nut).
function down(n) { if (n == 0) return 0; return 1 + down(n - 1); }
print("plain 100000: " + down(100000) + "\n");

// A comparator that recurses while sort waits for it.
local arr = [5, 3, 9, 1, 7];
arr.sort(function(a, b) { local d = ::down(300) - 300; return a > b ? 1 + d : (a < b ? -1 - d : 0); });
local shown = "";
foreach (v in arr) shown += v + " ";
print("sorted with deep comparator: " + shown + "\n");

// A metamethod in every frame.
class Deep
{
    function _get(key) { local n = key.tointeger(); return n == 0 ? 0 : n + this[(n - 1).tostring()]; }
}
print("_get 40: " + Deep()["40"] + "\n");
try { Deep()["500"]; } catch (e) print("_get 500: " + e + "\n");

// Errors thrown from the bottom of a deep stack are caught at its top, and the frames between are gone.
function thrower(n) { if (n == 0) throw "bottom"; local a = [n]; return thrower(n - 1) + a[0]; }
try { thrower(3000); } catch (e) print("caught from 3000 deep: " + e + "\n");
print("stack after the catch: " + getstackinfos(1).func + ", below it " + (getstackinfos(2) == null ? "nothing" : "more") + "\n");
