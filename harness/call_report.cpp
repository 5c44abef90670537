#include "harness/call_report.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstdlib>

namespace harness {
namespace {

// The checker's descriptor, or -1 without one.
int channel() {
    static const int fd = [] {
        const char *value = std::getenv(kCheckerFdVariable);
        return value != nullptr && *value != '\0' ? std::atoi(value) : -1;
    }();
    return fd;
}

uint64_t addressOf(const Node *node) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(node)); }

}  // namespace

bool checked() { return channel() >= 0; }

bool report(ReportKind kind, int32_t index, const Node *root, const Node *last, const Node *sentinel) {
    return ask(kind, index, root, last, sentinel) == kStop;
}

int32_t ask(ReportKind kind, int32_t index, const Node *root, const Node *last, const Node *sentinel) {
    CallReport sent = {kind, index, addressOf(root), addressOf(last), addressOf(sentinel)};
    // One byte (kGoOn or kStop) or a whole number, little-endian.
    unsigned char reply[4] = {};
    ssize_t done = 0;
    do {
        done = send(channel(), &sent, sizeof sent, MSG_NOSIGNAL);
    } while (done < 0 && errno == EINTR);
    if (done == static_cast<ssize_t>(sizeof sent)) {
        do {
            done = recv(channel(), reply, sizeof reply, 0);
        } while (done < 0 && errno == EINTR);
    }
    if (done != 1 && done != static_cast<ssize_t>(sizeof reply)) std::exit(1);
    return static_cast<int32_t>(static_cast<uint32_t>(reply[0]) | static_cast<uint32_t>(reply[1]) << 8 |
                                static_cast<uint32_t>(reply[2]) << 16 | static_cast<uint32_t>(reply[3]) << 24);
}

}  // namespace harness
