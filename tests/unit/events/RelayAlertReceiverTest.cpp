// The event viewer's relay endpoint filter: the endpoint the relay offers for
// "<name>-alerts" is carried to <name>, and allowed only on a receiver's port.
#include "events/RelayAlertReceiver.h"

#include "platform/vesk/RelaySettings.h"

#include <gtest/gtest.h>

namespace {

// Feeds a table of offered endpoints to alertEndpointFilter with 8080 and 8443 as the receivers'
// ports. The filter edits the endpoint in place and returns its verdict, so each row checks both
// the return value and the object after the call. The two results are independent: a refused port
// still gets its host shortened.
TEST(RelayAlertFilter, DropsTheFirstAlertsSuffixAndAllowsOnlyTheReceiversPorts) {
    struct Row {
        const char* name;
        const char* offered;
        const char* kept;
        // Rows that give no port use an allowed one, so they test the host text alone.
        const char* port = "8080";
        bool allowed = true;
    };
    // The match is by position, not only at the end: "my-alertsbox" loses the seven characters
    // from index 2 and becomes "mybox".
    const Row rows[] = {
        {.name = "host name with the suffix", .offered = "DESK-17-alerts", .kept = "DESK-17"},
        {.name = "without it, set back unchanged", .offered = "desk.example", .kept = "desk.example"},
        {.name = "only the first occurrence", .offered = "a-alerts-alerts", .kept = "a-alerts"},
        {.name = "in the middle", .offered = "my-alertsbox", .kept = "mybox"},
        {.name = "upper case is another text", .offered = "desk-ALERTS", .kept = "desk-ALERTS"},
        {.name = "the suffix alone", .offered = "-alerts", .kept = ""},
        {.name = "empty", .offered = "", .kept = ""},
        {.name = "the other receiver's port", .offered = "desk-alerts", .kept = "desk", .port = "8443"},
        {.name = "another port", .offered = "desk-alerts", .kept = "desk", .port = "22", .allowed = false},
        {.name = "a port that is no number", .offered = "desk-alerts", .kept = "desk", .port = "80x",
         .allowed = false},
        {.name = "no port", .offered = "desk-alerts", .kept = "desk", .port = "", .allowed = false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Endpoint_t endpoint{row.offered, row.port};
        EXPECT_EQ(vantrel::events::alertEndpointFilter(&endpoint, {8080, 8443}), row.allowed);
        EXPECT_EQ(endpoint.host, row.kept);
        // The port text must come back as offered, even when refused, as with "80x".
        EXPECT_EQ(endpoint.port, row.port);
    }
}

}  // namespace
