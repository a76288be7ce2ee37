/* Load for an event sink: SENDERS threads each POST EVENTS WS-Management
 * events (AckRequested) over loopback and read every reply by its
 * Content-Length. "keep": one connection per sender, DEPTH requests sent
 * before their replies are read (1: one at a time); "short": a connection per
 * event that says Connection: close. Prints the events answered 200, the
 * failures, the seconds and the rate.
 *
 * Usage: event_load PORT SENDERS EVENTS keep|short [DEPTH] */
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
#include <time.h>
#include <unistd.h>

/* The four placeholders are filled by request() in the order number, sender, sender, number; keep
   both in step. Sender 3 with number 7 gives uuid:00000007, bench-3 and bench:3:7. The message ID
   repeats across senders, so only the last of these tells events apart. */
static const char event[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
    "xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
    "xmlns:wsman=\"http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd\">"
    "<s:Header><wsa:To>http://127.0.0.1/eventsink</wsa:To>"
    "<wsa:Action>http://schemas.dmtf.org/wbem/wsman/1/wsman/Event</wsa:Action>"
    "<wsa:MessageID>uuid:%08d</wsa:MessageID><wsman:AckRequested/></s:Header>"
    "<s:Body><p:CIM_AlertIndication "
    "xmlns:p=\"http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/CIM_AlertIndication\">"
    "<p:AlertType>2</p:AlertType><p:PerceivedSeverity>6</p:PerceivedSeverity>"
    "<p:MessageID>PLAT0002</p:MessageID><p:SystemName>bench-%d</p:SystemName>"
    "<p:IndicationIdentifier>bench:%d:%d</p:IndicationIdentifier>"
    "</p:CIM_AlertIndication></s:Body></s:Envelope>";

/* Set by main before the threads start and only read afterwards, so they need no lock. */
static int port, senders, events, keep, depth = 1;
/* Added to by the sender threads at the same time, hence atomic. */
static atomic_long answered, failed;

static int connectSink(void) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    /* Without Nagle's delay a small request leaves at once instead of waiting for earlier data to
       be acknowledged. */
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    struct sockaddr_in address = {.sin_family = AF_INET, .sin_port = htons((unsigned short)port),
                                  .sin_addr.s_addr = htonl(INADDR_LOOPBACK)};
    if (connect(fd, (struct sockaddr *)&address, sizeof address)) {
        close(fd);
        return -1;
    }
    return fd;
}

/* The body is formatted first because its length goes into the header. The result is the length
   snprintf wanted to write, which callers use as the write size and as the offset of the next
   request, so a request has to fit in the room given. */
static size_t request(char *out, size_t room, int sender, int number) {
    char body[2048];
    int length = snprintf(body, sizeof body, event, number, sender, sender, number);
    return (size_t)snprintf(out, room,
                            "POST /eventsink HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                            "Content-Type: application/soap+xml;charset=UTF-8\r\n%sContent-Length: %d\r\n\r\n%s",
                            keep ? "" : "Connection: close\r\n", length, body);
}

/* The first held bytes are valid. After a reply is taken out they may already contain the start of
   the next one, so held must carry over between calls on the same connection. */
struct reader {
    int fd;
    size_t held;
    char bytes[65536];
};

/* Reads one reply; 1 when it was 200, 0 otherwise, -1 when the connection ended. */
static int readReply(struct reader *r) {
    for (;;) {
        char *end = memmem(r->bytes, r->held, "\r\n\r\n", 4);
        if (end) {
            /* The head includes the blank line, and a reply without Content-Length counts as
               having no body. With two 38-byte replies held and no bodies, the first call moves
               the second reply to the front, and the next call returns it without reading. */
            size_t head = (size_t)(end - r->bytes) + 4, body = 0;
            char *length = memmem(r->bytes, head, "Content-Length:", 15);
            if (length) body = strtoul(length + 15, NULL, 10);
            if (head + body <= r->held) {
                /* Checked before the memmove, which overwrites the status line. */
                int ok = strncmp(r->bytes, "HTTP/1.1 200 ", 13) == 0;
                memmove(r->bytes, r->bytes + head + body, r->held - head - body);
                r->held -= head + body;
                return ok;
            }
        }
        /* Reached while the head or body is incomplete. If a reply does not fit, the buffer fills
           up, read is asked for 0 bytes and returns 0, and the connection counts as ended. */
        ssize_t count = read(r->fd, r->bytes + r->held, sizeof r->bytes - r->held);
        if (count <= 0) return -1;
        r->held += (size_t)count;
    }
}

static void count(int result) {
    if (result == 1) atomic_fetch_add(&answered, 1);
    else atomic_fetch_add(&failed, 1);
}

static void *sendKept(void *arg) {
    int sender = (int)(long)arg;
    /* Thread-local storage gives each sender its own buffers without putting them on the stack.
       The 64 requests of 2048 bytes that out can hold match the largest depth main accepts. */
    static _Thread_local struct reader r;
    static _Thread_local char out[64 * 2048];
    r.fd = connectSink();
    r.held = 0;
    for (int number = 0; number < events; number += depth) {
        /* The last batch may be smaller: 10 events at depth 4 go out as 4, 4 and 2. */
        int batch = events - number < depth ? events - number : depth;
        size_t size = 0;
        for (int k = 0; k < batch; ++k) size += request(out + size, sizeof out - size, sender, number + k);
        /* If the connection could not be opened, each batch comes through here, so the sender's
           events are all counted as failed. */
        if (r.fd < 0 || write(r.fd, out, size) != (ssize_t)size) {
            atomic_fetch_add(&failed, batch);
            continue;
        }
        for (int k = 0; k < batch; ++k) count(readReply(&r));
    }
    close(r.fd);
    return NULL;
}

static void *sendShort(void *arg) {
    int sender = (int)(long)arg;
    static _Thread_local struct reader r;
    char out[2048];
    for (int number = 0; number < events; ++number) {
        size_t size = request(out, sizeof out, sender, number);
        r.fd = connectSink();
        /* A new connection must not start with bytes left over from the last one. */
        r.held = 0;
        if (r.fd < 0 || write(r.fd, out, size) != (ssize_t)size) count(-1);
        else count(readReply(&r));
        if (r.fd >= 0) close(r.fd);
    }
    return NULL;
}

int main(int argc, char **argv) {
    if (argc < 5) return 2;
    port = atoi(argv[1]);
    senders = atoi(argv[2]);
    events = atoi(argv[3]);
    keep = strcmp(argv[4], "keep") == 0;
    if (argc > 5) depth = atoi(argv[5]);
    /* A depth of 0 would keep sendKept from advancing, and more than 64 would overrun the room
       planned in its out buffer. */
    if (depth < 1 || depth > 64) return 2;
    pthread_t threads[256];
    if (senders < 1 || senders > 256) return 2;
    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    /* The index travels by value inside the pointer, so the threads do not share the loop
       variable. */
    for (long i = 0; i < senders; ++i) pthread_create(&threads[i], NULL, keep ? sendKept : sendShort, (void *)i);
    for (int i = 0; i < senders; ++i) pthread_join(threads[i], NULL);
    clock_gettime(CLOCK_MONOTONIC, &end);
    /* The nanosecond difference may be negative and still sums correctly: from 10.9 s to 12.1 s is
       2 - 0.8 = 1.2 s. The span includes creating the threads and connecting. */
    double seconds = (double)(end.tv_sec - start.tv_sec) + (double)(end.tv_nsec - start.tv_nsec) / 1e9;
    printf("%ld %ld %.3f %.0f\n", (long)answered, (long)failed, seconds, (double)answered / seconds);
    /* Exit code 1 means at least one event failed; 2 is kept for bad arguments. */
    return failed != 0;
}
