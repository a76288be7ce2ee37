/* The other yardstick for `vantrel listenevents`: a thread per connection,
 * as the plainest server is written. A blocking accept loop hands each
 * connection to a thread of its own, which reads requests framed by
 * Content-Length (kept connections and pipelining served), writes one line per
 * event on standard output and then a fixed empty 200 to each, the lines and
 * the replies of what one read brought in one write each. No XML, no Ack, no
 * alert block. Unlike event_sink_c.c, senders on different connections are
 * served side by side on every core.
 *
 * Usage: event_sink_threads PORT */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#define HELD 65536
#define LINE 48
#define BATCH 256

static const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
static atomic_ulong events;

struct connection {
    int fd;
    size_t held;
    char bytes[HELD];
    char lines[BATCH * LINE];
    char replies[BATCH * sizeof reply];
};

static int writeAll(int fd, const char *bytes, size_t size) {
    while (size > 0) {
        ssize_t count = write(fd, bytes, size);
        if (count <= 0) return -1;
        bytes += count;
        size -= (size_t)count;
    }
    return 0;
}

/* Answers the whole requests held, BATCH at most; returns the bytes used, or
 * -1 when the connection is to end. */
static long serve(struct connection *c) {
    size_t used = 0, answers = 0, printed = 0;
    int closing = 0;
    while (!closing && answers < BATCH) {
        char *start = c->bytes + used;
        size_t left = c->held - used;
        char *end = memmem(start, left, "\r\n\r\n", 4);
        if (!end) break;
        size_t head = (size_t)(end - start) + 4;
        size_t body = 0;
        char *length = memmem(start, head, "Content-Length:", 15);
        if (length) body = strtoul(length + 15, NULL, 10);
        if (head + body > left) break;
        closing = memmem(start, head, "Connection: close", 17) != NULL;
        unsigned long number = atomic_fetch_add(&events, 1) + 1;
        printed += (size_t)snprintf(c->lines + printed, LINE, "event %lu: %zu bytes\n", number, body);
        memcpy(c->replies + answers * (sizeof reply - 1), reply, sizeof reply - 1);
        ++answers;
        used += head + body;
    }
    if (printed && writeAll(1, c->lines, printed)) return -1;
    if (answers && writeAll(c->fd, c->replies, answers * (sizeof reply - 1))) return -1;
    return closing ? -1 : (long)used;
}

static void *connectionThread(void *arg) {
    struct connection *c = arg;
    for (;;) {
        ssize_t count = read(c->fd, c->bytes + c->held, HELD - c->held);
        if (count <= 0) break;
        c->held += (size_t)count;
        long used;
        while ((used = serve(c)) > 0) {
            memmove(c->bytes, c->bytes + used, c->held - (size_t)used);
            c->held -= (size_t)used;
        }
        if (used < 0 || c->held == HELD) break;
    }
    close(c->fd);
    free(c);
    return NULL;
}

int main(int argc, char **argv) {
    if (argc != 2) return 2;
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    struct sockaddr_in address = {.sin_family = AF_INET, .sin_port = htons((unsigned short)atoi(argv[1])),
                                  .sin_addr.s_addr = htonl(INADDR_LOOPBACK)};
    if (bind(listener, (struct sockaddr *)&address, sizeof address) || listen(listener, 4096)) return 1;
    pthread_attr_t detached;
    pthread_attr_init(&detached);
    pthread_attr_setdetachstate(&detached, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&detached, 64 * 1024);
    for (;;) {
        int fd = accept(listener, NULL, NULL);
        if (fd < 0) continue;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        struct connection *c = malloc(sizeof *c);
        pthread_t thread;
        if (!c) {
            close(fd);
            continue;
        }
        c->fd = fd;
        c->held = 0;
        if (pthread_create(&thread, &detached, connectionThread, c)) {
            close(fd);
            free(c);
        }
    }
}
