// Native CIM instance.
#include "wsman/cmpi/CMPIInstance.h"

#include "wsman/cmpi/CMPIObjectPath.h"
#include "wsman/cmpi/CMPIString.h"

#include <new>
#include <utility>

namespace pelk {

CMPIInstance::CMPIInstance(const CMPIObjectPath& path)
    : nameSpace_(path.getNameSpace()), className_(path.getClassName()), properties_(path.keys())
{
}

CMPIInstance::CMPIInstance(std::string className) : className_(std::move(className)) {}

CMPIStatus CMPIInstance::addKeyProperty(const char* name, const CMPIValue* value, CMPIType type)
{
    // The keys of a read item repeat properties of its instance: the string
    // made for the property serves the key as well as a copy would.
    if (type == CMPI_chars && name != nullptr && value != nullptr && value->chars != nullptr) {
        CMPIStoredValue* held = properties_.find(name);
        // Only an equal text is reused. If the property Name holds cpu0, a key Name of cpu0 just
        // changes its state, while a key of cpu1 goes on to set below, which replaces the value in
        // its place.
        if (held != nullptr && held->holdsText(value->chars)) {
            held->setState(CMPI_keyValue);
            return {};
        }
    }
    return properties_.set(name, value, type, CMPI_keyValue);
}

void CMPIInstance::addKeysOf(const CMPIObjectPath& path)
{
    const CMPICount count = path.getKeyCount();
    for (CMPICount i = 0; i < count; ++i) {
        std::string name;
        const CMPIData key = path.getKeyAt(i, &name);
        addKeyProperty(name.c_str(), &key.value, key.type);
    }
}

// set replaces the state together with the value, so the key state has to be looked up beforehand
// or the property would drop out of the object path. A null name counts as not found here and is
// then refused by set.
CMPIValueState CMPIInstance::stateFor(const char* name) const
{
    const CMPIStoredValue* old = name == nullptr ? nullptr : properties_.find(name);
    return old != nullptr && (old->state() & CMPI_keyValue) != 0 ? CMPI_keyValue : CMPI_goodValue;
}

CMPIStatus CMPIInstance::setProperty(const char* name, const CMPIValue* value, CMPIType type)
{
    return properties_.set(name, value, type, stateFor(name));
}

// Chars own nothing that could be taken over, so they take the copying way. For other types place
// keeps the key state itself (the `true`), which saves the separate search that setProperty makes
// through stateFor.
CMPIStatus CMPIInstance::adoptProperty(const char* name, const CMPIValue& value, CMPIType type)
{
    if (type == CMPI_chars) {
        return setProperty(name, &value, type);
    }
    return properties_.place(name, CMPIStoredValue::adopt(value, type, CMPI_goodValue), true);
}

// The name is not checked against the properties already held: a repeated one would be added as a
// second entry.
CMPIStatus CMPIInstance::adoptDistinctProperty(std::string_view name, const CMPIValue& value, CMPIType type)
{
    return properties_.placeDistinct(name, CMPIStoredValue::adopt(value, type, CMPI_goodValue));
}

CMPIStatus CMPIInstance::adoptNewProperty(const char* name, const CMPIValue& value, CMPIType type)
{
    if (type != CMPI_chars) {
        return properties_.placeNew(name, CMPIStoredValue::adopt(value, type, CMPI_goodValue));
    }
    // Chars are only borrowed: the instance keeps a copy.
    try {
        return properties_.placeNew(name, CMPIStoredValue(&value, type, CMPI_goodValue));
    } catch (const std::bad_alloc&) {
        return {CMPI_RC_ERR_FAILED, std::nullopt};
    }
}

CMPIPtr<CMPIString> CMPIInstance::newString(const char* text) { return strings_.make(text); }

CMPIStatus CMPIInstance::addNewStringProperty(const char* name, const char* text)
{
    CMPIPtr<CMPIString> string = strings_.make(text);
    if (!string) {
        return {CMPI_RC_ERR_FAILED, std::nullopt};
    }
    CMPIValue value;
    // Ownership passes from the smart pointer to the adopting call, which releases the string if
    // the name is already taken or memory runs out. It must not be released here again.
    value.string = string.release();
    return adoptNewProperty(name, value, CMPI_string);
}

CMPIData CMPIInstance::getProperty(const char* name, CMPIStatus* rc) const { return properties_.get(name, rc); }

CMPIData CMPIInstance::getPropertyAt(CMPICount index, std::string* name, CMPIStatus* rc) const
{
    return properties_.at(index, name, rc);
}

CMPICount CMPIInstance::getPropertyCount(CMPIStatus* rc) const
{
    setStatus(rc, CMPI_RC_OK);
    return properties_.count();
}

// Walks the properties in index order and copies those with the key bit into a new path, so the
// path's keys come in the order of the instance's properties.
CMPIPtr<CMPIObjectPath> CMPIInstance::getObjectPath(CMPIStatus* rc) const
{
    auto path = allocateNative<CMPIObjectPath>(rc, nameSpace_, className_);
    if (!path) {
        return nullptr;
    }
    for (const auto& [name, stored] : properties_.entries()) {
        if ((stored.state() & CMPI_keyValue) == 0) {
            continue;
        }
        CMPIData data = stored.data();
        bool isNull = (data.state & CMPI_nullValue) != 0;
        // A null key is passed as a null pointer with its type, since the value of a null property
        // must not be read as content.
        CMPIStatus added = path->addKey(name.c_str(), isNull ? nullptr : &data.value, data.type);
        if (added.rc != CMPI_RC_OK) {
            setStatus(rc, added.rc, added.msg);
            // The partly filled path is dropped: with a key missing it would not identify this
            // instance.
            return nullptr;
        }
    }
    return path;
}

void CMPIInstance::reserveProperties(CMPICount count)
{
    strings_.expect(count);
    try {
        properties_.reserve(count);
    } catch (const std::bad_alloc&) {
        // Adding the properties one by one still works, or reports the shortage.
    }
}

CMPIPtr<CMPIInstance> CMPIInstance::clone(CMPIStatus* rc) const { return allocateNative<CMPIInstance>(rc, *this); }

CMPIPtr<CMPIInstance> CMNewInstance(const CMPIObjectPath* path, CMPIStatus* rc)
{
    if (path == nullptr) {
        setStatus(rc, CMPI_RC_ERR_INVALID_PARAMETER);
        return nullptr;
    }
    return allocateNative<CMPIInstance>(rc, *path);
}

}  // namespace pelk
