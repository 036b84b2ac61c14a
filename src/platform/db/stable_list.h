// A list whose items never move once made: a reference to an item stays valid while the list
// holds it. The first N items live inside the list itself, so that a short-lived owner (a query
// opened for one lookup, with its one parameter and its few fields) costs no allocation for
// them; the others are made one by one.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace kb::db {

template <typename T, size_t N>
class StableList {
 public:
  StableList() = default;
  StableList(const StableList& other) {
    for (const T& item : other) emplace_back(item);
  }
  StableList& operator=(const StableList&) = delete;
  ~StableList() { clear(); }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](size_t i) const { return i < N ? Inline()[i] : *more_->items[i - N]; }

  template <typename... Args>
  T& emplace_back(Args&&... args) {
    if (size_ >= N) return EmplaceMore(std::forward<Args>(args)...);
    T* item = new (Inline() + size_) T(std::forward<Args>(args)...);
    ++size_;
    return *item;
  }
  void clear() {
    for (size_t i = 0; i < size_ && i < N; ++i) Inline()[i].~T();
    if (size_ > N) ClearMore();
    size_ = 0;
  }

  template <typename Item>
  class Iterator {
   public:
    Iterator(const StableList* list, size_t i) : list_(list), i_(i) {}
    Item& operator*() const { return (*list_)[i_]; }
    Item* operator->() const { return &(*list_)[i_]; }
    Iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const Iterator& o) const { return i_ == o.i_; }

   private:
    const StableList* list_;
    size_t i_;
  };
  Iterator<T> begin() { return {this, 0}; }
  Iterator<T> end() { return {this, size_}; }
  Iterator<const T> begin() const { return {this, 0}; }
  Iterator<const T> end() const { return {this, size_}; }

 private:
  T* Inline() const { return std::launder(reinterpret_cast<T*>(inline_)); }
  // The items past the first N, made and destroyed out of line: most lists never have them.
  struct More {
    std::vector<std::unique_ptr<T>> items;
  };
  struct FreeMore {
    [[gnu::noinline]] void operator()(More* more) const { delete more; }
  };
  template <typename... Args>
  [[gnu::noinline]] T& EmplaceMore(Args&&... args) {
    if (!more_) more_.reset(new More);
    more_->items.push_back(std::make_unique<T>(std::forward<Args>(args)...));
    ++size_;
    return *more_->items.back();
  }
  [[gnu::noinline]] void ClearMore() { more_->items.clear(); }
  alignas(T) mutable unsigned char inline_[N * sizeof(T)];
  std::unique_ptr<More, FreeMore> more_;
  size_t size_ = 0;
};

}  // namespace kb::db
