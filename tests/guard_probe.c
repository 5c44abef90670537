/* Does one thing that a guarded run may or may not do, named by its
 * argument, then prints "hecho": the guard's tests run it under each filter. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

/* Ends at once, so that the join in act waits for nothing but the thread itself. */
static void *nothing(void *arg) { return arg; }

/* A filter that allows every call. */
static struct sock_filter allowAll[] = {BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW)};
static struct sock_fprog allowAllProgram = {1, allowAll};

static int act(const char *what) {
    if (strcmp(what, "nada") == 0) return 0;
    if (strcmp(what, "vfork") == 0) {
        signal(SIGCHLD, SIG_IGN);
        if (vfork() == 0) _exit(0);
        return 0;
    }
    if (strcmp(what, "fork") == 0) {
        pid_t child = fork();
        if (child == 0) _exit(0);
        return waitpid(child, NULL, 0) == child ? 0 : 1;
    }
    if (strcmp(what, "hilo") == 0) {
        pthread_t thread;
        return pthread_create(&thread, NULL, nothing, NULL) != 0 || pthread_join(thread, NULL) != 0;
    }
    if (strcmp(what, "escribible_y_ejecutable") == 0) {
        return mmap(NULL, 4096, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) == MAP_FAILED;
    }
    if (strcmp(what, "hacer_ejecutable") == 0) {
        void *page = mmap(NULL, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return mprotect(page, 4096, PROT_READ | PROT_EXEC) != 0;
    }
    if (strcmp(what, "memfd") == 0) return memfd_create("codigo", 0) < 0;
    if (strcmp(what, "ptrace") == 0) return ptrace(PTRACE_TRACEME, 0, NULL, NULL) != 0;
    if (strcmp(what, "unshare") == 0) return unshare(CLONE_NEWUSER) != 0;
    if (strcmp(what, "syscall_fork") == 0) {
        long child = syscall(SYS_fork);
        if (child == 0) _exit(0);
        return child < 0;
    }
    if (strcmp(what, "proc_mem") == 0) {
        int fd = open("/proc/self/mem", O_RDWR);
        return fd < 0;
    }
    if (strcmp(what, "dev_shm") == 0) {
        int fd = open("/dev/shm/relleno", O_WRONLY | O_CREAT, 0600);
        return fd < 0;
    }
    if (strcmp(what, "tmp") == 0) {
        int fd = open("/tmp/relleno", O_WRONLY | O_CREAT, 0600);
        return fd < 0;
    }
    if (strcmp(what, "exec") == 0) return execl("/bin/true", "true", (char *)NULL) != 0;
    if (strcmp(what, "sin_privilegios_nuevos") == 0) return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0;
    if (strcmp(what, "filtro_por_prctl") == 0) {
        prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
        return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &allowAllProgram) != 0;
    }
    if (strcmp(what, "filtro_propio") == 0) {
        prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
        return syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &allowAllProgram) != 0;
    }
    if (strcmp(what, "afinidad") == 0) {
        cpu_set_t all;
        CPU_ZERO(&all);
        CPU_SET(0, &all);
        return sched_setaffinity(0, sizeof all, &all) != 0;
    }
    if (strcmp(what, "io_uring") == 0) {
        char params[120] = {0};
        return syscall(SYS_io_uring_setup, 1, params) < 0;
    }
    if (strcmp(what, "contadores") == 0) {
        char attr[128] = {0};
        return syscall(SYS_perf_event_open, attr, 0, -1, -1, 0) < 0;
    }
    if (strcmp(what, "llave") == 0) return syscall(SYS_add_key, "user", "clave", "x", 1, -2) < 0;
    if (strcmp(what, "llavero") == 0) return syscall(SYS_keyctl, 0, -2, 0) < 0;
    if (strcmp(what, "pedir_llave") == 0) return syscall(SYS_request_key, "user", "clave", NULL, 0) < 0;
    if (strcmp(what, "dev_null") == 0) {
        int fd = open("/dev/null", O_WRONLY);
        return fd < 0 || write(fd, "x", 1) != 1;
    }
    return 2;
}

int main(int argc, char **argv) {
    if (argc != 2) return 2;
    int failed = act(argv[1]);
    if (failed == 0) puts("hecho");
    return failed;
}
