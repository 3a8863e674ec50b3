#pragma once
// Qt cannot carry an exception through its event loop: one that leaves a
// handler ends the program. The window's handlers run through here, so an
// error they let out becomes one error box captioned "Geração de
// Arquivos" and the window goes on.

#include <functional>

namespace kel {
class UserInteraction;
}

namespace kel::gui {

void RunGuarded(UserInteraction& ui, const std::function<void()>& handler) noexcept;

// A functor for connect() that runs `handler` of `object` through RunGuarded
// (signal arguments are dropped).
template <typename T>
auto Guarded(T* object, UserInteraction& ui, void (T::*handler)()) {
    return [object, &ui, handler] { RunGuarded(ui, [object, handler] { (object->*handler)(); }); };
}

}  // namespace kel::gui
