// Subscription requests.
#include "cim/services/SubscriptionRequest.h"

#include <utility>

namespace pelk {

namespace {

// Flattens the settings of a subscription into a positional list of texts and hands it to the
// client. A setting left empty is written as this marker instead of being dropped, which keeps the
// later ones in their places. The two subscribe functions differ only in the object path they send
// along.
constexpr const char* kAbsentSetting = "NULL";
constexpr const char* kCqlDialect = "http://schemas.dmtf.org/wbem/cql/1/dsp0202.pdf";
constexpr const char* kWqlDialect = "http://schemas.microsoft.com/wbem/wsman/1/WQL";

std::string settingOrAbsent(const std::string& value)
{
    return value.empty() ? kAbsentSetting : value;
}

std::string encodingArgument(std::uint16_t encoding)
{
    if (encoding == 4) {
        return "UTF-8";
    }
    return encoding == 5 ? "UTF-16" : kAbsentSetting;
}

// The comparison is exact, so "cql" in lower case is passed on unchanged as a dialect of its own.
std::string dialectArgument(const std::string& queryLanguage)
{
    if (queryLanguage == "CQL") {
        return kCqlDialect;
    }
    if (queryLanguage == "WQL") {
        return kWqlDialect;
    }
    return settingOrAbsent(queryLanguage);
}

}  // namespace

SubscriptionRequest::SubscriptionRequest(std::string notifyTo, std::uint16_t deliveryMode)
    : notifyTo(std::move(notifyTo)), deliveryMode(deliveryMode)
{
}

// A count of 0 or less leaves the earlier value in place: 5 followed by 0 still sends "5".
void SubscriptionRequest::setConnectionRetryCount(long count)
{
    if (count > 0) {
        connectionRetryCount = std::to_string(count);
    }
}

std::vector<std::string> SubscriptionRequest::toArguments()
{
    // A new setting put in the middle would shift the ones after it. The delivery mode is written
    // as digits, so mode 0 goes out as "0", not as the absent marker.
    const std::vector<std::string> added = {
        notifyTo,
        std::to_string(deliveryMode),
        settingOrAbsent(endTo),
        settingOrAbsent(expires),
        encodingArgument(encoding),
        settingOrAbsent(locale),
        sendBookmarks.empty() ? kAbsentSetting : "TRUE",
        settingOrAbsent(heartbeat),
        settingOrAbsent(connectionRetryCount),
        dialectArgument(queryLanguage),
        settingOrAbsent(query),
        settingOrAbsent(resourceUri),
    };
    arguments.insert(arguments.end(), added.begin(), added.end());
    return arguments;
}

std::string subscribeToFilter(IClient* client, const COALObject& filter, SubscriptionRequest& request)
{
    const std::vector<std::string> arguments = request.toArguments();
    return client->subscribeWithArguments(filter.getObjectPath(), arguments);
}

std::string subscribeToResource(IClient* client, SubscriptionRequest& request)
{
    // The resource URI is sent twice, in this path and as the last argument.
    const CCIMObjectPath path("", request.resourceUri);
    const std::vector<std::string> arguments = request.toArguments();
    return client->subscribeWithArguments(path, arguments);
}

}  // namespace pelk
