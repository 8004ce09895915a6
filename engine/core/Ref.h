/*
 * Shared ownership built on a count stored inside the object itself. makeRef wraps a new object
 * whose count is zero, and the first RefPtr raises it to one. Copies add to it, moves hand it over
 * unchanged, and the drop that brings it back to zero deletes the object.
 */
#pragma once

#include <cstddef>
#include <utility>

namespace qb {

// Intrusive reference count. Objects start at a count of zero and live while at least one
// RefPtr holds them; there is no autorelease pool, so a factory hands out a RefPtr directly.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain() { ++refCount_; }
    // The object may be gone when this returns, so the caller must not touch it afterwards unless
    // it holds another reference.
    void release() {
        if (--refCount_ == 0) {
            delete this;
        }
    }
    int refCount() const { return refCount_; }

protected:
    Ref() = default;
    virtual ~Ref() = default;

private:
    int refCount_ = 0;
};

template <typename T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    // The count travels with the object, so wrapping a raw pointer that other RefPtrs already hold
    // joins the same count.
    RefPtr(T* p) : p_(p) { acquire(); }
    RefPtr(const RefPtr& o) : p_(o.p_) { acquire(); }
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <typename U>
    RefPtr(const RefPtr<U>& o) : p_(o.get()) {
        acquire();
    }
    ~RefPtr() { drop(); }

    // The by-value parameter takes its reference before the old one is dropped, which keeps
    // self-assignment harmless; the old object is released when o is destroyed.
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // p_ is already null when the temporary releases the object, so a destructor that looks back
    // at this pointer finds it empty.
    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }

    friend bool operator==(const RefPtr& a, const RefPtr& b) { return a.p_ == b.p_; }
    friend bool operator==(const RefPtr& a, const T* b) { return a.p_ == b; }

private:
    void acquire() {
        if (p_) {
            p_->retain();
        }
    }
    void drop() {
        if (p_) {
            p_->release();
        }
    }
    T* p_ = nullptr;
};

template <typename T, typename... Args>
RefPtr<T> makeRef(Args&&... args) {
    return RefPtr<T>(new T(std::forward<Args>(args)...));
}

template <typename T, typename U>
RefPtr<T> refCast(const RefPtr<U>& p) {
    // A failed dynamic_cast gives null, so a wrong type yields an empty RefPtr, while p keeps its
    // own reference.
    return RefPtr<T>(dynamic_cast<T*>(p.get()));
}

}  // namespace qb
