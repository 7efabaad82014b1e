#pragma once
// Scope objects that give a resource back when the scope ends, also when an exception passes:
// the hourglass cursor, an owned object or array, and the busy mark of a shared pool.
#include <cstdint>
#include <memory>

#include "CString.h"

// Shows the hourglass for its lifetime. Nested guards keep it until the outermost one ends.
class TWaitCursor {
public:
    // The argument (the caller's current cursor) is accepted and ignored.
    explicit TWaitCursor(int currentCursor = 0);
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
    virtual ~TWaitCursor();

    // Gives the hourglass request back; a second Release changes nothing.
    void Release();

private:
    bool holding_ = false;
};

struct TCustomSemaphorePrivate {
    int32_t count = 0;
    CString name;
};

// A named busy counter inside the process: no operating-system object, no waiting.
class TCustomSemaphore {
public:
    explicit TCustomSemaphore(const char* name);
    TCustomSemaphore(const TCustomSemaphore&) = delete;
    TCustomSemaphore& operator=(const TCustomSemaphore&) = delete;
    virtual ~TCustomSemaphore();

    void Acquire() { ++private_->count; }
    void Release() { --private_->count; }
    int32_t Count() const { return private_->count; }
    const CString& Name() const { return private_->name; }

private:
    std::unique_ptr<TCustomSemaphorePrivate> private_;
};

// Holds a busy counter acquired for its scope.
class TAutoAcquireCustomSemaphore {
public:
    explicit TAutoAcquireCustomSemaphore(TCustomSemaphore* counter) : counter_(counter) {
        if (counter_) counter_->Acquire();
    }
    TAutoAcquireCustomSemaphore(const TAutoAcquireCustomSemaphore&) = delete;
    TAutoAcquireCustomSemaphore& operator=(const TAutoAcquireCustomSemaphore&) = delete;
    virtual ~TAutoAcquireCustomSemaphore() {
        if (counter_) {
            counter_->Release();
            counter_ = nullptr;
        }
    }

private:
    TCustomSemaphore* counter_;
};

// Owns one object (deleted through its virtual destructor) unless it was made from null.
template <typename T> class my_auto_ptr {
public:
    explicit my_auto_ptr(T* p = nullptr) : owns_(p != nullptr), ptr_(p) {}
    my_auto_ptr(const my_auto_ptr&) = delete;
    my_auto_ptr& operator=(const my_auto_ptr&) = delete;
    virtual ~my_auto_ptr() { reset(); }

    // Deletes the object held, then takes p.
    void reset(T* p = nullptr) {
        if (owns_ && ptr_) delete ptr_;
        ptr_ = p;
        owns_ = p != nullptr;
    }
    my_auto_ptr& operator=(T* p) {
        reset(p);
        return *this;
    }
    // Gives up ownership and returns the object.
    T* release() {
        T* p = ptr_;
        ptr_ = nullptr;
        owns_ = 0;
        return p;
    }
    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }

private:
    int32_t owns_;
    T* ptr_;
};

// Owns one array (array form of delete) unless it was made from null.
template <typename T> class my_auto_ar_ptr {
public:
    explicit my_auto_ar_ptr(T* array = nullptr) : owns_(array != nullptr), ptr_(array) {}
    my_auto_ar_ptr(const my_auto_ar_ptr&) = delete;
    my_auto_ar_ptr& operator=(const my_auto_ar_ptr&) = delete;
    virtual ~my_auto_ar_ptr() { reset(); }

    void reset(T* array = nullptr) {
        if (owns_ && ptr_) delete[] ptr_;
        ptr_ = array;
        owns_ = array != nullptr;
    }
    T* release() {
        T* p = ptr_;
        ptr_ = nullptr;
        owns_ = 0;
        return p;
    }
    T* get() const { return ptr_; }
    T& operator[](int i) const { return ptr_[i]; }

private:
    int32_t owns_;
    T* ptr_;
};
