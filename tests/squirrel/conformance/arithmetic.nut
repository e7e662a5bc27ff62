// Integer and float arithmetic, conversions and comparisons.
function show(label, value) { print(label + " = " + value + " (" + typeof value + ")\n"); }

show("7 / 2", 7 / 2);
show("-7 / 2", -7 / 2);
show("7 % 3", 7 % 3);
show("-7 % 3", -7 % 3);
show("7 / 2.0", 7 / 2.0);
show("1 + 2.5", 1 + 2.5);
show("2147483647 + 1", 2147483647 + 1);
show("-2147483648 - 1", -2147483648 - 1);
show("65536 * 65536", 65536 * 65536);
show("-2147483648 / -1", -2147483648 / -1);
show("-2147483648 % -1", -2147483648 % -1);
show("0x7fffffff", 0x7fffffff);
show("1 << 31", 1 << 31);
show("1 << 33", 1 << 33);
show("-16 >> 2", -16 >> 2);
show("-16 >>> 28", -16 >>> 28);
show("5 & 3", 5 & 3);
show("5 | 3", 5 | 3);
show("5 ^ 3", 5 ^ 3);
show("~5", ~5);
show("-(5)", -(5));
show("0.1 + 0.2", 0.1 + 0.2);
show("1.0 / 3", 1.0 / 3);
show("1e10", 1e10);
show("123456789.0", 123456789.0);
show("5.5 % 2", 5.5 % 2);
show("16777217.0", 16777217.0);
show("1.0", 1.0);
show("-0.5", -0.5);
show("2 == 2.0", 2 == 2.0);
show("1 < 1.5", 1 < 1.5);
show("2.5 >= 2", 2.5 >= 2);
show("\"a\" < \"b\"", "a" < "b");
show("\"abc\" == \"abc\"", "abc" == "abc");
show("null == false", null == false);
show("!0", !0);
show("!0.0", !0.0);
show("!\"\"", !"");
show("!null", !null);
show("1 && 2", 1 && 2);
show("0 || \"x\"", 0 || "x");
show("null || 0", null || 0);
show("'a'", 'a');
show("3 <=> 2 via sort key", 3 > 2 ? 1 : -1);
local i = 5;
i += 2; i -= 1; i *= 3; i /= 4; i %= 3;
show("compound", i);
local j = 1;
show("j++", j++);
show("++j", ++j);
show("j--", j--);
show("j", j);
local f = 1.5;
f++;
show("f++", f);
try { print(1 / 0); } catch (e) { print("1 / 0: " + e + "\n"); }
try { print(1 % 0); } catch (e) { print("1 % 0: " + e + "\n"); }
show("1.0 / 0", 1.0 / 0);
show("-1.0 / 0", -1.0 / 0);
try { print(1 + null); } catch (e) { print("1 + null: " + e + "\n"); }
try { print(1.5 | 1); } catch (e) { print("1.5 | 1: " + e + "\n"); }
try { print(-{}); } catch (e) { print("-{}: " + e + "\n"); }
try { print(1 < "a"); } catch (e) { print("1 < a: " + e + "\n"); }
show("null < 1", null < 1);

// A literal operand next to values of every kind, in comparisons that jump and in arithmetic.
local mixed = "";
foreach (v in [1, 2.5, "s", null]) {
    try { if (v < 2) mixed += "<"; else mixed += ">="; } catch (e) { mixed += "!"; }
    try { mixed += (v - 1) + ","; } catch (e) { mixed += "e,"; }
    try { mixed += (v * 0.5) + ","; } catch (e) { mixed += "e,"; }
    try { mixed += (v / 3) + "," + (v % 5) + ";"; } catch (e) { mixed += "e;"; }
}
print("literal operands: " + mixed + "\n");
local zero = "";
foreach (d in [0, -1]) {
    try { zero += (7 / d) + " "; } catch (e) { zero += e + "; "; }
    try { zero += (7 % d) + " "; } catch (e) { zero += e + "; "; }
}
print("literal divisors: " + zero + "\n");
