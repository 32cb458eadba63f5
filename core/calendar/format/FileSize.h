#pragma once
#include <cstdint>

#include <QString>

namespace tenvora {

// "512 B", "1.5 KB" (one decimal from 1024 bytes), "2.00 MB" (two decimals from 1,048,576 bytes).
QString formatFileSize(std::int64_t bytes);

}  // namespace tenvora
