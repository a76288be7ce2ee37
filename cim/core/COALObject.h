// Root of every CIM class of the object layer: one CIM instance of one managed
// system, the connection it is read through, and the rule that decides when a
// property read may be answered from the held instance.
#pragma once

#include "wsman/CIMDateTime.h"
#include "wsman/CIMInstance.h"
#include "wsman/CIMObjectPath.h"
#include "wsman/IClient.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelk {

class COALObject {
public:
    // No client until initialize(); the list is empty and active.
    explicit COALObject(CCIMInstance instance);
    // Copies share the instance; the client pointer, both flags and the list are copied.
    COALObject(const COALObject& other) = default;
    COALObject& operator=(const COALObject& other) = default;
    virtual ~COALObject() = default;

    // Stores the connection; not owned, and it must outlive the object.
    virtual void initialize(IClient* client);
    // The held instance's cached path, else the path derived from it.
    virtual CCIMObjectPath getObjectPath() const;
    virtual void clearPropertyList(bool partial);
    virtual void setPropertyList(const std::vector<std::string>& names, bool partial);
    // Makes every typed read fetch its property alone; the list itself stays.
    virtual void dropPropertyList();
    // Fetches the instance again with the whole list (empty: every property).
    virtual void refresh();

    // The connection; std::logic_error when initialize() was never called.
    IClient* getClient() const;
    // Makes sure the held instance carries `name` before a typed read: answered
    // from the held instance for a listed name, else fetched (see the .cpp).
    void ensureProperty(std::string name);

    // Typed readers for commands and operations: they may send one request
    // (ensureProperty) and raise ECIMError (missing), ECIMInvalidData (state)
    // or EInvalidValueObject (type).
    std::string getStringProperty(const std::string& name);
    std::uint16_t getUint16Property(const std::string& name);
    std::vector<std::uint16_t> getUint16ArrayProperty(const std::string& name);
    std::vector<std::string> getStringArrayProperty(const std::string& name);
    // Unsigned 32-bit elements or decimal texts that fit; a single value gives one element.
    std::vector<std::uint32_t> getUint32ArrayProperty(const std::string& name);
    // A boolean, or the string "true"/"false" in any letter case.
    bool getBoolProperty(const std::string& name);
    // A sint32, or a decimal string within the sint32 range.
    std::int32_t getSint32Property(const std::string& name);

    // Optional readers for snapshot fillers: they read the held instance only,
    // never send a request and give no value on any failure.
    std::optional<std::string> readStringProperty(const std::string& name) const;
    std::optional<std::uint8_t> readUint8Property(const std::string& name) const;
    std::optional<std::uint16_t> readUint16Property(const std::string& name) const;
    std::optional<std::uint32_t> readUint32Property(const std::string& name) const;
    std::optional<std::uint64_t> readUint64Property(const std::string& name) const;
    std::optional<std::int32_t> readSint32Property(const std::string& name) const;
    std::optional<std::int16_t> readSint16Property(const std::string& name) const;
    // Present only when every element converts, as the uint32 list.
    std::optional<std::vector<std::int16_t>> readSint16ArrayProperty(const std::string& name) const;
    // A real32, or a decimal real in a string (see CCIMData::asReal32).
    std::optional<float> readReal32Property(const std::string& name) const;
    std::optional<std::vector<std::uint16_t>> readUint16ArrayProperty(const std::string& name) const;
    // Present only when every element converts: no partial list.
    std::optional<std::vector<std::uint32_t>> readUint32ArrayProperty(const std::string& name) const;
    std::optional<std::vector<std::string>> readStringArrayProperty(const std::string& name) const;
    // Present only when every element converts, as the uint32 list.
    std::optional<std::vector<std::uint8_t>> readUint8ArrayProperty(const std::string& name) const;
    std::optional<std::vector<std::uint64_t>> readUint64ArrayProperty(const std::string& name) const;
    std::optional<std::vector<std::int32_t>> readSint32ArrayProperty(const std::string& name) const;
    std::optional<CCIMDateTime> readDateTimeProperty(const std::string& name) const;
    // A boolean, or the string "true"/"false" in any letter case.
    std::optional<bool> readBoolProperty(const std::string& name) const;
    // A reference value.
    std::optional<CCIMObjectPath> readReferenceProperty(const std::string& name) const;

    // Writes a string-array property on the managed system (fetch and write back).
    void setStringArrayProperty(const std::string& name, const std::vector<std::string>& values);

    const CCIMInstance& instance() const { return instance_; }
    bool propertyListActive() const { return propertyListActive_; }
    bool instancePartial() const { return instancePartial_; }
    const std::vector<std::string>& propertyList() const { return propertyList_; }

protected:
    // The property as a value of usable state, after ensureProperty.
    CCIMData fetchValidProperty(const std::string& name);

private:
    IClient* client_ = nullptr;
    CCIMInstance instance_;
    bool propertyListActive_ = true;
    bool instancePartial_ = false;
    std::vector<std::string> propertyList_;
};

}  // namespace pelk
