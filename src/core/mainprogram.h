#pragma once
// The program's way in and out.
//
// MainProgram runs on the program's first runtime thread: it fills the date
// and time name store with its built-in names, sets Sunday as the first day
// of the week and the date option 7, and runs the frame until it closes.
// RunProgram is what the executable calls: it sets up the end of every
// runtime thread (an active transaction committed, its open tables closed,
// newest first) and runs MainProgram; it returns the exit code, 0.

namespace core {

void MainProgram();
int RunProgram();

} // namespace core
