#pragma once
// The program as its layers make it up: the windows the frame starts and the
// windows the address windows call, registered with the application core.

namespace app {

// Registers every procedure the frame and the address windows call. Once per process.
void RegisterProgram();

} // namespace app
