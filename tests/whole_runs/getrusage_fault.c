/* Stands in for getrusage in a judge linked with --wrap=getrusage. The call
 * whose number FAIL_GETRUSAGE_CALL gives (1 for the first) fails with
 * EINVAL; every other call goes to the real getrusage. */
#include <errno.h>
#include <stdlib.h>
#include <sys/resource.h>

int __real_getrusage(int who, struct rusage *usage);
int __wrap_getrusage(int who, struct rusage *usage);

int __wrap_getrusage(int who, struct rusage *usage) {
    static int calls = 0;
    const char *failing = getenv("FAIL_GETRUSAGE_CALL");
    ++calls;
    if (failing != NULL && atoi(failing) == calls) {
        errno = EINVAL;
        return -1;
    }
    return __real_getrusage(who, usage);
}
