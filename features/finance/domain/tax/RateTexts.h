#pragma once
#include <QString>

namespace tenvora {

// A fraction as a whole percent: 0.3 gives "30" (halves away from zero).
QString wholePercentText(double fraction);
// A fraction as a percent with one decimal: 0.15 gives "15.0".
QString oneDecimalPercentText(double fraction);
// fraction x 100 in the shortest decimal form that reads back as the same double, always with a
// fraction part: 0.15 gives "15.0", 0.125 "12.5", 0.07 "7.000000000000001".
QString shortestPercentText(double fraction);
// A percent value written with no decimals: 30.4 gives "30".
QString wholeNumberText(double value);

}  // namespace tenvora
