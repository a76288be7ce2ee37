/*
 * Steps through a native enumeration and hands out its elements as object paths or instances. Each
 * next takes one element through getNext, checks its state, converts it by its type and stores it
 * as the current key; failed statuses on the way become exceptions. A namespace or class name set
 * beforehand is applied to the elements that follow. The two functions at the end turn a stored
 * status into the matching exception.
 */
#include "wsman/ResultSets.h"

#include "wsman/IClient.h"
#include "wsman/PelkError.h"
#include "wsman/ValueErrors.h"
#include "wsman/cmpi/CMPIInstance.h"
#include "wsman/cmpi/CMPIObjectPath.h"

namespace pelk {

namespace {

void throwOnFailure(const CMPIStatus& status) {
    if (status.rc != CMPI_RC_OK) throw ECIMError(status);
}

void checkState(const CCIMPropertyValue& value) {
    if (value.state() != CMPI_goodValue && value.state() != CMPI_keyValue) throw ECIMInvalidData(value.state());
}

}  // namespace

// When owns is false the deleter does nothing, and releasing the native enumeration stays with
// whoever passed it in.
CCIMEnumeration::CCIMEnumeration(CMPIEnumeration* enumeration, bool owns)
    : enumeration_(enumeration, [owns](CMPIEnumeration* e) {
          if (owns) CMPIReleaser()(e);
      }) {}

bool CCIMEnumeration::hasNext() const {
    CMPIStatus status;
    bool more = enumeration_->hasNext(&status);
    throwOnFailure(status);
    return more;
}

CCIMPropertyValue CCIMEnumeration::getNext() {
    CMPIStatus status;
    CMPIData data = enumeration_->getNext(&status);
    throwOnFailure(status);
    CCIMPropertyValue value(data, false);
    // Without the namespace fix the state is not checked here, so the caller has to do it, as both
    // next methods do.
    if (!namespaceFix_) return value;
    checkState(value);
    if (data.type == CMPI_ref && data.value.ref != nullptr) {
        throwOnFailure(data.value.ref->setNameSpace(namespace_.empty() ? nullptr : namespace_.c_str()));
    }
    return value;
}

// The separate flag keeps "no fix" apart from a fix with an empty namespace, which getNext passes
// on as null.
void CCIMEnumeration::setNamespaceFix(const std::string& nameSpace) {
    namespaceFix_ = true;
    namespace_ = nameSpace;
}

void CCIMEnumeration::setClassName(const std::string& className) {
    classKnown_ = true;
    className_ = className;
}

template <>
void CKeyClass<CCIMObjectPath>::next() {
    CCIMPropertyValue value = enumeration_.getNext();
    checkState(value);
    const CMPIValue data = value.data().getValue();
    CMPIStatus status;
    CCIMObjectPath path = [&] {
        switch (value.data().getType()) {
        case CMPI_ref: {
            CMPIPtr<CMPIObjectPath> copy = data.ref->clone(&status);
            // Checked while the smart pointer still holds the clone, so a throw cannot leak it;
            // release gives it up only afterwards.
            throwOnFailure(status);
            return CCIMObjectPath(copy.release(), true);
        }
        case CMPI_instance:
            return CCIMObjectPath::fromInstanceKeys(data.inst, false);
        default:
            throw EInvalidValueObject(value.data().getType());
        }
    }();
    // Reached only when the conversion succeeded: a throw above leaves the previous key in place,
    // although its successor has already been fetched.
    if (current_) {
        *current_ = std::move(path);
    } else {
        current_ = std::make_unique<CCIMObjectPath>(std::move(path));
    }
}

template <>
void CKeyClass<CCIMInstance>::next() {
    CCIMPropertyValue value = enumeration_.getNext();
    checkState(value);
    const CMPIValue data = value.data().getValue();
    CMPIStatus status;
    CCIMInstance instance = [&] {
        switch (value.data().getType()) {
        case CMPI_instance: {
            CMPIPtr<CMPIInstance> copy = data.inst->clone(&status);
            throwOnFailure(status);
            return CCIMInstance(copy.release(), true);
        }
        // A reference carries no properties, so the instance is made from a copy of the path
        // alone.
        case CMPI_ref: {
            CMPIPtr<CMPIObjectPath> copy = data.ref->clone(&status);
            throwOnFailure(status);
            return CCIMInstance(CCIMObjectPath(copy.release(), true));
        }
        default:
            throw EInvalidValueObject(value.data().getType());
        }
    }();
    if (enumeration_.classKnown()) instance.buildKeyedObjectPath(enumeration_.className());
    if (current_) {
        *current_ = std::move(instance);
    } else {
        current_ = std::make_unique<CCIMInstance>(std::move(instance));
    }
}

void throwIfConnectionFailed(const CMPIStatus& status) {
    if (status.rc == CMPI_RC_EXCHANGE_FAILED) throwExchangeFailure(status);
}

// The exchange failure is tested first because ECIMError would otherwise take it too, and handlers
// for a lost connection would miss it.
void throwEnumerationFailure(const EnumerationFailure& failure) {
    if (failure.status.rc == CMPI_RC_OK) return;
    throwIfConnectionFailed(failure.status);
    throw ECIMError(failure.status);
}

}  // namespace pelk
