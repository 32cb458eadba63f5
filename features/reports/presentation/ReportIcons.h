#pragma once
#include "core/ui/icons/UiIcon.h"

namespace tenvora::reportIcons {

// Registers the icons of the report screens (a static library's resources need it once).
void initReportIcons();

inline UiIcon file() { initReportIcons(); return {"report_file"}; }
inline UiIcon openFile() { initReportIcons(); return {"open_file", true}; }
inline UiIcon folder() { initReportIcons(); return {"folder_open"}; }
inline UiIcon pdf() { initReportIcons(); return {"pdf_file"}; }
inline UiIcon sheet() { initReportIcons(); return {"sheet_file"}; }
inline UiIcon stack() { initReportIcons(); return {"stack_files"}; }
inline UiIcon tax() { initReportIcons(); return {"tax_receipt"}; }

}  // namespace tenvora::reportIcons
