// Base of every native CIM object: explicit release as the handles expect,
// a count of live objects, and the one place where native objects are made.
#pragma once

#include "wsman/cmpi/CMPITypes.h"

#include <memory>
#include <new>
#include <utility>

namespace pelk {

class CMPIObject {
public:
    virtual ~CMPIObject();

    // Destroys the object (and frees it, unless a pool holds its room).
    // Whoever owns it calls this exactly once; the pointer is dangling
    // afterwards.
    CMPIStatus release();

    // Number of native objects alive in the process; tests use it to show
    // that handles release what they own.
    static long liveCountForTesting();
    // Makes the next `count` native allocations fail as if memory ran out.
    static void failAllocationsForTesting(int count);
    // True when an injected allocation failure is due; consumes it.
    static bool takeInjectedFailure();

protected:
    CMPIObject();
    CMPIObject(const CMPIObject&);
    CMPIObject& operator=(const CMPIObject&) = delete;

private:
    friend class CMPIStringPool;

    // Made in a pool that frees its room: release only ends the object. A
    // copy is never in a pool.
    bool inPool_ = false;
};

// Deleter that releases a native object and ignores the status, as every
// owner of a native object does.
struct CMPIReleaser {
    void operator()(CMPIObject* object) const
    {
        if (object != nullptr) {
            object->release();
        }
    }
};

template <class T>
using CMPIPtr = std::unique_ptr<T, CMPIReleaser>;

// Makes a native object. Running out of memory gives a null pointer and
// status 1 without a message, the library's answer to a failed allocation.
template <class T, class... Args>
CMPIPtr<T> allocateNative(CMPIStatus* rc, Args&&... args)
{
    try {
        if (CMPIObject::takeInjectedFailure()) {
            throw std::bad_alloc();
        }
        CMPIPtr<T> object(new T(std::forward<Args>(args)...));
        setStatus(rc, CMPI_RC_OK);
        return object;
    } catch (const std::bad_alloc&) {
        setStatus(rc, CMPI_RC_ERR_FAILED);
        return nullptr;
    }
}

// Unwraps an allocation inside another object's construction: a failure
// becomes std::bad_alloc so that the outer allocation reports it.
template <class T>
CMPIPtr<T> requireNative(CMPIPtr<T> object)
{
    if (!object) {
        throw std::bad_alloc();
    }
    return object;
}

}  // namespace pelk
