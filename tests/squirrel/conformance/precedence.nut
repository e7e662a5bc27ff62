// Operator levels: "in" and "instanceof" share the level of "&&", whose right side is a whole expression of
// that level; equality shares the level of ordering, left to right. And what an assignment after an
// operator does: the operator's last operand is left unread, so the assignment stores into the
// operator's value (a local, free variable or constant last, or a local's postfix increment) or into a
// slot keyed by it (a slot last). Nothing after a prefix increment is assigned.
class A {}
local t = { a = 1, b = 2 };
local none = null;
function show(name, f) {
    try { print(name + ": " + f() + "\n"); } catch (e) { print(name + ": " + e + "\n"); }
}
show("both keys in", function() : (t) { return "a" in t && "b" in t; });
show("one key missing", function() : (t) { return "a" in t && "z" in t; });
show("guarded in", function() : (none) { return (none && "a" in none) == null; });
show("guarded instanceof", function() : (none) { return (none && none instanceof A) == null; });
show("0 && key in t", function() : (t) { return 0 && "a" in t; });
show("in, then &&", function() : (t) { return "a" in t && 5; });
show("ands inside or", function() { return 0 && 1 || 2 && 3; });
show("2 == 2 > 1", function() { return 2 == 2 > 1; });
show("0 != 1 < 2", function() { return 0 != 1 < 2; });
show("1 < 2 != false", function() { return 1 < 2 != false; });
// Their operands are whole bitwise and comparison expressions: (1 | 2) in bits, a instanceof (A == true).
local bits = {[3] = 0};
show("1 | 2 in bits", function() : (bits) { return 1 | 2 in bits; });
show("a instanceof A == true", function() {
    local a = A();
    try { return a instanceof A == true; } catch (e) { return "refused"; }
});

local x = 1, y = 2;
print("x <= y = 7: " + (x <= y = 7) + ", x " + x + ", y " + y + "\n");
print("x + y += 10: " + (x + y += 10) + ", y " + y + "\n");
print("-y = 5: " + (-y = 5) + ", y " + y + "\n");
print("x + y++ = 5: " + (x + y++ = 5) + ", y " + y + "\n");
try { compilestring("local v = 1; ++v = 2;"); } catch (e) { print("++v = 2: " + e + "\n"); }
print("1 && y = 4: " + (1 && y = 4) + ", y " + y + "\n");
try { x <= y -= 1; } catch (e) { print("x <= y -= 1: " + e + "\n"); }
try { compilestring("const K = 1\nlocal v = 1 + K = 2;"); } catch (e) { print("1 + K = 2: " + e + "\n"); }
try { compilestring("local v = 1; v + 1 = 2;"); } catch (e) { print("v + 1 = 2: " + e + "\n"); }
try { compilestring("local v = 1; (v) + v = 2;")(); print("(v) + v = 2: compiles\n"); } catch (e) { print("(v) + v = 2: " + e + "\n"); }
try { compilestring("local v = 1; v + (v) = 2;"); } catch (e) { print("v + (v) = 2: " + e + "\n"); }

// A slot last: a + s.q <- 5 makes the slot a[s + "q"].
local a = {}, s = "p";
a + s.q <- 5;
print("a + s.q <- 5: a.pq " + a.pq + "\n");
::g <- 5;
try { g >= g -= 10; } catch (e) { print("g >= g -= 10: " + e + "\n"); }
