// The event parser keeps its context from one event to the next: what it
// accepts and refuses must not depend on what came before, and must be what
// the envelope layer's parser accepts and refuses.
#include "events/EventDocumentParse.h"

#include "wsman/soap/XmlNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel::events {
namespace {

const std::vector<std::string> kTexts = {
    "<s:Envelope xmlns:s=\"urn:s\"><s:Body><p:A xmlns:p=\"urn:a\"><p:B>1</p:B></p:A></s:Body></s:Envelope>",
    "",
    "  \r\n ",
    "<a>",
    "<a><b></a>",
    "<p:a>undeclared prefix</p:a>",
    "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>",
    "<!DOCTYPE a SYSTEM \"file:///etc/passwd\"><a/>",
    "<a>&undefined;</a>",
    "<a xmlns=\"urn:x\"><b>text</b></a>",
    "not xml",
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xc3\xa9</a>",
    "<a>\xff\xfe</a>",
    "<a/><b/>",
};

TEST(EventDocumentParseTest, AcceptsWhatTheEnvelopeParserAcceptsWhateverCameBefore) {
    // Each text after each other one, on the one thread's kept context.
    for (const std::string& before : kTexts) {
        for (const std::string& text : kTexts) {
            parseEventDocument(before);
            const pelk::xml::DocPtr ours = parseEventDocument(text);
            const pelk::xml::DocPtr shared = pelk::xml::parseDocument(text);
            EXPECT_EQ(ours != nullptr, shared != nullptr) << "after: " << before << "\ntext: " << text;
            if (ours && shared) {
                EXPECT_EQ(pelk::xml::localName(pelk::xml::rootElement(ours.get())),
                          pelk::xml::localName(pelk::xml::rootElement(shared.get())));
            }
        }
    }
}

// A sender of ever new element names: the kept context is renewed on the
// way, and every document still reads whole.
TEST(EventDocumentParseTest, ManyDistinctNamesStillParse) {
    for (int n = 0; n < 20000; ++n) {
        const std::string name = "e" + std::to_string(n);
        const pelk::xml::DocPtr doc = parseEventDocument("<" + name + "><v>" + std::to_string(n) + "</v></" + name + ">");
        ASSERT_NE(doc, nullptr) << n;
        ASSERT_EQ(pelk::xml::localName(pelk::xml::rootElement(doc.get())), name);
    }
}

}  // namespace
}  // namespace vantrel::events
