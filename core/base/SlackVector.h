// TSlackVector: a vector that also keeps room before its first element, so
// that putting an element at the front (a newest-first list) or taking the
// first one off costs amortised constant time, as appending does.
//
// It offers the vector operations the lists use, with the vector's own
// iterators (random access, valid as a vector's are), so that code written
// against a std::vector of items reads the same.  An insertion or erasure
// moves the shorter side of the elements: in front of the position when it
// lies in the first half, behind it otherwise.
//
// Invariant: the room in front holds value-initialised elements only, so a
// removed item is released at once (for shared pointers, its ownership).
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

namespace rv {

template <typename T>
class TSlackVector {
public:
  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;
  using iterator = typename std::vector<T>::iterator;
  using const_iterator = typename std::vector<T>::const_iterator;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  TSlackVector() = default;
  TSlackVector(std::vector<T> items) : store_(std::move(items)) {}  // NOLINT: stands for the vector it replaces
  TSlackVector& operator=(std::vector<T> items) {
    store_ = std::move(items);
    head_ = 0;
    return *this;
  }
  // The elements as a plain vector (a copy).
  std::vector<T> ToVector() const { return std::vector<T>(begin(), end()); }

  iterator begin() { return store_.begin() + Head(); }
  iterator end() { return store_.end(); }
  const_iterator begin() const { return store_.begin() + Head(); }
  const_iterator end() const { return store_.end(); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  reverse_iterator rbegin() { return reverse_iterator(end()); }
  reverse_iterator rend() { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

  size_type size() const { return store_.size() - head_; }
  bool empty() const { return size() == 0; }
  void reserve(size_type n) { store_.reserve(head_ + n); }
  void resize(size_type n) { store_.resize(head_ + n); }
  void clear() {
    store_.clear();
    head_ = 0;
  }

  T& operator[](size_type i) { return store_[head_ + i]; }
  const T& operator[](size_type i) const { return store_[head_ + i]; }
  T& at(size_type i) { return store_.at(CheckedIndex(i)); }
  const T& at(size_type i) const { return store_.at(CheckedIndex(i)); }
  T& front() { return store_[head_]; }
  const T& front() const { return store_[head_]; }
  T& back() { return store_.back(); }
  const T& back() const { return store_.back(); }
  T* data() { return store_.data() + head_; }
  const T* data() const { return store_.data() + head_; }

  void push_back(T value) { store_.push_back(std::move(value)); }
  template <typename... TArgs>
  T& emplace_back(TArgs&&... args) {
    return store_.emplace_back(std::forward<TArgs>(args)...);
  }
  void pop_back() {
    assert(!empty());
    store_.pop_back();
  }

  iterator insert(const_iterator pos, T value) {
    const size_type at = Offset(pos);
    if (at == size() || at * 2 > size()) {
      return store_.insert(store_.begin() + Head() + static_cast<difference_type>(at), std::move(value));
    }
    if (head_ == 0) GrowFront();
    --head_;
    // The elements in front of the position move one slot forward.
    const iterator first = begin();
    std::move(first + 1, first + 1 + static_cast<difference_type>(at), first);
    first[static_cast<difference_type>(at)] = std::move(value);
    return first + static_cast<difference_type>(at);
  }
  template <typename TInput>
  iterator insert(const_iterator pos, TInput first, TInput last) {
    return store_.insert(store_.begin() + Head() + static_cast<difference_type>(Offset(pos)), first, last);
  }

  iterator erase(const_iterator pos) {
    const size_type at = Offset(pos);
    assert(at < size());
    if (at >= size() / 2) return store_.erase(store_.begin() + Head() + static_cast<difference_type>(at));
    // The elements in front of the position move one slot back.
    const iterator first = begin();
    std::move_backward(first, first + static_cast<difference_type>(at), first + static_cast<difference_type>(at) + 1);
    *first = T();
    ++head_;
    return begin() + static_cast<difference_type>(at);
  }
  iterator erase(const_iterator first, const_iterator last) {
    const size_type from = Offset(first), to = Offset(last);
    assert(from <= to && to <= size());
    if (from != 0) {
      return store_.erase(store_.begin() + Head() + static_cast<difference_type>(from),
                          store_.begin() + Head() + static_cast<difference_type>(to));
    }
    std::fill(begin(), begin() + static_cast<difference_type>(to), T());
    head_ += to;
    return begin();
  }

  // Exchanges the elements with a plain vector's.
  void swap(std::vector<T>& other) {
    Compact();
    store_.swap(other);
  }
  void swap(TSlackVector& other) noexcept {
    store_.swap(other.store_);
    std::swap(head_, other.head_);
  }

  friend bool operator==(const TSlackVector& a, const TSlackVector& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

private:
  difference_type Head() const { return static_cast<difference_type>(head_); }
  size_type Offset(const_iterator pos) const { return static_cast<size_type>(pos - begin()); }
  size_type CheckedIndex(size_type i) const {
    if (i >= size()) throw std::out_of_range("TSlackVector::at");
    return head_ + i;
  }
  // Room in front for as many elements as there are (at least a few), so
  // that front insertions are amortised over the copy.
  void GrowFront() {
    assert(head_ == 0);
    const size_type room = std::max<size_type>(store_.size(), 8);
    std::vector<T> grown;
    grown.reserve(room + store_.size());
    grown.resize(room);
    std::move(store_.begin(), store_.end(), std::back_inserter(grown));
    store_.swap(grown);
    head_ = room;
  }
  // Gives the room in front back, so that the store holds the elements only.
  void Compact() {
    if (head_ == 0) return;
    store_.erase(store_.begin(), store_.begin() + Head());
    head_ = 0;
  }

  std::vector<T> store_;
  size_type head_ = 0;
};

}  // namespace rv
