// An error that no script catches ends the run: the runner reports it on standard error and fails.
print("before\n");
function fail() { local t = null; return t.field; }
fail();
print("never printed\n");
