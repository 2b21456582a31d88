#pragma once
// Console output for a GUI program: the parent's console when it was started from one, a new console
// when a debugger runs it, none otherwise.

// True when standard output now goes to a console.
bool tarnAttachConsole();
