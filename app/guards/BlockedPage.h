#pragma once
#include <QWidget>

#include <functional>

namespace tenvora {

class CraftedButton;
class TextView;

// What a blocked user sees: the reason (plain text), a way to contact support and a way out. Its
// look is always dark and its texts are fixed English.
class BlockedPage : public QWidget {
 public:
  struct Actions {
    std::function<void(const QString&)> openEmail;    // default: openSupportEmail
    std::function<void(const QString&)> openWebsite;  // default: openSupportWebsite
    std::function<void()> exitApp;                    // default: leave the event loop with code 0
  };

  explicit BlockedPage(QString message, Actions actions = {}, QWidget* parent = nullptr);

  TextView* messageView() const { return message_; }
  CraftedButton* contactButton() const { return contact_; }
  CraftedButton* exitButton() const { return exit_; }
  // Opens the contact dialog over the page.
  void showContactDialog();

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  Actions actions_;
  TextView* message_ = nullptr;
  CraftedButton* contact_ = nullptr;
  CraftedButton* exit_ = nullptr;
};

// The contact dialog's card: the two addresses as links and "Close".
class SupportContactCard : public QWidget {
 public:
  SupportContactCard(QString email, QString website, std::function<void(const QString&)> openEmail,
                     std::function<void(const QString&)> openWebsite, QWidget* parent = nullptr);
  QWidget* emailLink() const { return email_; }
  QWidget* websiteLink() const { return website_; }
  CraftedButton* closeButton() const { return close_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QWidget* email_ = nullptr;
  QWidget* website_ = nullptr;
  CraftedButton* close_ = nullptr;
};

}  // namespace tenvora
