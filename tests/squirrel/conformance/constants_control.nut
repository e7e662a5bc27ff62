// Constants, enumerations, the loops not covered elsewhere, functions in locals and comment forms.
/* A block
   comment. */
const SPEED = 12;
const RATE = 0.5;
const TITLE = "Gavrolt";
enum Colour { Red, Green = 5, Blue, Name = "blue" }
enum Empty {}
print("consts: " + SPEED + " " + RATE + " " + TITLE + "\n");
print("enum: " + Colour.Red + " " + Colour.Green + " " + Colour.Blue + " " + Colour.Name + "\n");
// Declarations enter the constant table as they are compiled: a compiled closure brings none along, so
// the table is shown for declarations compiled at run time.
compilestring("const DECLARED = 12\nenum Shades { Dark, Light }")();
print("in the constant table: " + getconsttable().DECLARED + " " + getconsttable().Shades.Light + "\n");
print("const in an expression: " + (SPEED * 2 + Colour.Blue) + "\n");
local inner = function() { return SPEED + 1; };
print("const inside a function: " + inner() + "\n");
try { compilestring("const SPEED = 1\nSPEED = 2;")(); } catch (e) { print("assigning a const: " + e + "\n"); }

// do-while runs the body at least once.
local n = 0;
do { n++; } while (n < 0);
print("do-while once: " + n + "\n");
local steps = [];
local i = 0;
do {
    i++;
    if (i == 2) continue;
    if (i == 5) break;
    steps.push(i);
} while (i < 10);
print("do-while with continue and break:");
foreach (s in steps) print(" " + s);
print("\n");

// Functions held in locals; recursion goes through the free variable or the root.
local fact = function(k) { return k <= 1 ? 1 : k * ::factRoot(k - 1); };
::factRoot <- fact;
print("local recursion through the root: " + fact(6) + "\n");
function fib(k) { return k < 2 ? k : fib(k - 1) + fib(k - 2); }
print("global recursion: " + fib(15) + "\n");

// Nested ternaries and the comma-free statement forms.
local grade = function(score) { return score > 90 ? "A" : score > 75 ? "B" : score > 50 ? "C" : "D"; };
print("ternary: " + grade(95) + grade(80) + grade(60) + grade(10) + "\n");
local total = 0;
for (local a = 0, b = 10; a < b; a++, b--) total += b - a;
print("for with two variables: " + total + "\n");
while (true) { total = -1; break; }
print("while(true) with break: " + total + "\n");
local empty = 0;
for (;;) { if (++empty == 3) break; }
print("for(;;): " + empty + "\n");

// A tail call of a function that only the call itself holds.
function twiceOf(v) { return (function(x) { return x * 2; })(v); }
print("tail call of a temporary function: " + twiceOf(21) + "\n");
