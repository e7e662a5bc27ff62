// Nothing: what a run costs before a script does anything.
return 0;
