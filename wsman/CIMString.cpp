// Handle of a native CIM string.
#include "wsman/CIMString.h"

#include "wsman/PelkError.h"

namespace pelk {

namespace {

// Creates, shares and reads native strings through two levels of pointers. Copy-constructed
// handles share an Impl holder, whose shared pointer either releases the native string or leaves
// it alone, as make_cmpi_string_ptr was told. Because assign and operator= replace the pointer
// inside the holder, the other handles on that holder see the change.
std::shared_ptr<CMPIString> newOwnedString(const std::string& text)
{
    CMPIStatus rc;
    CMPIPtr<CMPIString> string = CMNewString(text.c_str(), &rc);
    checkStatus(rc);
    return make_cmpi_string_ptr(string.release(), true);
}

}  // namespace

std::shared_ptr<CMPIString> make_cmpi_string_ptr(CMPIString* string, bool owns)
{
    if (owns) {
        return std::shared_ptr<CMPIString>(string, CMPIReleaser());
    }
    // The empty deleter lets a borrowed string use the same pointer type as an owned one.
    return std::shared_ptr<CMPIString>(string, [](CMPIString*) {});
}

CCIMString::CCIMString() : CCIMString(std::string()) {}

CCIMString::CCIMString(const std::string& text) : impl_(std::make_shared<Impl>(Impl{newOwnedString(text)})) {}

CCIMString::CCIMString(CMPIString* string) : impl_(std::make_shared<Impl>(Impl{make_cmpi_string_ptr(string, false)}))
{
}

CCIMString& CCIMString::operator=(const CCIMString& other)
{
    if (this == &other) {
        return *this;
    }
    if (!impl_) {
        impl_ = std::make_shared<Impl>();
    }
    // Holders stay separate: if b was copied from a, then b = c makes a read c's text too, but a
    // later c.assign reaches neither a nor b.
    impl_->string = other.impl_ ? other.impl_->string : nullptr;
    return *this;
}

// The new string is made before the pointer is replaced, so a failure keeps the old text.
void CCIMString::assign(const std::string& text) { impl_->string = newOwnedString(text); }

std::string CCIMString::str() const
{
    if (native() == nullptr) {
        return {};
    }
    CMPIStatus rc;
    const char* text = native()->getCharPtr(&rc);
    checkStatus(rc);
    return text == nullptr ? std::string() : std::string(text);
}

CMPIString* CCIMString::native() const { return impl_ ? impl_->string.get() : nullptr; }

CMPIValue CCIMString::toValue(const CCIMString& string)
{
    CMPIValue value;
    value.string = string.native();
    return value;
}

}  // namespace pelk
