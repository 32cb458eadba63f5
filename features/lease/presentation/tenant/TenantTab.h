#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ui/fields/EditedFields.h"
#include "core/foundation/Broadcast.h"
#include "core/foundation/Clock.h"
#include "core/foundation/DataChangeNotifier.h"
#include "core/foundation/Enums.h"
#include "core/ui/fields/TextController.h"
#include "features/lease/domain/LeaseModels.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/lease/presentation/LedgerBloc.h"

class QScrollArea;
class QVBoxLayout;

namespace tenvora {

class AppExpansionTile;
class CraftedButton;
class CraftedTextField;
class FlagNotifier;
class ImageFilePicker;
class TenantMediaEditor;
class TenantProfileCard;
class TitledValueField;
template <class T>
class AppDropdown;

struct TenantTabDeps {
  std::shared_ptr<LeaseBloc> leaseBloc;
  std::shared_ptr<LedgerBloc> ledgerBloc;
  std::shared_ptr<ImageFilePicker> picker;                 // none: the platform's file dialog
  std::function<QCoro::Task<>(QWidget*)> showInterstitial;  // none: no ad is shown
  std::shared_ptr<Clock> clock = systemClock();
  DataChangeNotifier* notifier = &DataChangeNotifier::instance();
};

// A unit's tenant: its profile card, the selector of free tenants and the form of the six fields. Every
// change leaves as a LeaseBloc event; the tab writes nothing itself.
class TenantTab : public QWidget {
  Q_OBJECT
 public:
  static inline const std::string kFirstName = "First Name";
  static inline const std::string kLastName = "Last Name";
  static inline const std::string kPhone = "Phone";
  static inline const std::string kBusinessName = "Business Name";
  static inline const std::string kPicture = "Picture";
  static inline const std::string kId = "ID";
  static inline const std::string kEditSection = "Edit Tenant Details";

  struct State {
    bool isLoading = true;
    std::optional<TenantModel> currentTenant;
    bool hasTenant = false;
    std::optional<ContractModel> unitContract;
    std::vector<TenantModel> availableTenants;
    std::optional<TenantModel> selectedTenant;
    bool tenantsLoading = false;
    std::optional<std::string> pickedPictureBytes;
    std::optional<std::string> pickedIdBytes;
    std::optional<std::string> removedPictureUrl;
    std::optional<std::string> removedIdUrl;
    bool addRequested = false;
    bool allExpanded = false;
    bool showMore = false;
    std::map<std::string, bool> fieldOpen;
  };

  TenantTab(std::string propertyId, PropertyType propertyType, std::function<void(int)> onTabRequest,
            TenantTabDeps deps, QWidget* parent = nullptr);
  ~TenantTab() override;

  const State& state() const { return s_; }
  const EditedFields& editedFields() const { return edited_; }
  const std::shared_ptr<LeaseBloc>& leaseBloc() const { return deps_.leaseBloc; }
  bool editSectionOpen() const;
  TextController& firstName() { return firstName_; }
  TextController& lastName() { return lastName_; }
  TextController& phone() { return phone_; }
  TextController& businessName() { return businessName_; }

  // The user's actions, as the buttons run them.
  void pressMainButton();
  void pressUnlink();
  QCoro::Task<> pressRemove();
  void pressExpand();
  void pressMore();
  void chooseTenant(const std::optional<TenantModel>& tenant);
  void pickPicture();
  void pickIdDocument();
  void cancelPicked(bool picture);
  void deleteStored(bool picture);

  // The views of the last rebuild (null when not shown).
  TenantProfileCard* profileCard() const { return profile_; }
  CraftedButton* mainButton() const { return main_; }
  CraftedButton* removeButton() const { return remove_; }
  CraftedButton* unlinkButton() const { return unlink_; }
  CraftedButton* moreButton() const { return more_; }
  CraftedButton* expandButton() const { return expand_; }
  CraftedButton* retryButton() const { return retry_; }
  AppDropdown<TenantModel>* selector() const { return selector_; }
  QString selectorHint() const;
  TitledValueField* row(const std::string& key) const;
  CraftedTextField* firstNameEditor() const { return firstNameEditor_; }
  TenantMediaEditor* pictureEditor() const { return pictureEditor_; }
  TenantMediaEditor* idEditor() const { return idEditor_; }
  QWidget* detailsCard() const { return card_; }

 private:
  void findUnitTenant();
  // The present ledger when it holds this unit's tenants (all units' or this unit's).
  const LedgerLoaded* unitLedger() const;
  bool loadingUnitLedger() const;
  // The linked tenant is never free, yet always the selector's first choice.
  void listCurrentTenantFirst();
  void onLedgerState(const LedgerState& state);
  void onLeaseState(const LeaseState& state);
  QCoro::Task<> afterSuccess(LeaseSuccess success);
  void onDataChanged(DataType type);
  void refreshAfterChange();
  void save();
  bool validateForm();
  void pick(bool picture);
  // The picked file is read and checked off the UI thread; only the latest pick is taken.
  QCoro::Task<> takePicked(bool picture, QString path, int generation);
  void setEditSection(bool open);
  void openGroup(const std::vector<std::string>& keys, bool open);
  void rebuild();
  QWidget* buildCard(QWidget* parent);
  QWidget* buildSelector(QWidget* parent);
  QWidget* buildForm(QWidget* parent);
  std::optional<LeaseAction> busyAction() const;
  void fillControllers(const std::optional<TenantModel>& tenant);
  // The same from loaded data: the fields the user edited keep their text.
  void loadControllers(const std::optional<TenantModel>& tenant);
  TenantModel formTenant() const;

  std::string propertyId_;
  PropertyType propertyType_;
  std::function<void(int)> onTabRequest_;
  TenantTabDeps deps_;
  State s_;
  FlagNotifier* editSectionFlag_ = nullptr;
  std::optional<bool> sectionFollowsFlag_;  // decided when the section is first built
  bool sectionOpenAtFirstBuild_ = false;
  bool linkedHere_ = false;  // this unit's tenant was just created or assigned: its section stays as it is
  TextController firstName_, lastName_, phone_, businessName_;
  EditedFields edited_;  // what the user changed since the form last took the unit's tenant
  int pickGeneration_ = 0;
  Subscription ledgerSubscription_, leaseSubscription_, dataSubscription_, languageSubscription_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  QVBoxLayout* column_ = nullptr;
  QWidget* content_ = nullptr;
  QWidget* card_ = nullptr;
  TenantProfileCard* profile_ = nullptr;
  CraftedButton* main_ = nullptr;
  CraftedButton* remove_ = nullptr;
  CraftedButton* unlink_ = nullptr;
  CraftedButton* more_ = nullptr;
  CraftedButton* expand_ = nullptr;
  CraftedButton* retry_ = nullptr;
  AppDropdown<TenantModel>* selector_ = nullptr;
  AppExpansionTile* section_ = nullptr;
  std::map<std::string, TitledValueField*> rows_;
  CraftedTextField* firstNameEditor_ = nullptr;
  TenantMediaEditor* pictureEditor_ = nullptr;
  TenantMediaEditor* idEditor_ = nullptr;
};

// The selector's text of a tenant.
QString dropdownCaption(const TenantModel& tenant);

}  // namespace tenvora
