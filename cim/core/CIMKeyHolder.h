// One half of an enumeration cursor: an end flag and a counted reference to a
// client result set. Copies add a reference, destruction releases one.
#pragma once

#include "wsman/ResultSets.h"

#include <utility>

namespace pelk {

template <class T>
class CIMKeyHolder {
public:
    // At end, no result set.
    CIMKeyHolder() = default;
    // Adopts the reference that the result carries for its receiver.
    explicit CIMKeyHolder(CIMKeyIterator<T> result) : atEnd_(result.atEnd), key_(result.key) {}
    CIMKeyHolder(const CIMKeyHolder& other) : atEnd_(other.atEnd_), key_(other.key_) { addRef(); }
    CIMKeyHolder(CIMKeyHolder&& other) noexcept
        : atEnd_(std::exchange(other.atEnd_, true)), key_(std::exchange(other.key_, nullptr)) {}
    CIMKeyHolder& operator=(CIMKeyHolder other) noexcept
    {
        std::swap(atEnd_, other.atEnd_);
        std::swap(key_, other.key_);
        return *this;
    }
    ~CIMKeyHolder() { releaseCimHandle(); }

    bool atEnd() const { return atEnd_; }
    IGenericKey<T>* key() const { return key_; }

    // Both at end: equal. Otherwise equal only when neither has a result set,
    // or when the result sets say so (the client's never do).
    bool equals(const CIMKeyHolder& other) const
    {
        if (atEnd_ && other.atEnd_) {
            return true;
        }
        if (key_ == nullptr) {
            return other.key_ == nullptr;
        }
        if (other.key_ == nullptr) {
            return false;
        }
        return key_->equals(other.key_);
    }

    // Fetches the next element when there is one, else marks the end. The
    // result set stays referenced until the holder goes.
    void next()
    {
        if (key_ != nullptr && key_->hasNext()) {
            key_->next();
            return;
        }
        atEnd_ = true;
    }

    // Drops this holder's reference, if any.
    void releaseCimHandle()
    {
        if (key_ != nullptr) {
            std::exchange(key_, nullptr)->release();
        }
        atEnd_ = true;
    }

    // A new reference for a receiver that releases it itself.
    CIMKeyIterator<T> share() const
    {
        addRef();
        return CIMKeyIterator<T>{atEnd_, key_};
    }

private:
    void addRef() const
    {
        if (key_ != nullptr) {
            key_->addRef();
        }
    }

    bool atEnd_ = true;
    IGenericKey<T>* key_ = nullptr;
};

}  // namespace pelk
