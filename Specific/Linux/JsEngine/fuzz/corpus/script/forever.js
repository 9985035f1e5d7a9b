function initialize() { for (;;) {} }
