// Native CIM object path.
#include "wsman/cmpi/CMPIObjectPath.h"

#include "wsman/cmpi/CMPIValueText.h"

namespace pelk {

namespace {

// Keeps a path as optional texts plus a set of named keys, and writes it out as text on request.
// The setters and the factory pass C strings through one helper, so a null pointer becomes an
// absent value, distinct from an empty text. Key lookups and additions go straight to the key
// container, which sets their status. The other getters report success even when the text is
// absent, so a caller must test the optional and not the status.
std::optional<std::string> optionalText(const char* text)
{
    return text == nullptr ? std::nullopt : std::optional<std::string>(text);
}

// Quotes a value so that a quote or backslash inside cannot end it early.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

std::string keyText(const CMPIData& data)
{
    std::string text = valueToText(data);
    // A null number is quoted as well: its text is empty, so the pair reads name="" instead of
    // ending at the equals sign.
    return isNumericType(data.type) && (data.state & CMPI_nullValue) == 0 ? text : quoted(text);
}

}  // namespace

CMPIObjectPath::CMPIObjectPath(std::optional<std::string> nameSpace, std::optional<std::string> className)
    : nameSpace_(std::move(nameSpace)), className_(std::move(className))
{
}

std::optional<std::string> CMPIObjectPath::getNameSpace(CMPIStatus* rc) const
{
    setStatus(rc, CMPI_RC_OK);
    return nameSpace_;
}

CMPIStatus CMPIObjectPath::setNameSpace(const char* nameSpace)
{
    nameSpace_ = optionalText(nameSpace);
    return {};
}

std::optional<std::string> CMPIObjectPath::getClassName(CMPIStatus* rc) const
{
    setStatus(rc, CMPI_RC_OK);
    return className_;
}

CMPIStatus CMPIObjectPath::setClassName(const char* className)
{
    className_ = optionalText(className);
    return {};
}

CMPIStatus CMPIObjectPath::addKey(const char* name, const CMPIValue* value, CMPIType type)
{
    return keys_.set(name, value, type, CMPI_keyValue);
}

CMPIData CMPIObjectPath::getKey(const char* name, CMPIStatus* rc) const { return keys_.get(name, rc); }

CMPIData CMPIObjectPath::getKeyAt(CMPICount index, std::string* name, CMPIStatus* rc) const
{
    return keys_.at(index, name, rc);
}

CMPICount CMPIObjectPath::getKeyCount(CMPIStatus* rc) const
{
    setStatus(rc, CMPI_RC_OK);
    return keys_.count();
}

CMPIStatus CMPIObjectPath::setEprText(const char* text)
{
    eprText_ = optionalText(text);
    return {};
}

std::optional<std::string> CMPIObjectPath::getEprText(CMPIStatus* rc) const
{
    setStatus(rc, CMPI_RC_OK);
    return eprText_;
}

std::string CMPIObjectPath::toString(CMPIStatus* rc) const
{
    setStatus(rc, CMPI_RC_OK);
    std::string text;
    // An empty namespace is written like an absent one, so the text does not start with a lone
    // colon.
    if (nameSpace_ && !nameSpace_->empty()) {
        text = *nameSpace_ + ":";
    }
    text += className_.value_or("");
    // The dot goes before the first key and a comma before each later one, as in
    // root/cimv2:Disk.Id=7,Name="a"; without keys neither appears.
    const char* separator = ".";
    for (const auto& [name, value] : keys_.entries()) {
        text += separator + name + "=" + keyText(value.data());
        separator = ",";
    }
    return text;
}

CMPIPtr<CMPIObjectPath> CMPIObjectPath::clone(CMPIStatus* rc) const
{
    // The copy constructor clones the keys too; if memory runs out there, allocateNative catches
    // the exception and returns null.
    return allocateNative<CMPIObjectPath>(rc, *this);
}

CMPIPtr<CMPIObjectPath> CMNewObjectPath(const char* nameSpace, const char* className, CMPIStatus* rc)
{
    return allocateNative<CMPIObjectPath>(rc, optionalText(nameSpace), optionalText(className));
}

}  // namespace pelk
