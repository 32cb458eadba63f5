// Precompiled for every target: the standard library, Qt Core, QCoro and JSON headers that nearly
// every translation unit pulls in. Widgets and GoogleTest join only where the target can see them.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QPointer>
#include <QCoroTask>
#include <nlohmann/json.hpp>

#if __has_include(<QWidget>)
#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>
#endif

#ifdef TENVORA_PCH_GTEST
#include <gtest/gtest.h>
#endif
