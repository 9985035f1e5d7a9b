function fraction(v) { do { out_changed = v; } while (false); var r = /a[/]b/g; return v / 2 / 3; }
function flag(b) { if (b) throw new Error("x"); }
function shutdown() { "use strict"; count = FALSE; }
