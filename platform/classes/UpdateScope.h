// Runs a piece of work inside an object's update mode (BeginUpdate /
// EndUpdate), ending the mode also when the work raises.
#pragma once

#include <utility>

template <typename T, typename F>
void WithUpdate(T& Target, F&& Body) {
  Target.BeginUpdate();
  try {
    std::forward<F>(Body)();
  } catch (...) {
    Target.EndUpdate();
    throw;
  }
  Target.EndUpdate();
}
