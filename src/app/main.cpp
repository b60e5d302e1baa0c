#include "core/mainprogram.h"

int main()
{
    return core::RunProgram();
}
