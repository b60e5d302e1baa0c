/*
 * Registers the program's procedures with the core, then runs the core and returns its result as
 * the exit code.
 */
#include "app/program.h"
#include "core/mainprogram.h"

int main()
{
    app::RegisterProgram();
    return core::RunProgram();
}
