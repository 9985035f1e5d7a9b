function initialize() { count = 1; when = 2.5; debugPrintString("x" + TRUE); }
function set_fraction(v, t) { out_changed = v * 2; for (var i = 0; i < 10; i++) count = count + i; }
function eventsProcessed() { while (count > 100) count--; }
