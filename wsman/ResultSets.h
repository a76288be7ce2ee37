// Result sets of enumerations, associations and references: they pull one
// element at a time from a native enumeration, as object paths or instances.
#pragma once

#include "wsman/CIMInstance.h"
#include "wsman/CIMObjectPath.h"
#include "wsman/CIMString.h"
#include "wsman/cmpi/CMPIEnumeration.h"

#include <memory>
#include <string>

namespace pelk {

// Shared handle of one native enumeration, with what its elements need: the
// namespace given to every path (namespace fix) and the class of its instances.
class CCIMEnumeration {
public:
    CCIMEnumeration(CMPIEnumeration* enumeration, bool owns);

    bool hasNext() const;
    // The next element; its data stays the enumeration's (clone to keep it).
    CCIMPropertyValue getNext();

    void setNamespaceFix(const std::string& nameSpace);
    void setClassName(const std::string& className);
    bool classKnown() const { return classKnown_; }
    const std::string& className() const { return className_; }

private:
    std::shared_ptr<CMPIEnumeration> enumeration_;
    bool namespaceFix_ = false;
    std::string namespace_;
    bool classKnown_ = false;
    std::string className_;
};

// A result set: released by its holders, deleted at the last release.
template <class T>
class IGenericKey {
public:
    virtual T* current() = 0;
    virtual void next() = 0;
    virtual bool hasNext() = 0;
    virtual bool equals(const IGenericKey<T>* other) const = 0;
    void addRef() { ++references_; }
    void release() {
        if (--references_ <= 0) delete this;
    }

protected:
    virtual ~IGenericKey() = default;

private:
    int references_ = 0;
};

template <class T>
class CKeyClass final : public IGenericKey<T> {
public:
    explicit CKeyClass(CCIMEnumeration enumeration) : enumeration_(std::move(enumeration)) {}
    T* current() override { return current_.get(); }
    void next() override;
    bool hasNext() override { return enumeration_.hasNext(); }
    // Two result sets never compare equal.
    bool equals(const IGenericKey<T>*) const override { return false; }

private:
    CCIMEnumeration enumeration_;
    std::unique_ptr<T> current_;
};

// The path set turns references and instances into paths; the instance set
// turns references into client-side instances and keys its instances.
template <>
void CKeyClass<CCIMObjectPath>::next();
template <>
void CKeyClass<CCIMInstance>::next();

// The result of an enumeration: an end flag and a set that carries one
// reference for the receiver.
template <class T>
struct CIMKeyIterator {
    bool atEnd = true;
    IGenericKey<T>* key = nullptr;
};

// Makes the result of an enumeration: a new set over it, moved to its first
// element when there is one, with one reference for the receiver.
template <class T>
CIMKeyIterator<T> makeKeyIterator(CCIMEnumeration enumeration) {
    auto* set = new CKeyClass<T>(std::move(enumeration));
    CIMKeyIterator<T> result;
    set->addRef();
    result.key = set;
    try {
        result.atEnd = !set->hasNext();
        if (!result.atEnd) set->next();
    } catch (...) {
        set->release();
        throw;
    }
    return result;
}

}  // namespace pelk
