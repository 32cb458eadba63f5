#pragma once

#include "core/ui/icons/UiIcon.h"

namespace tenvora {

// Registers the control icons and the bundled pictures of the pickers, bars, fields and image views.
// Call before the first paint of such an icon (constructors of the widgets that use them do).
void ensureControlAssets();

namespace icons {
inline UiIcon calendar() { return {"calendar"}; }
inline UiIcon dateRange() { return {"date_range"}; }
inline UiIcon expandMore() { return {"expand_more"}; }
inline UiIcon chevronLeft() { return {"chevron_left", true}; }
inline UiIcon chevronSmallRight() { return {"chevron_small_right", true}; }
inline UiIcon arrowBack() { return {"arrow_back", true}; }
inline UiIcon menu() { return {"menu"}; }
inline UiIcon search() { return {"search"}; }
inline UiIcon filter() { return {"filter"}; }
inline UiIcon filterOff() { return {"filter_off"}; }
inline UiIcon arrowUpward() { return {"arrow_upward"}; }
inline UiIcon brokenImage() { return {"broken_image"}; }
inline UiIcon levelHome() { return {"level_home"}; }
inline UiIcon levelBuilding() { return {"level_building"}; }
inline UiIcon levelFloor() { return {"level_floor"}; }
inline UiIcon levelRoom() { return {"level_room"}; }
inline UiIcon levelOther() { return {"level_other"}; }
}  // namespace icons

}  // namespace tenvora
