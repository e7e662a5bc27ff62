// The default delegates of classes and instances.
class Shape </ kind = "abstract", version = 2 /> {
    </ unit = "m" />
    size = 1;
    name = "shape";
    </ pure = true />
    function area() { return 0; }
    static count = [0]; // a static cannot be assigned once the class has instances, its contents can
    constructor() { Shape.count[0]++; }
}
class Square extends Shape {
    function area() { return size * size; }
}

print("class attributes: " + Shape.getattributes(null).kind + " " + Shape.getattributes(null).version + "\n");
print("member attributes: " + Shape.getattributes("size").unit + " " + Shape.getattributes("area").pure + "\n");
print("no attributes: " + Shape.getattributes("name") + ", derived class: " + Square.getattributes(null) + "\n");
print("inherited member attributes: " + Square.getattributes("size").unit + "\n");
try { Shape.getattributes("missing"); } catch (e) { print("getattributes of a missing member: " + e + "\n"); }
local previous = Shape.setattributes("name", { label = "the name" });
print("setattributes returns the previous: " + previous + ", now: " + Shape.getattributes("name").label + "\n");
Shape.setattributes(null, "class-wide");
print("class attributes replaced: " + Shape.getattributes(null) + "\n");
try { Shape.setattributes("missing", 1); } catch (e) { print("setattributes of a missing member: " + e + "\n"); }

print("rawin on the class: " + Shape.rawin("size") + " " + Shape.rawin("area") + " " + Shape.rawin("count") + " " +
      Shape.rawin("missing") + " " + Shape.rawin("getattributes") + "\n");

// instance() makes an instance without running the constructor.
local raw = Square.instance();
print("instance(): " + raw.size + " " + raw.area() + ", constructor ran " + Shape.count[0] + " times\n");
local sq = Square();
sq.size = 3;
print("constructed: " + sq.area() + ", constructor ran " + Shape.count[0] + " times\n");
print("getclass: " + (sq.getclass() == Square) + " " + (raw.getclass() == Square) + " " +
      (sq.getclass() == Shape) + " " + (sq.getclass().parent == Shape) + "\n");
print("rawin on the instance: " + sq.rawin("size") + " " + sq.rawin("area") + " " + sq.rawin("missing") + " " +
      sq.rawin("getclass") + "\n");
local made = sq.getclass()();
print("a new instance through getclass: " + made.area() + "\n");

class Named { function _tostring() { return "I am named"; } }
print("tostring: " + Named().tostring() + ", plain starts with: " + Shape().tostring().slice(0, 9) + " " +
      Shape.tostring().slice(0, 6) + "\n");

// Members of the class hide the delegate's methods of the same name.
class Own { function getclass() { return "own getclass"; } function tostring() { return "own tostring"; } }
print("own methods: " + Own().getclass() + ", " + Own().tostring() + "\n");
try { Shape.instance(1); } catch (e) { print("instance(1): " + e + "\n"); }
