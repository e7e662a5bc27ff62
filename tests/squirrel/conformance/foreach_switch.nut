// foreach over every container kind, and switch with fall-through, default and non-integer cases.
local out = "";
foreach (i, v in [10, 20, 30]) out += i + ":" + v + " ";
print("array " + out + "\n");
out = "";
foreach (v in ["a", "b"]) out += v;
print("array values " + out + "\n");
out = "";
foreach (i, c in "hey") out += i + "=" + c + " ";
print("string " + out + "\n");
local t = { one = 1 };
local total = 0;
local keys = 0;
foreach (k, v in t) { total += v; keys++; }
print("table " + keys + " " + total + "\n");
foreach (k, v in {}) print("never\n");
foreach (v in []) print("never\n");
foreach (v in "") print("never\n");
try { foreach (v in 5) {} } catch (e) { print("integer: " + e + "\n"); }
try { foreach (v in null) {} } catch (e) { print("null: " + e + "\n"); }

// break and continue in foreach, and nested loops.
out = "";
foreach (v in [1, 2, 3, 4, 5, 6]) {
    if (v == 2) continue;
    if (v == 5) break;
    foreach (w in [0, 1]) { if (w == 1) break; out += v; }
}
print("break/continue " + out + "\n");

// Changing the array's items while iterating sees the new values.
local arr = [1, 2, 3];
out = "";
foreach (i, v in arr) { if (i + 1 < 3) arr[i + 1] = v * 10; out += v + " "; }
print("modified " + out + "\n");

// Deleting the current slot of a table during foreach is allowed; a deletion that halves the table moves
// keys behind the loop, which then never sees them (2.2.5 sees 16 of the 20 keys here).
local big = {};
for (local i = 0; i < 20; i++) big[i] <- i;
local seen = 0;
foreach (k, v in big) { delete big[k]; seen++; }
local remaining = 0;
foreach (k, v in big) remaining++;
print("deleted while iterating: seen " + seen + ", remaining " + remaining + "\n");

function classify(x) {
    local r = "";
    switch (x) {
        case 1: r += "one ";
        case 2: r += "two "; break;
        case "s": r += "string "; break;
        case 2.5: r += "float "; break;
        case null: r += "null "; break;
        default: r += "default ";
    }
    return r;
}
foreach (x in [1, 2, 3, "s", 2.5, null]) print("switch " + x + ": " + classify(x) + "\n");
function noDefault(x) { local r = "none"; switch (x) { case 1: r = "one"; } return r; }
print("no default " + noDefault(1) + " " + noDefault(9) + "\n");
// A switch in a loop: continue goes to the loop, break leaves the switch.
out = "";
for (local i = 0; i < 4; i++) {
    switch (i) { case 1: continue; case 2: break; default: out += i; }
    out += "|";
}
print("switch in loop " + out + "\n");
// Case values are expressions.
local k = 3;
switch (6) { case k * 2: print("computed case\n"); break; default: print("wrong\n"); }
