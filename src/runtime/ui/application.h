#pragma once
// Start and end of the program.
//
// runApplication creates the application object, loads the font database on
// the main stack (glyph loading on a fiber's small stack is what we avoid),
// runs `mainProgram` on the program's first runtime thread and runs the event
// loop until that thread ends. Then the remaining runtime threads are unwound
// newest first, each thread's end work runs with its data current (an active
// transaction committed, its tables closed newest first), the program's end
// routines run, and the exit code is 0 (1 when an exception ended the main
// program). HALT bypasses all of this.

#include <functional>

namespace runtime::ui {

int runApplication(std::function<void()> mainProgram);

// Qt's own dialogs and menus (file and print dialogs, a text field's context
// menu) speak German like the program, with German dates and numbers in
// them: the German locale and Qt's German translations as the system installs
// them. False when the translations are not installed (the texts stay English).
// runApplication does this; tests that look at those texts call it themselves.
bool useGermanForQtTexts();

// Work done at the end of every runtime thread, with that thread's data
// current: the storage layer commits an active transaction and closes the
// thread's open tables here. Installed by the program before runApplication.
void setThreadEndWork(std::function<void()> work);

// Runs after every runtime thread has ended, in the order of registration
// (the modules' end signal: freeing per-process data and the like).
void atProgramEnd(std::function<void()> routine);

} // namespace runtime::ui
