#pragma once
#include <QWidget>

#include <QCoroTask>
#include <functional>
#include <optional>

#include "core/data/models/PropertyOwner.h"

namespace tenvora {

class CraftedTextField;
class TextController;

// The owner form in its sheet: name (required), primary contact, e-mail, phone, ownership percentage.
class OwnerForm : public QWidget {
  Q_OBJECT
 public:
  OwnerForm(std::optional<PropertyOwner> owner, std::function<std::string()> newId, QWidget* parent = nullptr);

  // The button: validates, then hands the owner to onSubmitted.
  bool submit();
  void setOnSubmitted(std::function<void(PropertyOwner)> onSubmitted) { onSubmitted_ = std::move(onSubmitted); }
  void setPrimary(bool primary);
  TextController* name() const { return name_; }
  TextController* email() const { return email_; }
  TextController* phone() const { return phone_; }
  TextController* percentage() const { return percentage_; }
  bool isPrimary() const { return primary_; }

 private:
  void refreshSwitch();
  std::optional<PropertyOwner> owner_;
  std::function<std::string()> newId_;
  std::function<void(PropertyOwner)> onSubmitted_;
  TextController* name_;
  TextController* email_;
  TextController* phone_;
  TextController* percentage_;
  CraftedTextField* nameField_ = nullptr;
  QWidget* switchRow_ = nullptr;
  bool primary_ = false;
};

// The owner as the form reads it back; the percentage none when empty or no number.
PropertyOwner ownerFromForm(const std::optional<PropertyOwner>& edited, const std::string& newId, const QString& name,
                            const QString& email, const QString& phone, const QString& percentage, bool primary);
// A percentage as a real number (25 prints as "25.0").
QString percentageText(double value);

// Opens the form over the context; the owner it hands back, none when dismissed.
QCoro::Task<std::optional<PropertyOwner>> showOwnerForm(QWidget* context, std::optional<PropertyOwner> owner,
                                                        std::function<std::string()> newId);

}  // namespace tenvora
