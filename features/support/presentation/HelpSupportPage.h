/*
 * Declares the help page and the state it displays. The state is filled from the contact functions
 * when the page is constructed, and the page then keeps pointers to the widgets it must update or
 * expose. Its accessors are read-only views, so changes go through toggleCallCard().
 */
#pragma once
#include <QWidget>

#include <vector>

#include "features/support/domain/SupportContacts.h"
#include "features/support/presentation/SupportPageDeps.h"

namespace tenvora {

class IconView;
class SurfaceBox;
class TextView;

struct HelpSupportPageState {
  bool callCardExpanded = true;
  // The namespace is spelled out because inside the struct the plain name means the member being
  // initialised, which hides the function.
  std::vector<SupportLine> supportLines = tenvora::supportLines();
  std::vector<SocialLink> socialLinks = tenvora::socialLinks();
};

// Social pages, the live chat and the support telephone lines.
class HelpSupportPage : public QWidget {
  Q_OBJECT
 public:
  explicit HelpSupportPage(SupportPageDeps deps, QWidget* parent = nullptr);

  const HelpSupportPageState& pageState() const { return state_; }
  void toggleCallCard();
  QWidget* callCardHeader() const { return callHeader_; }
  QString callCardSubtitle() const;
  const std::vector<QWidget*>& supportLineRows() const { return lineRows_; }
  const std::vector<QWidget*>& socialTiles() const { return socialTiles_; }
  QWidget* chatCard() const { return chat_; }

 private:
  void refreshCallCard();

  SupportPageDeps deps_;
  HelpSupportPageState state_;
  // These pointers do not own their widgets; the Qt parent tree deletes them with the page.
  QWidget* callHeader_ = nullptr;
  TextView* callSubtitle_ = nullptr;
  IconView* callArrow_ = nullptr;
  QWidget* lineList_ = nullptr;
  QWidget* chat_ = nullptr;
  std::vector<QWidget*> lineRows_;
  std::vector<QWidget*> socialTiles_;
};

}  // namespace tenvora
