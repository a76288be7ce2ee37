// The one iterator of the object layer: walks the instances of an enumeration
// or association (instances mode), or object paths whose instances it fetches
// when each is read (names mode), and builds typed objects from them.
#pragma once

#include "cim/core/CIMKeyHolder.h"
#include "cim/core/COALObject.h"
#include "wsman/IClient.h"

#include <string>
#include <vector>

namespace pelk {

class CIMEnumerationCursor {
public:
    enum class Mode { instances, names };

    // Adopt the reference that the result carries; the list is copied.
    CIMEnumerationCursor(CIMKeyIterator<CCIMInstance> result, IClient* client, std::vector<std::string> properties);
    CIMEnumerationCursor(CIMKeyIterator<CCIMObjectPath> result, IClient* client,
                         std::vector<std::string> properties);

    // Instances mode, both halves at end, no client, empty list.
    static CIMEnumerationCursor end();

    // Advances the walked half; passes on what the result set raises.
    CIMEnumerationCursor& next();
    // Decided by this cursor's mode: equal when this cursor's walked half and
    // the other's half of the same mode are both at end (or both lack a set).
    // Not symmetric: put the walked cursor on the left.
    bool equals(const CIMEnumerationCursor& other) const;
    bool isEnd() const { return equals(end()); }

    // The current element as an object of a generated class. Instances mode:
    // no request, the object carries the cursor's list. Names mode: one
    // getInstance with the cursor's list, the object's own list is empty.
    // std::logic_error at the end; EConnectionFailed/ECIMError in names mode.
    // A class whose table row names an accessor (`cursor getAccount`) also
    // has it as a function of the cursor, declared with the class:
    // getAccount(cursor) is cursor.get<CIM_Account>().
    template <class T>
    T get() const
    {
        T object(currentInstance());
        object.initialize(client_);
        if (mode_ == Mode::instances) {
            object.setPropertyList(properties_, false);
        } else {
            object.clearPropertyList(false);
        }
        return object;
    }

    Mode mode() const { return mode_; }
    IClient* client() const { return client_; }
    const std::vector<std::string>& propertyList() const { return properties_; }
    const CIMKeyHolder<CCIMInstance>& instances() const { return instances_; }
    const CIMKeyHolder<CCIMObjectPath>& names() const { return names_; }

private:
    CIMEnumerationCursor() = default;
    // The current instance: shared from the result set, or fetched for the
    // current path in names mode.
    CCIMInstance currentInstance() const;

    CIMKeyHolder<CCIMObjectPath> names_;
    CIMKeyHolder<CCIMInstance> instances_;
    Mode mode_ = Mode::instances;
    IClient* client_ = nullptr;
    std::vector<std::string> properties_;
};

}  // namespace pelk
