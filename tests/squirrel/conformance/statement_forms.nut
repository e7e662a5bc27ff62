// The statement forms 2.2.5 accepts and refuses, and how its lexer reads control characters and bytes
// above 0x7F. Each form is compiled by compilestring, so a refusal prints its message.
function compiles(name, src) {
    try { local f = compilestring(src); f(); print(name + ": compiles\n"); }
    catch (e) { print(name + ": " + e + "\n"); }
}
::log <- "";

// An if branch ends before else or '}' without a separator; so does a do or try body before its while
// or catch.
compiles("if branch before else", "if (1) ::log += \"a\" else ::log += \"b\"");
compiles("if branch before else, in a function", "function f(x) { if (x) return 1 else return 2 } ::log += f(0)");
compiles("do body before while", "do ::log += \"d\" while (0)");
compiles("try body before catch", "try ::log += \"t\" catch (e) ::log += \"c\"");
compiles("else-if chain", "if (0) ::log += 1; else if (0) ::log += 2; else ::log += 3\n");
print("ran: " + ::log + "\n");

// An else branch takes its separator even after '}', an if branch too when no else follows; a do or try
// body followed by ';' leaves no while or catch.
compiles("else block and a statement on one line", "if (1) {} else {} ::log <- 1");
compiles("if block and a statement on one line", "if (1) {} ::log <- 1");
compiles("the same in a block", "{ if (1) {} ::log <- 1 }");
compiles("do body with ';'", "do ::log <- 1; while (0)");
compiles("try body with ';'", "try ::log <- 1; catch (e) {}");
compiles("local function", "local function f() {}");
compiles("function in a local", "local f = function() {}\nf()");

// Bare parent is this.parent.
local d = { name = "deleg" };
local t = delegate d : { f = function() { return parent.name; } };
print("bare parent: " + t.f() + "\n");
compiles("assigning bare parent", "parent = 1");

// \v and \f are control characters; a byte above 0x7F is a token of its own, refused where it stands,
// and a character inside strings.
compiles("vertical tab", "local x = 1\v");
compiles("form feed", "local x = 1\f");
compiles("byte 0xE9 after a statement", "local x = 1 \xE9");
compiles("byte 0xE9 as an expression", "local x = \xE9");
compiles("byte 0xE9 in an identifier", "local na\xE9me = 1");
print("byte 0xE9 in a string: " + "\xE9".len() + " " + "\xE9"[0] + "\n");
