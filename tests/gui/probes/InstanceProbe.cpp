// A program that takes the single-instance lock named on its command line:
// it ends at once and silently (code 3) when another process holds it, else
// it says "held" and keeps the lock until its input closes.
#include <cstdio>
#include <unistd.h>

#include "platform/core/InstanceLock.h"

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    pf::InstanceLock lock(argv[1]);
    if (lock.AlreadyExisted()) return 3;
    if (!lock.IsHeld()) return 4;
    std::printf("held\n");
    std::fflush(stdout);
    char c;
    while (read(0, &c, 1) > 0) {
    }
    return 0;
}
