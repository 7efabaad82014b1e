#pragma once
// TRecycler: a pool of idle price-stream objects of one class, handed out last in, first out, so that
// stream objects are built once and reused; TRecyclerAutoPtr: the holder of one borrowed object,
// which resets it and gives it back when it lets go of it.
#include "Util/Errors.h"
#include "Util/ScopeGuards.h"

template <typename T> class TRecycler {
public:
    // The pool's busy counter is named after the pool; a counter that cannot be made leaves the
    // pool unusable (it hands out and takes back nothing).
    explicit TRecycler(const char* counterName) {
        try {
            counter_ = new TCustomSemaphore(counterName);
        } catch (...) {
            counter_ = nullptr;
        }
        if (!counter_) RaiseAssertion(__FILE__, __LINE__, "Unable to create semaphore");
    }
    TRecycler(const TRecycler&) = delete;
    TRecycler& operator=(const TRecycler&) = delete;
    virtual ~TRecycler() {
        Clear();
        delete counter_;
    }

    // An idle object, or a new one when the pool is empty. The borrower resets it.
    T* Take() {
        if (!counter_) return nullptr;
        TAutoAcquireCustomSemaphore busy(counter_);
        T* object = nullptr;
        if (pooled_) {
            Node* node = pooled_;
            pooled_ = node->next;
            object = node->object;
            node->object = nullptr;
            node->next = free_;
            free_ = node;
        } else {
            object = new T();
        }
        if (!object) RaiseAssertion(__FILE__, __LINE__, "unable to allocate in Recycler");
        return object;
    }

    // Puts the object back at the head of the pool; the caller's pointer becomes null.
    void GiveBack(T*& object) {
        if (!counter_ || !object) return;
        TAutoAcquireCustomSemaphore busy(counter_);
        Node* node = free_;
        if (node)
            free_ = node->next;
        else
            node = new Node;
        node->object = object;
        object = nullptr;
        node->next = pooled_;
        pooled_ = node;
    }

    // Deletes every pooled object with its node, then every spare node.
    void Clear() {
        if (!counter_) return;
        TAutoAcquireCustomSemaphore busy(counter_);
        while (pooled_) {
            Node* node = pooled_;
            pooled_ = node->next;
            delete node->object;
            delete node;
        }
        while (free_) {
            Node* node = free_;
            free_ = node->next;
            delete node;
        }
    }

    // The number of idle objects (for diagnostics and tests).
    int PooledCount() const {
        int n = 0;
        for (Node* node = pooled_; node; node = node->next)
            ++n;
        return n;
    }
    TCustomSemaphore* Counter() const { return counter_; }

private:
    struct Node {
        Node* next = nullptr;
        T* object = nullptr;
    };
    Node* pooled_ = nullptr;
    Node* free_ = nullptr;
    TCustomSemaphore* counter_ = nullptr;
};

// Holds one object borrowed from the pool of its class (T::Recycler).
template <typename T> class TRecyclerAutoPtr {
public:
    TRecyclerAutoPtr() = default;
    TRecyclerAutoPtr(const TRecyclerAutoPtr&) = delete;
    TRecyclerAutoPtr& operator=(const TRecyclerAutoPtr&) = delete;
    virtual ~TRecyclerAutoPtr() { GiveBack(); }

    // Takes ownership of a borrowed object (an object already held is given back first).
    void Hold(T* object) {
        GiveBack();
        object_ = object;
        owns_ = object != nullptr;
    }
    // Resets the held object and gives it back to its pool; the holder is left empty.
    void GiveBack() {
        if (owns_ && object_) {
            object_->Reset();
            if (T::Recycler)
                T::Recycler->GiveBack(object_);
            else
                delete object_;
        }
        owns_ = false;
        object_ = nullptr;
    }

    bool Owns() const { return owns_; }
    T* get() const { return object_; }
    T* operator->() const { return object_; }

private:
    bool owns_ = false;
    T* object_ = nullptr;
};

// An object of T from its pool (T::Recycler), or a new one when no pool was made (tests, tools).
template <typename T> T* TakeFromRecycler() {
    T* object = T::Recycler ? T::Recycler->Take() : new T();
    if (!object) RaiseAssertion(__FILE__, __LINE__, "unable to allocate in Recycler");
    return object;
}
