// Generators nested through foreach and resume run in the loop of whoever resumes them, so they nest as
// deep as calls do. nest(d) yields 1 + d and 2 + d: their sum is 3 + 2d.
function nest(d)
{
    if (d == 0) { yield 1; yield 2; return "not iterated"; }
    foreach (v in nest(d - 1)) yield v + 1;
}
foreach (d in [1, 70, 80, 98, 99, 150, 1000, 10000])
{
    local sum = 0;
    foreach (v in nest(d)) sum += v;
    print("nested " + d + ": " + sum + "\n");
}

// Each level resumes the next once: the innermost yields 1, every level adds 1.
function chain(d) {
    if (d == 0) { yield 1; return; }
    yield (resume chain(d - 1)) + 1;
}
print("resume chain 500: " + (resume chain(500)) + "\n");

// The innermost generator recurses 2000 calls deep while 100 generator frames wait below it.
function down(n) { if (n == 0) return 0; return 1 + down(n - 1); }
function deepCall(d)
{
    if (d == 0) { yield ::down(2000); return; }
    foreach (v in deepCall(d - 1)) yield v + 1;
}
foreach (v in deepCall(100)) print("recursion under generators: " + v + "\n");

// An error from the innermost of 200 generators reaches the top; every generator it passes dies.
::inner <- [];
function failing(d)
{
    if (d == 0) throw "deep error";
    local g = failing(d - 1);
    ::inner.append(g);
    foreach (v in g) yield v;
}
local top = failing(200);
try { foreach (v in top) print("not reached\n"); } catch (e) print("caught: " + e + "\n");
local dead = 0;
foreach (g in ::inner) if (g.getstatus() == "dead") dead++;
print("dead: " + dead + " of " + ::inner.len() + ", top " + top.getstatus() + "\n");

// A generator catches what its nested generator throws and goes on yielding.
function thrower() { yield 1; yield 2; throw "inner failed"; }
function catcher() { try { foreach (v in thrower()) yield v * 10; } catch (e) { yield e; } yield "after"; }
local out = "";
foreach (v in catcher()) out += v + ";";
print("caught inside: " + out + "\n");
