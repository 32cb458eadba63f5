#pragma once
#include <QWidget>

#include "features/support/presentation/SupportPageDeps.h"

namespace tenvora {

class CraftedButton;
class TextView;

// The about dialog's content: picture, name, version with copy, web site, legal and help chips,
// copyright line and close. The version comes from the running package (applicationVersion).
class AboutAppView : public QWidget {
  Q_OBJECT
 public:
  explicit AboutAppView(SupportPageDeps deps, QWidget* parent = nullptr);

  // "Version 1.2.3"; empty when the package has no version.
  QString versionText() const { return versionText_; }
  QString copyrightText() const;
  bool showsVersionError() const { return versionError_; }
  void copyVersion();
  void openWebsite();
  CraftedButton* closeButton() const { return close_; }
  const std::vector<CraftedButton*>& chips() const { return chips_; }

  // The copyright line of a name and year: "© <year> <name on one line> <all rights reserved>".
  static QString copyrightLine(int year, const QString& appName, const QString& allRightsReserved);

 private:
  SupportPageDeps deps_;
  QString versionText_;
  bool versionError_ = false;
  CraftedButton* close_ = nullptr;
  std::vector<CraftedButton*> chips_;
};

// Shows the view as a modal dialog over the context that a tap outside closes.
void showAboutAppDialog(QWidget* context, SupportPageDeps deps);

}  // namespace tenvora
