// The event viewer's relay endpoint filter: the endpoint the relay offers for
// "<name>-alerts" is carried to <name>, and every endpoint is allowed.
#include "events/RelayAlertReceiver.h"

#include "platform/vesk/RelaySettings.h"

#include <gtest/gtest.h>

namespace {

TEST(RelayAlertFilter, DropsTheFirstAlertsSuffixAndAllowsEveryEndpoint) {
    struct Row {
        const char* name;
        const char* offered;
        const char* kept;
    };
    const Row rows[] = {
        {.name = "host name with the suffix", .offered = "DESK-17-alerts", .kept = "DESK-17"},
        {.name = "without it, set back unchanged", .offered = "desk.example", .kept = "desk.example"},
        {.name = "only the first occurrence", .offered = "a-alerts-alerts", .kept = "a-alerts"},
        {.name = "in the middle", .offered = "my-alertsbox", .kept = "mybox"},
        {.name = "upper case is another text", .offered = "desk-ALERTS", .kept = "desk-ALERTS"},
        {.name = "the suffix alone", .offered = "-alerts", .kept = ""},
        {.name = "empty", .offered = "", .kept = ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Endpoint_t endpoint{row.offered, "8080"};
        EXPECT_TRUE(vantrel::events::alertEndpointFilter(&endpoint));
        EXPECT_EQ(endpoint.host, row.kept);
        EXPECT_EQ(endpoint.port, "8080");
    }
}

}  // namespace
