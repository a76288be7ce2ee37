// The owning handle in which commands, collectors and operations pass
// generated CIM objects around: a heap block whose first member owns the
// object, followed by a class's further members when it has any.
#pragma once

#include <memory>
#include <utility>

namespace pelk {

// The further members of a plain handle: none.
struct CIMNoMembers {};

template <class T, class Members = CIMNoMembers>
class CIMHandle {
public:
    struct Block {
        std::unique_ptr<T> object;
        Members members{};
    };

    // An empty handle: a block whose object is null.
    CIMHandle() : block_(std::make_unique<Block>()) {}
    explicit CIMHandle(std::unique_ptr<T> object) : CIMHandle() { block_->object = std::move(object); }
    // A new block with a new copy of the object (none for an empty handle)
    // and a copy of the members.
    CIMHandle(const CIMHandle& other) : CIMHandle()
    {
        if (other.get() != nullptr) {
            block_->object = std::make_unique<T>(*other.get());
        }
        if (other.block_) {
            block_->members = other.block_->members;
        }
    }
    CIMHandle& operator=(const CIMHandle& other)
    {
        if (this != &other) {
            CIMHandle copy(other);
            block_ = std::move(copy.block_);
        }
        return *this;
    }
    // A moved-from handle holds no block and reads as empty.
    CIMHandle(CIMHandle&&) noexcept = default;
    CIMHandle& operator=(CIMHandle&&) noexcept = default;
    // Destroys the object through its virtual destructor, then the block.
    ~CIMHandle() = default;

    T* get() const { return block_ ? block_->object.get() : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    bool empty() const { return get() == nullptr; }
    explicit operator bool() const { return !empty(); }

    void reset(std::unique_ptr<T> object = nullptr)
    {
        if (!block_) {
            block_ = std::make_unique<Block>();
        }
        block_->object = std::move(object);
    }

    Members& members()
    {
        if (!block_) {
            block_ = std::make_unique<Block>();
        }
        return block_->members;
    }
    const Members& members() const { return block_->members; }

private:
    std::unique_ptr<Block> block_;
};

}  // namespace pelk
