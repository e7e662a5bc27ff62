// Classes: members, constructors, inheritance, static members, attributes, instanceof, metamethods.
class Animal </ kind = "base" /> {
    name = null;
    legs = 4;
    static count = 0;
    constructor(n) { name = n; }
    function speak() { return name + " makes a sound"; }
    function describe() { return name + " has " + legs + " legs"; }
}

class Bird extends Animal {
    legs = 2;
    constructor(n) { name = n + " the bird"; }
    function speak() { return name + " sings"; }
}

local a = Animal("Rex");
local b = Bird("Tweety");
print(a.speak() + "; " + a.describe() + "\n");
print(b.speak() + "; " + b.describe() + "\n");
print("instanceof: " + (b instanceof Bird) + " " + (b instanceof Animal) + " " + (a instanceof Bird) + "\n");
print("typeof: " + typeof a + " " + typeof Animal + "\n");
print("static through class and instance: " + Animal.count + " " + a.count + "\n");
// A class's members change only with "<-", and only until it has instances.
try { Animal.count = 5; } catch (e) { print("static through class: " + e + "\n"); }
print("static unchanged: " + a.count + " " + Bird.count + "\n");
try { a.count = 1; } catch (e) { print("static through instance: " + e + "\n"); }
print("parent of Bird is Animal: " + (Bird.parent == Animal) + ", of Animal: " + Animal.parent + "\n");
try { Animal.newMember <- 1; } catch (e) { print("add after instancing: " + e + "\n"); }
try { a.extra <- 1; } catch (e) { print("new slot on instance: " + e + "\n"); }
try { print(a.nothing); } catch (e) { print("missing member: " + e + "\n"); }
try { class Bad extends 5 {} } catch (e) { print("bad base: " + e + "\n"); }
try { print(1 instanceof 2); } catch (e) { print("bad instanceof: " + e + "\n"); }

// Fields are per instance, methods shared.
local a2 = Animal("Fido");
a2.legs = 3;
print("fields: " + a.legs + " " + a2.legs + ", same method: " + (a.speak == a2.speak) + "\n");

// A class without a constructor ignores arguments; a member can be added before any instance exists.
class Plain { x = 1; }
Plain.y <- 2;
local p = Plain();
print("plain: " + p.x + " " + p.y + "\n");

// Class member iteration and attributes.
class Point {
    x = 0;
    y = 0;
    function len2() { return x * x + y * y; }
}
local members = [];
local n = 0;
foreach (k, v in Point) n++;
print("Point has " + n + " members\n");

// Metamethods.
class Vec {
    x = 0;
    y = 0;
    constructor(ax, ay) { x = ax; y = ay; }
    function _add(o) { return Vec(x + o.x, y + o.y); }
    function _sub(o) { return Vec(x - o.x, y - o.y); }
    function _mul(k) { return Vec(x * k, y * k); }
    function _div(k) { return Vec(x / k, y / k); }
    function _modulo(k) { return Vec(x % k, y % k); }
    function _unm() { return Vec(-x, -y); }
    function _cmp(o) { return (x * x + y * y) - (o.x * o.x + o.y * o.y); }
    function _tostring() { return "Vec(" + x + ", " + y + ")"; }
    function _typeof() { return "Vec"; }
    function _call(self, k) { return x * k; }
    function _cloned(original) { print("  cloned " + original + "\n"); }
    function _get(key) { if (key == "sum") return x + y; throw null; }
    function _set(key, value) { print("  _set " + key + "\n"); }
}
local u = Vec(1, 2);
local w = Vec(3, 4);
print("" + (u + w) + " " + (w - u) + " " + (u * 2) + " " + (w / 2) + " " + (w % 3) + " " + (-u) + "\n");
print("cmp: " + (u < w) + " " + (w <= u) + " " + (u == Vec(1, 2)) + "\n");
// An error in _cmp is the comparison's error, in an operator and in sort (2.2.5 drops it and orders by
// address).
class Unordered { function _cmp(o) { throw "no order"; } }
try { print(Unordered() < Unordered()); } catch (e) { print("_cmp throws in <: " + e + "\n"); }
try { [Unordered(), Unordered()].sort(); } catch (e) { print("_cmp throws in sort: " + e + "\n"); }
print("typeof " + typeof u + ", call " + u(10) + ", _get " + u.sum + "\n");
u.undefined = 1;
local uc = clone u;
uc.x = 100;
print("clone separate: " + u + " " + uc + "\n");

// _nexti drives foreach over an instance.
class Range {
    n = 0;
    constructor(count) { n = count; }
    function _nexti(previous) {
        if (previous == null) return n > 0 ? 0 : null;
        return previous + 1 < n ? previous + 1 : null;
    }
    function _get(i) { return i * 10; }
}
local items = "";
foreach (i, v in Range(4)) items += i + "=" + v + " ";
print("range: " + items + "\n");
try { foreach (v in Animal("x")) {} } catch (e) { print("iterate plain instance: " + e + "\n"); }
// Whatever _nexti raises, foreach reports the same failure (the values it produced before stand).
class Failing { function _nexti(previous) { if (previous == null) return 0; throw "own error"; } function _get(i) { return i; } }
local seen = "";
try { foreach (i, v in Failing()) seen += i; } catch (e) { print("failing _nexti after " + seen + ": " + e + "\n"); }

// _inherited and _newmember.
class Tracked {
    function _inherited(attributes) { print("  inherited, attributes " + (attributes == null ? "none" : attributes.tag) + "\n"); }
}
class Child extends Tracked </ tag = "child" /> {
    function hello() { return "hello"; }
}
print("child hello: " + Child().hello() + "\n");
class Recorder {
    function _newmember(key, value, attributes, isstatic) { print("  _newmember " + key + " static " + isstatic + "\n"); }
}
class Recorded extends Recorder {
    a = 1;
    static b = 2;
}
try { print(Recorded().a); } catch (e) { print("member kept out by _newmember: " + e + "\n"); }
