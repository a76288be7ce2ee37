// The object base: property-list bookkeeping, fetching, and the typed readers.
#include "cim/core/COALObject.h"

#include "cim/core/SameInstance.h"
#include "wsman/CIMArrayBuilders.h"
#include "wsman/PelkError.h"
#include "wsman/ValueErrors.h"
#include "wsman/cmpi/CMPIInstance.h"
#include "wsman/cmpi/CMPIObjectPath.h"
#include "wsman/cmpi/CMPITypes.h"

#include <algorithm>
#include <stdexcept>

namespace pelk {

namespace {

// Runs a conversion on the held instance's property; any failure gives
// nothing. Absent and unusable values are told apart without an exception,
// since fillers meet many of them.
template <class T, class Convert>
std::optional<T> readOptional(const CCIMInstance& instance, const std::string& name, Convert convert)
{
    const CMPIInstance* native = instance.native();
    // An instance without a native object reads like one that lacks the property.
    if (native == nullptr) {
        return std::nullopt;
    }
    CMPIStatus rc;
    CMPIData data = native->getProperty(name.c_str(), &rc);
    // Both tests are needed: the status tells whether the lookup worked, the state whether the
    // value it found may be used.
    if (rc.rc != CMPI_RC_OK || !isUsableState(data.state)) {
        return std::nullopt;
    }
    try {
        return convert(CCIMPropertyValue(data, false).data());
    } catch (...) {
        // Every exception type ends here, including the EInvalidValueObject thrown by the
        // conversion in readReferenceProperty, so a wrong type looks the same to the caller as a
        // missing property.
        return std::nullopt;
    }
}

}  // namespace

// The flags keep their defaults: list active but empty, instance not partial. With an empty list
// ensureProperty finds no listed name, so until a list is set each typed get sends a request, even
// for a property that the given instance already holds.
COALObject::COALObject(CCIMInstance instance) : instance_(std::move(instance)) {}

void COALObject::initialize(IClient* client) { client_ = client; }

CCIMObjectPath COALObject::getObjectPath() const { return instance_.getObjectPath(); }

// Leaves the list active but empty. For ensureProperty that equals a dropped list, as both fetch
// each name alone; the difference is in refresh(), which now asks with an empty list.
void COALObject::clearPropertyList(bool partial)
{
    propertyList_.clear();
    propertyListActive_ = true;
    instancePartial_ = partial;
}

// `partial` states whether the held instance may lack listed properties. With the list {A, B} and
// partial true, reading A runs refresh(), which clears the flag, and B is then answered without a
// request. With partial false neither read sends one.
void COALObject::setPropertyList(const std::vector<std::string>& names, bool partial)
{
    propertyList_ = names;
    propertyListActive_ = true;
    instancePartial_ = partial;
}

// Only the flag changes, so refresh() still sends the names kept in the list. Setting or clearing
// the list turns the flag on again.
void COALObject::dropPropertyList() { propertyListActive_ = false; }

void COALObject::refresh()
{
    IClient* client = getClient();
    // Fetched into a local first: if the request throws, the held instance and its partial flag
    // stay as they were. The list is sent whether or not it is active.
    CCIMInstance fresh = client->getInstance(namedInstancePath(instance_.getObjectPath()), kGetInstanceFlags, propertyList_);
    instance_ = std::move(fresh);
    // The instance now answers for the whole list, so listed names need no further request until a
    // single property is fetched.
    instancePartial_ = false;
}

IClient* COALObject::getClient() const
{
    // A null pointer passed to initialize() is accepted there and ends here too, at the first use
    // that needs the connection.
    if (client_ == nullptr) {
        throw std::logic_error("COALObject::getClient() called before initialize()");
    }
    return client_;
}

// A listed name is answered from the held instance, unless that instance was
// fetched for a single property, in which case the whole list is fetched once.
// Any other name is fetched alone and leaves the instance partial.
void COALObject::ensureProperty(std::string name)
{
    if (propertyListActive_ && !propertyList_.empty()) {
        // Names are compared exactly, letter case included; a name that differs only in case
        // counts as unlisted and is fetched alone.
        if (std::find(propertyList_.begin(), propertyList_.end(), name) != propertyList_.end()) {
            if (instancePartial_) {
                refresh();
            }
            // Whether the instance really carries the listed property is not checked here. If the
            // system left it out, that shows only when the caller reads the value.
            return;
        }
    }
    IClient* client = getClient();
    // Each unlisted read costs one request, because nothing remembers which name was fetched last:
    // reading X, Y and X again sends three.
    CCIMInstance fresh = client->getInstance(namedInstancePath(instance_.getObjectPath()), kGetInstanceFlags, {std::move(name)});
    // Replaces the whole instance, so properties held before are no longer there for the optional
    // readers, which never fetch.
    instance_ = std::move(fresh);
    // Makes the next read of a listed name fetch the full list again before it is answered.
    instancePartial_ = true;
}

CCIMData COALObject::fetchValidProperty(const std::string& name)
{
    // Has to come before the lookup, since it may replace instance_ with a newly fetched one.
    ensureProperty(name);
    return instance_.getProperty(name).validData();
}

// Like the other get readers, converts outside readOptional, so a failed request, a missing
// property or an unsuitable type reaches the caller as an exception.
std::string COALObject::getStringProperty(const std::string& name) { return fetchValidProperty(name).toString(); }

std::uint16_t COALObject::getUint16Property(const std::string& name) { return fetchValidProperty(name).asUint16(); }

std::vector<std::uint16_t> COALObject::getUint16ArrayProperty(const std::string& name)
{
    return fetchValidProperty(name).toUint16Vector();
}

std::vector<std::uint32_t> COALObject::getUint32ArrayProperty(const std::string& name)
{
    return fetchValidProperty(name).asUint32Vector();
}

std::vector<std::string> COALObject::getStringArrayProperty(const std::string& name)
{
    return fetchValidProperty(name).toStringVector();
}

bool COALObject::getBoolProperty(const std::string& name) { return fetchValidProperty(name).asBool(); }

std::int32_t COALObject::getSint32Property(const std::string& name) { return fetchValidProperty(name).asSint32(); }

// As with all the read functions, the result depends on how the held instance was last fetched.
// After ensureProperty has fetched another name alone, this may give nothing until refresh()
// brings the list back.
std::optional<std::string> COALObject::readStringProperty(const std::string& name) const
{
    return readOptional<std::string>(instance_, name, [](const CCIMData& data) { return data.toString(); });
}

std::optional<std::uint8_t> COALObject::readUint8Property(const std::string& name) const
{
    return readOptional<std::uint8_t>(instance_, name, [](const CCIMData& data) { return data.asUint8(); });
}

std::optional<std::uint16_t> COALObject::readUint16Property(const std::string& name) const
{
    return readOptional<std::uint16_t>(instance_, name, [](const CCIMData& data) { return data.asUint16(); });
}

std::optional<std::uint32_t> COALObject::readUint32Property(const std::string& name) const
{
    return readOptional<std::uint32_t>(instance_, name, [](const CCIMData& data) { return data.asUint32(); });
}

std::optional<std::uint64_t> COALObject::readUint64Property(const std::string& name) const
{
    return readOptional<std::uint64_t>(instance_, name, [](const CCIMData& data) { return data.asUint64(); });
}

std::optional<std::int32_t> COALObject::readSint32Property(const std::string& name) const
{
    return readOptional<std::int32_t>(instance_, name, [](const CCIMData& data) { return data.asSint32(); });
}

std::optional<std::int16_t> COALObject::readSint16Property(const std::string& name) const
{
    return readOptional<std::int16_t>(instance_, name, [](const CCIMData& data) { return data.asSint16(); });
}

std::optional<std::vector<std::int16_t>> COALObject::readSint16ArrayProperty(const std::string& name) const
{
    return readOptional<std::vector<std::int16_t>>(instance_, name,
                                                   [](const CCIMData& data) { return data.asSint16Vector(); });
}

std::optional<float> COALObject::readReal32Property(const std::string& name) const
{
    return readOptional<float>(instance_, name, [](const CCIMData& data) { return data.asReal32(); });
}

std::optional<std::vector<std::uint16_t>> COALObject::readUint16ArrayProperty(const std::string& name) const
{
    return readOptional<std::vector<std::uint16_t>>(instance_, name,
                                                    [](const CCIMData& data) { return data.toUint16Vector(); });
}

std::optional<std::vector<std::uint32_t>> COALObject::readUint32ArrayProperty(const std::string& name) const
{
    return readOptional<std::vector<std::uint32_t>>(instance_, name,
                                                    [](const CCIMData& data) { return data.asUint32Vector(); });
}

std::optional<std::vector<std::string>> COALObject::readStringArrayProperty(const std::string& name) const
{
    return readOptional<std::vector<std::string>>(instance_, name,
                                                  [](const CCIMData& data) { return data.toStringVector(); });
}

std::optional<std::vector<std::uint8_t>> COALObject::readUint8ArrayProperty(const std::string& name) const
{
    return readOptional<std::vector<std::uint8_t>>(instance_, name,
                                                   [](const CCIMData& data) { return data.asUint8Vector(); });
}

std::optional<std::vector<std::uint64_t>> COALObject::readUint64ArrayProperty(const std::string& name) const
{
    return readOptional<std::vector<std::uint64_t>>(instance_, name,
                                                    [](const CCIMData& data) { return data.asUint64Vector(); });
}

std::optional<std::vector<std::int32_t>> COALObject::readSint32ArrayProperty(const std::string& name) const
{
    return readOptional<std::vector<std::int32_t>>(instance_, name,
                                                   [](const CCIMData& data) { return data.asSint32Vector(); });
}

std::optional<CCIMDateTime> COALObject::readDateTimeProperty(const std::string& name) const
{
    return readOptional<CCIMDateTime>(instance_, name, [](const CCIMData& data) { return data.asDateTime(); });
}

// Test for presence before using the value: a property that is false gives a filled optional
// holding false, while an empty one means that it could not be read.
std::optional<bool> COALObject::readBoolProperty(const std::string& name) const
{
    return readOptional<bool>(instance_, name, [](const CCIMData& data) { return data.asBool(); });
}

std::optional<CCIMObjectPath> COALObject::readReferenceProperty(const std::string& name) const
{
    return readOptional<CCIMObjectPath>(instance_, name, [](const CCIMData& data) {
        // The type is tested first because the value is a union, whose ref member means something
        // only for CMPI_ref.
        if (data.getType() != CMPI_ref || data.getValue().ref == nullptr) {
            throw EInvalidValueObject(data.getType());
        }
        CMPIStatus rc;
        // The reference in the value belongs to the held instance, which a later fetch may
        // replace. The clone lets the returned path outlive it.
        CMPIPtr<CMPIObjectPath> copy = data.getValue().ref->clone(&rc);
        checkStatus(rc);
        // release() ends the smart pointer's hold, so leaving the lambda does not free the clone
        // that the path now uses.
        return CCIMObjectPath(copy.release(), true);
    });
}

void COALObject::setStringArrayProperty(const std::string& name, const std::vector<std::string>& values)
{
    // Asked for first, so an object without a connection fails before the array is built.
    IClient* client = getClient();
    CCIMData value = CCIMData::fromArray(makeStringArray(values));
    // The held instance is not updated: the optional readers, and a get of a listed name on an
    // instance that is not partial, still give the old array until the next fetch.
    client->setProperty(namedInstancePath(instance_.getObjectPath()), name, value);
}

}  // namespace pelk
