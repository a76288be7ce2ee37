/* The fair peer of the USB redirection tunnel: a minimal server that answers
 * the firmware emulator's requests from a disk image, carried by OpenSSH's own
 * client (`ssh -L`) instead of vantrel's tunnel. It connects to HOST:PORT (the
 * forward's local end), then reads 20-byte request records (a 16-byte CDB and
 * the little-endian data length) and answers each with status, data length,
 * data, sense length and sense (numbers little-endian 32-bit), one request at
 * a time, until the other side closes. It answers what the emulator's script
 * asks (TEST UNIT READY, INQUIRY, READ CAPACITY, READ(10); anything else, a
 * READ past the end or of more than 1 MiB is refused as an illegal request),
 * and nothing more.
 *
 *   cc -O2 -o usbr_peer_server bench/usbr_peer_server.c
 *   usbr_peer_server HOST PORT IMAGE */
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#define BLOCK 512u
#define MAX_TRANSFER (1u << 20)

static int read_exact(int fd, uint8_t *at, size_t size)
{
    while (size > 0) {
        ssize_t got = read(fd, at, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return -1;
        at += got;
        size -= (size_t)got;
    }
    return 0;
}

static int write_all(int fd, struct iovec *parts, int count)
{
    while (count > 0) {
        ssize_t sent = writev(fd, parts, count);
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0) return -1;
        while (count > 0 && (size_t)sent >= parts->iov_len) {
            sent -= (ssize_t)parts->iov_len;
            ++parts;
            --count;
        }
        if (count > 0) {
            parts->iov_base = (uint8_t *)parts->iov_base + sent;
            parts->iov_len -= (size_t)sent;
        }
    }
    return 0;
}

static void put32le(uint8_t *at, uint32_t value)
{
    for (int n = 0; n < 4; ++n) at[n] = (uint8_t)(value >> (8 * n));
}

static uint32_t get32be(const uint8_t *at)
{
    return (uint32_t)at[0] << 24 | (uint32_t)at[1] << 16 | (uint32_t)at[2] << 8 | at[3];
}

static int reply(int fd, uint32_t status, const uint8_t *data, uint32_t size, uint8_t sense_key, uint8_t asc)
{
    uint8_t head[8], sense_head[4], sense[18] = {0};
    uint32_t sense_size = status == 0 ? 0 : sizeof sense;
    sense[0] = 0x70;
    sense[2] = sense_key;
    sense[7] = 10;
    sense[12] = asc;
    put32le(head, status);
    put32le(head + 4, size);
    put32le(sense_head, sense_size);
    struct iovec parts[] = {{head, 8}, {(void *)data, size}, {sense_head, 4}, {sense, sense_size}};
    return write_all(fd, parts, 4);
}

static int refuse(int fd, uint8_t asc) { return reply(fd, 2, NULL, 0, 5, asc); }

static int serve(int fd, int image, uint64_t blocks, uint8_t *buffer)
{
    uint8_t record[20];
    while (read_exact(fd, record, sizeof record) == 0) {
        const uint8_t *cdb = record;
        uint32_t length = (uint32_t)record[16] | (uint32_t)record[17] << 8 | (uint32_t)record[18] << 16 |
                          (uint32_t)record[19] << 24;
        int failed = 0;
        if (cdb[0] == 0x00) {
            failed = reply(fd, 0, NULL, 0, 0, 0);
        } else if (cdb[0] == 0x12) {
            uint8_t inquiry[36] = {0x00, 0x80, 0x05, 0x02, 31};
            memcpy(inquiry + 8, "Peer    Image           0001", 28);
            failed = reply(fd, 0, inquiry, length < 36 ? length : 36, 0, 0);
        } else if (cdb[0] == 0x25) {
            uint8_t capacity[8];
            uint32_t last = (uint32_t)(blocks - 1), size = BLOCK;
            for (int n = 0; n < 4; ++n) {
                capacity[n] = (uint8_t)(last >> (24 - 8 * n));
                capacity[4 + n] = (uint8_t)(size >> (24 - 8 * n));
            }
            failed = reply(fd, 0, capacity, 8, 0, 0);
        } else if (cdb[0] == 0x28) {
            uint64_t lba = get32be(cdb + 2);
            uint32_t count = (uint32_t)cdb[7] << 8 | cdb[8];
            uint32_t size = count * BLOCK;
            if (size > MAX_TRANSFER || length > MAX_TRANSFER) {
                failed = refuse(fd, 0x24);
            } else if (lba + count > blocks) {
                failed = refuse(fd, 0x21);
            } else {
                ssize_t got = pread(image, buffer, size, (off_t)(lba * BLOCK));
                if (got < 0) return -1;
                memset(buffer + got, 0, size - (size_t)got);  /* a last partial block */
                failed = reply(fd, 0, buffer, size, 0, 0);
            }
        } else {
            failed = refuse(fd, 0x20);
        }
        if (failed) return -1;
    }
    return 0;
}

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: %s HOST PORT IMAGE\n", argv[0]);
        return 2;
    }
    int image = open(argv[3], O_RDONLY);
    struct stat info;
    if (image < 0 || fstat(image, &info) != 0) {
        perror(argv[3]);
        return 1;
    }
    uint64_t blocks = ((uint64_t)info.st_size + BLOCK - 1) / BLOCK;
    struct sockaddr_in address = {.sin_family = AF_INET, .sin_port = htons((uint16_t)atoi(argv[2]))};
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    if (fd < 0 || inet_pton(AF_INET, argv[1], &address.sin_addr) != 1 ||
        connect(fd, (struct sockaddr *)&address, sizeof address) != 0) {
        perror("connect");
        return 1;
    }
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    uint8_t *buffer = malloc(MAX_TRANSFER);
    if (buffer == NULL) return 1;
    int result = serve(fd, image, blocks, buffer);
    free(buffer);
    close(fd);
    close(image);
    return result == 0 ? 0 : 1;
}
