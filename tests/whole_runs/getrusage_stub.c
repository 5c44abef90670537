/* Stands in for getrusage in a judge linked with --wrap=getrusage.
 *   FAIL_GETRUSAGE_CALL=N  the Nth call (1 for the first) fails with EINVAL
 *   FAKE_SPAN_US=D         the first call reads 1 s of user time and every
 *                          later one 1 s plus D microseconds, so that the
 *                          benchmark measures exactly D
 * Every other call goes to the real getrusage. */
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>

int __real_getrusage(int who, struct rusage *usage);
int __wrap_getrusage(int who, struct rusage *usage);

int __wrap_getrusage(int who, struct rusage *usage) {
    static int calls = 0;
    const char *failing = getenv("FAIL_GETRUSAGE_CALL");
    const char *span = getenv("FAKE_SPAN_US");
    ++calls;
    if (failing != NULL && atoi(failing) == calls) {
        errno = EINVAL;
        return -1;
    }
    if (span != NULL) {
        long long us = 1000000 + (calls > 1 ? atoll(span) : 0);
        memset(usage, 0, sizeof *usage);
        usage->ru_utime.tv_sec = us / 1000000;
        usage->ru_utime.tv_usec = us % 1000000;
        return 0;
    }
    return __real_getrusage(who, usage);
}
