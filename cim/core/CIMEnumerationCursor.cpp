// The enumeration cursor: construction, advance, comparison and the read of
// the current element.
#include "cim/core/CIMEnumerationCursor.h"

#include "cim/core/SameInstance.h"

#include <stdexcept>

namespace pelk {

namespace {

// Keeps one holder for instances and one for object paths, and lets the mode set at construction
// choose which of them is advanced, compared and read. A read first checks that the chosen holder
// has a current element. In names mode it then sends a getInstance for the current path, so
// reading the same element twice sends two requests.
template <class T>
const T& currentOf(const CIMKeyHolder<T>& half)
{
    // A null key has to be ruled out before current() is called through it.
    if (half.atEnd() || half.key() == nullptr || half.key()->current() == nullptr) {
        throw std::logic_error("CIMEnumerationCursor read at its end");
    }
    return *half.key()->current();
}

}  // namespace

CIMEnumerationCursor::CIMEnumerationCursor(CIMKeyIterator<CCIMInstance> result, IClient* client,
                                           std::vector<std::string> properties)
    : instances_(result), mode_(Mode::instances), client_(client), properties_(std::move(properties))
{
}

CIMEnumerationCursor::CIMEnumerationCursor(CIMKeyIterator<CCIMObjectPath> result, IClient* client,
                                           std::vector<std::string> properties)
    : names_(result), mode_(Mode::names), client_(client), properties_(std::move(properties))
{
}

CIMEnumerationCursor CIMEnumerationCursor::end() { return CIMEnumerationCursor(); }

CIMEnumerationCursor& CIMEnumerationCursor::next()
{
    if (mode_ == Mode::instances) {
        instances_.next();
    } else {
        names_.next();
    }
    return *this;
}

bool CIMEnumerationCursor::equals(const CIMEnumerationCursor& other) const
{
    // The other cursor's mode is not consulted. end() therefore also stops a walk over names,
    // since both of its halves are at end.
    if (mode_ == Mode::instances) {
        return instances_.equals(other.instances_);
    }
    return names_.equals(other.names_);
}

CCIMInstance CIMEnumerationCursor::currentInstance() const
{
    if (mode_ == Mode::instances) {
        return currentOf(instances_);
    }
    // Read before the client check, so an ended cursor reports its end even when it has no client.
    const CCIMObjectPath& path = currentOf(names_);
    if (client_ == nullptr) {
        throw std::logic_error("COALObject::getClient() called before initialize()");
    }
    return client_->getInstance(namedInstancePath(path), kGetInstanceFlags, properties_);
}

}  // namespace pelk
