#pragma once

namespace tenvora {

// One visitor of several lambdas, for std::visit over an event or state variant.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace tenvora
