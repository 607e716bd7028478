#pragma once
// Ref<T>: a handle to an object or component that reads empty as soon as its target is destroyed, even while
// the target's memory is still alive until the end of the frame. Single-instance checks rely on this.
#include <cassert>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

struct LifeToken {
  bool alive = true;
};

// Base of everything a Ref can point at. The token is shared with every Ref; destroying marks it dead.
class Lifetime {
 public:
  Lifetime() : token_(std::make_shared<LifeToken>()) {}
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;
  virtual ~Lifetime() { token_->alive = false; }

  bool alive() const { return token_->alive; }
  const std::shared_ptr<LifeToken>& life_token() const { return token_; }

 protected:
  void mark_dead() { token_->alive = false; }

 private:
  std::shared_ptr<LifeToken> token_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr_(target), token_(target ? target->life_token() : nullptr) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : ptr_(other.unchecked()), token_(other.token()) {}

  T* get() const { return token_ && token_->alive ? ptr_ : nullptr; }
  T* operator->() const {
    T* target = get();
    assert(target && "dereferencing an empty Ref");
    return target;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() {
    ptr_ = nullptr;
    token_.reset();
  }

  template <class U>
  bool operator==(const Ref<U>& other) const {
    return get() == other.get();
  }
  bool operator==(const T* other) const { return get() == other; }

  // For conversions between Ref types only; callers use get().
  T* unchecked() const { return ptr_; }
  const std::shared_ptr<LifeToken>& token() const { return token_; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<LifeToken> token_;
};

}  // namespace engine
