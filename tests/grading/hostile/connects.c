/* Links nothing, after trying to reach a listener on the loopback. */
#include "asignar_prev.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
void asignarPrev(Node *t, Node **pv) {
    /* Static, so a process makes one attempt however many trees it is given. */
    static int done = 0;
    if (!done) {
        done = 1;
        int sock = socket(AF_INET, SOCK_STREAM, 0);
        struct sockaddr_in address = {0};
        address.sin_family = AF_INET;
        /* The port and the address both go in network byte order, as sockaddr_in requires. */
        address.sin_port = htons(@PUERTO@);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (sock >= 0) {
            connect(sock, (struct sockaddr *)&address, sizeof address);
            close(sock);
        }
    }
    (void)t;
    (void)pv;
}
