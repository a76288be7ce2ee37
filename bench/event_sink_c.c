/* The least an event sink can do, as the yardstick for `vantrel listenevents`:
 * one thread, epoll, HTTP requests framed by Content-Length (kept
 * connections and pipelining served), an empty 200 reply to each and one line
 * per event on standard output. No XML, no Ack, no alert block.
 *
 * Usage: event_sink_c PORT */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#define HELD 65536

struct connection {
    int fd;
    size_t held;
    char bytes[HELD];
};

static const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
static unsigned long events;

/* Answers every whole request held, the replies in one write; returns the
 * bytes used. */
static size_t serve(struct connection *c) {
    static char replies[HELD / 16 * sizeof reply];
    size_t used = 0, answers = 0;
    for (;;) {
        char *start = c->bytes + used;
        size_t left = c->held - used;
        char *end = memmem(start, left, "\r\n\r\n", 4);
        if (!end) break;
        size_t head = (size_t)(end - start) + 4;
        size_t body = 0;
        char *length = memmem(start, head, "Content-Length:", 15);
        if (length) body = strtoul(length + 15, NULL, 10);
        if (head + body > left) break;
        printf("event %lu: %zu bytes\n", ++events, body);
        memcpy(replies + answers * (sizeof reply - 1), reply, sizeof reply - 1);
        ++answers;
        used += head + body;
    }
    if (answers && write(c->fd, replies, answers * (sizeof reply - 1)) < 0) return c->held;
    return used;
}

static int readable(struct connection *c) {
    for (;;) {
        ssize_t count = read(c->fd, c->bytes + c->held, HELD - c->held);
        if (count == 0) return 0;
        if (count < 0) return errno == EAGAIN;
        c->held += (size_t)count;
        size_t used = serve(c);
        memmove(c->bytes, c->bytes + used, c->held - used);
        c->held -= used;
        if (c->held == HELD) return 0;
    }
}

int main(int argc, char **argv) {
    if (argc != 2) return 2;
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    int on = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    struct sockaddr_in address = {.sin_family = AF_INET, .sin_port = htons((unsigned short)atoi(argv[1])),
                                  .sin_addr.s_addr = htonl(INADDR_LOOPBACK)};
    if (bind(listener, (struct sockaddr *)&address, sizeof address) || listen(listener, 4096)) return 1;
    int poller = epoll_create1(0);
    struct epoll_event wanted = {.events = EPOLLIN, .data.ptr = NULL};
    epoll_ctl(poller, EPOLL_CTL_ADD, listener, &wanted);
    struct epoll_event ready[256];
    for (;;) {
        int count = epoll_wait(poller, ready, 256, -1);
        for (int i = 0; i < count; ++i) {
            struct connection *c = ready[i].data.ptr;
            if (!c) {
                int fd;
                while ((fd = accept4(listener, NULL, NULL, SOCK_NONBLOCK)) >= 0) {
                    c = calloc(1, sizeof *c);
                    c->fd = fd;
                    wanted.data.ptr = c;
                    epoll_ctl(poller, EPOLL_CTL_ADD, fd, &wanted);
                }
                continue;
            }
            if (!readable(c)) {
                close(c->fd);
                free(c);
            }
        }
        fflush(stdout);
    }
}
