// CIM values to the addressing and properties of a request.
#include "wsman/soap/WsManAddressing.h"

#include "wsman/cmpi/CMPIArray.h"
#include "wsman/cmpi/CMPIString.h"
#include "wsman/cmpi/CMPIValueText.h"
#include "wsman/soap/WsManNamespaces.h"
#include "wsman/soap/XmlNode.h"

namespace pelk {

namespace {

// A null value, or a string without text, has no text at all.
std::optional<std::string> textOrNone(const CMPIData& data)
{
    // The state is a set of flags, so the null bit is tested on its own; other bits may be set
    // beside it.
    if ((data.state & CMPI_nullValue) != 0 || data.type == CMPI_null) {
        return std::nullopt;
    }
    // A string can be null by its pointers although its state does not say so.
    if (data.type == CMPI_string && (data.value.string == nullptr || data.value.string->getCharPtr() == nullptr)) {
        return std::nullopt;
    }
    return valueToText(data);
}

// The text a request carries for one value: references as their endpoint
// reference, embedded instances as their XML.
std::optional<RequestValue> requestValue(const CMPIData& data)
{
    if (data.type == CMPI_ref) {
        if (data.value.ref == nullptr) {
            return std::nullopt;
        }
        auto epr = objectPathToEpr(*data.value.ref);
        return epr ? std::optional<RequestValue>(RequestValue{std::move(epr), true}) : std::nullopt;
    }
    if (data.type == CMPI_instance) {
        if (data.value.inst == nullptr) {
            return std::nullopt;
        }
        auto xmlText = instanceToXml(*data.value.inst);
        return xmlText ? std::optional<RequestValue>(RequestValue{std::move(xmlText), true}) : std::nullopt;
    }
    return RequestValue{textOrNone(data), false};
}

// An array property as one element per array element, in element order; a
// receiver reads repeated elements back as the array, so a null or empty
// array writes nothing rather than one empty element.
void addArrayElements(xmlNode* parent, const std::string& name, const CMPIData& data)
{
    if ((data.state & CMPI_nullValue) != 0 || data.value.array == nullptr) {
        return;
    }
    const CMPIArray& array = *data.value.array;
    const CMPICount size = array.getSize();
    for (CMPICount e = 0; e < size; ++e) {
        // A null element writes nothing as well, so "a", null, "b" gives two elements.
        if (auto text = textOrNone(array.getElementAt(e))) {
            xml::addElement(parent, parent->ns, name.c_str(), text->c_str());
        }
    }
}

}  // namespace

int classResourceUri(const CMPIObjectPath& path, std::string& uri, CMPIStatus* rc)
{
    const std::optional<std::string> className = path.getClassName();
    if (!className) {
        uri = std::string(wsns::kDmtfSchemaBase) + "/*";
        return 0;
    }
    // Compares at most the first four characters with the whole prefix, with case significant, to
    // choose between the vendor and the DMTF schema base.
    const bool vendor = className->compare(0, 4, wsns::kVendorClassPrefix) == 0;
    std::string candidate = std::string(vendor ? wsns::kVendorSchemaBase : wsns::kDmtfSchemaBase) + "/" + *className;
    // Measured on the complete URI, base and slash included; a length equal to the limit passes.
    // The candidate is separate so that a failure leaves the caller's string alone.
    if (candidate.size() > kMaxClassResourceUri) {
        setStatus(rc, CMPI_RC_ERR_FAILED, "Error: Classname exceeded max length");
        return -1;
    }
    uri = std::move(candidate);
    return 0;
}

void setNamespaceOption(const CMPIObjectPath& path, RequestOptions& options)
{
    CMPIStatus lookup;
    // Called for its status only. The path's namespace becomes the option only when the key is
    // reported missing; if it exists it travels with the other keys through keysToSelectors.
    path.getKey("__cimnamespace", &lookup);
    if (lookup.rc == CMPI_RC_ERR_NO_SUCH_PROPERTY) {
        options.cimNamespace = path.getNameSpace();
    }
}

void keysToSelectors(const CMPIObjectPath& path, RequestOptions& options)
{
    const CMPICount count = path.getKeyCount();
    for (CMPICount i = 0; i < count; ++i) {
        std::string name;
        const CMPIData data = path.getKeyAt(i, &name);
        if (data.type == CMPI_ref) {
            auto value = requestValue(data);
            // A reference key that has no endpoint reference text is skipped, and the remaining
            // keys are still added.
            if (value) {
                options.selectors.add(name, std::move(*value));
            }
            continue;
        }
        // Other keys go in as plain text. When a name occurs twice the table keeps the first, and
        // the refusal is not reported.
        options.selectors.add(name, RequestValue{valueToText(data), false});
    }
}

std::optional<std::string> objectPathToEpr(const CMPIObjectPath& path)
{
    // Text the path already carries is used as it stands; only without it is a reference built
    // from the class name and keys.
    if (auto text = path.getEprText()) {
        return text;
    }
    return buildEprText(path, true);
}

std::optional<std::string> buildEprText(const CMPIObjectPath& path, bool formatted)
{
    xml::DocPtr doc = xml::newDocument();
    if (!doc) {
        return std::nullopt;
    }
    xmlNode* epr = xml::setRootElement(doc.get(), wsns::kAddressing, wsns::kAddressingPrefix, "EndpointReference");
    xmlNs* wsman = xml::useNamespace(epr, wsns::kWsman, wsns::kWsmanPrefix);
    xml::addElement(epr, epr->ns, "Address", wsns::kAnonymousAddress);
    xmlNode* parameters = xml::addElement(epr, epr->ns, "ReferenceParameters");
    xml::addElement(parameters, wsman, "ResourceURI", path.getClassName().value_or("").c_str());
    xmlNode* set = xml::addElement(parameters, wsman, "SelectorSet");
    const CMPICount count = path.getKeyCount();
    // Each key becomes a Selector in key order, its value as text and its name in the Name
    // attribute.
    for (CMPICount i = 0; i < count; ++i) {
        std::string name;
        const CMPIData data = path.getKeyAt(i, &name);
        xmlNode* selector = xml::addElement(set, wsman, "Selector", valueToText(data).c_str());
        xmlNewProp(selector, reinterpret_cast<const xmlChar*>("Name"), reinterpret_cast<const xmlChar*>(name.c_str()));
    }
    return xml::serialize(doc.get(), formatted);
}

std::optional<std::string> instanceToXml(const CMPIInstance& instance)
{
    CMPIPtr<CMPIObjectPath> path = instance.getObjectPath();
    if (!path) {
        return std::nullopt;
    }
    const std::optional<std::string> className = path->getClassName();
    xml::DocPtr doc = xml::newDocument();
    if (!className || !doc) {
        return std::nullopt;
    }
    // The class name serves as the namespace of the root, and the properties below share it
    // through root->ns.
    xmlNode* root = xml::setRootElement(doc.get(), className->c_str(), "p", "Instance");
    const CMPICount count = instance.getPropertyCount();
    for (CMPICount i = 0; i < count; ++i) {
        std::string name;
        const CMPIData data = instance.getPropertyAt(i, &name);
        // Arrays become repeated elements of the same name, so a null or empty array leaves no
        // trace, whereas any other property writes one element.
        if (isArrayType(data.type)) {
            addArrayElements(root, name, data);
            continue;
        }
        xml::addElement(root, root->ns, name.c_str(), valueToText(data).c_str());
    }
    return xml::serialize(doc.get(), true);
}

// Fills the table that buildCustomActionRequest writes out. An array of three strings is added as
// three values under one name and so ends up as three repeated elements; a null or empty array
// adds nothing, not even its name.
void argsToRequestProperties(const CMPIArgs& args, RequestOptions& options)
{
    const CMPICount count = args.getArgCount();
    for (CMPICount i = 0; i < count; ++i) {
        std::string name;
        const CMPIData data = args.getArgAt(i, &name);
        if (isArrayType(data.type)) {
            const CMPIArray* array = data.value.array;
            const CMPICount size = array == nullptr ? 0 : array->getSize();
            for (CMPICount e = 0; e < size; ++e) {
                if (auto value = requestValue(array->getElementAt(e))) {
                    options.properties.add(name, std::move(*value));
                }
            }
            continue;
        }
        // A null scalar still passes this test and is kept as a value without text, so the
        // argument is sent empty rather than dropped.
        if (auto value = requestValue(data)) {
            options.properties.add(name, std::move(*value));
        }
    }
}

void instanceToRequestProperties(const CMPIInstance& instance, RequestOptions& options)
{
    const CMPICount count = instance.getPropertyCount();
    for (CMPICount i = 0; i < count; ++i) {
        std::string name;
        const CMPIData data = instance.getPropertyAt(i, &name);
        // Each property adds exactly one value, and a null one is kept without text, so its name
        // stays in the table.
        options.properties.add(name, RequestValue{textOrNone(data), false});
    }
}

}  // namespace pelk
