#pragma once
// OwnerType, DeductionMethod and IndividualCalculationMethod live with the application's other closed sets.
#include "core/foundation/Enums.h"
