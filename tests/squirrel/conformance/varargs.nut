// Variable arguments: vargc, vargv, with and without fixed parameters.
function count(...) { return vargc; }
print("count " + count() + " " + count(1) + " " + count(1, 2, 3) + "\n");
function sum(first, ...) {
    local total = first;
    for (local i = 0; i < vargc; i++) total += vargv[i];
    return total;
}
print("sum " + sum(1) + " " + sum(1, 2, 3, 4.5) + "\n");
try { sum(); } catch (e) { print("missing fixed parameter: " + e + "\n"); }
function pick(...) { return vargv[vargc - 1]; }
print("last " + pick("a", "b", "c") + "\n");
try { pick(); } catch (e) { print("vargv out of range: " + e + "\n"); }
// Variable arguments survive nested calls with their own.
function outer(...) {
    local inner = count(1, 2);
    return vargc + ":" + inner + ":" + vargv[0];
}
print("nested " + outer("x", "y", "z") + "\n");
// The main function of a script takes variable arguments too.
print("script vargc " + vargc + "\n");
// Tail call from a vararg function.
function forward(...) { return sum(vargv[0], vargv[1]); }
print("forward " + forward(20, 22) + "\n");
