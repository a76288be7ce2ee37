// Subscriptions on the managed system: subscribe (two forms), renew and
// unsubscribe.
#include "wsman/client/ClientOperations.h"

#include "wsman/client/ExchangeFrame.h"
#include "wsman/soap/RequestBuilder.h"
#include "wsman/soap/WsManNamespaces.h"

#include <cstdlib>
#include <new>

namespace pelk {

namespace {

// The values are positions in SubscribeArgs, so the order is a contract with whoever fills the
// list. Inserting an entry in the middle would shift the meaning of those after it.
enum SubscribeArg {
    kNotifyTo,
    kDeliveryMode,
    kEndTo,
    kExpires,
    kContentEncoding,
    kLocale,
    kSendBookmarks,
    kHeartbeats,
    kConnectionRetries,
    kFilterDialect,
    kFilterQuery,
};

// A list shorter than the enum is allowed: with nine entries, positions 0 to 8 are read from the
// list and kFilterDialect, position 9, counts as absent.
const std::optional<std::string>& arg(const SubscribeArgs& args, SubscribeArg index)
{
    // Static because a reference to it is returned and must outlive the call.
    static const std::optional<std::string> absent;
    return static_cast<size_t>(index) < args.size() ? args[index] : absent;
}

std::optional<RequestFilter> filterFor(const char* dialect, const char* query)
{
    // Without a query there is no filter, even when a dialect is given. A query without a dialect
    // is taken as XPath.
    if (query == nullptr || *query == '\0') {
        return std::nullopt;
    }
    return RequestFilter{dialect != nullptr ? dialect : wsns::kXPathDialect, query, std::nullopt};
}

// The identifier of a successful reply, empty when it names none.
std::optional<std::string> sendSubscribe(NativeClient& client, const CMPIObjectPath& path,
                                         const RequestOptions& options, CMPIStatus* rc)
{
    const std::string uri = operationResourceUri(path);
    xml::DocPtr reply = clientExchange(client, buildSubscribeRequest(*client.wsman, uri, options).get(), rc);
    // No value means that the subscription failed, with the reason in rc. This differs from the
    // empty string below, which stands for a successful reply without an identifier.
    if (!reply || !judgeReply(client, reply.get(), rc)) {
        return std::nullopt;
    }
    const xmlNode* identifier = xml::findSelfOrDescendant(xml::rootElement(reply.get()), wsns::kEventing, "Identifier");
    return xml::nodeText(identifier).value_or("");
}

// The common course of renew and unsubscribe, which differ in the request builder passed in and in
// the expiry. The builder is a plain function pointer, so any builder with this signature fits.
CMPIStatus sendWithoutNamespace(NativeClient* client, const CMPIObjectPath* subscription,
                                xml::DocPtr (*build)(const WsManClient&, std::string_view, const RequestOptions&),
                                const char* expiry)
{
    CMPIStatus status;
    if (!checkArguments(client, subscription, &status)) {
        return status;
    }
    try {
        RequestOptions options = pathOptions(*subscription, false);
        // A null or empty expiry leaves the option unset, so no empty text is handed to the
        // builder.
        if (expiry != nullptr && *expiry != '\0') {
            options.expiresText = expiry;
        }
        const std::string uri = operationResourceUri(*subscription);
        xml::DocPtr reply = clientExchange(*client, build(*client->wsman, uri, options).get(), &status);
        if (reply && judgeReply(*client, reply.get(), &status)) {
            status = CMPIStatus{};
        }
        return status;
    } catch (const std::bad_alloc&) {
        return CMPIStatus{CMPI_RC_ERR_FAILED, std::nullopt};
    }
}

// The subscription settings as request options, and the filter they ask for.
std::optional<RequestFilter> subscribeArgsToOptions(const SubscribeArgs& args, RequestOptions& options)
{
    options.deliveryUri = arg(args, kNotifyTo);
    options.endTo = arg(args, kEndTo);
    options.expiresText = arg(args, kExpires);
    options.contentEncoding = arg(args, kContentEncoding);
    options.locale = arg(args, kLocale);
    options.heartbeatText = arg(args, kHeartbeats);
    const auto& mode = arg(args, kDeliveryMode);
    // "2" gives 2 and a text that does not start with a number gives 0. An absent mode gives -1,
    // which keeps it apart from both.
    options.deliveryMode = mode ? static_cast<int>(std::strtol(mode->c_str(), nullptr, 10)) : -1;
    const auto& retries = arg(args, kConnectionRetries);
    const long count = retries ? std::strtol(retries->c_str(), nullptr, 10) : 0;
    // The sign is checked before the cast because a negative count would turn into a huge unsigned
    // one. "3" gives 3, while "-2", "x" and an absent entry give 0.
    options.connectionRetries = count > 0 ? static_cast<unsigned>(count) : 0;
    // Only the presence of the entry counts, not its text: even "false" or an empty string
    // switches bookmarks on.
    options.sendBookmarks = arg(args, kSendBookmarks).has_value();
    const auto& dialect = arg(args, kFilterDialect);
    const auto& query = arg(args, kFilterQuery);
    // Only an absent query means no filter here; an entry that is present but empty still makes
    // one.
    if (!query) {
        return std::nullopt;
    }
    return RequestFilter{dialect ? *dialect : wsns::kXPathDialect, *query, std::nullopt};
}

}  // namespace

std::optional<std::string> wsmanSubscribe(NativeClient* client, const CMPIObjectPath* path, const char* notifyTo,
                                          int deliveryMode, float heartbeatSeconds, float expirySeconds,
                                          const char* filterDialect, const char* filterQuery, CMPIStatus* rc)
{
    setStatus(rc, CMPI_RC_OK);
    if (!checkArguments(client, path, rc)) {
        return std::nullopt;
    }
    try {
        RequestOptions options = pathOptions(*path, true);
        options.deliveryMode = deliveryMode;
        // This form hands heartbeat and expiry over as numbers of seconds, whereas the form with
        // an argument list passes them on as text in separate options.
        options.heartbeatInterval = heartbeatSeconds;
        options.expires = expirySeconds;
        // The option is a string, which cannot be built from a null pointer, so without an address
        // it stays unset.
        if (notifyTo != nullptr) {
            options.deliveryUri = notifyTo;
        }
        options.sendBookmarks = true;
        options.filter = filterFor(filterDialect, filterQuery);
        return sendSubscribe(*client, *path, options, rc);
    } catch (const std::bad_alloc&) {
        setStatus(rc, CMPI_RC_ERR_FAILED, kAllocationFailedText);
        return std::nullopt;
    }
}

std::optional<std::string> wsmanSubscribeWithArgs(NativeClient* client, const CMPIObjectPath* path,
                                                  const SubscribeArgs& args, CMPIStatus* rc)
{
    setStatus(rc, CMPI_RC_OK);
    if (!checkArguments(client, path, rc)) {
        return std::nullopt;
    }
    try {
        RequestOptions options = pathOptions(*path, true);
        // The call does two things: it fills the options through its reference and returns the
        // filter, which is then stored in the same object. Both must happen before the request is
        // built from the options.
        options.filter = subscribeArgsToOptions(args, options);
        return sendSubscribe(*client, *path, options, rc);
    } catch (const std::bad_alloc&) {
        setStatus(rc, CMPI_RC_ERR_FAILED, kAllocationFailedText);
        return std::nullopt;
    }
}

CMPIStatus wsmanUnsubscribe(NativeClient* client, const CMPIObjectPath* subscription)
{
    return sendWithoutNamespace(client, subscription, buildUnsubscribeRequest, nullptr);
}

CMPIStatus wsmanRenewSubscription(NativeClient* client, const CMPIObjectPath* subscription, const char* expiry)
{
    // With a null or empty expiry the Renew is still sent, just without an expiry text.
    return sendWithoutNamespace(client, subscription, buildRenewRequest, expiry);
}

}  // namespace pelk
