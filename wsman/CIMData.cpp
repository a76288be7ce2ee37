// Holder of one CIM value and its string-list reading.
#include "wsman/CIMData.h"

#include "wsman/CIMArray.h"
#include "wsman/CIMPropertyValue.h"
#include "wsman/PelkError.h"
#include "wsman/ValueErrors.h"
#include "wsman/cmpi/CMPIArray.h"
#include "wsman/cmpi/CMPIValueOps.h"

namespace pelk {

namespace {

// Releases the native object of an owned value. Every array is released,
// whatever its element code, so that an owned clone of one cannot leak.
void releaseDataValue(CMPIValue& value, CMPIType type, bool owns)
{
    if (owns) {
        releaseNativeValue(type, value);
    }
}

// The state is checked before the type, so an unusable element raises ECIMInvalidData whatever its
// type.
CCIMString borrowedString(const CMPIData& element)
{
    CCIMPropertyValue value(element, false);
    if (!isUsableState(value.state())) {
        throw ECIMInvalidData(value.state());
    }
    if (element.type != CMPI_string) {
        throw EInvalidValueObject(element.type);
    }
    return CCIMString(element.value.string);
}

std::vector<CCIMString> arrayStrings(CMPIType type, CMPIArray* native)
{
    CCIMArray array = wrapCMPIArray(native);
    if ((type & CMPI_string) == 0 && type != CMPI_ARRAY) {
        throw EInvalidValueObject(type);
    }
    if (array.array() == nullptr) {
        throw ECIMError(CMPIStatus{CMPI_RC_ERR_FAILED, std::nullopt});
    }
    CMPIStatus rc;
    CMPICount size = array.array()->getSize(&rc);
    checkStatus(rc);
    std::vector<CCIMString> strings;
    // One bad element abandons the whole list, while an array of size 0 gives an empty one.
    for (CMPICount i = 0; i < size; ++i) {
        CMPIData element = array.array()->getElementAt(i, &rc);
        checkStatus(rc);
        strings.push_back(borrowedString(element));
    }
    return strings;
}

}  // namespace

// The state that all copies of a holder share. The native object is released with the last copy,
// and only when both releasable and owns are true. Copying a Shared is forbidden because two of
// them would release the same object.
struct CCIMData::Shared {
    CMPIValue value;
    // Backs value.chars in a clone of a chars value; empty otherwise.
    std::string charsCopy;
    bool owns = true;
    CMPIType type = CMPI_null;
    bool releasable = true;

    Shared(const CMPIValue& v, CMPIType t, bool r) : value(v), type(t), releasable(r) {}
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;
    ~Shared()
    {
        if (releasable) {
            releaseDataValue(value, type, owns);
        }
    }
};

CCIMData::CCIMData(const CMPIValue& value, CMPIType type, bool releasable)
    : shared_(std::make_shared<Shared>(value, type, releasable))
{
}

CCIMData CCIMData::clone() const
{
    // Cloning the empty holder gives a holder with a zero value of type CMPI_null, for which
    // isEmpty is false.
    CCIMData copy(CMPIValue{}, getType(), true);
    if (!shared_) {
        return copy;
    }
    const CMPIValue& source = shared_->value;
    if (getType() == CMPI_chars && source.chars != nullptr) {
        // The text is copied first and the pointer then aimed at that copy, so the clone stays
        // valid after the source is gone.
        copy.shared_->charsCopy = source.chars;
        copy.shared_->value.chars = copy.shared_->charsCopy.c_str();
        return copy;
    }
    copy.shared_->value = cloneNativeValue(getType(), source, nullptr);
    return copy;
}

CCIMData CCIMData::fromCIMString(const CCIMString& string)
{
    CMPIValue value;
    if (string.native() != nullptr) {
        // release passes the cloned string to the new holder, which frees it with its last copy.
        value.string = string.native()->clone().release();
    }
    return CCIMData(value, CMPI_string, true);
}

CCIMData CCIMData::fromString(const std::string& text) { return fromCIMString(CCIMString(text)); }

// Array types are read element by element. A single value must be exactly CMPI_string, and no
// state is checked for it because the holder stores none.
std::vector<CCIMString> CCIMData::toCIMStringVector() const
{
    CMPIType type = getType();
    if (isArrayType(type)) {
        return arrayStrings(type, getValue().array);
    }
    if (type != CMPI_string) {
        throw EInvalidValueObject(type);
    }
    return {CCIMString(getValue().string)};
}

std::vector<std::string> CCIMData::toStringVector() const
{
    std::vector<std::string> texts;
    // Each text is copied into a std::string, so unlike the borrowed handles the result may
    // outlive this value.
    for (const CCIMString& string : toCIMStringVector()) {
        texts.push_back(string.str());
    }
    return texts;
}

CMPIType CCIMData::getType() const { return shared_ ? shared_->type : CMPI_null; }

// Copies the union only; a pointer inside it still refers to the holder's object.
CMPIValue CCIMData::getValue() const { return shared_ ? shared_->value : CMPIValue{}; }

const CMPIValue* CCIMData::valuePtr() const { return shared_ ? &shared_->value : nullptr; }

bool CCIMData::owns() const { return shared_ && shared_->owns; }

// The flag lives in the shared part, so the change reaches every copy of this holder. It does
// nothing on the empty holder.
void CCIMData::setOwns(bool owns)
{
    if (shared_) {
        shared_->owns = owns;
    }
}

CCIMPropertyValue::CCIMPropertyValue(const CMPIData& data, bool releasable) : state_(data.state)
{
    data_ = CCIMData(data.value, data.type, releasable);
    // The holder owns by default, so ownership is cleared here; even with releasable true nothing
    // is freed unless setOwns turns it on later.
    data_.setOwns(false);
}

CCIMPropertyValue CCIMPropertyValue::fromKeyData(const CMPIData& data)
{
    CCIMData value(data.value, data.type, true);
    // Only a key in the good state is owned and freed with the last copy; in another state its
    // value is held without being released.
    value.setOwns(data.state == CMPI_goodValue);
    return CCIMPropertyValue(data.state, std::move(value));
}

}  // namespace pelk
