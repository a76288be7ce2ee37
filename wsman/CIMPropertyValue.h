// One value read from an instance, path, argument list or array: its value
// state and its data.
#pragma once

#include "wsman/CIMData.h"
#include "wsman/ValueErrors.h"

namespace pelk {

class CCIMPropertyValue {
public:
    // The data's value is left to the native object that holds it.
    CCIMPropertyValue(const CMPIData& data, bool releasable);
    // A key value read from a path: owned only when its state is good.
    static CCIMPropertyValue fromKeyData(const CMPIData& data);
    // A value whose native object was handed to the caller (a method's return
    // value): the handle releases it.
    static CCIMPropertyValue takeOwnership(const CMPIData& data) { return fromKeyData(data); }

    CMPIValueState state() const { return state_; }
    const CCIMData& data() const { return data_; }
    // The data when the state is good or key; else ECIMInvalidData(state).
    const CCIMData& validData() const
    {
        if (!isUsableState(state_)) {
            throw ECIMInvalidData(state_);
        }
        return data_;
    }

private:
    CCIMPropertyValue(CMPIValueState state, CCIMData data) : state_(state), data_(std::move(data)) {}

    CMPIValueState state_;
    CCIMData data_;
};

}  // namespace pelk
