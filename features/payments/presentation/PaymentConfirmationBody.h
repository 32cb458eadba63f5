#pragma once
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tenvora {

class CraftedButton;
class TextView;

// An icon in a tinted circle, a caption key and a value (bold text or a ready view).
class ConfirmationInfoRow : public QWidget {
  Q_OBJECT
 public:
  ConfirmationInfoRow(const QString& captionKey, QWidget* value, QWidget* parent = nullptr);
};

// The last step of an adjusted recording: final amount, duration, and the record button.
//
//   new PaymentConfirmationBody({.cycleCount = 3, .amountText = "2,333 Br", .durationBreakdown = "2 months 10 days",
//                                .onConfirm = [] { ... }, .showBreakdown = true});
class PaymentConfirmationBody : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    std::int64_t cycleCount = 0;
    QString amountText{};
    std::optional<std::string> durationBreakdown{};
    std::function<void()> onConfirm{};  // none: the button does nothing
    bool isLoading = false;
    bool showBreakdown = false;
  };

  explicit PaymentConfirmationBody(Options options, QWidget* parent = nullptr);

  // The lease holder went busy or idle: busy shows the spinner and ignores presses.
  void setLoading(bool loading);
  void setOnConfirm(std::function<void()> onConfirm);
  // The duration as shown: "<breakdown> ≈ 3 Months" or "≈ 1 Month".
  QString durationText() const;
  CraftedButton* recordButton() const { return record_; }

 private:
  Options o_;
  CraftedButton* record_ = nullptr;
};

}  // namespace tenvora
