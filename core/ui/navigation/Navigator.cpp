/*
 * Keeps the one navigator pointer that pages share, without owning it.
 */
#include "core/ui/navigation/Navigator.h"

namespace tenvora {
namespace {
Navigator* current = nullptr;
}

Navigator* appNavigator() { return current; }
void setAppNavigator(Navigator* navigator) { current = navigator; }

}  // namespace tenvora
