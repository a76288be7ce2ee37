// Fault subcodes and failed exchanges to statuses.
#include "XmlTestSupport.h"

#include "wsman/soap/WsManFaults.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

// Checks how a SOAP fault reply, or an exchange that brought no usable reply, becomes a
// CMPIStatus. Fault envelopes are put together as text, parsed, and given to faultToStatus, whose
// code, message and detail are compared with tables of expected values. Exchanges that failed are
// described by the response status, last error and error text set on a WsManClient and go to
// httpStatusText, while replySucceeded judges client and document together. Each table row starts
// from a new CMPIStatus, so no row can pass on what an earlier one left behind.
std::string faultReply(const std::string& subcodeValue, const std::string& declarations)
{
    return "<e:Envelope xmlns:e='http://www.w3.org/2003/05/soap-envelope' " + declarations +
           "><e:Body><e:Fault><e:Code><e:Value>e:Sender</e:Value><e:Subcode><e:Value>" + subcodeValue +
           "</e:Value></e:Subcode></e:Code></e:Fault></e:Body></e:Envelope>";
}

const std::string kWsmanNs = "xmlns:wsman='http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd'";

// Every row declares only the prefix it uses, because the subcode is a qualified name that means
// nothing unless its prefix is bound in the envelope. The last row, acme:Broken, shows the
// fallback: a subcode in a foreign namespace gives status 1, and its text still becomes the
// message.
TEST(FaultStatus, EverySubcodeOfTheTable)
{
    struct Row {
        const char* subcode;
        const char* declaration;
        CMPIrc status;
    };
    // Status 1 is also the fallback, so a row expecting 1 cannot tell a known subcode from an
    // unknown one by status. The rows with 3, 4, 6, 7, 11 and 18 are the ones that prove a
    // mapping. Both spellings, DevliveryToUnusable and DeliveryToUnusable, are expected to give 1.
    const Row rows[] = {
        {"wsman:InvalidSelectors", "xmlns:wsman='http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd'", 4},
        {"wsa:DestinationUnreachable", "xmlns:wsa='http://schemas.xmlsoap.org/ws/2004/08/addressing'", 6},
        {"wsman:InternalError", "xmlns:wsman='http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd'", 1},
        {"wsman:AlreadyExists", "xmlns:wsman='http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd'", 11},
        {"wxf:InvalidRepresentation", "xmlns:wxf='http://schemas.xmlsoap.org/ws/2004/09/transfer'", 3},
        {"wsa:ActionNotSupported", "xmlns:wsa='http://schemas.xmlsoap.org/ws/2004/08/addressing'", 7},
        {"wsmb:DevliveryToUnusable", "xmlns:wsmb='http://schemas.dmtf.org/wbem/wsman/1/cimbinding.xsd'", 1},
        {"wsmb:DeliveryToUnusable", "xmlns:wsmb='http://schemas.dmtf.org/wbem/wsman/1/cimbinding.xsd'", 1},
        {"wsen:FilterDialectRequestedUnavailable", "xmlns:wsen='http://schemas.xmlsoap.org/ws/2004/09/enumeration'",
         1},
        {"wsman:UnsupportedFeature", "xmlns:wsman='http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd'", 18},
        {"wsen:CannotProcessFilter", "xmlns:wsen='http://schemas.xmlsoap.org/ws/2004/09/enumeration'", 1},
        {"acme:Broken", "xmlns:acme='urn:acme'", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.subcode);
        xml::DocPtr reply = xml::parseDocument(faultReply(row.subcode, row.declaration));
        CMPIStatus rc;
        faultToStatus(reply.get(), &rc);
        EXPECT_EQ(rc.rc, row.status);
        EXPECT_EQ(rc.msg, row.subcode);
    }
}

// The namespace URI decides the status and the prefix decides nothing. With m bound to the wsman
// URI, m:UnsupportedFeature gives 18 and the message is rewritten with the usual prefix, as
// wsman:UnsupportedFeature. With wsman bound to urn:not-wsman the same local name gives only 1,
// and the message repeats the text as sent.
TEST(FaultStatus, SubcodesAreComparedByNamespaceNotPrefix)
{
    struct Row {
        const char* name;
        std::string reply;
        CMPIrc status;
        std::optional<std::string> message;
    };
    // In the default-namespace row the prefix q is declared on the inner Value element itself, so
    // it must be resolved from that element and not from the envelope. The row without a Subcode
    // has nothing to match and is expected to give status 1 with the message Unknown Error.
    const Row rows[] = {
        {"other prefix", faultReply("m:UnsupportedFeature", "xmlns:m='http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd'"),
         18, "wsman:UnsupportedFeature"},
        {"known prefix, foreign namespace", faultReply("wsman:UnsupportedFeature", "xmlns:wsman='urn:not-wsman'"), 1,
         "wsman:UnsupportedFeature"},
        {"blanks around", faultReply("\n  wsman:AlreadyExists  ", kWsmanNs), 11, "wsman:AlreadyExists"},
        {"default-namespace envelope",
         "<Envelope xmlns='http://www.w3.org/2003/05/soap-envelope'><Body><Fault><Code><Value>Sender</Value>"
         "<Subcode><Value xmlns:q='http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd'>q:InvalidSelectors</Value>"
         "</Subcode></Code></Fault></Body></Envelope>",
         4, "wsman:InvalidSelectors"},
        {"no subcode",
         "<s:Envelope xmlns:s='http://www.w3.org/2003/05/soap-envelope'><s:Body><s:Fault><s:Code>"
         "<s:Value>s:Receiver</s:Value></s:Code></s:Fault></s:Body></s:Envelope>",
         1, "Unknown Error"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        xml::DocPtr reply = xml::parseDocument(row.reply);
        // Stops the test if the XML of a row does not parse, since faultToStatus would otherwise
        // be handed a null document.
        ASSERT_TRUE(reply);
        CMPIStatus rc;
        faultToStatus(reply.get(), &rc);
        EXPECT_EQ(rc.rc, row.status);
        EXPECT_EQ(rc.msg, row.message);
    }
}

// Message and detail are kept apart: the Reason text goes to detail with its outer blanks and line
// break removed, and a fault without a Reason leaves detail unset instead of empty.
TEST(FaultStatus, TheReasonTextIsTheDetail)
{
    const std::string withReason =
        "<s:Envelope xmlns:s='http://www.w3.org/2003/05/soap-envelope' " + kWsmanNs +
        "><s:Body><s:Fault><s:Code><s:Value>s:Sender</s:Value><s:Subcode><s:Value>wsman:InternalError</s:Value>"
        "</s:Subcode></s:Code><s:Reason><s:Text xml:lang='en'>\n  The class is not served  </s:Text></s:Reason>"
        "</s:Fault></s:Body></s:Envelope>";
    for (const auto& [reply, detail] : {std::pair<std::string, std::optional<std::string>>{withReason, "The class is not served"},
                                        {faultReply("wsman:InternalError", kWsmanNs), std::nullopt}}) {
        xml::DocPtr doc = xml::parseDocument(reply);
        ASSERT_TRUE(doc);
        CMPIStatus rc;
        faultToStatus(doc.get(), &rc);
        EXPECT_EQ(rc.msg, "wsman:InternalError") << "the message stays the subcode callers match on";
        EXPECT_EQ(rc.detail, detail);
    }
}

// The sources of the message have an order. An HTTP status other than 0 picks the text by status;
// otherwise the error text is used, and without one the text belonging to lastError.
// StatusTextForm::Identify passes over the error text, so code 7 with "connect: refused" reads
// "Could not connect".
TEST(FaultStatus, ExchangesThatFailedBelowSoap)
{
    struct Row {
        const char* name;
        long http;
        int lastError;
        const char* errorText;
        StatusTextForm form;
        const char* message;
        // An HTTP status or a reply over the limit came from the system; a
        // connection or read that failed brought nothing.
        bool answered;
    };
    const Row rows[] = {
        {"401", 401, 0, "", StatusTextForm::Operations, "HTTP/HTTPS Error - Unauthorized", true},
        {"403", 403, 0, "", StatusTextForm::Operations, "Unknown HTTP/HTTPS Error", true},
        {"500", 500, 0, "", StatusTextForm::Operations, "HTTP/HTTPS Error - Internal Server Error", true},
        {"transport text", 0, 7, "connect: refused", StatusTextForm::Operations, "connect: refused", false},
        {"identify takes the table", 0, 7, "connect: refused", StatusTextForm::Identify, "Could not connect", false},
        {"code without text", 0, 12, "", StatusTextForm::Operations, "Operation timeout reached", false},
        {"reply over the limit", 0, kErrorRead, "Reply too large (over 8 MiB)", StatusTextForm::Operations,
         "Reply too large (over 8 MiB)", true},
        {"unknown code", 0, 40, "", StatusTextForm::Operations, "Unrecognized error", false},
        {"nothing known", 0, 0, "", StatusTextForm::Operations, "Unknown Error", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WsManClient client;
        client.responseStatus = row.http;
        client.lastError = row.lastError;
        client.errorText = row.errorText;
        CMPIStatus rc;
        httpStatusText(client, &rc, row.form);
        // The code is the same for all rows; only the message and the answered flag tell the
        // failures apart.
        EXPECT_EQ(rc.rc, CMPI_RC_EXCHANGE_FAILED);
        EXPECT_EQ(rc.msg, row.message);
        EXPECT_EQ(rc.answered, row.answered);
    }
}

// The HTTP status alone does not settle success: 200 with a fault in the body fails and 200
// without one succeeds.
TEST(FaultStatus, AFaultInA200ReplyIsAFailure)
{
    WsManClient client;
    client.responseStatus = 200;
    xml::DocPtr fault = xml::parseDocument(faultReply("wsman:InternalError", kWsmanNs));
    xml::DocPtr plain = xml::parseDocument("<s:Envelope xmlns:s='http://www.w3.org/2003/05/soap-envelope'/>");
    EXPECT_FALSE(replySucceeded(client, fault.get()));
    EXPECT_TRUE(replySucceeded(client, plain.get()));
    // The same fault-free document now fails because of the status, so both conditions have to
    // hold.
    client.responseStatus = 400;
    EXPECT_FALSE(replySucceeded(client, plain.get()));
}

}  // namespace
}  // namespace pelk
