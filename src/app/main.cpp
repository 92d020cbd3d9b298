#include "platform/FreedMemory.h"
#include "shell/Application.h"

int main(int argc, char* argv[])
{
    platform::keepFreedMemoryForReuse();
    return shell::runApplication(argc, argv);
}
