#pragma once
#include <QColor>

#include <concepts>
#include <functional>

namespace tenvora {

// A colour input of a component: unset, a fixed colour, or a function re-read on every paint so
// that it follows the theme (for example [] { return theme().primary; }).
class ColorRef {
 public:
  ColorRef() = default;
  ColorRef(QColor color) : get_([color] { return color; }) {}
  ColorRef(Qt::GlobalColor color) : ColorRef(QColor(color)) {}
  template <class F>
    requires std::invocable<F> && std::convertible_to<std::invoke_result_t<F>, QColor>
  ColorRef(F f) : get_(std::move(f)) {}

  explicit operator bool() const { return static_cast<bool>(get_); }
  QColor operator()() const { return get_ ? get_() : QColor(); }
  QColor valueOr(const QColor& fallback) const { return get_ ? get_() : fallback; }

 private:
  std::function<QColor()> get_;
};

}  // namespace tenvora
