// A control array: elements by Index, each a control of the same kind. Load of a
// new element copies the properties of the lowest-index element and starts it
// invisible. The array's handlers receive the element's Index.
#pragma once

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/control.h"

namespace daylo::tk {

template <class T>
class ControlArray {
 public:
  explicit ControlArray(std::string name) : name_(std::move(name)) {}

  // The first element, placed by the caller in its container.
  T& create(int index, Control& container) {
    auto c = std::make_unique<T>(name_);
    c->setIndex(index);
    T& ref = *c;
    container.adopt(ref);
    wire(ref);
    put(index, std::move(c));
    return ref;
  }

  // Loads a new element; false when the index is taken or there is no element
  // to copy.
  bool load(int index) {
    if (items_.empty() || contains(index)) return false;
    T& lowest = *items_.front().second;
    auto c = std::make_unique<T>(name_);
    c->setIndex(index);
    c->copyPropertiesFrom(lowest);
    T& ref = *c;
    lowest.parent()->adopt(ref);
    wire(ref);
    put(index, std::move(c));
    return true;
  }

  // std::out_of_range for an index not loaded.
  T& operator[](int index) { return at(index); }
  const T& operator[](int index) const { return at(index); }
  bool contains(int index) const {
    auto it = find(index);
    return it != items_.end() && it->first == index;
  }
  size_t size() const { return items_.size(); }

  std::function<void(int)> onClick;
  std::function<void(int)> onDblClick;
  std::function<void(int)> onChange;
  std::function<void(int, int& keyCode, int shift)> onKeyDown;
  std::function<void(int, KeyPress&)> onKeyPress;
  std::function<void(int, int button, int shift, int x, int y)> onMouseDown;
  std::function<void(int, int button, int shift, int x, int y)> onMouseMove;
  std::function<void(int, int button, int shift, int x, int y)> onMouseUp;
  std::function<void(int)> onGotFocus;
  std::function<void(int)> onLostFocus;

 private:
  void wire(T& c) {
    int i = c.index();
    c.onClick = [this, i] { if (onClick) onClick(i); };
    c.onDblClick = [this, i] {
      if (onDblClick) onDblClick(i);
      else if (onClick) onClick(i);
    };
    c.onChange = [this, i] { if (onChange) onChange(i); };
    c.onKeyDown = [this, i](int& code, int shift) { if (onKeyDown) onKeyDown(i, code, shift); };
    c.onKeyPress = [this, i](KeyPress& k) { if (onKeyPress) onKeyPress(i, k); };
    auto mouse = [this, i](auto member) {
      return [this, i, member](int b, int s, int x, int y) {
        if (this->*member) (this->*member)(i, b, s, x, y);
      };
    };
    c.onMouseDown = mouse(&ControlArray::onMouseDown);
    c.onMouseMove = mouse(&ControlArray::onMouseMove);
    c.onMouseUp = mouse(&ControlArray::onMouseUp);
    c.onGotFocus = [this, i] { if (onGotFocus) onGotFocus(i); };
    c.onLostFocus = [this, i] { if (onLostFocus) onLostFocus(i); };
  }

  using Items = std::vector<std::pair<int, std::unique_ptr<T>>>;

  typename Items::const_iterator find(int index) const {
    return std::lower_bound(items_.begin(), items_.end(), index,
                            [](const auto& item, int i) { return item.first < i; });
  }
  T& at(int index) const {
    auto it = find(index);
    if (it == items_.end() || it->first != index) throw std::out_of_range("no element of that index");
    return *it->second;
  }
  // In index order: the first element is the lowest.
  void put(int index, std::unique_ptr<T> c) {
    auto it = find(index);
    if (it != items_.end() && it->first == index)
      items_[static_cast<size_t>(it - items_.begin())].second = std::move(c);
    else
      items_.emplace(it, index, std::move(c));
  }

  std::string name_;
  Items items_;
};

}  // namespace daylo::tk
