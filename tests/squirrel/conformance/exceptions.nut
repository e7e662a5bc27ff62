// Exceptions: throw, try/catch, nesting, unwinding through calls, any value as an error.
try { throw "plain"; } catch (e) { print("caught " + e + "\n"); }
try { throw 42; } catch (e) { print("caught integer " + e + " " + typeof e + "\n"); }
try { throw { code = 7 }; } catch (e) { print("caught table code " + e.code + "\n"); }
try { throw null; } catch (e) { print("caught null " + e + "\n"); }

function deep(n) { if (n == 0) throw "from the bottom"; return deep(n - 1) + 1; }
try { deep(50); } catch (e) { print("unwound: " + e + "\n"); }

// Nested try blocks: the innermost catches, a rethrow reaches the outer one.
try {
    try { throw "inner"; }
    catch (e) { print("inner caught " + e + "\n"); throw e + " rethrown"; }
} catch (e) { print("outer caught " + e + "\n"); }

// Locals of the function stay usable after a catch.
function guarded(x) {
    local before = x * 2;
    try { local y = x / 0; }
    catch (e) { return "recovered " + before + " after " + e; }
    return "not reached";
}
print(guarded(21) + "\n");

// break and continue out of a try block inside a loop.
local log = "";
for (local i = 0; i < 5; i++) {
    try {
        if (i == 1) continue;
        if (i == 3) break;
        log += i;
    } catch (e) {}
}
print("loop log " + log + "\n");
try { throw "after loop"; } catch (e) { print("traps balanced: " + e + "\n"); }

// Return from inside a try block.
function early() { try { return "returned"; } catch (e) {} return "fell through"; }
print(early() + "\n");
try { throw "still fine"; } catch (e) { print(e + "\n"); }

// Errors raised by the VM and by native functions are catchable like thrown values.
try { local t = {}; t.x.y = 1; } catch (e) { print("vm error: " + e + "\n"); }
try { assert(1 == 2); } catch (e) { print("native error: " + e + "\n"); }
try { array("no"); } catch (e) { print("parameter check: " + e + "\n"); }
try { print(); } catch (e) { print("argument count: " + e + "\n"); }

// Errors thrown inside metamethods reach the caller.
local bad = delegate { _add = function(o) { throw "no adding"; } } : {};
try { bad + 1; } catch (e) { print("metamethod error: " + e + "\n"); }

// A class constructor that throws.
class Fragile { constructor() { throw "constructor failed"; } }
try { Fragile(); } catch (e) { print(e + "\n"); }
