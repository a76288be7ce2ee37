/*
 * Checks the text that names a session's encodings: those received, joined in arrival order, or
 * the one asked for while none has arrived.
 */
#include "viewer/app/EncodingNames.h"

#include <gtest/gtest.h>

namespace lumikon {
namespace {

TEST(EncodingNamesTest, NamesWhatArrivedElseWhatWasAsked) {
    struct NamesCase {
        const char* name;
        QList<qint32> received;
        qint32 asked;
        const char* shown;
    };
    // With 0 received and 9 asked the text is Raw alone: the encoding asked for counts only while
    // the received list is empty. Code 9 carries the compression name handed in, here LZO.
    const NamesCase rows[] = {
        {.name = "ultra asked, none yet", .received = {}, .asked = 9, .shown = "Ultra - LZO"},
        {.name = "raw asked, none yet", .received = {}, .asked = 0, .shown = "Raw"},
        {.name = "video asked, none yet", .received = {}, .asked = 50, .shown = "H.264"},
        {.name = "raw for ultra", .received = {0}, .asked = 9, .shown = "Raw"},
        {.name = "ultra for raw", .received = {9}, .asked = 0, .shown = "Ultra - LZO"},
        {.name = "video for ultra", .received = {50}, .asked = 9, .shown = "H.264"},
        {.name = "arrival order", .received = {50, 0, 9}, .asked = 9, .shown = "H.264, Raw, Ultra - LZO"},
    };
    for (const NamesCase& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(encodingNames(row.received, row.asked, QStringLiteral("LZO"), QStringLiteral("H.264")).toStdString(),
                  row.shown);
    }
}

}  // namespace
}  // namespace lumikon
